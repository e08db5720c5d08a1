// Placeholders until the engine's runs are in: every run ends at once on the page
// it would end on.
#include "engine/install.h"
#include "engine/record.h"
#include "engine/runview.h"
#include "engine/uninstall.h"

void RunInstall() { runView.showPage(2); }
bool CreateOneFolder(const Text&) { return false; }
bool CreateFolderPath(const Text&) { return false; }
void RecordInstallation() { runView.showPage(5); }
void RemoveInstallationRecord() {}
void RunUninstall() { runView.showPage(6); }
void PruneEmptyFolders(const Text&) {}
