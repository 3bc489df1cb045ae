#include "app/boot/DeviceZones.h"

#include <map>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/features/Zones.h"

namespace kestrel::app {

namespace {

// The local player's team; 0 without a local character.
int32_t LocalTeam() {
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  return character ? character->GetTeamId() : 0;
}

// A zone device's zone as the registry sees it: keyed by the object, owned by its team. Its screen
// effect flags go by the local player's side: another team's field is flag A (the full effect), the
// own team's flag B (the faint one); without a local character neither.
// The zone's shape is pooled colliders: they go back to the pool with the zone, and there is no object of
// its own for the registry to destroy.
class DeviceZone final : public settings::IBattleZone, public settings::IZoneEffectFlags {
 public:
  explicit DeviceZone(const world::ZoneEntry& entry) : entry_(entry) {}
  ~DeviceZone() override {
    if (entry_.volume) entry_.volume->ReleaseParts();
  }
  DeviceZone(const DeviceZone&) = delete;
  DeviceZone& operator=(const DeviceZone&) = delete;
  int32_t GetKey() const override { return entry_.objectId.GetHashCode(); }
  int32_t GetOwnerId() const override { return entry_.teamId; }
  bool Contains(const engine::Vector3& point) const override {
    return entry_.volume && entry_.volume->ContainsPoint(point);
  }
  engine::Ref<engine::Object> GetShapeObject() const override { return {}; }
  bool GetFlagA() const override {
    const int32_t team = LocalTeam();
    return team != 0 && team != entry_.teamId;
  }
  bool GetFlagB() const override {
    const int32_t team = LocalTeam();
    return team != 0 && team == entry_.teamId;
  }

 private:
  world::ZoneEntry entry_;
};

// The registry keeps bare pointers; the zones live here until their device gives them back.
std::map<int32_t, std::unique_ptr<DeviceZone>>& Zones() {
  static std::map<int32_t, std::unique_ptr<DeviceZone>> zones;
  return zones;
}

}  // namespace

void DeviceZones::Install() {
  world::ZoneDeviceModel::SetZoneSink({&DeviceZones::Add, &DeviceZones::Remove});
  settings::BattleZoneRegistry::SetClearedHook(&DeviceZones::Clear);
}

void DeviceZones::Clear() { Zones().clear(); }

bool DeviceZones::Add(const world::ZoneEntry& entry) {
  settings::BattleZoneRegistry* registry = settings::BattleZoneRegistry::Ensure();
  if (!registry) return true;
  const int32_t key = entry.objectId.GetHashCode();
  if (registry->Find(key)) return false;
  // A zone left from an earlier battle (whose registry is gone) is replaced.
  auto zone = std::make_unique<DeviceZone>(entry);
  registry->Register(zone.get());
  Zones()[key] = std::move(zone);
  return true;
}

void DeviceZones::Remove(ecs::PackedId objectId) {
  const int32_t key = objectId.GetHashCode();
  auto it = Zones().find(key);
  if (it == Zones().end()) return;
  if (settings::BattleZoneRegistry* registry = settings::BattleZoneRegistry::GetInstance()) {
    if (registry->Find(key) == it->second.get()) registry->Remove(key);
  }
  Zones().erase(it);
}

size_t DeviceZones::Count() { return Zones().size(); }

}  // namespace kestrel::app
