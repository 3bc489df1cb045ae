#include "battle/routing/VolumeCommands.h"

#include "core/PackedIdUtil.h"
#include "world/level/RegionVolume.h"

namespace kestrel::battle::routing {

namespace {
/// The volume operations by the order the region volume's interface declares
/// them: apply and revert of kind 21 (4, 5), the keyed value (6, 7), apply
/// and revert of kind 22 (8, 9).
void WalkIds(const net::BattleMessage382& m, bool apply) {
  for (const auto& raw : m.Data.Field1.Items()) {
    uint16_t kind = 0, a = 0, b = 0;
    uint32_t owner = 0;
    PackedIdUtil::Split(raw.value, kind, owner, a, b);
    if (kind != VolumeIdListCommand::kKindA && kind != VolumeIdListCommand::kKindB) continue;
    world::RegionVolume* volume = world::RegionVolume::Find(static_cast<int32_t>(owner));
    if (!volume) continue;
    if (kind == VolumeIdListCommand::kKindA) {
      apply ? volume->ForwardViewOperation4(a, b) : volume->ForwardViewOperation5(a, b);
    } else {
      apply ? volume->ForwardViewOperation8(a, b) : volume->ForwardViewOperation9(a, b);
    }
  }
}

/// The volume and key of a mode-1 message; null when the message names none or the volume is not there.
world::RegionVolume* KeyedVolume(const net::BattleMessage376& m) {
  if (m.Data.Field1 != 1 || !m.Data.Field2 || !m.Data.Field3) return nullptr;
  return world::RegionVolume::Find(static_cast<int32_t>(m.Data.Field2->value));
}
}  // namespace

void VolumeIdListCommand::Execute() { WalkIds(*message_, true); }
void VolumeIdListCommand::PrepareReplay() { WalkIds(*message_, false); }

void VolumeValueCommand::Execute() {
  // The value is taken unsigned: 4000000000 is 4.0e9.
  if (world::RegionVolume* volume = KeyedVolume(*message_)) {
    volume->ForwardViewOperation7(static_cast<int>(message_->Data.Field3->value),
                                  static_cast<float>(message_->Data.Field6.value));
  }
}

void VolumeValueCommand::PrepareReplay() {
  world::RegionVolume* volume = KeyedVolume(*message_);
  if (volume && previous_) volume->ForwardViewOperation7(static_cast<int>(message_->Data.Field3->value), *previous_);
}

}  // namespace kestrel::battle::routing
