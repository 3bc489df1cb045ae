/*
 * Enabled zones enter themselves in one shared list, and the zone system tests the listener's
 * position against it. A zone that wins becomes current, sets the sound switch and passes through
 * Apply, which exchanges the running ambience only when the start event differs. ListenerAmbience
 * drives the system and rebuilds it when the listener's transform changes. The ambience value is
 * static and outlives a system, so Release clears it separately.
 */
#include "character/battle_audio/AmbientZones.h"

#include <algorithm>

#include "battle/audio/BattleAudio.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/ports/Sounds.h"
#include "engine/Time.h"
#include "platform/SoundIds.h"

namespace kestrel::character {

namespace {
float& Ambience() {
  static float value = 0;
  return value;
}
std::vector<AmbientZone*>& Zones() {
  static std::vector<AmbientZone*> zones;
  return zones;
}
}  // namespace

engine::Bounds AmbientZone::GetBounds() const { return engine::Bounds(transform()->position(), size); }

const std::vector<AmbientZone*>& AmbientZone::All() { return Zones(); }

std::unique_ptr<engine::Component> AmbientZone::Clone() const {
  auto copy = std::unique_ptr<AmbientZone>(new AmbientZone(*this));
  // A copied mark would make the clone count as already entered: passed over while another zone is
  // current, or tallied as left.
  copy->entered = false;
  return copy;
}

void AmbientZone::OnEnable() {
  if (std::find(Zones().begin(), Zones().end(), this) == Zones().end()) Zones().push_back(this);
}

void AmbientZone::OnDisable() { std::erase(Zones(), this); }

AmbientZoneSystem::Tally AmbientZoneSystem::tally_;

void AmbientZoneSystem::Update() {
  const int frame = engine::Time::frameCount();
  if (frame % 2 != 0 || !engine::IsAlive(listener_.get())) return;
  const engine::Vector3 at = listener_->position();
  // A copy: playing a sound may enable or disable zones.
  const std::vector<AmbientZone*> zones = AmbientZone::All();
  for (AmbientZone* zone : zones) {
    if (appliedFrame_ == frame) break;
    if (!engine::IsAlive(zone)) continue;
    AmbientZone* before = current_.get();
    if (zone->GetBounds().Contains(at)) {
      // A zone entered earlier waits until the current one is left, so two
      // overlapping zones do not take turns.
      const bool candidate = zone != before && (!zone->entered || !before);
      // If A is current and not exclusive, entering an overlapping B makes B current while A keeps
      // its mark. As long as the listener stays in A, it can return only when no zone is current.
      if (candidate && (!before || zone->priority || !before->exclusive)) current_ = engine::Ref<AmbientZone>(zone);
    } else if (zone->entered) {
      zone->entered = false;
      ++tally_.left;
      if (before == zone) current_ = nullptr;
      // Leaving the current zone normally plays no exit event, since its start event is still the
      // active one; its ambience runs on until a zone with another start event is applied.
      if (zone->startEvent != activeStart_) battle::BattleAudio::PlayOnDefault(zone->exitEvent);
    }
    AmbientZone* now = current_.get();
    if (now && now != before) {
      const int group = static_cast<int>(platform::SoundEventIds::Get(kZoneGroupEntry));
      battle::BattleAudio::SetSwitch(group, static_cast<int32_t>(now->state), battle::DefaultEmitterHolder::GetInstance().GetEmitter());
      now->entered = true;
      ++tally_.taken;
      Apply(*now);
      appliedFrame_ = frame;
    }
  }
}

void AmbientZoneSystem::Apply(AmbientZone& zone) {
  if (zone.startEvent != activeStart_) {
    // The old ambience has to be stopped before the lines below overwrite its stop event and
    // playing handle.
    if (activeStop_ != 0) battle::BattleAudio::PlayOnDefault(activeStop_);
    else if (activePlaying_ != 0)
      battle::Sounds::StopPlayingId(activePlaying_);
    activePlaying_ = battle::BattleAudio::PlayOnDefault(zone.startEvent);
    activeStart_ = zone.startEvent;
    activeStop_ = zone.stopEvent;
  }
  Ambience() = zone.ambience;
}

float AmbientZoneSystem::GetAmbience() { return Ambience(); }
void AmbientZoneSystem::ResetAmbience() { Ambience() = 0; }

void ListenerAmbience::Update() {
  engine::Ref<engine::GameObject> object = battle::SoundListenerHolder::GetListenerObject();
  engine::Ref<engine::Transform> listener = object ? object->transform() : nullptr;
  if (!listener) return;
  if (!system_ || listener.get() != listener_.get()) {
    listener_ = listener;
    system_ = std::make_unique<AmbientZoneSystem>(listener);
  }
  system_->Update();
}

void ListenerAmbience::Release() {
  system_.reset();
  listener_ = nullptr;
  AmbientZoneSystem::ResetAmbience();
}

}  // namespace kestrel::character
