/*
 * Enters the component type in the engine's registry under its class name.
 */
#include "platform/SpringBoneChain.h"

#include "engine/ComponentRegistry.h"

namespace kestrel::platform {

void RegisterSpringBoneChain() { engine::ComponentRegistry::Register<SpringBoneChain>("SpringBoneChain"); }

}  // namespace kestrel::platform
