#pragma once
// The battle's loading, from the lobby's battle start to the first live
// frame: a queue of weighted steps run one at a time (unload the last
// battle's assets, load the map scene and the common battle scene, preload
// the battle's assets, let the context build the battle, tell the server the
// client is ready). Their progress becomes one fraction, reported to the
// load progress table under the local player's roster key, as event 40000
// and to the battle server (1011). The owner ticks Update until it answers
// true. Main thread only.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/StepSequence.h"
#include "session/BattleLoadDescription.h"
#include "session/PreloadList.h"

namespace kestrel::world {

class ILoadStep {
 public:
  virtual ~ILoadStep() = default;
  virtual void Start() = 0;
  /// One poll: does one unit of work; true when finished.
  virtual bool IsDone() = 0;
  /// 0 to 1.
  virtual float GetProgress() const = 0;
  /// The step's share of the whole sequence.
  virtual int GetWeight() const = 0;
  virtual void Dispose() {}
};

class ILoadAction {
 public:
  virtual ~ILoadAction() = default;
  virtual void Execute() = 0;
  virtual void Dispose() {}
};

/// Runs its handler; without one it only uses up a poll.
class CallbackAction final : public ILoadAction {
 public:
  explicit CallbackAction(std::function<void()> handler = nullptr) : Handler(std::move(handler)) {}
  void Execute() override {
    if (Handler) Handler();
  }
  void Dispose() override { Handler = nullptr; }
  std::function<void()> Handler;
};

/// Switches the scene flow to its idle state (6) and starts loading a scene:
/// mode 0 replaces the loaded scenes, 1 adds the scene.
class LoadSceneAction final : public ILoadAction {
 public:
  static constexpr int kSceneState = 6;
  LoadSceneAction(std::string sceneName, int loadMode) : SceneName(std::move(sceneName)), LoadMode(loadMode) {}
  void Execute() override;
  std::string SceneName;
  int LoadMode;
};

/// A step that runs queued actions, one per poll, and is done on the poll
/// after its last one.
class ActionQueueStep : public ILoadStep {
 public:
  void Start() override;
  bool IsDone() override;
  float GetProgress() const override { return progress_; }
  virtual void SetProgress(float progress) { progress_ = progress; }
  int GetWeight() const override { return weight_; }
  void SetWeight(int weight) { weight_ = weight; }
  /// Disposes every action not run.
  void Dispose() override;

  void Enqueue(std::unique_ptr<ILoadAction> action) {
    if (action) actions_.push_back(std::move(action));
  }
  int GetQueuedCount() const { return static_cast<int>(actions_.size()); }
  const ILoadAction* QueuedAt(int index) const { return actions_.at(static_cast<size_t>(index)).get(); }
  int GetActionCount() const { return actionCount_; }

 private:
  int actionCount_ = 0;
  std::deque<std::unique_ptr<ILoadAction>> actions_;
  float progress_ = 0.0f;
  int weight_ = 0;
};

/// Releases the last battle's assets when it is made; done at its first poll.
class UnloadStep final : public ActionQueueStep {
 public:
  static constexpr int kWeight = 3;
  UnloadStep();
};

/// The map scene (replacing the loaded scenes), the common battle scene
/// (added), each followed by two empty polls.
class SceneLoadStep final : public ActionQueueStep {
 public:
  static constexpr int kWeight = 30;
  static constexpr const char* kMapScenePrefix = "Maps/";
  static constexpr const char* kMapSceneSeparator = "/";
  static constexpr const char* kCommonScene = "BattleScene";
  /// A map id without a map row is logged, and no map scene is loaded.
  explicit SceneLoadStep(int mapId);
  /// The map scene's path for a scene name.
  static std::string MapScenePath(const std::string& sceneName);
};

/// Drives a battle preloader over the battle-start message.
class PreloadStep final : public ILoadStep {
 public:
  static constexpr int kWeight = 60;
  explicit PreloadStep(session::BattleLoadDescription description) : description_(std::move(description)) {}
  /// Collects the battle's requests over its start data.
  void Start() override { preloader_.Start(session::BattleLoadContext{&description_.Start}); }
  bool IsDone() override;
  float GetProgress() const override { return progress_; }
  int GetWeight() const override { return kWeight; }
  void Dispose() override { preloader_.Release(); }

 private:
  session::BattleLoadDescription description_;
  session::ConfigAssetPreloader preloader_;
  float progress_ = 0.0f;
};

/// Lets the battle context queue its loading into a step sequence and drives it.
class ContextLoadStep final : public ILoadStep {
 public:
  static constexpr int kWeight = 10;
  void Start() override;
  bool IsDone() override;
  float GetProgress() const override { return sequence_ ? sequence_->GetProgress() : 0.0f; }
  int GetWeight() const override { return kWeight; }
  void Dispose() override { sequence_.reset(); }

 private:
  std::unique_ptr<StepSequence> sequence_;
};

/// The last step: one action that readies the battle and tells the server.
class ReadyStep final : public ActionQueueStep {
 public:
  static constexpr int kPrewarmCount = 5;
  ReadyStep();
  /// Prewarms the battle's pools, makes sure its services exist, sends 1007
  /// and lets the session apply the battle-start message.
  static void OnBattleReady();
};

/// What the loading asks of the application.
struct BattleLoadHooks {
  /// Releases every asset loaded for the last battle.
  std::function<void()> releaseBattleAssets;
  /// Switches the top-level scene state.
  std::function<void(int state)> switchScene;
  /// Starts loading a scene (mode 0 single, 1 additive).
  std::function<void(const std::string& sceneName, int mode)> loadScene;
};

class BattleLoadSequence {
 public:
  static constexpr float kReportStep = 0.01f;
  static constexpr int kProgressEvent = 40000;
  using Handler = std::function<void()>;

  static void SetHooks(BattleLoadHooks hooks);

  /// Appends the five battle steps in order (the first releases the last battle's assets now).
  BattleLoadSequence& AddBattleSteps(const session::BattleLoadDescription& description);
  /// Appends one step (null is ignored).
  void AddStep(std::unique_ptr<ILoadStep> step);
  /// Adds the weight of every queued step to the total (without resetting
  /// it), then raises Prepared.
  void ComputeTotalWeight();
  /// One tick; true once every step has finished (Completed is raised on the
  /// first such tick only). A failing step or action propagates to the caller.
  bool Update();
  /// Reports the value when it is at least 0.01 from the last one reported.
  void SetProgress(float progress);
  /// The three reports of a progress value.
  static void ReportProgress(float progress);
  /// Disposes every step not started; the running one is left alone.
  void DisposeRemaining();

  int AddCompleted(Handler handler) { return Add(completed_, std::move(handler)); }
  void RemoveCompleted(int id) { completed_.erase(id); }
  int AddPrepared(Handler handler) { return Add(prepared_, std::move(handler)); }
  void RemovePrepared(int id) { prepared_.erase(id); }

  int GetTotalWeight() const { return totalWeight_; }
  int GetCompletedWeight() const { return completedWeight_; }
  float GetLastReportedProgress() const { return lastReported_; }
  int GetQueuedCount() const { return static_cast<int>(steps_.size()); }
  const ILoadStep* GetCurrent() const { return current_.get(); }

  ~BattleLoadSequence();

 private:
  int Add(std::map<int, Handler>& list, Handler handler);
  static void Raise(const std::map<int, Handler>& list);

  std::deque<std::unique_ptr<ILoadStep>> steps_;
  std::unique_ptr<ILoadStep> current_;
  int totalWeight_ = 0;
  int completedWeight_ = 0;
  float lastReported_ = 0.0f;
  std::map<int, Handler> completed_;
  std::map<int, Handler> prepared_;
  int nextHandler_ = 1;
};

}  // namespace kestrel::world
