#include "app/boot/SceneStates.h"

#include "app/boot/AppLauncher.h"
#include "app/boot/SceneFlow.h"
#include "app/resources/SceneLoader.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "render/quality/QualityManager.h"
#include "session/RestartMarker.h"
#include "ui/UIRoot.h"

namespace kestrel::app {

namespace {
int& Releases() {
  static int count = 0;
  return count;
}
void SetCurrent(int id) { SceneFlow::GetInstance().SetCurrent(id); }
}  // namespace

void StartState::Enter(int stateId) {
  SetCurrent(stateId);
  SceneLoader::GetInstance().LoadScene(SceneName());
}

void LobbyState::Enter(int stateId) {
  SetCurrent(stateId);
  SceneLoader::GetInstance().LoadScene(SceneName());
  render::QualityManager::GetInstance().ApplyLobbySettings();
  if (callback_) callback_();
}

void RestartState::Enter(int stateId) {
  session::RestartMarker::GetInstance().Set(true);
  SetCurrent(stateId);
  // Moved out first: destroying the launcher releases SceneFlow, whose
  // Release keeps this object alive, but the callback must survive too.
  SceneCallback callback = std::move(callback_);
  // The main scene brings its own interface root; the kept one would leave the new one unregistered.
  // It goes first, while the scripts its widgets call on their way out still run.
  if (engine::Ref<ui::UIRoot> root = ui::UIRoot::GetInstance())
    engine::Object::DestroyImmediate(engine::Ref<engine::Object>(root->gameObject().get()));
  if (engine::Ref<AppLauncher> launcher = AppLauncher::instance())
    engine::Object::DestroyImmediate(engine::Ref<engine::Object>(launcher->gameObject().get()));
  engine::SceneManager::LoadScene(kMainSceneIndex, engine::LoadSceneMode::Single);
  if (callback) callback();
}

void BattleState::Enter(int stateId) {
  SetCurrent(stateId);
  SceneLoader::GetInstance().LoadScene(SceneName());
  render::QualityManager::GetInstance().ApplyPreviewQuality();
}

void BattleState::Exit() { render::QualityManager::GetInstance().RestorePresetQuality(); }

void TransitionState::Enter(int target) {
  ui::UIRoot::Get()->ShowTransitionCover();
  SetCurrent(kStateId);
  targetState_ = target;
  SceneLoader::GetInstance().LoadScene(SceneName());
  ReleaseUnusedAssets();
  phase_ = 1;
  deadline_ = engine::Time::timeAsDouble() + kWaitSeconds;
}

void TransitionState::Update() {
  if (phase_ != 1 || engine::Time::timeAsDouble() < deadline_) return;
  phase_ = 2;
  ReleaseUnusedAssets();
  // The flow exits and retires this object inside the call; nothing of it is
  // touched afterwards.
  SceneFlow::GetInstance().SwitchTo(targetState_, callback_);
}

void TransitionState::Exit() {
  if (engine::Ref<ui::UIRoot> root = ui::UIRoot::Find()) root->HideTransitionCoverAfter(kCoverHideDelay);
}

void TransitionState::ReleaseUnusedAssets() {
  // No collector to run first: objects are freed when their owners drop them.
  ++Releases();
  engine::Resources::UnloadUnusedAssets();
}

int TransitionState::ReleaseCount() { return Releases(); }

void IdleSceneState::Enter(int stateId) { SetCurrent(stateId); }

void LoadingHopState::Enter(int stateId) {
  SetCurrent(stateId);
  engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(kOverlayPrefab);
  if (!prefab) {
    Log::Error(std::string("The loading hop's overlay is missing: ") + kOverlayPrefab);
  } else {
    overlay_ = engine::Object::Instantiate(prefab);
    engine::Object::DontDestroyOnLoad(overlay_);
  }
  SceneLoader::GetInstance().LoadScene(SceneName());
  deadline_ = engine::Time::realtimeSinceStartupAsDouble() + kWaitSeconds;
}

void LoadingHopState::Exit() {
  if (overlay_) engine::Object::Destroy(overlay_);
  overlay_ = nullptr;
}

void LoadingHopState::Update() {
  if (done_ || engine::Time::realtimeSinceStartupAsDouble() < deadline_) return;
  done_ = true;
  SceneFlow::GetInstance().SwitchTo(SceneFlow::kRestart);
}

}  // namespace kestrel::app
