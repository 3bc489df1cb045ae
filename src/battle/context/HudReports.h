#pragma once
// What the battle tells the heads-up views through the context's events: the
// players of one side whose positions were revealed, an enemy's position
// revealed for a while, a player acting on another; and the units a side
// controls besides its characters.

#include <cstdint>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "engine/Vector.h"

namespace kestrel::battle {

struct RevealEntry {
  uint8_t playerIndex = 0;
  engine::Vector3 position;
};

/// The revealed players of one side.
struct RevealList {
  std::vector<RevealEntry> entries;
  /// The player whose report it is.
  uint8_t reporter = 0;
};

/// One enemy's position, revealed for durationMs; a non-zero flag is not for markers.
struct RevealReport {
  uint8_t flag = 0;
  uint8_t playerIndex = 0;
  uint32_t durationMs = 0;
  engine::Vector3 position;
};

/// The source player acts on the target player.
struct TargetReport {
  uint8_t sourceIndex = 0;
  uint8_t targetIndex = 0;
};

/// A unit of the battle's unit list: owned by a player, driven by its side.
class IControllableUnit : public ITrackedObject {
 public:
  /// The owning player's index.
  virtual int GetOwnerId() const = 0;
  /// The unit's character config id (its icon).
  virtual int GetConfigId() const = 0;
  virtual int GetTeamId() const = 0;
  virtual bool IsDestroyed() const = 0;
  /// Whether it stands in the world now (not stowed or waiting).
  virtual bool IsPresent() const { return true; }
  virtual engine::Vector3 GetPosition() const = 0;
  /// A timed task of the unit runs (0..1 done).
  virtual bool HasProgress() const { return false; }
  virtual float GetProgress() const { return 0; }
  virtual bool CanUseSkill() const { return false; }
  virtual bool ShowsSkillButton() const { return false; }
  /// The counted action: whether it is offered, uses left and the cooldown after one (seconds).
  virtual bool ShowsCountedAction() const { return false; }
  virtual int GetCount() const { return 0; }
  virtual float GetCountedCooldown() const { return 0; }
  virtual bool IsDimmed() const { return false; }
  virtual bool IsMarkerHidden() const { return false; }
  /// Team 2's units: already used up this round.
  virtual bool IsUsed() const { return false; }
};

}  // namespace kestrel::battle
