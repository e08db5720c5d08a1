#include "hostwin/host_control.h"
#include "hostwin/host_files.h"

void HostResetAll() {
  HostResetKernel();
  HostResetUser();
  HostResetGdi();
  HostResetFiles();
}
