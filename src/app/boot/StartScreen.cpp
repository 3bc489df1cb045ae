#include "app/boot/StartScreen.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/boot/AppPaths.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update/ChunkedDownloader.h"
#include "update/UpdateView.h"
#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "ui/IntroVideoPlayer.h"

namespace kestrel::app {

namespace {
struct Gate {
  int stage = 0;
  bool timerDone = false;
  bool viewReady = false;
  bool updateReady = false;
  int mainSceneRequests = 0;
  std::function<void(std::function<void()>)> languageHook;
};
Gate& G() {
  static auto* g = new Gate();
  return *g;
}
}  // namespace

int StartScreen::GetStage() { return G().stage; }
void StartScreen::SetStage(int stage) {
  if (G().stage == stage) return;
  G().stage = stage;
  TryProceed();
}
bool StartScreen::IsTimerDone() { return G().timerDone; }
void StartScreen::SetTimerDone(bool value) {
  if (G().timerDone == value) return;
  G().timerDone = value;
  TryProceed();
}
bool StartScreen::IsViewReady() { return G().viewReady; }
void StartScreen::SetViewReady(bool value) {
  if (G().viewReady == value) return;
  G().viewReady = value;
  TryProceed();
}
bool StartScreen::IsUpdateReady() { return G().updateReady; }
void StartScreen::SetUpdateReady(bool value) {
  if (G().updateReady == value) return;
  G().updateReady = value;
  TryProceed();
}

void StartScreen::TryProceed() {
  Gate& g = G();
  if (g.stage != 2) return;
  if (!g.timerDone || !g.viewReady || !g.updateReady) return;
  EnterMainScene();
}

void StartScreen::EnterMainScene() {
  ++G().mainSceneRequests;
  UpdateEventHub::GetInstance().Release();
  // There is no collector to run here; the start scene's objects go with the scene.
  if (!engine::SceneManager::LoadSceneAsync(kMainSceneIndex, engine::LoadSceneMode::Single)) {
    Log::Error("start screen: the main scene cannot be loaded");
  }
}

int StartScreen::MainSceneRequests() { return G().mainSceneRequests; }

void StartScreen::ResetGate() {
  auto hook = std::move(G().languageHook);
  G() = Gate{};
  G().languageHook = std::move(hook);
}

void StartScreen::SetLanguageReadyHook(std::function<void(std::function<void()>)> hook) {
  G().languageHook = std::move(hook);
}

void StartScreen::Start() { Run(); }

void StartScreen::Run() {
  // Formatting must not follow the device's region settings.
  std::locale::global(std::locale::classic());
  engine::Debug::SetLogEnabled(false);
  UpdateState::ResolveRootHost();
  engine::Ref<StartScreen> self(this);
  auto ready = [self] {
    if (self) self->OnTextsReady();
  };
  if (G().languageHook) {
    G().languageHook(ready);
  } else {
    ready();
  }
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  hub.RaiseProgressChanged(0.0f);
  hub.RaisePercentChanged("");
  SendFirstRequest();
}

void StartScreen::SendFirstRequest() {
  ClientSettings* settings = UpdatePaths::GetSettings();
  if (!settings || !settings->FirstRequestEnabled) {
    noticeDecision.reset();
    noticeError.clear();
    requestDone = true;
    return;
  }
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%" PRId64, static_cast<int64_t>(std::time(nullptr)));
  std::string address = UpdatePaths::GetNoticeAddress() + "?t=" + stamp;
  for (char& c : address) {
    if (c == '\\') c = AppPaths::kSeparator[0];
  }
  DownloadTask task;
  task.Url = address;
  task.FileName = kNoticeFileName;
  task.mRetryLimit = 1;
  task.MaxSize = kNoticeMaxSize;
  engine::Ref<StartScreen> self(this);
  task.OnSuccess = [self](const std::string& path) {
    if (self) self->OnNoticeLoaded(path);
  };
  task.OnFailure = [self](const DownloadError& e) {
    std::string why = e.Message.empty() ? std::string("no answer") : e.Message;
    if (e.ResponseCode != 0 && why.find(std::to_string(e.ResponseCode)) == std::string::npos) {
      why += " (HTTP " + std::to_string(e.ResponseCode) + ")";
    }
    if (self) self->OnNoticeFailed(why);
  };
  ChunkedDownloader::GetInstance().AddTask(task);
}

void StartScreen::OnNoticeLoaded(const std::string& path) {
  std::ostringstream text;
  {
    std::ifstream in(path, std::ios::binary);
    text << in.rdbuf();
  }
  // Read once; nothing else needs the downloaded copy.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  // A notice that does not parse takes the failure path: it must never stall the screen.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("RunUpdate") || !doc["RunUpdate"].is_boolean()) {
    Log::Error("start screen: the notice file is not a JSON object with a RunUpdate flag");
    OnNoticeFailed("the notice file is not a JSON object with a RunUpdate flag");
    return;
  }
  noticeDecision = doc["RunUpdate"].get<bool>();
  noticeError.clear();
  requestDone = true;
}

void StartScreen::OnNoticeFailed(const std::string& why) {
  noticeDecision.reset();
  noticeError = why;
  requestDone = true;
}

void StartScreen::OnTextsReady() {
  textsReady = true;
  onTextsReady.Raise();
}

void StartScreen::Update() {
  if (!G().timerDone) {
    elapsed += engine::Time::deltaTime();
    if (elapsed > minDisplayTime) {
      SetTimerDone(true);
      SetViewReady(true);
    }
  }
  if (G().stage == 0 && textsReady && requestDone) {
    SetStage(1);
    onStageOne.Raise();
  }
}

void StartScreen::DecideUpdate() {
  bool decision;
  if (noticeDecision) {
    decision = *noticeDecision;
  } else {
    if (!localDecision) {
      ++fallbackComputations_;
      ClientSettings* settings = UpdatePaths::GetSettings();
      localDecision = (settings && settings->UpdateCheckDefault) || UpdatePaths::RootOverrideExists();
    }
    decision = *localDecision;
  }
  UpdateState& state = UpdateState::GetInstance();
  if (decision) {
    skipReason.clear();
    state.StartScreenFlag = true;
    onRunUpdate.Raise();
    return;
  }
  if (noticeDecision) {
    skipReason = "the notice says no update is needed";
  } else if (!noticeError.empty()) {
    skipReason = "the notice could not be fetched (" + noticeError +
                 ") and without it the settings do not ask for an update";
  } else {
    skipReason = "no notice is asked for and the settings do not ask for an update";
  }
  state.StartScreenFlag = false;
  SetUpdateReady(true);
  ClientSettings* settings = UpdatePaths::GetSettings();
  state.SetClientNewer(settings && settings->NewerClientAllowed);
  UpdateEventHub::GetInstance().RaiseProgressChanged(1.0f);
}

void StartScreen::SkipIntro() {
  if (view) {
    // The intro's video goes before the switches show what follows it.
    if (engine::Ref<ui::IntroVideoPlayer> intro = view->GetComponent<ui::IntroVideoPlayer>()) intro->Stop();
    for (auto& sw : view->GetComponentsInChildren<VideoEndSwitch>(true)) {
      if (sw) sw->OnClipEnded();
    }
  }
  SetViewReady(true);
}

}  // namespace kestrel::app
