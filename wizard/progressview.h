// The progress pages (3 and 4) as the runs see them: the table through which the
// install and uninstall runs show their progress and end on their final page.
#pragma once

#include "engine/runview.h"

RunView ProgressPageView();
