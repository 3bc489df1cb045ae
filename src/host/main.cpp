// kestrel: the headless client. See Host for the phases of a run.
#include <iostream>
#include <string>
#include <vector>

#include "host/Host.h"
#include "host/Stages.h"

int main(int argc, char** argv) {
  using namespace kestrel::host;
  Host host(std::cout, std::cerr);
  AddClientStages(host);
  Host::InstallSignalHandlers();
  return host.Run(std::vector<std::string>(argv + 1, argv + argc));
}
