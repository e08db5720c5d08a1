"""The setup program's texts in each language as the Wine tests expect them, for
the e2e harness (e2e.py) and the wizard tests (wizard/lib.py), and how Wine
shows them in a run's locale."""

TEXTS = {
    "en": dict(
        # the wizard's window and pages
        title="Installator of the Tovan Application 2.50", quit="Quit", back="< Back", browse="Browse...",
        cancel="Cancel", dest_label="Destination folder:", required="Required free space:",
        free="Free space on destination disk:",
        heading_fresh="Select installed parts and destination folder. By pressing 'Start' you begin installation.",
        heading_change="Change selection of installed parts. By pressing 'Start' you begin reinstallation.",
        status_install="Proceeding installation of the Tovan application ...",
        status_uninstall="Proceeding uninstallation of the Tovan application ...",
        groups=["main program of the Tovan application", "examples of created programs", "item library (icons)",
                "picture library", "sprite library", "sound library", "music library", "other libraries",
                "sources to generate sprites"],
        dialog_title="Destination Folder to Install the Tovan Application",
        labels={1089: "&Display:", 1090: "Folder &Name:", 1091: "&Path:"},
        # message boxes
        break_caption="Installation Break",
        break_text="There will remain already installed files in folder {folder}\nif you break installation. "
                   "You can delete those files by File Explorer.\n\nDo you really want to break the installation?",
        damaged_caption="Installation Error",
        damaged_text="Installation error of the file\n\n{path}\n\nInstallation program TOVAN250.EXE is damaged."
                     "\nInstallation can't continue and will be interrupted.",
        read_caption="Error Reading Installation Data",
        read_text="Error reading installation data from file {name}.\nIf installation CD-ROM was removed from the "
                  "drive,\ninsert it back. Otherwise the installation file\nis maybe damaged.",
        # the installation record
        product="Tovan", lang_value="9", words=("English", "Czech"), documents=r"C:\Dokuments",
        library="Tovan with modification of example library", uninstall="Uninstall",
    ),
    "cs": dict(
        title="Instalátor aplikace Vimo 2.50", quit="Konec", back="< Zpět", browse="Procházet...",
        cancel="Storno", dest_label="Cílová složka:", required="Požadované volné místo:",
        free="Volné místo na cílovém disku:",
        heading_fresh="Vyberte instalované části a cílovou složku. Stiskem tlačítka 'Start' zahájíte instalaci.",
        heading_change="Změňte výběr nainstalovaných částí. Stiskem tlačítka 'Start' zahájíte změnu instalace.",
        status_install="Probíhá instalace aplikace Vimo ...",
        status_uninstall="Probíhá odinstalování aplikace Vimo ...",
        groups=["hlavní program aplikace Vimo", "příklady vytvořených programů", "knihovna předmětů (ikon)",
                "knihovna obrázků", "knihovna sprajtů", "knihovna zvuků", "knihovna hudeb", "ostatní knihovny",
                "zdroje pro generování sprajtů"],
        dialog_title="Cílová složka k instalaci aplikace Vimo",
        labels={1089: "&Zobrazit:", 1090: "&Název složky:", 1091: "&Cesta:"},
        break_caption="Přerušení instalace",
        break_text="Přerušením instalace zůstanou ve složce {folder}\njiž nainstalované soubory. Soubory můžete "
                   "zrušit Průzkumníkem.\n\nOpravdu chcete instalaci přerušit?",
        damaged_caption="Chyba instalace",
        damaged_text="Chyba instalace souboru\n\n{path}\n\nInstalační program TOVAN250.EXE je poškozen."
                     "\nInstalace nemůže dále pokračovat a bude přerušena.",
        read_caption="Chyba čtení instalačních dat",
        read_text="Chyba čtení instalačních dat ze souboru {name}.\nPokud byl instalační CD-ROM vyjmut z mechaniky,"
                  "\nzasuňte jej, prosím, zpět. Jinak se zřejmě jedná\no poškozený instalační soubor.",
        product="Vimo", lang_value="5", words=("Czech", "English"), documents=r"C:\Dokumenty",
        library="Vimo s modifikací vzorové knihovny", uninstall="Odinstalování",
    ),
}


def native(text, lang):
    """A text of the program or a package name (code page 1250) as its ANSI calls
    show and store it in the run's locale: the same bytes read in Wine's ANSI code
    page (1250 for Czech runs, 1252 for English ones)."""
    if lang == "cs":
        return text
    # Bytes that code page 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
    # stand for the character of the same number, as the system converts them.
    return "".join(bytes([b]).decode("cp1252", "ignore") or chr(b) for b in text.encode("cp1250"))
