#pragma once
// The background music state the scripts drive, posted as sound events on one
// persistent emitter. States 1 to 11 each have one event; state 3 posts an
// extra event before its own, and leaving state 10 first posts the stop event.
// Nothing plays until the main bank has loaded and while the emitter is gone.

#include <functional>
#include <string_view>

#include "engine/GameObject.h"
#include "script/binding/Event.h"

namespace kestrel::app {

class MusicState {
 public:
  static constexpr const char* kBanks[3] = {"Music", "MusicLobby", "MusicBattle"};
  static constexpr const char* kStartEvent = "Music_Start";
  static constexpr const char* kStopEvent = "Music_Stop";
  static constexpr const char* kLobbyIntroEvent = "Music_LobbyIntro";
  /// Posted when a battle is torn down.
  static constexpr const char* kBattleEndEvent = "Music_BattleEnd";
  static constexpr int kFirstState = 1;
  static constexpr int kLastState = 11;

  using Handler = std::function<void(int)>;

  /// Loads the banks, takes the instance as the emitter, lets the instance's
  /// sound listener hear its sound emitter and enters state 1.
  static void Init(const engine::Ref<engine::GameObject>& prefabInstance);
  static void SetEmitter(const engine::Ref<engine::GameObject>& emitter);
  static engine::Ref<engine::GameObject> GetEmitter();
  static void SetState(int state);
  static int GetState();
  static void PostSoundEvent(std::string_view name);
  /// The event posted for a state (empty outside 1..11).
  static const char* EventOf(int state);

  /// Raised with the new state on every change. Adding and removing are thread-safe.
  static script::binding::Event<int>& StateChanged();
  /// Returns a token for removal.
  static int AddStateChanged(Handler handler);
  static void RemoveStateChanged(int token);

  /// Back to state 0 without an emitter or handlers (a new start-up, tests).
  static void Reset();
};

}  // namespace kestrel::app
