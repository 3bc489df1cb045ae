/*
 * Assembles the battle's sound services into one group and implements its round countdowns. A
 * round event makes a countdown read the phase from the battle context, take the remaining time
 * and restart its clock. Update then turns real time into whole seconds and hands each new one to
 * OnSecond, where the warnings are played. Countdown B depends on A: it stops A when it starts and
 * reads A's played flags.
 */
#include "character/battle_audio/BattleAudioSystems.h"

#include <cmath>

#include "battle/BattleContext.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/battle_audio/AmbientZones.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "character/battle_audio/ThreatSound.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Time.h"
#include "platform/SoundIds.h"

namespace kestrel::character {
namespace {
constexpr int kRoundPhaseEvent = 41;
constexpr int kWarning15 = 340;
constexpr int kWarning10 = 341;
constexpr int kWarning5 = 342;

int SessionState() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetState() : battle::BattleSession::kCreated;
}

void PlayEntry(int entry) { battle::BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(entry)); }
}  // namespace

void BattleAudioSystems::Init() {
  if (!root_) {
    root_ = engine::GameObject::Create(kRootName);
    engine::Object::DontDestroyOnLoad(root_);
  }
  // The pool needs its parent before InitAll runs the pool's own set-up.
  battle::BattleEmitterPool::GetInstance().SetRootParent(root_->transform());
  Add(&SoundParameterReset::GetInstance());
  Add(&battle::AnnouncementQueue::GetInstance());
  Add(&RoundCountdownC::GetInstance());
  Add(&RoundCountdownA::GetInstance());
  Add(&RoundCountdownB::GetInstance());
  Add(&battle::SoundGroupRegistry::GetInstance());
  Add(&battle::EmitterFloorTracker::GetInstance());
  Add(&battle::SwitchCommandQueue::GetInstance());
  Add(&battle::RtpcCommandQueue::GetInstance());
  Add(&battle::BattleEmitterPool::GetInstance());
  Add(&ListenerEntity::GetInstance());
  Add(&Event43Sink::GetInstance());
  Add(&ListenerAmbience::GetInstance());
  Add(&ThreatSoundSystem::GetInstance());
  InitAll();
}

void BattleAudioSystems::Release() {
  // The pool's slots go first: they hang on the root.
  if (engine::GameObject* go = root_.get()) {
    // With a live root the pool is released here and again through ReleaseAll, so its Release must
    // bear a second call.
    battle::BattleEmitterPool::GetInstance().Release();
    engine::Object::DestroyImmediate(go);
  }
  root_ = nullptr;
  battle::BattleEmitterPool::GetInstance().SetRootParent(nullptr);
  ReleaseAll();
}

void SoundParameterReset::ResetParameters() {
  for (int entry : {3, 4, 5, 20}) battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(entry), 0.0f);
}

namespace {

// The round messages broadcast their result with a float; a listener of another signature fails them.
Callback<std::optional<int32_t>, float> RoundListener(RoundCountdown& countdown) {
  // Init and Release both build the callback here, so that both name the same object and method.
  return Callback<std::optional<int32_t>, float>::Bind<&RoundCountdown::OnRoundEvent>(countdown);
}

}  // namespace

void RoundCountdown::OnRoundEvent(std::optional<int32_t>, float) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !context->GetPhase()) return;
  OnRoundPhase(*context->GetPhase());
}

void RoundCountdown::Init() {
  Stop();
  EventMessenger::AddListener(EventIds::At(kRoundPhaseEvent), RoundListener(*this));
}

void RoundCountdown::Release() {
  EventMessenger::RemoveListener(EventIds::At(kRoundPhaseEvent), RoundListener(*this));
}

void RoundCountdown::Stop() {
  startRemaining = 0;
  lastWhole = 0;
  lastRealtime = 0;
}

// For A and B the last whole second falls as they tick, so reaching 0 ends them. C's start does
// not fall with time; its OnSecond has to zero it.
bool RoundCountdown::IsIdle() const { return (KeepsLastWhole() ? startRemaining : lastWhole) < 1; }

void RoundCountdown::OnRoundPhase(int32_t phase) {
  if (phase != phase_ || SessionState() == battle::BattleSession::kRewinding) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  const float remaining = context->GetRemainingTime();
  // A negative time leaves a countdown that is already running as it was.
  if (remaining < 0) return;
  startRemaining = remaining;
  // The seed is not rounded: a start at exactly 10 equals the first ceiling, so second 10 is not
  // reported, while 10.4 reports 11 and then 10.
  if (!KeepsLastWhole()) lastWhole = remaining;
  elapsed = 0;
  lastRealtime = engine::Time::realtimeSinceStartup();
  OnStarted();
}

void RoundCountdown::Update() {
  if (SessionState() == battle::BattleSession::kReplaying || IsIdle()) return;
  const float now = engine::Time::realtimeSinceStartup();
  elapsed += now - lastRealtime;
  lastRealtime = now;
  // Rounding up makes 4.2 s left count as second 5, and 0 comes only when the time is used up. A
  // frame longer than a second can skip values.
  const float d = std::ceil(startRemaining - elapsed);
  if (d == lastWhole) return;
  lastWhole = d;
  OnSecond(static_cast<int>(d));
}

void RoundCountdownA::Init() {
  played10 = played5 = false;
  RoundCountdown::Init();
}

void RoundCountdownA::OnSecond(int d) {
  if (d == 5) {
    PlayEntry(kWarning5);
    played5 = true;
  } else if (d == 10) {
    PlayEntry(kWarning10);
    played10 = true;
  }
}

// Stop idles A but leaves its played flags, which OnSecond below still needs to avoid repeating a
// warning.
void RoundCountdownB::OnStarted() { RoundCountdownA::GetInstance().Stop(); }

void RoundCountdownB::OnSecond(int d) {
  const RoundCountdownA& a = RoundCountdownA::GetInstance();
  if (d == 5 && !a.played5) PlayEntry(kWarning5);
  if (d == 10 && !a.played10) PlayEntry(kWarning10);
}

// These ids are read once, at construction, whereas PlayEntry looks its entry up at each call.
RoundCountdownC::RoundCountdownC()
    : RoundCountdown(1),
      tickSoundFirst(static_cast<int32_t>(platform::SoundEventIds::Get(274))),
      endSound(static_cast<int32_t>(platform::SoundEventIds::Get(273))),
      tickSound(static_cast<int32_t>(platform::SoundEventIds::Get(272))) {}

void RoundCountdownC::OnSecond(int d) {
  if (d == 15) {
    PlayEntry(kWarning15);
  } else if (d == 10) {
    PlayEntry(kWarning10);
  } else if (d == 5) {
    PlayEntry(kWarning5);
  } else if (d <= 0) {
    // A long frame can jump past 0, hence the test for zero or less. Clearing the start makes C
    // idle, and the return keeps the end from also sounding a tick.
    battle::BattleAudio::PlayOnDefault(static_cast<uint32_t>(endSound));
    startRemaining = 0;
    return;
  }
  // With tickFrom at 5, second 5 plays the warning, the first-tick sound and the tick; seconds 4
  // to 1 play the tick alone.
  if (d == tickFrom) {
    battle::BattleAudio::PlayOnDefault(static_cast<uint32_t>(tickSoundFirst));
    battle::BattleAudio::PlayOnDefault(static_cast<uint32_t>(tickSound));
  } else if (d < tickFrom) {
    battle::BattleAudio::PlayOnDefault(static_cast<uint32_t>(tickSound));
  }
}

}  // namespace kestrel::character
