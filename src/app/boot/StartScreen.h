#pragma once
// The start scene's gate. It prepares the process (fixed culture, engine
// logging off), asks the update server for a small notice file that says
// whether the resource update must run, and loads the main scene (build
// index 1) once its stage is 2 and its three flags are set: the minimum
// display time has passed, the view is ready and the update is ready (done or
// skipped). The gate is evaluated after every change of one of those values,
// so they may arrive in any order. A notice that fails or does not parse never
// blocks: the fallback decision (the settings' default, or the root override
// file) is used. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/UpdateEventHub.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::app {

class StartScreen : public engine::Behaviour {
 public:
  static constexpr int kMainSceneIndex = 1;
  static constexpr const char* kNoticeFileName = "notice.json";
  /// The notice is a few bytes of JSON; a larger answer is refused.
  static constexpr int64_t kNoticeMaxSize = 64 * 1024;

  HubEvent<> onTextsReady;
  HubEvent<> onStageOne;
  HubEvent<> onRunUpdate;
  float minDisplayTime = 0.0f;
  float elapsed = 0.0f;
  bool textsReady = false;
  std::optional<bool> noticeDecision;
  bool requestDone = false;
  std::optional<bool> localDecision;
  engine::Ref<engine::GameObject> view;
  /// Why the notice request failed; empty when it arrived or was not sent.
  std::string noticeError;
  /// Why DecideUpdate skipped the update; empty when the update runs.
  std::string skipReason;

  // Operations the scene's wiring and the update flows call.
  void OnTextsReady();
  void DecideUpdate();
  void SkipIntro();
  void MarkViewReady() { SetViewReady(true); }
  bool MarkUpdateReady(bool value) {
    SetUpdateReady(true);
    return value;
  }
  void EnterStageTwo() { SetStage(2); }
  void ClearNoticeDecision() { noticeDecision.reset(); }
  /// The fallback decision was computed this many times (at most once).
  int fallbackComputations() const { return fallbackComputations_; }

  // The gate, one per process.
  static int GetStage();
  static void SetStage(int stage);
  static bool IsTimerDone();
  static void SetTimerDone(bool value);
  static bool IsViewReady();
  static void SetViewReady(bool value);
  static bool IsUpdateReady();
  static void SetUpdateReady(bool value);
  static void TryProceed();
  static void EnterMainScene();
  /// Times EnterMainScene ran (the main scene is loaded once per gate).
  static int MainSceneRequests();
  /// Back to stage 0 with no flag set (a new start scene, tests).
  static void ResetGate();
  /// How the start screen hears that the language data is ready: the hook is
  /// given the callback to run once. Without a hook the texts are ready at once.
  static void SetLanguageReadyHook(std::function<void(std::function<void()>)> hook);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Run();
  void SendFirstRequest();
  void OnNoticeLoaded(const std::string& path);
  void OnNoticeFailed(const std::string& why);

  int fallbackComputations_ = 0;
};

}  // namespace kestrel::app
