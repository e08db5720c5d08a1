// COM and the shell link object (IShellLinkA, IPersistFile): the system's
// declarations in the Windows build; in the host build core/platform.h already
// brings hostwin's, whose interfaces have the same methods in the same order.
#pragma once

#include "core/platform.h"

#ifdef _WIN32
#include <objbase.h>
#include <shobjidl.h>
#endif
