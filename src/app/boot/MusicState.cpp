/*
 * Turns a music state number into sound events posted on one emitter. SetState is the gate: it
 * goes on only with a loaded first bank and a live emitter, stores the new state, tells the
 * handlers and then posts. Init therefore loads the banks and sets the emitter before it enters
 * the first state.
 */
#include "app/boot/MusicState.h"

#include "core/Log.h"
#include "platform/SoundComponents.h"
#include "ui/AudioHelper.h"

namespace kestrel::app {

namespace {
constexpr const char* kStateEvents[12] = {"",           "Music_Login",  "Music_Loading", "Music_Lobby",
                                          "Music_Room", "Music_Match",  "Music_Battle",  "Music_Finale",
                                          "Music_Lose", "Music_Win",    "Music_Replay",  "Music_Event"};
struct State {
  int state = 0;
  int mainBankResult = 0;
  engine::Ref<engine::GameObject> emitter;
  script::binding::Event<int> stateChanged;
};
State& S() {
  // Never deleted, so calls made late in program exit still find it.
  static auto* s = new State();
  return *s;
}
}  // namespace

void MusicState::Init(const engine::Ref<engine::GameObject>& prefabInstance) {
  for (int i = 0; i < 3; ++i) {
    int result = ui::AudioHelper::LoadBank(kBanks[i]);
    // Only the first bank's result is kept; SetState tests it on every call.
    if (i == 0) S().mainBankResult = result;
  }
  SetEmitter(prefabInstance);
  if (engine::GameObject* go = prefabInstance.get()) {
    engine::Ref<platform::SoundListener> listener = go->GetComponent<platform::SoundListener>();
    engine::Ref<platform::SoundEmitter> emitter = go->GetComponent<platform::SoundEmitter>();
    if (listener && emitter) {
      emitter->AddListener(*listener);
    } else {
      Log::Error("music: the music object '" + go->name() + "' needs a sound emitter and a sound listener");
    }
  }
  // Counts as a change after Reset, which leaves state 0; with state 1 still set it does nothing.
  SetState(kFirstState);
}

void MusicState::SetEmitter(const engine::Ref<engine::GameObject>& emitter) { S().emitter = emitter; }
engine::Ref<engine::GameObject> MusicState::GetEmitter() { return S().emitter; }
int MusicState::GetState() { return S().state; }

const char* MusicState::EventOf(int state) {
  // The range test also keeps the index inside the table.
  return state >= kFirstState && state <= kLastState ? kStateEvents[state] : "";
}

void MusicState::PostSoundEvent(std::string_view name) {
  if (S().emitter) ui::AudioHelper::PostEvent(name, S().emitter);
}

void MusicState::SetState(int state) {
  State& s = S();
  if (s.mainBankResult != ui::AudioHelper::kBankLoaded || !s.emitter) return;
  if (state == s.state) return;
  // Must run while s.state still holds the old state. Going from 10 to 3 posts Music_Stop,
  // Music_LobbyIntro and Music_Lobby, in that order.
  if (s.state == 10 && state != 10) PostSoundEvent(kStopEvent);
  s.state = state;
  s.stateChanged.Invoke(state);
  if (state == 3) PostSoundEvent(kLobbyIntroEvent);
  if (*EventOf(state)) PostSoundEvent(EventOf(state));
}

script::binding::Event<int>& MusicState::StateChanged() { return S().stateChanged; }

int MusicState::AddStateChanged(Handler handler) { return S().stateChanged.Add(std::move(handler)); }

void MusicState::RemoveStateChanged(int token) { S().stateChanged.Remove(token); }

void MusicState::Reset() {
  S().state = 0;
  S().mainBankResult = 0;
  S().emitter = nullptr;
  S().stateChanged.RemoveAll();
}

}  // namespace kestrel::app
