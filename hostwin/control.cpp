#include "hostwin/host_control.h"
#include "hostwin/host_files.h"
#include "hostwin/host_memory.h"
#include "hostwin/host_registry.h"
#include "hostwin/host_shell.h"

void HostResetAll() {
  HostResetKernel();
  HostResetModules();
  HostResetUser();
  HostResetGdi();
  HostResetFiles();
  HostResetRegistry();
  HostResetMemoryFaults();
  HostResetShell();
  HostResetSecurity();
}
