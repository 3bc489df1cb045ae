#pragma once
// Module 801. Small script hooks into the running battle (each does nothing
// without one) and a one-shot timer: StartTimer sets a deadline, and the
// first update whose engine time is past it raises event 20005 once. Without
// a StartTimer the event never comes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class BattleScriptModule final : public Singleton<BattleScriptModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 801;
  /// The position of the timer event in the event id table.
  static constexpr int kTimerEvent = 14;
  static constexpr int kFixedView = 11;
  static constexpr int kFixedViewLayer = 3;

  /// The sound event of PlayListenerCue, and how long its emitter stays.
  static constexpr uint32_t kListenerCueEvent = 130231035u;
  static constexpr float kListenerCueLifetime = 3.0f;
  /// The sound event PlayFixedSound posts.
  static constexpr const char* kFixedSoundEvent = "Play_Battle_Cue";

  /// The script value block's two steps (the lobby's match request snapshot):
  /// prepared a frame after Init, cleared by Release.
  struct ValueBlockReset {
    std::function<void()> prepare;
    std::function<void()> clear;
  };
  static void SetValueBlockReset(ValueBlockReset reset);

  engine::EnumeratorPtr Init() override;
  void Release() override;
  /// The timer step.
  void Update() override;

  void StartTimer(float seconds);
  bool IsTimerFired() const { return timerFired_; }
  float GetTimerDeadline() const { return timerDeadline_; }
  void SetStoredVector(engine::Vector3 v) { storedVector_ = v; }
  engine::Vector3 GetStoredVector() const { return storedVector_; }
  /// Whether the activity notices wait (the scripts clear it).
  bool GetHoldNotices() const { return holdNotices_; }
  void SetHoldNotices(bool hold) { holdNotices_ = hold; }

  /// The move the input uses while the player's own is zero; none clears it.
  static void SetForcedMove(std::optional<engine::Vector2> move);
  /// The three control-layout overrides of the running battle; a negative value clears one.
  static void SetControlLayoutA(int value);
  static void SetControlLayoutB(int value);
  static void SetControlLayoutC(int value);
  /// Opens view 11 on layer 3, or hides it.
  static void SetFixedViewVisible(bool visible);
  /// While false the battle's camera look input is ignored.
  static void SetLookInputEnabled(bool enabled);
  /// The battle scene's named child on or off (nothing without the switch or the name).
  static void SetSceneObjectActive(const std::string& name, bool active);
  /// Where the watched object faces; (0, 0, 1) without a battle, a focus or a direction.
  static engine::Vector3 GetFocusForward();
  /// A sound event posted on the music emitter; its playing id.
  static uint32_t PlaySound(const std::string& eventName);
  static uint32_t PlayFixedSound();
  /// The listener cue at the point, then the battle's distance levels for a
  /// viewer there (outside a battle only the sound).
  static void PlayListenerCue(float x, float y, float z);
  /// The scene's unfinished variants start again (nothing without the switcher).
  static void ReplayVariants();

 private:
  friend class Singleton<BattleScriptModule>;
  BattleScriptModule() = default;
  bool timerFired_ = true;
  float timerDeadline_ = 0;
  engine::Vector3 storedVector_;
  bool holdNotices_ = true;
};

}  // namespace kestrel::battle
