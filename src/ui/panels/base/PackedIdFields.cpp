/*
 * Finds an owner's player id through a replaceable map source, asked anew on each call.
 */
#include "ui/panels/base/PackedIdFields.h"

namespace kestrel::ui {

namespace {
PackedIdFields::MapSource& Source() {
  static auto* source = new PackedIdFields::MapSource();
  return *source;
}
}  // namespace

uint32_t PackedIdFields::GetOwnerPlayerId(ecs::PackedId id) {
  // Calling an empty std::function throws, hence the test first.
  IdIndexMap* map = Source() ? Source()() : nullptr;
  return map ? map->GetId(GetOwnerSlot(id)) : 0;
}

void PackedIdFields::SetIdIndexMapSource(MapSource source) { Source() = std::move(source); }

}  // namespace kestrel::ui
