/*
 * Keeps one scene state at a time and replaces it on request. SwitchTo exits the old state,
 * CreateState picks the new one from the target and the id being left, and the new state's Enter
 * records its id through SetCurrent. Replaced states wait in retired_ until Update has finished
 * its call into the current state.
 */
#include "app/boot/SceneFlow.h"

#include "ui/preview/ModelPreviewModule.h"

namespace kestrel::app {

namespace {
engine::Routine OneFrame() { co_yield nullptr; }
}  // namespace

engine::EnumeratorPtr SceneFlow::Init() { return OneFrame().Share(); }

void SceneFlow::Update() {
  if (state_) state_->Update();
  retired_.clear();
}

void SceneFlow::Release() {
  // A restart releases the modules from inside the restart state's Enter:
  // keep that object alive until it has returned.
  if (state_) retired_.push_back(std::move(state_));
  current_ = 0;
}

void SceneFlow::SwitchTo(int target, SceneCallback callback) {
  if (current_ == target) {
    if (callback) callback();
    return;
  }
  if (state_) {
    state_->Exit();
    retired_.push_back(std::move(state_));
  }
  state_ = CreateState(target, std::move(callback));
  if (state_) state_->Enter(target);
}

std::unique_ptr<ISceneState> SceneFlow::CreateState(int target, SceneCallback callback) {
  // Battle to lobby (5 to 3) matches here. When the transition then asks for 3, current_ is 1, the
  // test fails and the real LobbyState is made, so the transition doesn't create itself again.
  bool viaTransition = (target == kLobby && (current_ == kIdle || current_ == kBattle)) ||
                       (target == kBattle && current_ == kIdle);
  if (viaTransition) return std::make_unique<TransitionState>(std::move(callback));
  switch (target) {
    case kStart: return std::make_unique<StartState>();
    case kRestart: return std::make_unique<RestartState>(std::move(callback));
    case kLobby:
      ui::ModelPreviewModule::GetInstance().DestroySceneRoot();
      return std::make_unique<LobbyState>(std::move(callback));
    case kBattle: return std::make_unique<BattleState>();
    case kIdle: return std::make_unique<IdleSceneState>();
    case kReload: return std::make_unique<LoadingHopState>();
    default: return nullptr;
  }
}

bool SceneFlow::IsLobby() { return GetInstance().current_ == kLobby; }

}  // namespace kestrel::app
