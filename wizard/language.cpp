#include "wizard/language.h"

#include "core/appstate.h"
#include "wizard/wizardpictures.h"

void ApplyLanguage() {
  currentGroups = czech == 1 ? czechGroups : englishGroups;
  Text title = Text::FromCString(ChooseCString("Instalátor aplikace Vimo ", "Installator of the Tovan Application "));
  title += "2.50";
  title.WriteWindowText(mainWindow);
  BuildWizardPictures();
}
