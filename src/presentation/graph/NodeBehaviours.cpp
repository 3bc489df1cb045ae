/*
 * Makes the runtime behaviours that behaviour assets attach to graph nodes: they set a playable's
 * speed or time, write parameters back to the graph's owner, or post sounds. CreateRuntimeEvent
 * ties a pooled behaviour to its node and asset. Those that work per frame register a step with
 * the owner when the node is activated and remove it on deactivation. Steps reach the owner and
 * the playable through the node each time and check for their absence, because the asset or the
 * owner can be gone before the behaviour is.
 */
#include "presentation/graph/NodeBehaviours.h"

#include <climits>
#include <cstring>
#include <string>

#include "battle/audio/BattleAudio.h"
#include "core/Log.h"
#include "platform/SoundIds.h"
#include "presentation/graph/GraphStats.h"
#include "engine/AnimationClip.h"

namespace kestrel {

namespace {
/// What every behaviour holds: its node (the pooled object's reference) and its asset.
template <class T, class A>
class Bound : public PooledGraphObject<T> {
 public:
  static std::unique_ptr<T> Make(GraphNode& node, const A* asset) {
    std::unique_ptr<T> b = T::Create();
    b->SetReference(&node);
    b->asset = engine::Ref<const A>(asset);
    return b;
  }
  // The pool keeps an untyped pointer. The cast back is valid because Make stored it from a
  // GraphNode pointer; storing a pointer of another type there would break it.
  GraphNode* node() const { return static_cast<GraphNode*>(const_cast<void*>(this->reference())); }
  GraphOwner* owner() const { return node() ? node()->owner() : nullptr; }
  engine::Playable playable() const { return node() ? node()->GetPlayable() : engine::Playable(); }
  // A handle, not a pointer: a graph torn down after its assets were unloaded
  // still deactivates its nodes, and must find the asset gone.
  engine::Ref<const A> asset;

 protected:
  // Lets go of the asset so that a disposed behaviour does not keep a handle to it. An override in
  // a derived class has to call this one.
  void OnDispose() override { asset = nullptr; }
};

/// A behaviour with a per-frame step while its node is active.
template <class T, class A>
class Stepped : public Bound<T, A> {
 public:
  // The callback captures this, and the owner is given the address of step_, so the object must
  // stay in place while registered. The cast to T happens when the callback runs, by which time
  // the derived part is constructed.
  Stepped() : step_([this](float dt) { static_cast<T*>(this)->Step(dt); }) {}
  void Start() {
    if (GraphOwner* o = this->owner()) o->AddUpdateCallback(&step_);
  }
  // Has to follow each Start: an owner that still held the callback would step a behaviour whose
  // node is inactive.
  void Stop() {
    if (GraphOwner* o = this->owner()) o->RemoveUpdateCallback(&step_);
  }

 private:
  const GraphUpdateCallback step_;
};

/// The node's clip and its length (0 without one).
float ClipLength(const engine::Playable& p) {
  // The kind is checked before the conversion to a clip playable. Callers take a length of 0 as no
  // progress and must not divide by it.
  if (!p.IsValid() || p.GetKind() != engine::PlayableKind::AnimationClip) return 0.0f;
  std::shared_ptr<engine::AnimationClip> clip = engine::AnimationClipPlayable::From(p).GetAnimationClip();
  return clip ? clip->length() : 0.0f;
}

// Has the playable's speed follow a parameter by way of the asset's SpeedFor. The value is applied
// once on activation, since a parameter that does not change afterwards would otherwise have no
// effect.
class SpeedParameterBehaviour final : public Stepped<SpeedParameterBehaviour, SpeedParameterAsset> {
 public:
  void OnNodeActivated() override {
    Start();
    // A parameter set this frame is applied by the step, so only once.
    if (owner() && asset && !owner()->HasChanged(asset->Parameter.Id)) Apply();
  }
  void OnNodeDeactivated() override { Stop(); }
  void Step(float) {
    if (owner() && asset && owner()->HasChanged(asset->Parameter.Id)) Apply();
  }

 private:
  // Does not check the owner or the asset itself; both callers do so first.
  void Apply() {
    engine::Playable p = playable();
    if (p.IsValid()) p.SetSpeed(asset->SpeedFor(owner()->GetFloat(asset->Parameter.Id)));
  }
};

// Needs no callbacks: the speed is set once, when the asset creates the behaviour.
class ConstantSpeedBehaviour final : public Bound<ConstantSpeedBehaviour, ConstantSpeedAsset> {};

// Stops the node's time on activation by marking it as externally timed and pausing its playable.
// Deactivation undoes the mark alone.
class FreezeTimeBehaviour final : public Bound<FreezeTimeBehaviour, FreezeTimeAsset> {
 public:
  void OnNodeActivated() override {
    if (!node()) return;
    node()->SetExternallyTimed(true);
    engine::Playable p = playable();
    if (p.IsValid()) p.Pause();
    ++GetGraphRunStats().nodesFrozen;
  }
  void OnNodeDeactivated() override {
    if (node()) node()->SetExternallyTimed(false);  // the playable stays paused
  }
};

// Drives the clip's position from a parameter instead of from playback. The playable is paused
// when the behaviour is created, so the time written here is not moved on by playing.
class NormalizedTimeBehaviour final : public Stepped<NormalizedTimeBehaviour, NormalizedTimeAsset> {
 public:
  void OnNodeActivated() override {
    Start();
    if (node()) node()->SetExternallyTimed(true);
    if (owner() && asset && !owner()->HasChanged(asset->Parameter.Id)) Apply();
  }
  void OnNodeDeactivated() override {
    if (node()) node()->SetExternallyTimed(false);
    Stop();
  }
  void Step(float) {
    if (owner() && asset && owner()->HasChanged(asset->Parameter.Id)) Apply();
  }

 private:
  void Apply() {
    float f = asset->FractionFor(owner()->GetFloat(asset->Parameter.Id));
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    engine::Playable p = playable();
    if (!p.IsValid()) return;
    // On a clip of 2 seconds a fraction of 0.25 sets 0.5 s, and 1.4 is first limited to 1 and sets
    // 2 s. Without a clip the length is 0 and so is the time.
    p.SetTime(static_cast<double>(f) * ClipLength(p));
    ++GetGraphRunStats().parameterTimedClips;
  }
};

// Writes a parameter when the clip's normalised time crosses the threshold. With a threshold of
// 0.5 and steps at 0.1, 0.4 and 0.6, the write comes at 0.6. If the node is deactivated after 0.4,
// it comes then instead.
class TimeEventBehaviour final : public Stepped<TimeEventBehaviour, TimeEventAsset> {
 public:
  void OnNodeActivated() override {
    // Starting at 1 means that, for thresholds up to 1, the first step merely records the time,
    // and a node deactivated before any step writes nothing.
    last_ = 1.0f;
    Start();
  }
  void OnNodeDeactivated() override {
    Stop();
    // A clip cut short still delivers its event.
    if (asset && last_ < asset->Threshold) Fire();
    last_ = 1.0f;
  }
  void Step(float) {
    if (!asset) return;
    engine::Playable p = playable();
    const float length = ClipLength(p);
    // A clip without length has no progress: normalised time 0.
    const float t = length > 0.0f && p.IsValid() ? static_cast<float>(p.GetTime() / length) : 0.0f;
    // The time is not wrapped per loop, so a second write needs the time to drop below the
    // threshold again.
    if (last_ < asset->Threshold && t >= asset->Threshold) Fire();
    last_ = t;
  }

 private:
  void Fire() {
    GraphOwner* o = owner();
    if (!o) return;
    if (asset->Kind == TimeEventAsset::kInt) {
      o->SetInt(asset->Target.Id, asset->IntValue);
      ++GetGraphRunStats().timeEvents;
    } else if (asset->Kind == TimeEventAsset::kFloat) {
      o->SetFloat(asset->Target.Id, asset->FloatValue());
      ++GetGraphRunStats().timeEvents;
    }  // another kind was logged when the asset was enabled
  }
  float last_ = 1.0f;
};
// One poster for the whole program. While it is empty, sounds go to the battle audio.
ClipSoundEventsAsset::Poster& InstalledPoster() {
  static ClipSoundEventsAsset::Poster poster;
  return poster;
}

void Post(uint32_t eventId, engine::GameObject* target) {
  ++GetGraphRunStats().clipSounds;
  if (InstalledPoster()) {
    InstalledPoster()(eventId, target);
  } else {
    battle::BattleAudio::Play(eventId, engine::Ref<engine::GameObject>(target));
  }
}

// Plays up to two sounds per loop of the clip: one inside a window of normalised time, one from
// the window's end on. For a 2-second clip and a window from 0.2 to 0.6, time 2.5 is loop 1 at
// 0.25 and posts the window sound; time 3.3 is 0.65 and posts the end sound.
class ClipSoundEvents final : public Stepped<ClipSoundEvents, ClipSoundEventsAsset> {
 public:
  void OnNodeActivated() override {
    Start();
    // No loop number counted from time 0 equals -1, so the first step that passes the gate resets
    // both flags left by an earlier activation.
    loop_ = -1;
  }
  void OnNodeDeactivated() override { Stop(); }
  void Step(float) {
    GraphOwner* o = owner();
    if (!asset || !o) return;
    // A gate value equal to the threshold passes. The return comes before the loop is tracked, so
    // a gate that opens inside the window still lets that sound play.
    if (asset->Gated && o->GetFloat(asset->GateParameter.Id) < asset->GateThreshold) return;
    engine::Playable p = playable();
    const float length = ClipLength(p);
    const double x = length > 0.0f && p.IsValid() ? p.GetTime() / length : 0.0;
    const int loop = static_cast<int>(x);
    if (loop != loop_) {
      loop_ = loop;
      windowFired_ = endFired_ = false;
    }
    const double f = x - loop;
    // A step that jumps across the whole window posts just the end sound. The fraction stays below
    // 1, so a WindowEnd of 1 or more yields no end sound.
    if (f > asset->WindowStart && f < asset->WindowEnd && !windowFired_) {
      windowFired_ = true;
      Post(asset->WindowEvent, Target());
    } else if (f >= asset->WindowEnd && !endFired_) {
      endFired_ = true;
      Post(asset->EndEvent, Target());
    }
  }

 private:
  /// The graph owner's object, when the owner is a component.
  engine::GameObject* Target() const {
    // The owner interface is not itself a component, hence the run-time cast; for an owner of
    // another kind the sound is posted with a null target.
    auto* component = dynamic_cast<engine::Component*>(owner());
    return component ? component->gameObject().get() : nullptr;
  }
  int loop_ = -1;
  bool windowFired_ = false;
  bool endFired_ = false;
};
}  // namespace

ClipSoundEventsAsset::ClipSoundEventsAsset()
    : WindowEvent(platform::SoundEventIds::Get(187)), EndEvent(platform::SoundEventIds::Get(187)) {}

// Replaces the poster for all clip sounds; passing an empty one brings the battle audio back.
void ClipSoundEventsAsset::SetPoster(Poster poster) { InstalledPoster() = std::move(poster); }

std::unique_ptr<PooledGraphObjectBase> ClipSoundEventsAsset::CreateRuntimeEvent(GraphNode& node) const {
  return ClipSoundEvents::Make(node, this);
}

std::unique_ptr<PooledGraphObjectBase> SpeedParameterAsset::CreateRuntimeEvent(GraphNode& node) const {
  return SpeedParameterBehaviour::Make(node, this);
}

std::unique_ptr<PooledGraphObjectBase> ConstantSpeedAsset::CreateRuntimeEvent(GraphNode& node) const {
  engine::Playable p = node.GetPlayable();
  // Takes effect at creation, before any activation, and is not repeated later.
  if (p.IsValid()) p.SetSpeed(Speed);
  return ConstantSpeedBehaviour::Make(node, this);
}

std::unique_ptr<PooledGraphObjectBase> FreezeTimeAsset::CreateRuntimeEvent(GraphNode& node) const {
  return FreezeTimeBehaviour::Make(node, this);
}

std::unique_ptr<PooledGraphObjectBase> NormalizedTimeAsset::CreateRuntimeEvent(GraphNode& node) const {
  engine::Playable p = node.GetPlayable();
  if (p.IsValid()) p.Pause();
  return NormalizedTimeBehaviour::Make(node, this);
}

// IntValue doubles as storage for a float's bit pattern: 1.0 is kept as 1065353216. memcpy reads
// it without breaking the aliasing rules, and a numeric cast would give a different value.
float TimeEventAsset::FloatValue() const {
  float f = 0.0f;
  std::memcpy(&f, &IntValue, sizeof f);
  return f;
}

void TimeEventAsset::SetFloatValue(float v) { std::memcpy(&IntValue, &v, sizeof v); }

void TimeEventAsset::OnEnable() {
  Target.ResolveId();
  // A value read from the file is converted here because the conversion depends on Kind, which
  // must be set by now. While one is present, each enable overwrites IntValue.
  if (hasFileValue_) {
    if (Kind == kInt) {
      // The range is tested before the cast, as a value outside it could not be represented:
      // 3000000000 becomes 0.
      const bool fits = fileValue_ >= INT32_MIN && fileValue_ <= INT32_MAX;
      IntValue = fits ? static_cast<int32_t>(fileValue_) : 0;
    } else {
      SetFloatValue(static_cast<float>(fileValue_));
    }
  }
  if (Kind != kFloat && Kind != kInt) {
    Log::ErrorFormatWithContext(this, "Time event {0} has the unknown kind {1}; it writes nothing", name(), Kind);
  }
}

std::unique_ptr<PooledGraphObjectBase> TimeEventAsset::CreateRuntimeEvent(GraphNode& node) const {
  return TimeEventBehaviour::Make(node, this);
}

}  // namespace kestrel
