/*
 * Resolves ids through the active battle's context and logs lookups that fail or yield another
 * type.
 */
#include "battle/context/PackedIdRegistry.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "core/TypeName.h"

namespace kestrel::battle {

IWorldObject* PackedIdRegistry::Find(ecs::PackedId id) {
  BattleContext* context = ActiveBattle::GetContext();
  // Null means either no active context or an id it does not know.
  return context ? context->FindWorldObject(id) : nullptr;
}

void PackedIdRegistry::LogUnknown(ecs::PackedId id) {
  uint16_t kind = 0, value = 0, slot = 0;
  uint32_t number = 0;
  // Unpacks the id into its four fields for the log.
  PackedIdUtil::Split(id.value, kind, number, value, slot);
  Log::ErrorFormat("PackedIdRegistry: no object with id {0} (kind {1}, number {2}, value {3}, slot {4})",
                   id.ToString(), kind, number, value, slot);
}

void PackedIdRegistry::LogWrongType(const std::type_info& wanted, const IWorldObject& found) {
  // IWorldObject is polymorphic, so typeid on the reference names the object's concrete class.
  Log::ErrorFormat("PackedIdRegistry: the object {0} ({1}) is not a {2}", found.GetId().ToString(),
                   TypeName(typeid(found)), TypeName(wanted));
}

}  // namespace kestrel::battle
