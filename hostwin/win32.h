// Host build: declarations of the Win32 subset implemented in hostwin/.
// Written from the documented behaviour of each call; each area has its own header.
#pragma once

#include "hostwin/win_types.h"
#include "hostwin/win_kernel.h"
#include "hostwin/win_memory.h"
#include "hostwin/win_files.h"
#include "hostwin/win_registry.h"
#include "hostwin/win_user.h"
#include "hostwin/win_gdi.h"
#include "hostwin/win_shell.h"
#include "hostwin/win_security.h"
