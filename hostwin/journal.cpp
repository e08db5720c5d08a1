#include "hostwin/host_journal.h"

std::vector<std::string>& HostChangeJournal() {
  static std::vector<std::string> journal;
  return journal;
}
