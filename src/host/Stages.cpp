#include "host/Stages.h"

#include "host/Host.h"

namespace kestrel::host {

void AddClientStages(Host& /*host*/) {}

}  // namespace kestrel::host
