#pragma once
// The battle sessions of a scene with a variant switcher: the variants and the
// selected one are published to the battle context, the session's views open,
// team hints show at the round event and at a phase change, and a step action
// selects a variant. The B session opens its own set of views. View numbers
// are the view-id table's entries (the id is the entry less one, as the base
// session's views are). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "battle/session/BattleSession.h"
#include "core/StepSequence.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {
class IVariantBody;
}

namespace kestrel::settings {

/// What the battle context gets for the selected variant.
struct VariantSelection {
  ecs::PackedId id;
  battle::IVariantBody* variant = nullptr;
};

class VariantBattleSession : public battle::BattleSession {
 public:
  static constexpr const char* kKind = "Variant";
  /// The hints: team 2 and team 1 at the round event, and at a phase change.
  static constexpr int kRoundHintTeamTwo = 14, kRoundHintTeamOne = 12;
  static constexpr int kPhaseHintTeamTwo = 15, kPhaseHintTeamOne = 13;

  using BattleSession::BattleSession;
  /// Registers both variant sessions with the session classes (idempotent).
  static void Register();
  static constexpr int ViewId(int entry) { return entry - 1; }

  /// The session's own start, then the published variants, view 11 and (with a selection) the
  /// published selection and view 25; no switcher stops after the session's start.
  void OnBattleStarted(float startTime) override;
  /// The session's own handling, then with the context's optional int at 1 the round hint.
  void OnRoundResult(std::optional<int32_t> result) override;
  /// The session's own handling, then the phase hint with the flag cleared when the preparation
  /// phase (1) has just given way to play (2).
  void OnPhaseChanged(std::optional<int> previous) override;
  /// A false flag shows the phase hint.
  void OnPhaseChange(bool flag);
  /// Selects the variant and marks the others inactive (a missing id or switcher is logged), then
  /// completes the running step.
  static void SelectAndFinishStep(std::optional<uint32_t> id, StepSequence& sequence);
  /// The loading sequence's mode-content step: the start's value (0 for none) selects the variant,
  /// then the step completes.
  void LoadModeContent(int value, StepSequence& sequence) override;
  /// The number to the selected variant; nothing without a switcher or a selection.
  static void ForwardToVariant(int32_t value);
  /// The number to the battle manager's interface value; nothing without a battle manager.
  static void ForwardToView(int32_t value);
  /// Whether the selected variant has its first or second flag set (false without one).
  static bool IsSelectedVariantMarked();
  bool GetModeOption() const override { return true; }

 protected:
  /// Hint by the local team (1 or 2); another team shows none.
  static void ShowTeamHint(int teamTwoHint, int teamOneHint);
};

class VariantBattleSessionB final : public VariantBattleSession {
 public:
  static constexpr const char* kKind = "VariantB";
  using VariantBattleSession::VariantBattleSession;
  /// The variant start, then view 6 refreshed with (true, the shared group's 4th value).
  void OnBattleStarted(float startTime) override;
  /// The B views, then the views it leaves behind closed.
  void OpenBattleViews() override;
  /// Closes views 43, 45 and 46.
  void CloseViews();
  bool GetModeOption() const override { return false; }
};

}  // namespace kestrel::settings
