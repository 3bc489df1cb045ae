/*
 * Takes item events addressed to the local agent and passes them to its item forwarders, wrapping
 * the payload in a std::any where the forwarder wants one. It also keeps a single zone test shared
 * by all local agents, which must be set before it can be of use.
 */
#include "character/local_agent/LocalCharacterAgent.h"

namespace kestrel::character {

namespace {
LocalCharacterAgent::OwnTeamZoneTest& OwnTeamZones() {
  static LocalCharacterAgent::OwnTeamZoneTest test;
  return test;
}
}  // namespace

void LocalCharacterAgent::SetOwnTeamZoneTest(OwnTeamZoneTest test) { OwnTeamZones() = std::move(test); }
const LocalCharacterAgent::OwnTeamZoneTest& LocalCharacterAgent::GetOwnTeamZoneTest() { return OwnTeamZones(); }

void LocalCharacterAgent::ApplyWeaponEvent(uint16_t slotId, int32_t kind, int32_t data) {
  ForwardToItem(slotId, kind, std::any(data));
}

// The receiver must cast the std::any back to exactly ItemEventVectors; an absent vector travels
// as an empty optional.
void LocalCharacterAgent::ApplyItemVectors(uint16_t slotId, int32_t kind, uint32_t extra,
                                           std::optional<engine::Vector3> a, std::optional<engine::Vector3> b,
                                           std::optional<engine::Vector3> c, std::optional<engine::Vector3> d) {
  ForwardToItemB(slotId, kind, std::any(ItemEventVectors{extra, a, b, c, d}));
}

void LocalCharacterAgent::ApplyItemTarget(uint16_t slotId, ecs::PackedId object, bool handled) {
  OnItemEventFailed(slotId, object.ToString(), handled);
}

void LocalCharacterAgent::ApplyItemTargetId(ecs::PackedId object) {
  (void)object;  // the answer names the object the held item works on; the held controller knows it
  OnHeldItemEvent();
}

}  // namespace kestrel::character
