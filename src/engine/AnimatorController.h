#pragma once
// Animator controllers as data: parameters, layers of states with clips and
// speeds, transitions with exit times and parameter conditions, and the state
// behaviours each animator instantiates for its states. Built in code (or by
// an asset loader) through the Add* functions; an Animator runs it.
//
//   auto c = AnimatorController::Create("Hero");
//   c->AddParameter("Speed", AnimatorControllerParameterType::Float);
//   int base = c->AddLayer("Base Layer");
//   int idle = c->AddState(base, "Idle", idleClip);
//   int run = c->AddState(base, "Run", runClip);
//   c->AddTransition(base, idle, run, 0.25f).AddCondition(AnimatorConditionMode::Greater, 0.1f, "Speed");

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/AnimationClip.h"

namespace kestrel::engine {

class Animator;
struct AnimatorStateInfo;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorControllerParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
  std::string parameter;
};

struct AnimatorStateTransition {
  int destinationState = -1;
  /// Seconds when hasFixedDuration, else a fraction of the destination state's length.
  float duration = 0.25f;
  bool hasFixedDuration = true;
  /// Normalized time at which the destination state starts.
  float offset = 0.0f;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  /// Any-state transitions only: whether the destination may be the current state.
  bool canTransitionToSelf = true;
  std::vector<AnimatorCondition> conditions;

  AnimatorStateTransition& AddCondition(AnimatorConditionMode mode, float threshold, std::string parameter) {
    conditions.push_back({mode, threshold, std::move(parameter)});
    return *this;
  }
};

/// Code the engine calls while an animator is in a state. Each animator owns
/// its own instances, made from the state's factories when the controller is set.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {
    (void)animator, (void)stateInfo, (void)layerIndex;
  }
  /// Called when the animator leaves a sub-state machine through its exit.
  virtual void OnStateMachineExit(Animator& animator, int stateMachinePathHash) {
    (void)animator, (void)stateMachinePathHash;
  }
};

struct AnimatorState {
  using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  std::string name;
  int nameHash = 0;      // hash of the state's name
  int fullPathHash = 0;  // hash of "<layer>.<state>"
  std::string tag;
  std::shared_ptr<AnimationClip> motion;  // may be null: such a state lasts one second
  float speed = 1.0f;
  /// A float parameter that multiplies the speed; empty for none.
  std::string speedParameter;
  std::vector<AnimatorStateTransition> transitions;
  std::vector<BehaviourFactory> behaviours;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 0.0f;
  int defaultState = -1;  // the first state added unless set
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;
  /// Whether the animator's IK pass runs for this layer (OnAnimatorIK).
  bool iKPass = false;
};

class RuntimeAnimatorController : public Object {
 public:
  /// Every distinct clip the controller uses.
  virtual std::vector<std::shared_ptr<AnimationClip>> animationClips() const = 0;

 protected:
  explicit RuntimeAnimatorController(std::string name) : Object(std::move(name)) {}
};

class AnimatorController final : public RuntimeAnimatorController {
 public:
  explicit AnimatorController(std::string name = "New Animator Controller");
  static std::shared_ptr<AnimatorController> Create(std::string name) {
    return std::make_shared<AnimatorController>(std::move(name));
  }

  /// The index of the parameter; a second one of the same name is refused (-1, with an error).
  int AddParameter(std::string name, AnimatorControllerParameterType type, float defaultValue = 0.0f);
  /// The new layer's index. The first layer always weighs 1; later ones default to 0.
  int AddLayer(std::string name, float defaultWeight = 0.0f);
  /// A bad layer is ignored.
  void SetLayerIKPass(int layer, bool on) {
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) layers_[static_cast<size_t>(layer)].iKPass = on;
  }
  /// The new state's index in the layer, or -1 (with an error) for a bad layer.
  int AddState(int layer, std::string name, std::shared_ptr<AnimationClip> motion = nullptr, float speed = 1.0f);
  void SetDefaultState(int layer, int state);
  /// A transition from `from` (or from any state when `from` is -1) to `to`.
  /// A bad layer or state raises std::out_of_range.
  AnimatorStateTransition& AddTransition(int layer, int from, int to, float duration = 0.25f,
                                         bool hasFixedDuration = true);
  template <class T, class... A>
    requires std::is_base_of_v<StateMachineBehaviour, T>
  void AddStateBehaviour(int layer, int state, A... args) {
    MutableState(layer, state).behaviours.push_back([args...] { return std::unique_ptr<StateMachineBehaviour>(new T(args...)); });
  }
  AnimatorState& MutableState(int layer, int state);

  const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorControllerLayer>& layers() const { return layers_; }
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const override;

 private:
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorControllerLayer> layers_;
};

/// The engine's name hash (CRC-32 of the UTF-8 bytes, as a signed int).
int AnimatorStringToHash(std::string_view name);

}  // namespace kestrel::engine
