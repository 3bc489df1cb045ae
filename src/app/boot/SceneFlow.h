#pragma once
// Module 306. Decides which top-level scene the client is in. Every switch
// creates a new state object (SceneStates.h): the old state is exited, the new
// one entered; each frame the current state is updated. `current` is written
// only by the states' Enter, so during a transition it reads 1.
//
// Battle to lobby (5 -> 3) and leaving the idle state (6 -> 3 or 5) pass
// through the transition state; the other switches go straight to the target.
// Main thread only.

#include <memory>
#include <vector>

#include "app/boot/SceneStates.h"
#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::app {

class SceneFlow final : public Singleton<SceneFlow>, public ModuleBase {
 public:
  static constexpr int kModuleId = 306;

  enum StateId : int {
    kStart = 0,
    kTransition = 1,
    kRestart = 2,
    kLobby = 3,
    kBattle = 5,
    kIdle = 6,
    kReload = 7,
  };

  /// Yields one frame.
  engine::EnumeratorPtr Init() override;
  void Update() override;
  /// Back to id 0 without a state, so that the launcher of a restart starts
  /// the flow afresh.
  void Release() override;

  /// The only way to change state. Switching to the current id only invokes
  /// the callback; an unknown id exits the current state and leaves none.
  void SwitchTo(int target, SceneCallback callback = nullptr);
  static bool IsLobby();

  int current() const { return current_; }
  /// Written by the states' Enter.
  void SetCurrent(int id) { current_ = id; }
  ISceneState* state() const { return state_.get(); }

 private:
  friend class Singleton<SceneFlow>;
  SceneFlow() = default;
  std::unique_ptr<ISceneState> CreateState(int target, SceneCallback callback);

  int current_ = 0;
  std::unique_ptr<ISceneState> state_;
  // A state may switch from inside its own Update (the transition does); the
  // replaced object is kept alive until that call has returned.
  std::vector<std::unique_ptr<ISceneState>> retired_;
};

}  // namespace kestrel::app
