#pragma once
// Module 500. The main game module: the battle session and its helpers. So far
// it keeps the last match result, its showcase entries and the world services.

#include <functional>
#include <optional>
#include <vector>

#include "battle/session/ActiveBattle.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "world/ShowcaseEntry.h"
#include "world/WorldServices.h"

namespace kestrel::world {

class GameMain final : public Singleton<GameMain>, public ModuleBase {
 public:
  static constexpr int kModuleId = 500;

  void SetLastResult(MatchResult result, std::vector<ShowcaseEntry> entries) {
    lastResult_ = result;
    entries_ = std::move(entries);
  }
  const std::optional<MatchResult>& GetLastResult() const { return lastResult_; }
  std::vector<ShowcaseEntry>& GetShowcaseEntries() { return entries_; }
  WorldServices& GetWorldServices() { return worldServices_; }

  /// The running battle's session and context (battle::ActiveBattle holds them).
  battle::BattleSession* GetSession() const { return battle::ActiveBattle::GetSession(); }
  battle::BattleContext* GetBattleContext() const { return battle::ActiveBattle::GetContext(); }

  /// Stops and releases the battle: the battle scope the battle layer
  /// installed (SetEndBattleHook) ends; nothing without one.
  void EndBattle() {
    if (endBattle_) endBattle_();
  }
  void SetEndBattleHook(std::function<void()> hook) { endBattle_ = std::move(hook); }

  /// The battle begins: the quality module's battle settings apply before
  /// the battle's helpers are made.
  void StartBattle();

  /// Frames between presentation updates; the quality preset sets it.
  int GetPresentationInterval() const { return presentationInterval_; }
  void SetPresentationInterval(int frames) { presentationInterval_ = frames; }
  /// Whether the battle's rig stage runs; the battle quality sets it.
  bool IsRigStageEnabled() const { return rigStageEnabled_; }
  void SetRigStageEnabled(bool on) { rigStageEnabled_ = on; }
  /// Points the quality module's hooks at these two values.
  static void InstallQualityHooks();

 private:
  friend class Singleton<GameMain>;
  GameMain() = default;
  std::optional<MatchResult> lastResult_;
  std::vector<ShowcaseEntry> entries_;
  WorldServices worldServices_;
  std::function<void()> endBattle_;
  int presentationInterval_ = 3;
  bool rigStageEnabled_ = false;
};

}  // namespace kestrel::world
