#include "app/boot/MusicState.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"

namespace kestrel::app {

namespace {
constexpr const char* kStateEvents[12] = {"",           "Music_Login",  "Music_Loading", "Music_Lobby",
                                          "Music_Room", "Music_Match",  "Music_Battle",  "Music_Finale",
                                          "Music_Lose", "Music_Win",    "Music_Replay",  "Music_Event"};
constexpr int kBankLoaded = 1;

struct State {
  int state = 0;
  int mainBankResult = 0;
  engine::Ref<engine::GameObject> emitter;
  std::mutex mutex;
  std::map<int, MusicState::Handler> handlers;
  int nextToken = 1;
};
State& S() {
  static auto* s = new State();
  return *s;
}
}  // namespace

void MusicState::Init(const engine::Ref<engine::GameObject>& prefabInstance) {
  for (int i = 0; i < 3; ++i) {
    bool ok = platform::SoundEngine::Get().LoadBank(kBanks[i]);
    if (i == 0) S().mainBankResult = ok ? kBankLoaded : 0;
  }
  SetEmitter(prefabInstance);
  SetState(kFirstState);
}

void MusicState::SetEmitter(const engine::Ref<engine::GameObject>& emitter) { S().emitter = emitter; }
engine::Ref<engine::GameObject> MusicState::GetEmitter() { return S().emitter; }
int MusicState::GetState() { return S().state; }

const char* MusicState::EventOf(int state) {
  return state >= kFirstState && state <= kLastState ? kStateEvents[state] : "";
}

void MusicState::PostSoundEvent(std::string_view name) {
  if (S().emitter) ui::AudioHelper::PostEvent(name, S().emitter);
}

void MusicState::SetState(int state) {
  State& s = S();
  if (s.mainBankResult != kBankLoaded || !s.emitter) return;
  if (state == s.state) return;
  if (s.state == 10 && state != 10) PostSoundEvent(kStopEvent);
  s.state = state;
  std::vector<Handler> handlers;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [token, h] : s.handlers) handlers.push_back(h);
  }
  for (auto& h : handlers) h(state);
  if (state == 3) PostSoundEvent(kLobbyIntroEvent);
  if (*EventOf(state)) PostSoundEvent(EventOf(state));
}

int MusicState::AddStateChanged(Handler handler) {
  std::lock_guard lock(S().mutex);
  int token = S().nextToken++;
  S().handlers.emplace(token, std::move(handler));
  return token;
}

void MusicState::RemoveStateChanged(int token) {
  std::lock_guard lock(S().mutex);
  S().handlers.erase(token);
}

void MusicState::Reset() {
  S().state = 0;
  S().mainBankResult = 0;
  S().emitter = nullptr;
}

}  // namespace kestrel::app
