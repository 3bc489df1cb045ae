/*
 * Keeps a looping sound on the listener object while a registered source lies within its own
 * range, with the loop chosen by what the camera shows. Sources add themselves when enabled and
 * remove themselves when disabled. Each Update first measures them, then handles suppression, a
 * change of mode, and starting or stopping the loop, in that order.
 */
#include "character/battle_audio/ThreatSound.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "engine/Gizmos.h"
#include "platform/SoundIds.h"

namespace kestrel::character {

using battle::ICameraTarget;

namespace {

ICameraTarget* FocusedView() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetCameraTarget() : nullptr;
}

int ViewKind(const ICameraTarget* view) { return view ? view->GetViewKind() : ICameraTarget::kOtherView; }

/// The team of the character a character view shows; 0 when it is not in the battle.
int ViewTeam(const ICameraTarget& view) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  battle::IBattleCharacter* character = session ? session->FindCharacter(view.GetViewCharacterId()) : nullptr;
  return character ? character->GetTeamId() : 0;
}

}  // namespace

void ThreatSoundSource::OnEnable() {
  cachedTransform = transform();
  // Measure reads this stored position and not the transform, so moving the object does not by
  // itself move the source.
  position = cachedTransform->position();
  ThreatSoundSystem::GetInstance().Add(this);
}

// The system holds raw pointers that Update dereferences, so a source must be taken out before it
// is destroyed.
void ThreatSoundSource::OnDisable() { ThreatSoundSystem::GetInstance().Remove(this); }

void ThreatSoundSource::DrawGizmos() const { engine::Gizmos::DrawSphere(position, 0.25f); }

std::unique_ptr<engine::Component> ThreatSoundSource::Clone() const {
  auto copy = std::unique_ptr<ThreatSoundSource>(new ThreatSoundSource(*this));
  // The copied reference would still name the original's transform; OnEnable gives the copy its
  // own.
  copy->cachedTransform = nullptr;
  return copy;
}

void ThreatSoundSystem::Init() {
  nearestId = -1;
  nearestSquaredDistance = std::numeric_limits<float>::max();
  playing = false;
  playingId = 0;
}

void ThreatSoundSystem::Release() { Stop(); }

void ThreatSoundSystem::Add(ThreatSoundSource* source) {
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void ThreatSoundSystem::Remove(ThreatSoundSource* source) { std::erase(sources_, source); }

void ThreatSoundSystem::Measure(const ThreatSoundSource& source, const engine::Vector3& listener) {
  const float d = (source.position - listener).sqrMagnitude();
  // A source has to be both nearest so far and inside its own range: at squared distance 4.5 with
  // squaredRange 4 it is passed over, and one at 5 with squaredRange 9 can win.
  if (d < nearestSquaredDistance && d < source.squaredRange) {
    nearestSquaredDistance = d;
    nearestId = source.sourceId;
  }
}

void ThreatSoundSystem::Stop() {
  if (!playing) return;
  // The parameter returns to 0 with the loop, so the last closeness does not carry over to the
  // next one.
  battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(kParameterEntry), 0);
  battle::Sounds::StopPlayingId(playingId);
  playing = false;
  playingId = 0;
}

int32_t ThreatSoundSystem::GetMode() {
  const ICameraTarget* view = FocusedView();
  switch (ViewKind(view)) {
    case ICameraTarget::kCharacterView:
      // A character not found in the battle has team 0 and so gives mode 1.
      return ViewTeam(*view) != 2 ? 1 : 0;
    case ICameraTarget::kDeviceView:
      return 3;
    case ICameraTarget::kPropView:
      return 2;
    default:
      return 0;
  }
}

bool ThreatSoundSystem::IsSuppressed() {
  const ICameraTarget* view = FocusedView();
  switch (ViewKind(view)) {
    case ICameraTarget::kCharacterView:
      return ViewTeam(*view) == 2;
    case ICameraTarget::kPropView:
      return false;
    default:
      return true;
  }
}

void ThreatSoundSystem::Update() {
  // Measure only ever lowers the distance, so without this reset a source that has moved away
  // would stay the nearest.
  nearestId = -1;
  nearestSquaredDistance = std::numeric_limits<float>::max();
  const engine::Ref<engine::GameObject> listener = battle::SoundListenerHolder::GetListenerObject();
  if (listener) {
    const engine::Vector3 at = listener->transform()->position();
    for (const ThreatSoundSource* source : sources_) Measure(*source, at);
  }
  if (IsSuppressed()) {
    Stop();
    return;
  }
  const int32_t mode = GetMode();
  // lastMode is the mode the loop was started in. A change from 1 to 2 stops the loop and returns,
  // and the next Update can start the other one. Modes 2 and 3 share a loop, so a change between
  // them needs no restart.
  const bool restart = (lastMode == 2 && mode == 1) || (lastMode == 1 && (mode == 2 || mode == 3)) || (lastMode == 3 && mode == 1);
  if (restart) {
    Stop();
    lastMode = mode;
    return;
  }
  if (!playing) {
    if (nearestId == -1 || !listener) return;
    lastMode = mode;
    if (mode == 2 || mode == 3) playingId = battle::BattleAudio::Play(platform::SoundEventIds::Get(kViewLoopEntry), listener);
    else if (mode == 1) playingId = battle::BattleAudio::Play(platform::SoundEventIds::Get(kCharacterLoopEntry), listener);
    playing = lastMode != 0;
    if (playing) ++loopsStarted;
  }
  if (!playing) return;
  if (nearestId == -1) {
    Stop();
    return;
  }
  // The value rises as the nearest source gets closer: squared distance 0 gives kParameterTop, and
  // kParameterTop or more gives 0. A character view does not set it.
  if (ViewKind(FocusedView()) != ICameraTarget::kCharacterView)
    battle::Sounds::SetRtpcValue(platform::SoundParameterIds::Get(kParameterEntry),
                                 std::clamp(kParameterTop - nearestSquaredDistance, 0.0f, kParameterTop));
}

}  // namespace kestrel::character
