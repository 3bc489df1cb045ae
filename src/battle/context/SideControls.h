#pragma once
// The side objects that drive a side's controllable units (team 1's and team
// 2's), and the team-mate list a put-out player watches. The battle context
// keeps the side objects as its two mode panels; the heads-up views reach
// them through these interfaces. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/context/BattleParticipant.h"
#include "battle/context/ContextCommand.h"
#include "battle/context/ContextEvent.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::battle {

/// What a side's heads-up effects follow: whether the current effect is ready.
class HudEffectSource {
 public:
  virtual ~HudEffectSource() = default;
  virtual bool IsReady() const = 0;
};

/// Team 1's side object: its three actions, the unit it drives, what its
/// player may use, and a second player it names.
class ISideUnitControl : public IModePanel {
 public:
  bool IsOpen() const override { return false; }
  void Close() override {}

  /// Called when the side resets (its skill cooldowns end).
  virtual void AddResetListener(const ContextEvent<>::HandlerType& listener) = 0;
  virtual void RemoveResetListener(const ContextEvent<>::HandlerType& listener) = 0;
  virtual void RunActionA() = 0;
  virtual bool CanRunActionA() const = 0;
  virtual void RunActionB() = 0;
  virtual bool CanRunActionB() const = 0;
  /// The zero id when it drives none.
  virtual ecs::PackedId GetCurrentUnitId() const = 0;
  virtual bool IsJoystickAllowed() const = 0;
  virtual bool IsLookAllowed() const = 0;
  /// 0 when it names none.
  virtual uint8_t GetNamedPlayerIndex() const = 0;
  /// The out value is not read.
  virtual void RunActionC(int& result) = 0;
  /// What the side's heads-up effects listen to (none: the effects have no source).
  virtual HudEffectSource* GetEffectSource() { return nullptr; }
};

/// Team 2's side object.
class ISideTwoControl : public IModePanel {
 public:
  bool IsOpen() const override { return false; }
  void Close() override {}

  virtual void RunActionA() = 0;
  virtual void RunActionB() = 0;
  virtual bool CanRunActionA() const = 0;
  virtual bool CanRunActionB() const = 0;
  /// Whether the look pad may be used.
  virtual bool IsLookAllowed() const = 0;
  /// The zero id when it drives none.
  virtual ecs::PackedId GetCurrentUnitId() const = 0;
  /// 0 when it names none.
  virtual uint8_t GetNamedPlayerIndex() const = 0;
  virtual void RunActionC() = 0;
};

/// One option of a choice the battle opens (a place to go, say); its number is its id.
class IChoiceOption {
 public:
  virtual ~IChoiceOption() = default;
  virtual ecs::PackedId GetId() const = 0;
  virtual bool IsAvailable() const = 0;
  /// Whether the option cannot be taken from that world position.
  virtual bool IsBlockedAt(engine::Vector3 position) const {
    (void)position;
    return false;
  }
};

/// The battle's open choice: its options, the chosen one, and the object
/// whose position decides whether an option is blocked.
class IBattleChoice {
 public:
  virtual ~IBattleChoice() = default;
  virtual std::vector<IChoiceOption*> GetOptions() const = 0;
  virtual IChoiceOption* GetCurrent() const = 0;
  virtual void Select(IChoiceOption* option) = 0;
  virtual bool IsOpen() const = 0;
  /// None while the tracked object is missing.
  virtual std::optional<engine::Vector3> GetTrackedPosition() const { return std::nullopt; }
};

/// One team mate of the spectate list.
struct SpectateMember {
  uint8_t playerIndex = 0;
  IBattleParticipant* player = nullptr;
  bool unavailable = false;
};

/// What changed in the spectate list (kinds 2 to 5 move the watched mate).
struct SpectateChange {
  int kind = 0;
};

/// The team mates a put-out player watches, and the one watched now.
class TeamSpectateController {
 public:
  using ChangeListener = ContextEvent<SpectateChange>::HandlerType;
  virtual ~TeamSpectateController() = default;
  /// Orders two members by player index (true: the first comes first).
  virtual std::function<bool(uint8_t, uint8_t)> GetComparison() const = 0;
  /// Forward and backward with wrap-around, skipping blocked members and the current one.
  virtual void SelectNext() = 0;
  virtual void SelectPrevious() = 0;
  virtual std::string GetName(uint8_t playerIndex) const = 0;
  /// True for index 0, an index without a character or a blocked character.
  virtual bool IsOut(uint8_t playerIndex) const = 0;
  virtual bool IsWatched(uint8_t playerIndex) const = 0;
  virtual std::vector<SpectateMember> GetMembers() const = 0;
  virtual void AddListener(const ChangeListener& listener) = 0;
  virtual void RemoveListener(const ChangeListener& listener) = 0;
};

}  // namespace kestrel::battle
