/*
 * Registers ClientStage with the given host, which receives ownership through a unique_ptr.
 */
#include "host/Stages.h"

#include <memory>

#include "host/ClientStage.h"
#include "host/Host.h"

namespace kestrel::host {

void AddClientStages(Host& host) { host.AddStage(std::make_unique<ClientStage>()); }

}  // namespace kestrel::host
