/*
 * Walks a server list of placements, turns each new id into a world object through ObjectFactory
 * and hands it to GameMain, whose object list also serves as the check for duplicates.
 */
#include "world/game/PlacedObjects.h"

#include "battle/requests/NetConvert.h"
#include "ecs/PackedId.h"
#include "net/battle/messages/messages_world.gen.h"
#include "world/GameMain.h"
#include "world/scene_objects/ObjectFactory.h"

namespace kestrel::world {

size_t PlacedObjects::Place(const net::BattleMessage1127& message) {
  GameMain& main = GameMain::GetInstance();
  size_t made = 0;
  for (const auto& entry : message.Data.Field1.Items()) {
    const ecs::PackedId id(entry.Field1.value);
    // A repeated list (a resend, a replay) must not stack a second object on the first.
    if (main.FindObject(id)) continue;
    battle::IWorldObject* object =
        ObjectFactory::Create(id, battle::NetConvert::ToVector3(entry.Field3.Position),
                              battle::NetConvert::ToQuaternion(entry.Field3.Rotation),
                              static_cast<int32_t>(entry.Field2.value), 0);
    if (!object) continue;
    // Added before the next entry is read, so a second entry with the same id in this list is
    // skipped too.
    main.AddObject(object);
    ++made;
  }
  return made;
}

}  // namespace kestrel::world
