/*
 * Takes the hash from what get() returns at that moment, so it can change during a key's lifetime.
 */
#include "engine-helpers/EngineObjectRef.h"

namespace kestrel {

const EngineObjectRef EngineObjectRef::Empty;

int EngineObjectRef::GetHashCode() const {
  const engine::Object* o = get();
  return o ? o->GetInstanceID() : 0;
}

}  // namespace kestrel
