/*
 * Merges two sources of contact, the engine's trigger messages and the battle volumes' entered and
 * exited calls, into the host's four events. Both meet in OnTriggerEnter and OnTriggerExit, which
 * drop colliders outside the sensed layers and pick the event pair by layer. UpdateRegistration
 * must run first, because Update does nothing for a host that is not in the list kept here. From
 * then on each frame recomputes the world points that GetPoints hands out.
 */
#include "battle/sensors/TriggerSensor.h"

#include <algorithm>

#include "battle/audio/AudioServices.h"
#include "engine/GameObject.h"

namespace kestrel::battle {

namespace {
std::vector<engine::Ref<TriggerSensorHost>>& Registered() {
  static std::vector<engine::Ref<TriggerSensorHost>> hosts;
  return hosts;
}
}  // namespace

void TriggerProbeSet::AddPoint(const engine::Vector3& local, const engine::Ref<engine::Transform>& space) {
  points_.push_back({local, space ? space->TransformPoint(local) : local});
}

void TriggerProbeSet::Refresh(const engine::Ref<engine::Transform>& space) {
  for (Point& p : points_) p.world = space ? space->TransformPoint(p.local) : p.local;
}

// Can be called repeatedly: the list entry and the probe set are made only when absent. Without an
// object it stops after listing the host; Update still joins the volumes, and a later call can
// supply the probes.
void TriggerSensorHost::UpdateRegistration() {
  auto& hosts = Registered();
  std::erase_if(hosts, [](const engine::Ref<TriggerSensorHost>& h) { return !h; });
  if (!IsRegistered()) hosts.emplace_back(this);
  if (!probes_) {
    engine::Ref<engine::GameObject> object = gameObject();
    if (!object) return;
    probes_ = object->GetComponent<TriggerProbeSet>();
    if (!probes_) probes_ = object->AddComponent<TriggerProbeSet>();
  }
  VolumeRegistry::GetInstance().AddMember(this);
}

bool TriggerSensorHost::IsRegistered() const {
  const auto& hosts = Registered();
  return std::any_of(hosts.begin(), hosts.end(), [this](const auto& h) { return h.get() == this; });
}


bool TriggerSensorHost::IsSecondKind(const engine::Collider& other) const {
  const engine::Ref<engine::GameObject> object = other.gameObject();
  const int layer = object ? object->layer() : 0;
  // The range test keeps the shift within 32 bits. With secondKindLayers 768 (layers 8 and 9),
  // layer 9 gives 768 & 512, which is not zero, so the second pair is raised.
  return layer >= 0 && layer < 32 && (secondKindLayers & (1 << layer)) != 0;
}

bool TriggerSensorHost::Senses(const engine::Collider& other) const {
  // Answers before the layer is looked at, so a layer outside 0 to 31 is heard here although the
  // mask test below would reject it.
  if (sensedLayers == -1) return true;
  const engine::Ref<engine::GameObject> object = other.gameObject();
  const int layer = object ? object->layer() : 0;
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(sensedLayers) & (1u << layer)) != 0;
}

const std::vector<engine::Vector3>* TriggerSensorHost::GetPoints() const {
  return points_.empty() ? nullptr : &points_;
}

void TriggerSensorHost::Update() {
  if (!IsRegistered()) return;
  if (probes_) {
    probes_->Refresh(transform());
    // Rebuilt from nothing each frame, so points added to or cleared from the probe set since the
    // last frame are taken over.
    points_.clear();
    for (const TriggerProbeSet::Point& p : probes_->GetPoints()) points_.push_back(p.world);
  }
  // The battle's registry is emptied between battles; joining again is a no-op while a member.
  VolumeRegistry::GetInstance().AddMember(this);
}

engine::Collider* TriggerSensorHost::BoxOf(VolumeBase& volume) {
  auto* box = dynamic_cast<BoundsVolume*>(&volume);
  return box ? box->GetCollider().get() : nullptr;
}

void TriggerSensorHost::OnVolumeEntered(VolumeBase& volume) {
  // Noted for a volume without a box too, since OnDestroy must reach every volume the host is in.
  inside_.emplace_back(&volume);
  if (engine::Collider* box = BoxOf(volume)) OnTriggerEnter(*box);
}

void TriggerSensorHost::OnVolumeExited(VolumeBase& volume) {
  std::erase_if(inside_, [&](const engine::Ref<VolumeBase>& v) { return !v || v.get() == &volume; });
  if (engine::Collider* box = BoxOf(volume)) OnTriggerExit(*box);
}

void TriggerSensorHost::OnTriggerEnter(engine::Collider& other) {
  if (!Senses(other)) return;
  if (IsSecondKind(other)) {
    EnteredB.Raise(other);
  } else {
    Entered.Raise(other);
  }
}

void TriggerSensorHost::OnTriggerExit(engine::Collider& other) {
  if (!Senses(other)) return;
  if (IsSecondKind(other)) {
    LeftB.Raise(other);
  } else {
    Left.Raise(other);
  }
}

void TriggerSensorHost::OnDestroy() {
  VolumeRegistry::GetInstance().RemoveMember(this);
  for (const engine::Ref<VolumeBase>& v : inside_)
    if (v) v->Forget(this);
  inside_.clear();
  points_.clear();
  std::erase_if(Registered(), [this](const engine::Ref<TriggerSensorHost>& h) { return !h || h.get() == this; });
}

std::unique_ptr<engine::Component> TriggerSensorHost::Clone() const {
  // A copy senses for its own object: no handlers, no registration, its own probes.
  auto copy = std::make_unique<TriggerSensorHost>();
  copy->secondKindLayers = secondKindLayers;
  copy->sensedLayers = sensedLayers;
  return copy;
}

void LifetimeNotifier::OnDestroy() {
  if (ended_) return;
  // Set before the raise, so a handler that leads back here cannot raise Ending twice.
  ended_ = true;
  Ending.Raise();
  Ending.Clear();
}

}  // namespace kestrel::battle
