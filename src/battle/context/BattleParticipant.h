#pragma once
// A battle participant as the heads-up markers read it: who it is, its side,
// its values and state, where it is. The battle context lists them; their
// owners (the participants' agents) implement it.

#include <cstdint>
#include <string>
#include <utility>

#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IBattleParticipant {
 public:
  virtual ~IBattleParticipant() = default;
  virtual ecs::PackedId GetPackedId() const = 0;
  virtual std::string GetDisplayName() const = 0;
  /// The character's icon id.
  virtual int32_t GetCharacterId() const = 0;
  /// 1 or 2.
  virtual int32_t GetSide() const = 0;
  /// Two values shown as bars (health and armour, say) and their common maximum.
  virtual std::pair<int32_t, int32_t> GetValues() const = 0;
  virtual int32_t GetValueMaximum() const = 0;
  /// The participant left: its marker goes.
  virtual bool IsGone() const = 0;
  virtual int32_t GetStateCode() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual bool NeedsAttention() const { return false; }
  virtual float GetProgressAmount() const { return 0; }
  virtual float GetProgressTotal() const { return 1; }
  virtual bool GetBadgeConditionA() const { return false; }
  virtual bool GetBadgeConditionB() const { return false; }
  /// The player's account uid.
  virtual int64_t GetUid() const { return 0; }
  /// The scoreboard's marks: its state mark, the own-team badge and the other-team indicator.
  virtual bool GetStateFlag() const { return false; }
  virtual bool HasBadge() const { return false; }
  virtual bool ShowsIndicator() const { return false; }
};

/// Whom the local player watches while observing: mode 1 follows the target (a character id).
struct ObserverState {
  bool active = false;
  int32_t mode = 0;
  int32_t targetId = 255;
};

}  // namespace kestrel::battle
