"""The winget manifests of packaging/winget against manifest schema 1.6.0 and
against the program: they parse, hold only that version's field names and all
its required ones, name one package version, and agree with the switch table and
the exit codes of core/switches.h, which the README's deployment section lists too.

    winget_manifest_test.py [SOURCE_DIR]
"""
import os
import re
import sys

import yaml

SOURCE = sys.argv[1] if len(sys.argv) > 1 else os.environ.get(
    "SETUP_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
FOLDER = os.path.join(SOURCE, "packaging", "winget")
VERSION = "1.6.0"

# Schema 1.6.0: the fields of each manifest (and of its nested objects), the required ones.
FIELDS = {
    "version": ({"PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"},
                {"PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"}),
    "defaultLocale": ({"PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PublisherUrl",
                       "PublisherSupportUrl", "PrivacyUrl", "Author", "PackageName", "PackageUrl", "License",
                       "LicenseUrl", "Copyright", "CopyrightUrl", "ShortDescription", "Description", "Moniker", "Tags",
                       "Agreements", "ReleaseNotes", "ReleaseNotesUrl", "PurchaseUrl", "InstallationNotes",
                       "Documentations", "Icons", "ManifestType", "ManifestVersion"},
                      {"PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                       "ShortDescription", "ManifestType", "ManifestVersion"}),
}
INSTALLER_COMMON = {"InstallerLocale", "Platform", "MinimumOSVersion", "InstallerType", "NestedInstallerType",
                    "NestedInstallerFiles", "Scope", "InstallModes", "InstallerSwitches", "InstallerSuccessCodes",
                    "ExpectedReturnCodes", "UpgradeBehavior", "Commands", "Protocols", "FileExtensions",
                    "Dependencies", "PackageFamilyName", "ProductCode", "Capabilities", "RestrictedCapabilities",
                    "Markets", "InstallerAbortsTerminal", "ReleaseDate", "InstallLocationRequired",
                    "RequireExplicitUpgrade", "DisplayInstallWarnings", "UnsupportedOSArchitectures",
                    "UnsupportedArguments", "AppsAndFeaturesEntries", "ElevationRequirement", "InstallationMetadata"}
FIELDS["installer"] = (INSTALLER_COMMON | {"PackageIdentifier", "PackageVersion", "Channel", "Installers",
                                           "ManifestType", "ManifestVersion"},
                       {"PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"})
NESTED = {
    "Installers": (INSTALLER_COMMON | {"Architecture", "InstallerUrl", "InstallerSha256", "SignatureSha256"},
                   {"Architecture", "InstallerUrl", "InstallerSha256"}),
    "InstallerSwitches": ({"Silent", "SilentWithProgress", "Interactive", "InstallLocation", "Log", "Upgrade",
                           "Custom"}, set()),
    "ExpectedReturnCodes": ({"InstallerReturnCode", "ReturnResponse", "ReturnResponseUrl"}, set()),
    "AppsAndFeaturesEntries": ({"DisplayName", "Publisher", "DisplayVersion", "ProductCode", "UpgradeCode",
                                "InstallerType"}, set()),
}
RESPONSES = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
             "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
             "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
             "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"}

failures = []


def check(what, ok, detail=""):
    print(("ok: " if ok else "FAIL: ") + what + ("" if ok or not detail else " (%s)" % detail), flush=True)
    if not ok:
        failures.append(what)


def check_fields(where, mapping, allowed, required):
    check("%s: only fields of schema %s" % (where, VERSION), set(mapping) <= allowed,
          ", ".join(sorted(set(mapping) - allowed)))
    check("%s: every required field" % where, required <= set(mapping), ", ".join(sorted(required - set(mapping))))
    for name, (inner, inner_required) in NESTED.items():
        value = mapping.get(name)
        for item in value if isinstance(value, list) else [value] if value else []:
            check_fields("%s.%s" % (where, name), item, inner, inner_required)


def program():
    """The switch names and exit codes of core/switches.h; the version of engine/record.cpp."""
    header = open(os.path.join(SOURCE, "core", "switches.h")).read()
    table = re.search(r"kSwitchNames\[kSwitchCount\] = \{(.*?)\};", header, re.S).group(1)
    switches = re.findall(r'"(/[A-Z]+=?)"', table)
    codes = {int(n) for n in re.findall(r"kExit\w+ = (\d+),", header)}
    version = re.search(r'kVersion\[\] = "([^"]+)"', open(os.path.join(SOURCE, "engine", "record.cpp")).read()).group(1)
    return switches, codes, version


def main():
    switches, codes, version = program()
    check("the program has its switches and exit codes", len(switches) == 8 and 0 in codes and 1603 in codes,
          "%s %s" % (switches, codes))
    manifests = {}
    for name in sorted(os.listdir(FOLDER)):
        with open(os.path.join(FOLDER, name), encoding="utf-8") as f:
            data = yaml.safe_load(f)
        check("%s parses to a mapping" % name, isinstance(data, dict))
        kind = data.get("ManifestType")
        check("%s: manifest type %s is known" % (name, kind), kind in FIELDS)
        manifests[kind] = (name, data)
        check("%s: ManifestVersion %s" % (name, VERSION), data.get("ManifestVersion") == VERSION)
        check_fields(name, data, *FIELDS.get(kind, (set(), set())))
    check("one manifest of each kind", sorted(manifests) == sorted(FIELDS), repr(sorted(manifests)))
    ident = {data["PackageIdentifier"] for _, data in manifests.values()}
    package_versions = {data["PackageVersion"] for _, data in manifests.values()}
    check("one package identifier", len(ident) == 1, repr(ident))
    check("the program's version %s in every manifest" % version, package_versions == {version},
          repr(package_versions))
    (package,) = ident
    for kind, (name, data) in manifests.items():
        wanted = {"version": package + ".yaml", "installer": package + ".installer.yaml",
                  "defaultLocale": "%s.locale.%s.yaml" % (package, data.get("PackageLocale"))}[kind]
        check("%s is named as winget names it" % name, name == wanted, wanted)

    installer = manifests["installer"][1]
    check("installer type exe", installer.get("InstallerType") == "exe")
    words = " ".join(installer["InstallerSwitches"].values()).split()
    named = {re.match(r"/[A-Za-z]+=?", w).group(0).upper() for w in words if w.startswith("/")}
    check("every switch the manifest passes is one the program takes", named <= set(switches),
          ", ".join(sorted(named - set(switches))))
    for field, switch in (("Silent", "/S"), ("SilentWithProgress", "/PASSIVE"), ("InstallLocation", "/D="),
                          ("Log", "/LOG=")):
        given = installer["InstallerSwitches"].get(field, "")
        check("%s passes %s" % (field, switch), given.split()[0].split("<")[0].split('"')[0] == switch, given)
    returns = {e["InstallerReturnCode"]: e["ReturnResponse"] for e in installer["ExpectedReturnCodes"]}
    check("the expected return codes are codes the program gives", set(returns) <= codes,
          repr(set(returns) - codes))
    check("1618, 112 and 1602 with their responses",
          returns == {1618: "installInProgress", 112: "diskFull", 1602: "cancelledByUser"}, repr(returns))
    check("the responses are schema %s's" % VERSION, set(returns.values()) <= RESPONSES)
    entry = installer["AppsAndFeaturesEntries"][0]
    check("the Apps & features entry is the program's uninstall entry",
          (entry["DisplayName"], entry["Publisher"], entry["DisplayVersion"]) ==
          ("Tovan " + version, "Halvick Software", version), repr(entry))
    for item in installer["Installers"]:
        url, sha = item["InstallerUrl"], item["InstallerSha256"]
        check("installer URL and SHA-256 are texts in their forms",
              isinstance(url, str) and isinstance(sha, str) and re.match(r"^https?://.+$", url) and
              re.match(r"^[A-Fa-f0-9]{64}$", sha), repr((url, sha)))

    # The README's table for administrators names the same switches and codes.
    readme = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    section = readme.split("## Deployment", 1)[-1].split("\n## ", 1)[0]
    documented = set(re.findall(r"^\| `(/[A-Z]+=?)", section, re.M))
    check("the README documents every switch and no other", documented == set(switches),
          "%s vs %s" % (sorted(documented), switches))
    documented_codes = {int(n) for n in re.findall(r"^\| (\d+) \|", section, re.M)}
    check("the README documents every exit code and no other", documented_codes == codes,
          "%s vs %s" % (sorted(documented_codes), sorted(codes)))

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
