#pragma once
// The playables graph: nodes (playables) with weighted inputs, connected
// output to input, fed to outputs that drive an animator. Graphs and
// playables are value handles (slot index and generation): a destroyed graph
// or playable reads as invalid through every copy of its handle, and using an
// invalid handle raises PlayableError. Evaluate advances the local time of
// every playing playable reachable from an output by deltaTime * its speed,
// once per evaluation. A graph in GameTime or UnscaledGameTime mode is
// evaluated by whoever drives the frame through UpdateGraphs; a Manual graph
// only by Evaluate. Script playables carry a PlayableBehaviour: each
// evaluation calls PrepareFrame on every playing one in graph order (from each
// output's source down through the inputs in port order, each playable once),
// then ProcessFrame in the same order. Main thread only.

#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/AnimationClip.h"

namespace kestrel::engine {

class Animator;
class AnimationStream;
class AvatarMask;
class RuntimeAnimatorController;
class Playable;
class PlayableOutput;

class PlayableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PlayState { Paused = 0, Playing = 1 };
enum class DirectorUpdateMode { GameTime = 1, UnscaledGameTime = 2, Manual = 3 };
enum class PlayableKind { Generic, AnimationMixer, AnimationClip, AnimationLayerMixer, Script, AnimatorController, AnimationScript };

namespace detail {
/// An animation job held by a playable (see AnimationStream.h).
struct AnimationJobHolder {
  virtual ~AnimationJobHolder() = default;
  virtual void ProcessRootMotion(AnimationStream& stream) = 0;
  virtual void ProcessAnimation(AnimationStream& stream) = 0;
};
template <class T>
struct AnimationJobOf final : AnimationJobHolder {
  explicit AnimationJobOf(const T& j) : job(j) {}
  void ProcessRootMotion(AnimationStream& stream) override { job.ProcessRootMotion(stream); }
  void ProcessAnimation(AnimationStream& stream) override { job.ProcessAnimation(stream); }
  T job;
};
}  // namespace detail

/// What a script playable's frame callbacks receive.
struct FrameData {
  enum class EvaluationType { Evaluate = 0, Playback = 1 };
  uint64_t frameId = 0;
  /// The graph's step in seconds (before the playables' speeds).
  float deltaTime = 0;
  /// The weight of the input this visit came through (1 from an output).
  float weight = 1;
  /// The product of the weights from the output down to here.
  float effectiveWeight = 1;
  /// The product of the speeds from the output down to here.
  double effectiveSpeed = 1;
  /// Evaluate: a call of PlayableGraph::Evaluate; Playback: the frame loop.
  EvaluationType evaluationType = EvaluationType::Playback;
};

/// The script side of a script playable. Exceptions from the callbacks are
/// logged and the evaluation goes on.
class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnPlayableCreate(Playable playable);
  /// Before the playable (or its graph) is destroyed.
  virtual void OnPlayableDestroy(Playable playable);
  virtual void PrepareFrame(Playable playable, const FrameData& info);
  virtual void ProcessFrame(Playable playable, const FrameData& info);
};

class PlayableGraph {
 public:
  PlayableGraph() = default;
  static PlayableGraph Create(std::string name = "");

  bool IsValid() const;
  /// Destroys the graph with every playable and output in it.
  void Destroy();
  const std::string& GetEditorName() const;

  void Play();
  void Stop();
  bool IsPlaying() const;
  DirectorUpdateMode GetTimeUpdateMode() const;
  void SetTimeUpdateMode(DirectorUpdateMode mode);
  void Evaluate(float deltaTime = 0.0f);

  int GetPlayableCount() const;
  int GetOutputCount() const;
  PlayableOutput GetOutput(int index) const;
  int GetRootPlayableCount() const;

  /// Links output `sourceOutputPort` of `source` to input `destinationInputPort` of
  /// `destination`. False (with an error) when a port is out of range or taken.
  bool Connect(const Playable& source, int sourceOutputPort, const Playable& destination, int destinationInputPort);
  void Disconnect(const Playable& destination, int inputPort);
  void DestroyPlayable(const Playable& playable);
  /// The playable and everything that feeds it.
  void DestroySubgraph(const Playable& playable);

  /// Evaluates every playing graph that follows game time (the frame loop's step).
  static void UpdateGraphs(float deltaTime, float unscaledDeltaTime);
  /// Live graphs (diagnostics, leak checks).
  static int LiveGraphCount();

  bool operator==(const PlayableGraph& o) const { return index_ == o.index_ && generation_ == o.generation_; }

  uint32_t slotIndex() const { return index_; }
  uint32_t slotGeneration() const { return generation_; }

 private:
  friend class Playable;
  friend class PlayableOutput;
  PlayableGraph(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
  void Run(float deltaTime, FrameData::EvaluationType type);
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

class Playable {
 public:
  Playable() = default;
  static Playable Null() { return {}; }
  static Playable Create(PlayableGraph graph, int inputCount = 0);

  bool IsValid() const;
  bool IsNull() const { return !IsValid(); }
  PlayableGraph GetGraph() const { return graph_; }
  PlayableKind GetKind() const;
  void Destroy();

  int GetInputCount() const;
  /// Growing adds unconnected inputs of weight 0; shrinking disconnects the dropped ones.
  void SetInputCount(int count);
  int GetOutputCount() const;
  void SetOutputCount(int count);
  /// The playable connected to an input (null when none); a bad port raises std::out_of_range.
  Playable GetInput(int port) const;
  Playable GetOutput(int port) const;
  float GetInputWeight(int port) const;
  void SetInputWeight(int port, float weight);
  /// Appends an input, connects `source` to it and gives it a weight; the new port.
  int AddInput(const Playable& source, int sourceOutputPort, float weight = 0.0f);
  bool ConnectInput(int inputPort, const Playable& source, int sourceOutputPort, float weight = 0.0f);
  void DisconnectInput(int inputPort);

  double GetTime() const;
  void SetTime(double time);
  /// Infinite unless set (a clip playable lasts its clip's length).
  double GetDuration() const;
  void SetDuration(double duration);
  double GetSpeed() const;
  void SetSpeed(double speed);
  PlayState GetPlayState() const;
  void Play();
  void Pause();
  /// Set by SetDone, or once the local time has reached the duration.
  bool IsDone() const;
  void SetDone(bool done);

  bool operator==(const Playable& o) const {
    return graph_ == o.graph_ && index_ == o.index_ && generation_ == o.generation_;
  }

 protected:
  friend class PlayableGraph;
  friend class PlayableOutput;
  friend class AnimationMixerPlayable;
  friend class AnimationLayerMixerPlayable;
  friend class AnimationClipPlayable;
  friend class AnimatorControllerPlayable;
  template <class T>
  friend class ScriptPlayable;
  friend class AnimationScriptPlayable;
  Playable(PlayableGraph graph, uint32_t index, uint32_t generation)
      : graph_(graph), index_(index), generation_(generation) {}
  static Playable Make(PlayableGraph graph, PlayableKind kind, int inputCount);
  /// A script playable holding `behaviour` (OnPlayableCreate has run).
  static Playable MakeScript(PlayableGraph graph, std::shared_ptr<PlayableBehaviour> behaviour, int inputCount);
  std::shared_ptr<PlayableBehaviour> ScriptBehaviour() const;
  static Playable MakeJob(PlayableGraph graph, std::shared_ptr<detail::AnimationJobHolder> job, int inputCount);
  detail::AnimationJobHolder* JobHolder() const;
  /// The handle as the given kind; PlayableError when it is another kind.
  void RequireKind(PlayableKind kind, const char* typeName) const;

  PlayableGraph graph_;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

class AnimationMixerPlayable final : public Playable {
 public:
  AnimationMixerPlayable() = default;
  static AnimationMixerPlayable Create(PlayableGraph graph, int inputCount = 0);
  /// A mixer handle from a plain one; PlayableError when the playable is not a mixer.
  static AnimationMixerPlayable From(const Playable& p);

 private:
  explicit AnimationMixerPlayable(const Playable& p) : Playable(p) {}
};

class AnimationLayerMixerPlayable final : public Playable {
 public:
  AnimationLayerMixerPlayable() = default;
  static AnimationLayerMixerPlayable Create(PlayableGraph graph, int inputCount = 0);
  static AnimationLayerMixerPlayable From(const Playable& p);
  /// Per layer (input): added on top of the layers below, or blended over
  /// them; limited to a mask's transforms. A layer past the inputs raises
  /// std::out_of_range.
  void SetLayerAdditive(int layer, bool additive);
  bool IsLayerAdditive(int layer) const;
  void SetLayerMaskFromAvatarMask(int layer, AvatarMask& mask);
  /// The layer's mask; null for the whole body (or a mask since destroyed).
  const AvatarMask* GetLayerMask(int layer) const;

 private:
  explicit AnimationLayerMixerPlayable(const Playable& p) : Playable(p) {}
};

class AnimationClipPlayable final : public Playable {
 public:
  AnimationClipPlayable() = default;
  /// Lasts the clip's length; a null clip gives a playable without a clip.
  static AnimationClipPlayable Create(PlayableGraph graph, std::shared_ptr<AnimationClip> clip);
  static AnimationClipPlayable From(const Playable& p);
  std::shared_ptr<AnimationClip> GetAnimationClip() const;
  /// Whether the clip's foot IK and the graph's IK pass apply (both on at creation).
  bool GetApplyFootIK() const;
  void SetApplyFootIK(bool on);
  bool GetApplyPlayableIK() const;
  void SetApplyPlayableIK(bool on);

 private:
  explicit AnimationClipPlayable(const Playable& p) : Playable(p) {}
};

/// Runs a controller inside the graph: its own animator runtime (parameters,
/// states, transitions, state behaviours) stepped by the graph's evaluation
/// with the playable's local delta time while the playable plays.
class AnimatorControllerPlayable final : public Playable {
 public:
  AnimatorControllerPlayable() = default;
  /// A null controller gives a playable whose runtime does nothing.
  static AnimatorControllerPlayable Create(PlayableGraph graph, Ref<RuntimeAnimatorController> controller);
  static AnimatorControllerPlayable From(const Playable& p);
  /// The runtime: parameters, states and state information as on an Animator.
  Animator& runtime() const;

 private:
  explicit AnimatorControllerPlayable(const Playable& p) : Playable(p) {}
};

/// A playable whose behaviour is a T.
template <class T>
class ScriptPlayable final : public Playable {
  static_assert(std::is_base_of_v<PlayableBehaviour, T>, "ScriptPlayable needs a PlayableBehaviour");

 public:
  ScriptPlayable() = default;
  static ScriptPlayable Create(PlayableGraph graph, int inputCount = 0) {
    return Create(graph, std::make_shared<T>(), inputCount);
  }
  /// With a behaviour of the caller's; a null one gets a new T.
  static ScriptPlayable Create(PlayableGraph graph, std::shared_ptr<T> behaviour, int inputCount = 0) {
    if (!behaviour) behaviour = std::make_shared<T>();
    return ScriptPlayable(MakeScript(graph, std::move(behaviour), inputCount));
  }
  /// PlayableError when the playable is not a script playable of T.
  static ScriptPlayable From(const Playable& p) {
    p.RequireKind(PlayableKind::Script, "ScriptPlayable");
    if (!std::dynamic_pointer_cast<T>(p.ScriptBehaviour())) throw PlayableError("The script playable holds another behaviour type");
    return ScriptPlayable(p);
  }
  std::shared_ptr<T> GetBehaviour() const { return std::static_pointer_cast<T>(ScriptBehaviour()); }

 private:
  explicit ScriptPlayable(const Playable& p) : Playable(p) {}
};

/// Runs an animation job (a value with ProcessRootMotion and
/// ProcessAnimation taking an AnimationStream&) while the graph poses its
/// animator. The playable keeps its own copy of the job.
class AnimationScriptPlayable final : public Playable {
 public:
  AnimationScriptPlayable() = default;
  template <class T>
  static AnimationScriptPlayable Create(PlayableGraph graph, const T& job, int inputCount = 0) {
    return AnimationScriptPlayable(MakeJob(graph, std::make_shared<detail::AnimationJobOf<T>>(job), inputCount));
  }
  static AnimationScriptPlayable From(const Playable& p);
  /// A copy of the job; PlayableError when it holds another type.
  template <class T>
  T GetJobData() const {
    return Job<T>().job;
  }
  template <class T>
  void SetJobData(const T& job) {
    Job<T>().job = job;
  }

 private:
  explicit AnimationScriptPlayable(const Playable& p) : Playable(p) {}
  template <class T>
  detail::AnimationJobOf<T>& Job() const {
    auto* j = dynamic_cast<detail::AnimationJobOf<T>*>(JobHolder());
    if (!j) throw PlayableError("The animation script playable holds another job type");
    return *j;
  }
};

class PlayableOutput {
 public:
  PlayableOutput() = default;
  bool IsOutputValid() const;
  const std::string& GetName() const;
  Playable GetSourcePlayable() const;
  void SetSourcePlayable(const Playable& source, int port = 0);
  float GetWeight() const;
  void SetWeight(float weight);
  /// The animator an animation output drives (null when gone or none).
  Animator* GetTarget() const;

 protected:
  friend class PlayableGraph;
  friend class AnimationPlayableOutput;
  PlayableOutput(PlayableGraph graph, uint32_t index) : graph_(graph), index_(index) {}
  PlayableGraph graph_;
  uint32_t index_ = 0;
};

class AnimationPlayableOutput final : public PlayableOutput {
 public:
  AnimationPlayableOutput() = default;
  static AnimationPlayableOutput Create(PlayableGraph graph, std::string name, Animator* target);

 private:
  explicit AnimationPlayableOutput(const PlayableOutput& o) : PlayableOutput(o) {}
};

}  // namespace kestrel::engine
