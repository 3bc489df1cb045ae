#pragma once
// A received effect of a remote character's held item, played at the pose the
// message carries: the item's sweep row chooses the effect by the effect kind
// and whether the character is seen in the first view; the camera's distance
// to the pose raises close feedback. Recorded like every battle command, so
// the death replay shows it again.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::character {

class Equipment;

class ItemEffectCommand final : public battle::PooledCommand<ItemEffectCommand> {
 public:
  /// The pose is copied: the message it came in may be reused before the command runs.
  ItemEffectCommand* Init(const net::NetVector3& position, const net::NetQuaternion& rotation, int32_t kind,
                          Equipment* item);
  void Execute() override;
  void PrepareReplay() override {}
  void Dispose() override;
  /// The item, so a removed player's effects go with its freed items.
  const void* GetTargetObject() const override;

  /// 3 within 5 units of the pose, else 0.
  int32_t GetDistanceLevel(engine::Vector3 listener) const;
  /// The engine layer of the third-view effect.
  static constexpr const char* kThirdViewLayer = "TransparentFX";

  int32_t GetKind() const { return kind_; }
  Equipment* GetItem() const { return item_; }
  engine::Vector3 GetPosition() const { return position_; }

 private:
  engine::Vector3 position_{};
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  int32_t kind_ = 0;
  Equipment* item_ = nullptr;
};

}  // namespace kestrel::character
