/*
 * Runs an animator controller's state machine: parameters feed conditions, conditions fire
 * transitions, and the active states of each layer advance in normalized time. The per-animator
 * state is built on first use by Sync, so accessors need no set-up step, and replacing the
 * controller starts it afresh. Play and CrossFade requests are queued per layer and take effect in
 * the next Update. Update moves the layers first while collecting behaviour calls and clip steps,
 * then runs the behaviours, then sends the clips' events, so user code sees a finished evaluation.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/AnimationEvents.h"
#include "engine/Debug.h"
#include "engine/Time.h"

namespace kestrel::engine {

// Either form matches: the hash of the full path or that of the short name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  int h = AnimatorStringToHash(name);
  return h == fullPathHash || h == shortNameHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

namespace {
// Marks "no state", "no layer" and "no parameter" alike; valid indices start at 0.
constexpr int kNone = -1;

// A Play or CrossFade waiting for the next evaluation. A layer holds one at most, so of several
// requests made between two evaluations the last wins.
struct PendingRequest {
  int state = kNone;
  bool crossFade = false;
  float duration = 0.0f;  // seconds when fixed, else a fraction of the target's length
  bool fixed = false;
  // kUnsetTime means the caller gave no start time, which differs from 0: Play on the state
  // already running then leaves its time alone instead of rewinding it.
  float offset = Animator::kUnsetTime;
  bool fixedOffset = false;
  // Fraction of the blend taken as already done when the cross fade starts, not a time in seconds.
  float transitionTime = 0.0f;
};

// Seconds for one pass of the state at speed 1. A state without a motion counts as one second
// long, so its normalized time runs like a clock; a length that is not positive becomes 0, which
// callers test before dividing.
float StateLength(const AnimatorState& s) {
  float len = s.motion ? s.motion->length() : 1.0f;
  return len > 0.0f ? len : 0.0f;
}
}  // namespace

// Playback state of one layer. Being in a transition is the same as next != kNone; the transition
// fields keep old values after a blend ends, so read them only while next is set.
struct Animator::Layer {
  float weight = 0.0f;
  int current = kNone;
  // Normalized and not wrapped: 2.25 means two full passes and a quarter of the third.
  float currentTime = 0.0f;
  // False until the first evaluation, which sends the enter call for the default state; Sync
  // itself runs no state callbacks.
  bool currentEntered = false;
  int next = kNone;
  float nextTime = 0.0f;
  float transitionTime = 0.0f;
  float transitionDuration = 0.0f;
  bool transitionFixed = true;
  bool transitionAnyState = false;
  int transitionHash = 0;
  std::optional<PendingRequest> pending;
  // Outer index is the state's index in the controller layer. The instances belong to this
  // animator, so animators sharing a controller do not share behaviour objects.
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
};

/// A clip's play moved by one evaluation, in seconds (its events are sent after the evaluation).
struct EventStep {
  // Shared, so the clip outlives a behaviour or event receiver that drops the runtime before the
  // step is sent.
  std::shared_ptr<AnimationClip> clip;
  double from = 0;
  double to = 0;
};

// What one animator adds to a shared controller. It is held through a shared pointer so that
// Update can keep it alive while callbacks reset runtime_.
struct Animator::Runtime {
  const AnimatorController* controller = nullptr;
  // Runs parallel to the controller's parameter list: an index from FindParameter is valid in
  // both.
  std::vector<float> floats;  // value of each parameter (ints and bools as numbers)
  std::vector<Layer> layers;
  std::vector<EventStep> eventSteps;  // kept between evaluations, so that sending allocates nothing
};

Animator::Animator() = default;
Animator::~Animator() = default;

// Copies the settings but not the runtime, so a clone starts from the controller's default states
// and parameter values and shares no behaviour instances with its source.
Animator::Animator(const Animator& other)
    : Behaviour(other),
      controller_(other.controller_),
      avatar_(other.avatar_),
      speed_(other.speed_),
      updateMode_(other.updateMode_),
      keepStateOnDisable_(other.keepStateOnDisable_) {}

// The state is dropped when the animator comes back on, so a switched-off
// animator still answers with the state it had.
void Animator::OnDisable() { dropStateOnEnable_ = !keepStateOnDisable_; }

void Animator::OnEnable() {
  if (dropStateOnEnable_) runtime_.reset();
  dropStateOnEnable_ = false;
}

std::unique_ptr<Component> Animator::Clone() const { return std::unique_ptr<Component>(new Animator(*this)); }

Ref<RuntimeAnimatorController> Animator::runtimeAnimatorController() const { return controller_; }

bool Animator::hasController() const { return Sync() != nullptr; }

// Drops the runtime even when the same controller is set again, so parameters, layer weights and
// states all return to their defaults.
void Animator::SetRuntimeAnimatorController(Ref<RuntimeAnimatorController> controller) {
  controller_ = controller;
  runtime_.reset();
}

void Animator::Rebind() { runtime_.reset(); }

// Gives the runtime for the current controller, building it when there is none or when it belongs
// to another controller. Null if the controller is unset or not an AnimatorController, and any old
// runtime is dropped then. Pointers into the runtime hold only until it is replaced.
Animator::Runtime* Animator::Sync() const {
  auto* live = dynamic_cast<const AnimatorController*>(controller_.get());
  if (!live) {
    runtime_.reset();
    return nullptr;
  }
  // The controller's address is the key: as long as it stays the same, the playing state is kept.
  if (runtime_ && runtime_->controller == live) return runtime_.get();
  auto rt = std::make_shared<Runtime>();
  rt->controller = live;
  for (const auto& p : live->parameters()) {
    switch (p.type) {
      case AnimatorControllerParameterType::Float: rt->floats.push_back(p.defaultFloat); break;
      case AnimatorControllerParameterType::Int: rt->floats.push_back(static_cast<float>(p.defaultInt)); break;
      // Bools and triggers both land here, stored as 1 or 0, so a condition can test any parameter
      // as a number.
      default: rt->floats.push_back(p.defaultBool ? 1.0f : 0.0f); break;
    }
  }
  rt->layers.resize(live->layers().size());
  for (size_t i = 0; i < rt->layers.size(); ++i) {
    const auto& src = live->layers()[i];
    Layer& l = rt->layers[i];
    l.weight = src.defaultWeight;
    l.current = src.defaultState;
    l.behaviours.resize(src.states.size());
    for (size_t s = 0; s < src.states.size(); ++s)
      for (const auto& make : src.states[s].behaviours)
        if (auto b = make()) l.behaviours[s].push_back(std::move(b));
  }
  // Installed only once fully built, so a throwing behaviour factory leaves no half-filled runtime
  // behind.
  runtime_ = std::move(rt);
  return runtime_.get();
}

// Bounds check shared by the layer accessors. A missing controller gives null silently, a bad
// index logs an error first. A non-null result also tells the caller that runtime_ is set and can
// be used directly.
Animator::Layer* Animator::LayerAt(int layer, const char* operation) const {
  Runtime* rt = Sync();
  if (!rt) return nullptr;
  if (layer < 0 || layer >= static_cast<int>(rt->layers.size())) {
    Debug::LogError(std::string("Animator.") + operation + ": invalid layer index '" + std::to_string(layer) + "'",
                    this);
    return nullptr;
  }
  return &rt->layers[layer];
}

// Finds a parameter by name hash and checks its type; the first parameter with that hash decides.
// Any result but kNone means Sync has succeeded, which is why the getters and setters below index
// runtime_->floats without a check.
int Animator::FindParameter(int hash, AnimatorControllerParameterType type, const char* operation) const {
  Runtime* rt = Sync();
  if (!rt) return kNone;
  const auto& params = rt->controller->parameters();
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].nameHash != hash) continue;
    // A trigger may be read and written as a bool, but a bool is refused where a trigger is asked
    // for.
    bool ok = params[i].type == type || (type == AnimatorControllerParameterType::Bool &&
                                         params[i].type == AnimatorControllerParameterType::Trigger);
    if (!ok) {
      Debug::LogWarning(std::string("Animator.") + operation + ": parameter '" + params[i].name +
                            "' is of another type",
                        this);
      return kNone;
    }
    return static_cast<int>(i);
  }
  Debug::LogWarning(std::string("Animator.") + operation + ": parameter hash " + std::to_string(hash) +
                        " does not exist",
                    this);
  return kNone;
}

int Animator::parameterCount() const {
  Runtime* rt = Sync();
  return rt ? static_cast<int>(rt->controller->parameters().size()) : 0;
}

const AnimatorControllerParameter* Animator::GetParameter(int index) const {
  Runtime* rt = Sync();
  if (!rt || index < 0 || index >= parameterCount()) return nullptr;
  return &rt->controller->parameters()[index];
}

float Animator::GetFloat(int hash) const {
  int i = FindParameter(hash, AnimatorControllerParameterType::Float, "GetFloat");
  return i == kNone ? 0.0f : runtime_->floats[i];
}
void Animator::SetFloat(int hash, float value) {
  int i = FindParameter(hash, AnimatorControllerParameterType::Float, "SetFloat");
  if (i != kNone) runtime_->floats[i] = value;
}
int Animator::GetInteger(int hash) const {
  int i = FindParameter(hash, AnimatorControllerParameterType::Int, "GetInteger");
  if (i == kNone) return 0;
  // Ints are held as floats; INT_MAX rounds up to 2^31, which no int can hold.
  const double v = runtime_->floats[i];
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}
void Animator::SetInteger(int hash, int value) {
  int i = FindParameter(hash, AnimatorControllerParameterType::Int, "SetInteger");
  // Float storage is exact up to 2^24 in magnitude; beyond that a value may be rounded, so
  // 16777217 reads back as 16777216.
  if (i != kNone) runtime_->floats[i] = static_cast<float>(value);
}
bool Animator::GetBool(int hash) const {
  int i = FindParameter(hash, AnimatorControllerParameterType::Bool, "GetBool");
  return i != kNone && runtime_->floats[i] != 0.0f;
}
void Animator::SetBool(int hash, bool value) {
  int i = FindParameter(hash, AnimatorControllerParameterType::Bool, "SetBool");
  if (i != kNone) runtime_->floats[i] = value ? 1.0f : 0.0f;
}
void Animator::SetTrigger(int hash) {
  int i = FindParameter(hash, AnimatorControllerParameterType::Trigger, "SetTrigger");
  // Stays set until a transition with a condition on it fires, or until it is reset.
  if (i != kNone) runtime_->floats[i] = 1.0f;
}
void Animator::ResetTrigger(int hash) {
  int i = FindParameter(hash, AnimatorControllerParameterType::Trigger, "ResetTrigger");
  if (i != kNone) runtime_->floats[i] = 0.0f;
}

int Animator::layerCount() const {
  Runtime* rt = Sync();
  return rt ? static_cast<int>(rt->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
  if (!LayerAt(layer, "GetLayerName")) return {};
  return runtime_->controller->layers()[layer].name;
}

// Takes the first layer of that name. An unknown name gives -1 without a log message.
int Animator::GetLayerIndex(std::string_view name) const {
  Runtime* rt = Sync();
  if (!rt) return kNone;
  const auto& layers = rt->controller->layers();
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return kNone;
}

float Animator::GetLayerWeight(int layer) const {
  Layer* l = LayerAt(layer, "GetLayerWeight");
  return l ? l->weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Stored as given, with no clamping. Update does not look at it, so a layer of weight 0 still
  // advances, changes state and calls its behaviours.
  if (Layer* l = LayerAt(layer, "SetLayerWeight")) l->weight = weight;
}

namespace {
// Builds the public description of a state; `time` is normalized, `multiplier` is the value of the
// state's speed parameter.
AnimatorStateInfo MakeInfo(const AnimatorState& s, float time, float multiplier, float animatorSpeed) {
  AnimatorStateInfo info;
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.nameHash;
  info.tagHash = s.tag.empty() ? 0 : AnimatorStringToHash(s.tag);
  info.normalizedTime = time;
  info.speed = s.speed * animatorSpeed;
  info.speedMultiplier = multiplier;
  float effective = std::fabs(s.speed * multiplier * animatorSpeed);
  // Real seconds per pass at the current speed: a 3 s clip at state speed 1.5, with the other
  // factors at 1, gives 2 s. The sign of the speed is ignored, and a stopped state has infinite
  // length.
  info.length = effective > 0.0f ? StateLength(s) / effective : std::numeric_limits<float>::infinity();
  info.loop = s.motion && s.motion->isLooping();
  return info;
}
}  // namespace

namespace {
// Looks the speed parameter up on each call, so a changed value counts from the next step on.
// Without a named parameter, or with one that is missing or not a float, the factor is 1 and the
// state keeps its own speed.
float SpeedMultiplierOf(const std::vector<float>& floats, const AnimatorController& c, const AnimatorState& s) {
  if (s.speedParameter.empty()) return 1.0f;
  int h = AnimatorStringToHash(s.speedParameter);
  const auto& params = c.parameters();
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].nameHash == h && params[i].type == AnimatorControllerParameterType::Float) return floats[i];
  return 1.0f;
}
}  // namespace

// Answers from the last evaluation: a queued Play shows here only after the next Update. During a
// transition this is still the state being left.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  Layer* l = LayerAt(layer, "GetCurrentAnimatorStateInfo");
  if (!l || l->current == kNone) return {};
  const auto& s = runtime_->controller->layers()[layer].states[l->current];
  return MakeInfo(s, l->currentTime, SpeedMultiplierOf(runtime_->floats, *runtime_->controller, s), speed_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  Layer* l = LayerAt(layer, "GetNextAnimatorStateInfo");
  if (!l || l->next == kNone) return {};
  const auto& s = runtime_->controller->layers()[layer].states[l->next];
  return MakeInfo(s, l->nextTime, SpeedMultiplierOf(runtime_->floats, *runtime_->controller, s), speed_);
}

bool Animator::IsInTransition(int layer) const {
  Layer* l = LayerAt(layer, "IsInTransition");
  return l && l->next != kNone;
}

AnimatorTransitionInfo Animator::GetAnimatorTransitionInfo(int layer) const {
  Layer* l = LayerAt(layer, "GetAnimatorTransitionInfo");
  if (!l || l->next == kNone) return {};
  AnimatorTransitionInfo t;
  // Both hashes are the same value, made from "source -> target"; a transition started by
  // CrossFade has 0.
  t.fullPathHash = l->transitionHash;
  t.nameHash = l->transitionHash;
  t.normalizedTime = l->transitionTime;
  t.duration = l->transitionDuration;
  t.durationUnit = l->transitionFixed ? DurationUnit::Fixed : DurationUnit::Normalized;
  t.anyState = l->transitionAnyState;
  return t;
}

void Animator::GetCurrentAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const {
  out.clear();
  Layer* l = LayerAt(layer, "GetCurrentAnimatorClipInfo");
  if (!l || l->current == kNone) return;
  const auto& s = runtime_->controller->layers()[layer].states[l->current];
  // The weights of the two states add up to 1: at 0.3 of a transition the current clip reports 0.7
  // and the next one 0.3.
  if (s.motion) out.push_back({s.motion, l->next == kNone ? 1.0f : 1.0f - l->transitionTime});
}

void Animator::GetNextAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const {
  out.clear();
  Layer* l = LayerAt(layer, "GetNextAnimatorClipInfo");
  if (!l || l->next == kNone) return;
  const auto& s = runtime_->controller->layers()[layer].states[l->next];
  if (s.motion) out.push_back({s.motion, l->transitionTime});
}

namespace {
// Accepts the full path hash or the short name hash. If several states match, the first in the
// layer's list is taken.
int FindState(const AnimatorControllerLayer& layer, int hash) {
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].fullPathHash == hash || layer.states[i].nameHash == hash) return static_cast<int>(i);
  return kNone;
}
}  // namespace

bool Animator::HasState(int layer, int stateHash) const {
  if (!LayerAt(layer, "HasState")) return false;
  return FindState(runtime_->controller->layers()[layer], stateHash) != kNone;
}

// Checks and queues what the four public play calls ask for. Nothing changes state here; a request
// that cannot be resolved is logged and leaves an earlier pending one in place.
void Animator::Request(int stateHash, int layer, bool crossFade, float duration, bool fixed, float offset,
                       bool fixedOffset, float transitionTime, const char* operation) {
  Runtime* rt = Sync();
  if (!rt) {
    Debug::LogWarning(std::string("Animator.") + operation + ": the animator has no controller", this);
    return;
  }
  const auto& layers = rt->controller->layers();
  int li = layer, si = kNone;
  // A negative layer searches the layers in order. The loop stops at the first hit, with li left
  // on the layer that holds the state.
  if (layer < 0) {
    for (size_t i = 0; i < layers.size() && si == kNone; ++i) {
      si = FindState(layers[i], stateHash);
      li = static_cast<int>(i);
    }
  } else if (LayerAt(layer, operation)) {
    si = FindState(layers[layer], stateHash);
  } else {
    return;
  }
  if (si == kNone) {
    Debug::LogWarning(std::string("Animator.") + operation + ": state " + std::to_string(stateHash) +
                          " could not be found",
                      this);
    return;
  }
  PendingRequest r;
  r.state = si;
  r.crossFade = crossFade;
  r.duration = duration;
  r.fixed = fixed;
  r.offset = offset;
  r.fixedOffset = fixedOffset;
  r.transitionTime = transitionTime;
  rt->layers[li].pending = r;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  Request(stateHash, layer, false, 0, false, normalizedTime, false, 0, "Play");
}
void Animator::PlayInFixedTime(int stateHash, int layer, float fixedTime) {
  Request(stateHash, layer, false, 0, false, fixedTime, true, 0, "PlayInFixedTime");
}
void Animator::CrossFade(int stateHash, float normalizedTransitionDuration, int layer, float normalizedTimeOffset,
                         float normalizedTransitionTime) {
  Request(stateHash, layer, true, normalizedTransitionDuration, false, normalizedTimeOffset, false,
          normalizedTransitionTime, "CrossFade");
}
void Animator::CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer, float fixedTimeOffset,
                                    float normalizedTransitionTime) {
  Request(stateHash, layer, true, fixedTransitionDuration, true, fixedTimeOffset, true, normalizedTransitionTime,
          "CrossFadeInFixedTime");
}

std::vector<StateMachineBehaviour*> Animator::AllBehaviours() const {
  std::vector<StateMachineBehaviour*> out;
  if (Runtime* rt = Sync())
    for (auto& l : rt->layers)
      for (auto& list : l.behaviours)
        for (auto& b : list) out.push_back(b.get());
  return out;
}

void Animator::Update() {
  if (!hasController()) return;
  // The unscaled clock keeps the animator moving when the game's time scale is 0.
  Update(updateMode_ == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

namespace {
enum class Hook { Enter, Update, Exit };

// A behaviour call noted during the evaluation and made after it. `time` is the state's normalized
// time when the call was noted, which matters for states that have been left by the time it is
// made.
struct Call {
  Hook hook;
  int layer;
  int state;
  float time;
};

// Tests one condition against the current values, all held as floats, so a trigger that is set
// passes If. The first parameter with the name's hash decides.
bool ConditionHolds(const AnimatorCondition& c, const AnimatorController& ctl, const std::vector<float>& values) {
  int h = AnimatorStringToHash(c.parameter);
  const auto& params = ctl.parameters();
  for (size_t i = 0; i < params.size(); ++i) {
    if (params[i].nameHash != h) continue;
    float v = values[i];
    switch (c.mode) {
      case AnimatorConditionMode::If: return v != 0.0f;
      case AnimatorConditionMode::IfNot: return v == 0.0f;
      case AnimatorConditionMode::Greater: return v > c.threshold;
      case AnimatorConditionMode::Less: return v < c.threshold;
      case AnimatorConditionMode::Equals: return v == c.threshold;
      case AnimatorConditionMode::NotEqual: return v != c.threshold;
    }
  }
  return false;  // a condition on a missing parameter never holds
}

/// Whether `exitTime` was reached between two normalized times; a looping state reaches an exit time below 1 once per loop.
bool ExitReached(float before, float now, float exitTime, bool loop) {
  // Without a loop the test stays true once the time is past, so a condition that turns true later
  // can still fire the transition.
  if (!loop || exitTime >= 1.0f) return now >= exitTime;
  // Shifting by the exit time puts each crossing on a whole number: with exit 0.75, going from 1.7
  // to 1.8 gives floor(0.95) = 0 and floor(1.05) = 1, so it was reached. The second part covers
  // the start: exit time 0 in a state starting at 0 crosses no whole number, yet counts as
  // reached.
  return std::floor(now - exitTime) > std::floor(before - exitTime) || (before == 0.0f && now >= exitTime);
}
}  // namespace

void Animator::Update(float deltaTime) {
  std::shared_ptr<Runtime> keep;
  if (!Sync()) return;
  // A behaviour or event receiver may call Rebind or set another controller, which resets
  // runtime_. This reference keeps the layers and behaviours used below alive until the evaluation
  // returns.
  keep = runtime_;
  Runtime& rt = *keep;
  const AnimatorController& ctl = *rt.controller;
  ++evaluations_;
  std::vector<Call> calls;
  const Ref<GameObject> target = gameObject();

  for (int li = 0; li < static_cast<int>(rt.layers.size()); ++li) {
    Layer& l = rt.layers[li];
    const auto& states = ctl.layers()[li].states;
    if (l.current == kNone) continue;
    auto lengthOf = [&](int s) { return StateLength(states[s]); };
    auto stepOf = [&](int s) {
      float len = lengthOf(s);
      if (len <= 0.0f) return 0.0f;
      // Seconds become a fraction of the state's length: 0.5 s at state speed 2 in a 4 s clip is a
      // step of 0.25. A negative speed steps backwards.
      return deltaTime * speed_ * states[s].speed * SpeedMultiplierOf(rt.floats, ctl, states[s]) / len;
    };
    // Makes the target the current state and carries its time over, so it plays on without a jump.
    // The exit is noted first, while l.current still names the state being left.
    auto finishTransition = [&] {
      calls.push_back({Hook::Exit, li, l.current, l.currentTime});
      l.current = l.next;
      l.currentTime = l.nextTime;
      l.next = kNone;
      l.transitionTime = 0.0f;
    };
    auto startTransition = [&](int target, float duration, bool fixed, float offset, float progress, bool anyState,
                               int hash) {
      // A layer blends two states at most. A new transition during a blend from A to B completes
      // that blend at once: A exits, B becomes the source and the new target enters.
      if (l.next != kNone) finishTransition();
      l.next = target;
      l.nextTime = offset;
      l.transitionDuration = duration;
      l.transitionFixed = fixed;
      l.transitionTime = progress;
      l.transitionAnyState = anyState;
      l.transitionHash = hash;
      calls.push_back({Hook::Enter, li, target, offset});
    };

    if (!l.currentEntered) {
      l.currentEntered = true;
      calls.push_back({Hook::Enter, li, l.current, l.currentTime});
    }
    bool requested = false;
    if (l.pending) {
      // Taken out before the behaviours run, so a Play made in a callback is queued for the next
      // evaluation and not wiped by this one.
      PendingRequest r = *l.pending;
      l.pending.reset();
      requested = true;
      float len = lengthOf(r.state);
      float offset = r.offset;
      // Fixed offsets arrive in seconds: 1 s into a 4 s clip becomes 0.25. The unset marker must
      // pass through undivided or the tests below would not recognise it.
      if (r.fixedOffset && offset != kUnsetTime) offset = len > 0 ? offset / len : 0.0f;
      if (r.crossFade) {
        startTransition(r.state, r.duration, r.fixed, offset == kUnsetTime ? 0.0f : offset, r.transitionTime, false, 0);
      } else {
        // Play during a transition ends the blend at once. States other than the requested one
        // exit; if the requested one was part of the blend it goes on without exit or enter,
        // though its time is set anew.
        if (l.next != kNone) {
          if (l.next != r.state) calls.push_back({Hook::Exit, li, l.next, l.nextTime});
          if (l.current != r.state) calls.push_back({Hook::Exit, li, l.current, l.currentTime});
          // Has to be worked out before l.current is overwritten on the next line.
          bool wasActive = r.state == l.current || r.state == l.next;
          l.current = r.state;
          if (!wasActive) calls.push_back({Hook::Enter, li, r.state, offset == kUnsetTime ? 0.0f : offset});
          l.next = kNone;
          l.transitionTime = 0.0f;
          l.currentTime = offset == kUnsetTime ? 0.0f : offset;
        } else if (l.current != r.state) {
          calls.push_back({Hook::Exit, li, l.current, l.currentTime});
          l.current = r.state;
          l.currentTime = offset == kUnsetTime ? 0.0f : offset;
          calls.push_back({Hook::Enter, li, l.current, l.currentTime});
        } else if (offset != kUnsetTime) {
          l.currentTime = offset;
        }
      }
    }

    // A state's clip with events records how far this evaluation moved it.
    auto stepped = [&](int s, float from, float to) {
      const std::shared_ptr<AnimationClip>& clip = states[s].motion;
      // Normalized times become clip seconds: 0.25 to 0.5 in a 4 s clip is 1 to 2. Loops are not
      // wrapped here, so a second pass runs from 4 to 8.
      if (clip && !clip->events().empty() && from != to)
        rt.eventSteps.push_back({clip, double(from) * clip->length(), double(to) * clip->length()});
    };
    // Read after the request was applied, so a jump made by Play is not part of the step and the
    // events it skips are not sent.
    float before = l.currentTime;
    l.currentTime += stepOf(l.current);
    stepped(l.current, before, l.currentTime);
    if (l.next != kNone) {
      const float nextBefore = l.nextTime;
      l.nextTime += stepOf(l.next);
      stepped(l.next, nextBefore, l.nextTime);
      // A normalized duration is a share of the target's length: 0.25 of a 4 s state blends for 1
      // s. The progress below follows the animator's speed but not the states' own speeds.
      float seconds = l.transitionFixed ? l.transitionDuration : l.transitionDuration * lengthOf(l.next);
      if (seconds > 0.0f && speed_ != 0.0f) l.transitionTime += std::fabs(deltaTime * speed_) / seconds;
      // A duration of zero or less ends the blend even at speed 0, where the progress would stand
      // still.
      if (seconds <= 0.0f || l.transitionTime >= 1.0f) finishTransition();
    } else if (!requested) {
      const AnimatorStateTransition* fire = nullptr;
      bool anyState = false;
      // Decides whether a transition may fire now: all its conditions must hold, as must its exit
      // time if it has one. With neither exit time nor conditions it does not fire.
      auto ready = [&](const AnimatorStateTransition& t, bool fromAny) {
        if (fromAny && !t.canTransitionToSelf && t.destinationState == l.current) return false;
        if (!t.hasExitTime && t.conditions.empty()) return false;
        if (t.hasExitTime &&
            !ExitReached(before, l.currentTime, t.exitTime, states[l.current].motion && states[l.current].motion->isLooping()))
          return false;
        for (const auto& c : t.conditions)
          if (!ConditionHolds(c, ctl, rt.floats)) return false;
        return true;
      };
      for (const auto& t : ctl.layers()[li].anyStateTransitions)
        if (ready(t, true)) {
          // The first match in list order wins, and any-state transitions come before those of the
          // current state.
          fire = &t;
          anyState = true;
          break;
        }
      if (!fire)
        for (const auto& t : states[l.current].transitions)
          if (ready(t, false)) {
            fire = &t;
            break;
          }
      if (fire) {
        for (const auto& c : fire->conditions) {  // triggers are consumed by the transition they fire
          int h = AnimatorStringToHash(c.parameter);
          const auto& params = ctl.parameters();
          // Only the triggers named by this transition are cleared; others stay set. Layers share
          // the values and run in index order, so a trigger used up by layer 0 is gone when layer
          // 1 tests it.
          for (size_t i = 0; i < params.size(); ++i)
            if (params[i].nameHash == h && params[i].type == AnimatorControllerParameterType::Trigger) rt.floats[i] = 0;
        }
        int hash = AnimatorStringToHash((anyState ? std::string("AnyState") : states[l.current].name) + " -> " +
                                        states[fire->destinationState].name);
        // Starts after this evaluation's step, so blending begins with the next one: even a
        // transition of zero duration is visible for one evaluation.
        startTransition(fire->destinationState, fire->duration, fire->hasFixedDuration, fire->offset, 0.0f, anyState,
                        hash);
      }
    }
    // States active before this evaluation and still active get their update.
    for (int s : {l.current, l.next}) {
      if (s == kNone) continue;
      // A state entered in this evaluation gets its enter call alone; its first update call comes
      // with the next one.
      bool entered = false;
      for (const Call& c : calls)
        if (c.layer == li && c.state == s && c.hook == Hook::Enter) entered = true;
      if (!entered) calls.push_back({Hook::Update, li, s, s == l.current ? l.currentTime : l.nextTime});
    }
  }

  // Per layer: states left, then states that go on, then states entered.
  auto rank = [](Hook h) { return h == Hook::Exit ? 0 : (h == Hook::Update ? 1 : 2); };
  // The sort must be stable: calls of the same kind in one layer keep the order in which they were
  // noted.
  std::stable_sort(calls.begin(), calls.end(), [&](const Call& a, const Call& b) {
    return a.layer != b.layer ? a.layer < b.layer : rank(a.hook) < rank(b.hook);
  });
  // Behaviours run after the evaluation; they may re-enter (Play, Update(0)).
  for (const Call& c : calls) {
    if (c.layer >= static_cast<int>(rt.layers.size())) continue;
    const auto& st = ctl.layers()[c.layer].states[c.state];
    AnimatorStateInfo info = MakeInfo(st, c.time, SpeedMultiplierOf(rt.floats, ctl, st), speed_);
    Layer& l = rt.layers[c.layer];
    // An active state reports its time after the step: entered at 0 and moved by 0.1, it shows 0.1
    // in OnStateEnter. A state already left keeps the time noted with its call.
    if (c.state == l.current) info.normalizedTime = l.currentTime;
    else if (c.state == l.next) info.normalizedTime = l.nextTime;
    auto& list = l.behaviours[c.state];
    for (size_t i = 0; i < list.size(); ++i) {
      StateMachineBehaviour* b = list[i].get();
      switch (c.hook) {
        case Hook::Enter: b->OnStateEnter(*this, info, c.layer); break;
        case Hook::Update: b->OnStateUpdate(*this, info, c.layer); break;
        case Hook::Exit: b->OnStateExit(*this, info, c.layer); break;
      }
    }
  }
  // Then the clips' events; taken out first, as a receiver may evaluate the animator again.
  if (rt.eventSteps.empty()) return;
  // A behaviour that called Update again has already had the steps gathered so far sent by that
  // inner call, and the list is then empty here; no step is sent twice.
  std::vector<EventStep> steps;
  steps.swap(rt.eventSteps);
  for (const EventStep& step : steps)
    SendAnimationEvents(*step.clip, step.from, step.to, step.clip->isLooping(), target);
  steps.clear();
  // Hands the emptied buffer back with its capacity, for the next evaluation to fill.
  if (rt.eventSteps.empty()) rt.eventSteps.swap(steps);
}

}  // namespace kestrel::engine
