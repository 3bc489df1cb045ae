/*
 * Records in an atomic flag that the host was constructed, so HasInstance needs no instance.
 */
#include "ecs/EntityWorldHost.h"

#include <atomic>

namespace kestrel::ecs {

namespace {
std::atomic<bool> g_made{false};
}

EntityWorldHost::EntityWorldHost() { g_made.store(true); }

bool EntityWorldHost::HasInstance() { return g_made.load(); }

}  // namespace kestrel::ecs
