// wizard-pictures: writes the wizard's composed pictures as PNG files, computed by
// the setup program's own composition from the committed bitmaps, in the colours
// of the setup palette - the reference for screenshots of the real program.
//
//   wizard-pictures OUTDIR [--pointer X,Y] [--star FRAME] [--source DIR]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/appstate.h"
#include "core/memory.h"
#include "tools/wizardpics/artwork.h"
#include "tools/wizardpics/png.h"
#include "wizard/menupage.h"
#include "wizard/wizardpictures.h"

namespace {

struct Output {
  std::string folder;
  std::array<Rgb, 256> palette;
  int written = 0;

  bool Write(const std::string& name, const uint8_t* pixels, int width, int height) {
    std::string path = folder + "/" + name + ".png";
    if (!WritePng(path, pixels, width, height, palette)) {
      std::fprintf(stderr, "wizard-pictures: cannot write %s\n", path.c_str());
      return false;
    }
    written++;
    return true;
  }
  bool Write(const std::string& name, const Picture& picture) {
    return Write(name, picture.Pixels(), picture.Width(), picture.Height());
  }
};

// The menu page as DrawScreen composes it for the given menu state.
bool WriteScreen(Output& out, const std::string& name, int32_t selection, int32_t x, int32_t y, bool shadow,
                 int32_t frame) {
  menuSelection = selection;
  mouseX = x;
  mouseY = y;
  shadowX = shadow ? ShadowOffsetX(x) : kNoShadow;
  shadowY = shadow ? ShadowOffsetY(y) : kNoShadow;
  starFrame = frame;
  std::vector<uint8_t> screen(kScreenWidth * kScreenHeight);
  ComposeScreen(screen.data());
  return out.Write(name, screen.data(), kScreenWidth, kScreenHeight);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes the wizard's composed pictures as PNG files."};
  std::string outFolder, pointer = "304,192", source = SourceFolder(SETUP_SOURCE_DIR_DEFAULT);
  int frame = 0;
  app.add_option("OUTDIR", outFolder, "folder for the PNG files (made when missing)")->required();
  app.add_option("--pointer", pointer, "pointer position X,Y in the client area for the shadow pictures");
  app.add_option("--star", frame, "star frame 0 to 89 shown on the menu")->check(CLI::Range(0, kStarFrames - 1));
  app.add_option("--source", source, "project folder holding resources/bitmaps");
  CLI11_PARSE(app, argc, argv);

  int pointerX = 0, pointerY = 0;
  if (std::sscanf(pointer.c_str(), "%d,%d", &pointerX, &pointerY) != 2) {
    std::fprintf(stderr, "wizard-pictures: --pointer takes X,Y\n");
    return 2;
  }
  if (!MemInit() || !InitEmptyPicture()) {
    std::fprintf(stderr, "wizard-pictures: cannot start the setup program's memory manager\n");
    return 1;
  }
  if (RegisterArtwork(source) == 0) {
    std::fprintf(stderr, "wizard-pictures: no bitmaps in %s/resources/bitmaps\n", source.c_str());
    return 1;
  }
  std::filesystem::create_directories(outFolder);
  Output out{outFolder, SetupPalette(source)};

  LoadStartupPictures();
  bool ok = out.Write("czech-flag", czechFlag) && out.Write("english-flag", englishFlag);
  currentPage = 1;
  for (int32_t language : {0, 1}) {
    czech = language;
    std::string lang = language ? "cs" : "en";
    for (int32_t fresh : {1, 0}) {
      freshInstall = fresh;
      BuildWizardPictures();
      std::string prefix = lang + (fresh ? "-fresh" : "-installed");
      // The pointer at (0, 0), above the items: no highlight, no shadow.
      ok = ok && WriteScreen(out, prefix + "-menu", -1, 0, 0, false, frame);
      for (int32_t item = 0; item < kMenuItemCount; item++) {
        std::string name = prefix + "-menu-item" + std::to_string(item);
        ok = ok && WriteScreen(out, name, item, 0, 0, false, frame);
        // The key choice stays while the pointer moves above the items.
        ok = ok && WriteScreen(out, name + "-shadow", item, pointerX, pointerY, true, frame);
      }
      ok = ok && WriteScreen(out, prefix + "-menu-shadow", -1, pointerX, pointerY, true, frame);
    }
    ok = ok && out.Write(lang + "-page5", installDonePicture) && out.Write(lang + "-page6", uninstallDonePicture) &&
         out.Write(lang + "-page7", uninstallAskPicture);
  }
  std::printf("%d pictures in %s\n", out.written, outFolder.c_str());
  // As the setup program, end without releasing the pictures one by one: their
  // heap goes with the process (and hostwin's tables may already be gone when
  // global destructors would run).
  std::fflush(stdout);
  std::_Exit(ok ? 0 : 1);
}
