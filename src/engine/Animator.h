#pragma once
// The animator: runs an AnimatorController on a game object. Parameters are
// addressed by name or by name hash; each layer has a weight, a current state
// and, during a transition, a next state. Play and CrossFade are requests that
// take effect at the next evaluation (the automatic one in the frame's Update
// pass, or a manual Update(deltaTime); Update(0) applies them at once).
//
// Normalized times grow past 1 (a looping state's loop count is the whole
// part). A cross-fade duration that is not fixed is a fraction of the
// destination state's length. State behaviours get OnStateEnter on the
// evaluation that enters their state, OnStateUpdate on later ones, and
// OnStateExit on the one that leaves it (per layer: exits, then updates, then
// enters); they may call back into the animator, including Update(0). Bad layer indices and unknown parameters or states are
// logged and answered with neutral values. Main thread only.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/AnimationStream.h"
#include "engine/AnimatorController.h"
#include "engine/Avatar.h"
#include "engine/Behaviour.h"

namespace kestrel::engine {

namespace detail {
class PoseBinding;
PoseBinding* BindingOf(Animator& animator);
}  // namespace detail

struct AnimatorStateInfo {
  int fullPathHash = 0;
  int shortNameHash = 0;
  int tagHash = 0;
  float normalizedTime = 0.0f;
  /// Seconds of one pass at the state's effective speed.
  float length = 0.0f;
  float speed = 0.0f;
  float speedMultiplier = 1.0f;
  bool loop = false;

  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

enum class DurationUnit { Fixed = 0, Normalized = 1 };

struct AnimatorTransitionInfo {
  int fullPathHash = 0;
  int nameHash = 0;
  /// Progress of the transition, 0 to 1.
  float normalizedTime = 0.0f;
  float duration = 0.0f;
  DurationUnit durationUnit = DurationUnit::Fixed;
  bool anyState = false;
};

struct AnimatorClipInfo {
  std::shared_ptr<AnimationClip> clip;
  float weight = 0.0f;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;

  static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

  /// Null when none is set or the controller has been destroyed.
  Ref<RuntimeAnimatorController> runtimeAnimatorController() const;
  /// Resets the runtime state to the controller's defaults (parameters too).
  void SetRuntimeAnimatorController(Ref<RuntimeAnimatorController> controller);
  bool hasController() const;

  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  AnimatorUpdateMode updateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
  /// Off (the default): an animator switched off (or on an object switched
  /// off) comes back on with the controller's default states and parameters.
  bool keepAnimatorControllerStateOnDisable() const { return keepStateOnDisable_; }
  void SetKeepAnimatorControllerStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

  /// Evaluates now: pending Play/CrossFade requests, time, transitions, behaviours.
  void Update(float deltaTime);
  /// Back to the controller's default states and parameter values.
  void Rebind();
  /// Evaluations run so far (diagnostics).
  int evaluationCount() const { return evaluations_; }

  // Parameters.
  int parameterCount() const;
  const AnimatorControllerParameter* GetParameter(int index) const;
  float GetFloat(int hash) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  void SetFloat(int hash, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  int GetInteger(int hash) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  void SetInteger(int hash, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  bool GetBool(int hash) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetBool(int hash, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  void SetTrigger(int hash);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int hash);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }

  // Layers.
  int layerCount() const;
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(std::string_view name) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // States.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// Zeroed when the layer is not in transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  AnimatorTransitionInfo GetAnimatorTransitionInfo(int layer) const;
  /// Fills `out` (cleared first) with the clips of the current / next state and their blend weights.
  void GetCurrentAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const;
  void GetNextAnimatorClipInfo(int layer, std::vector<AnimatorClipInfo>& out) const;
  bool HasState(int layer, int stateHash) const;

  static constexpr float kUnsetTime = -std::numeric_limits<float>::infinity();
  /// Jumps to a state (by full path or short name hash); layer -1 searches every layer.
  /// An unset time starts a new state at 0 and keeps the time of the current one.
  void Play(int stateHash, int layer = -1, float normalizedTime = kUnsetTime);
  void Play(std::string_view state, int layer = -1, float normalizedTime = kUnsetTime) {
    Play(StringToHash(state), layer, normalizedTime);
  }
  void PlayInFixedTime(int stateHash, int layer = -1, float fixedTime = kUnsetTime);
  /// Blends into a state over a duration in fractions of its length.
  void CrossFade(int stateHash, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kUnsetTime, float normalizedTransitionTime = 0.0f);
  void CrossFade(std::string_view state, float normalizedTransitionDuration, int layer = -1,
                 float normalizedTimeOffset = kUnsetTime, float normalizedTransitionTime = 0.0f) {
    CrossFade(StringToHash(state), normalizedTransitionDuration, layer, normalizedTimeOffset,
              normalizedTransitionTime);
  }
  void CrossFadeInFixedTime(int stateHash, float fixedTransitionDuration, int layer = -1, float fixedTimeOffset = 0.0f,
                            float normalizedTransitionTime = 0.0f);

  /// The first behaviour of type T on any state of any layer, or null.
  template <class T>
  T* GetBehaviour() const {
    for (StateMachineBehaviour* b : AllBehaviours())
      if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (StateMachineBehaviour* b : AllBehaviours())
      if (auto* t = dynamic_cast<T*>(b)) out.push_back(t);
    return out;
  }

  // Humanoid and pose stream (see AnimationStream.h).
  const std::shared_ptr<Avatar>& avatar() const { return avatar_; }
  void SetAvatar(std::shared_ptr<Avatar> avatar) { avatar_ = std::move(avatar); }
  bool isHuman() const { return avatar_ && avatar_->isHuman(); }
  /// The transform named for the bone by the avatar, searched depth first
  /// below the animator (its own transform included); null when the avatar is
  /// not human, the bone unmapped or no transform has the name.
  Ref<Transform> GetBoneTransform(HumanBodyBones bone) const;
  /// A handle valid for this animator's streams while the transform lives
  /// below it (one outside the hierarchy gives a handle that is never valid).
  /// Binding marks the transform as posed by the animator.
  TransformStreamHandle BindStreamTransform(Transform& transform);
  TransformSceneHandle BindSceneTransform(Transform& transform);
  /// What the last humanoid IK solve received (solveCount 0 before any).
  HumanIKInputs lastHumanIK() const;

  // The IK pass. A graph posing a humanoid animator runs it after the pose:
  // for each layer with the pass on (layer 0 when a clip playable in the
  // graph has the playable IK pass on; the layers with iKPass of a controller
  // playable's controller), OnAnimatorIK(layer) on the enabled behaviours of
  // the animator's object, then the humanoid solve of the goals they set.
  // Outside OnAnimatorIK the goal setters do nothing (logged once).
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetLookAtPosition(Vector3 position);
  /// Body, head and eyes weights are scaled by `weight`.
  void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                       float clampWeight = 0.5f);
  /// The layers of this animator's controller with the IK pass on, as bits.
  uint32_t IKPassLayers() const;
  /// Engine internal: one layer of the IK pass on `stream` (OnAnimatorIK on the
  /// object's enabled behaviours, then the solve); false when a behaviour
  /// destroyed the animator.
  bool RunIKLayer(const AnimationStream& stream, int layer);

  std::unique_ptr<Component> Clone() const override;

 protected:
  Animator(const Animator& other);
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Runtime;
  struct Layer;
  /// The runtime, rebuilt when the controller changed or died; null without a controller.
  Runtime* Sync() const;
  Layer* LayerAt(int layer, const char* operation) const;
  int FindParameter(int hash, AnimatorControllerParameterType type, const char* operation) const;
  void Request(int stateHash, int layer, bool crossFade, float duration, bool fixed, float offset, bool fixedOffset,
               float transitionTime, const char* operation);
  std::vector<StateMachineBehaviour*> AllBehaviours() const;

  friend detail::PoseBinding* detail::BindingOf(Animator& animator);

  Ref<RuntimeAnimatorController> controller_;
  mutable std::shared_ptr<Runtime> runtime_;
  std::shared_ptr<Avatar> avatar_;
  std::shared_ptr<detail::PoseBinding> pose_;
  AnimationStream ikStream_;
  bool ikOutsideLogged_ = false;
  float speed_ = 1.0f;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
  bool keepStateOnDisable_ = false;
  bool dropStateOnEnable_ = false;
  int evaluations_ = 0;
};

}  // namespace kestrel::engine
