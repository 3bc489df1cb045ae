/*
 * Wires the start screen, the package extraction and the patch flow into one start-up sequence and
 * lets the caller poll its result. Start finds or creates the components and connects their
 * events; after that the flows run on their own events, and status() works out the state from hub
 * counters, flags and the clock. Handlers on the flows write to a shared Outcome instead of this
 * object, so they may outlive it. Handlers on the hub do use this object, and Stop must remove
 * them before it goes. The time limit and the waiting notice advance only when status() is called.
 */
#include "update-flows/StartupUpdate.h"

#include <algorithm>
#include <cstdio>

#include "app/boot/AppPaths.h"
#include "app/boot/StartScreen.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update/DownloadSystem.h"
#include "update/UpdateEventHub.h"
#include "update/UpdateView.h"
#include "update-flows/FlowHooks.h"
#include "update-flows/PackageExtractFlow.h"
#include "update-flows/PatchFlow.h"
#include "update-flows/UpdateFlowUtil.h"
#include "core/Log.h"
#include "core/YamlUtil.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/Player.h"
#include "engine/Time.h"

namespace kestrel::app {

namespace {
/// The scene's component of the type; made on a fresh object when the scene has none
/// (`placed` lists the scene's).
template <class T>
engine::Ref<T> FindOrCreate(const char* name, std::vector<std::string>& placed) {
  // Only objects found in the scene add their name to the list, so the caller can tell them from
  // those created below.
  if (engine::Player::HasCurrent()) {
    if (auto found = engine::Player::Current().FindObjectOfType<T>(true)) {
      placed.push_back(found->gameObject()->name());
      return found;
    }
  }
  return engine::GameObject::Create(name)->AddComponent<T>();
}

/// A record field (a version record or a resource list) written inline in the scene.
template <class T, class R>
void RecordField(const char* type, const char* name, std::optional<R> T::*member) {
  engine::SerializedFields::Of<T>(type).Custom(name, [member](T& flow, const engine::FieldValue& v) {
    if (v.IsNull()) {
      (flow.*member).reset();
      return true;
    }
    if (!v.IsObject()) return false;
    // The scene's object is a flow mapping of the same keys the record files use.
    std::optional<R> record = YamlUtil::Deserialize<R>(v.Dump());
    // Returning false leaves the member as it was; a null value, by contrast, clears it and counts
    // as accepted.
    if (!record) return false;
    flow.*member = std::move(record);
    return true;
  });
}

/// The counts every flow of the start scene keeps.
template <class T>
void CountFields(const char* type) {
  engine::SerializedFields::Of<T>(type).Field("Total", &T::Total).Field("Done", &T::Done).Field("Failed", &T::Failed);
}
}  // namespace

// The hub is a singleton that outlives this object, and its listeners hold a raw this pointer.
StartupUpdate::~StartupUpdate() { Stop(); }

void StartupUpdate::RegisterTypes() {
  // The registries are process-wide, so only the first call registers and later ones return at
  // once.
  static bool done = false;
  if (done) return;
  done = true;
  engine::ComponentRegistry::Register<StartScreen>("StartScreen");
  engine::ComponentRegistry::Register<UpdateView>("UpdateView");
  engine::ComponentRegistry::Register<PatchFlow>("PatchFlow");
  engine::ComponentRegistry::Register<PackageExtractFlow>("PackageExtractFlow");
  // The start scene places the flows; their outcome events are connected in Start.
  RecordField<PatchFlow, ServerVersionInfo>("PatchFlow", "ServerVersion", &PatchFlow::ServerVersion);
  RecordField<PatchFlow, ResourceList>("PatchFlow", "ServerList", &PatchFlow::ServerList);
  CountFields<PatchFlow>("PatchFlow");
  engine::SerializedFields::Of<PackageExtractFlow>("PackageExtractFlow")
      .Field("SkipNames", &PackageExtractFlow::SkipNames);
  RecordField<PackageExtractFlow, ServerVersionInfo>("PackageExtractFlow", "PackageVersion",
                                                     &PackageExtractFlow::PackageVersion);
  RecordField<PackageExtractFlow, ServerVersionInfo>("PackageExtractFlow", "InstalledVersion",
                                                     &PackageExtractFlow::InstalledVersion);
  RecordField<PackageExtractFlow, ResourceList>("PackageExtractFlow", "PackageList", &PackageExtractFlow::PackageList);
  CountFields<PackageExtractFlow>("PackageExtractFlow");
  engine::ComponentRegistry::Register<DownloadSystemDriver>("DownloadSystemDriver");
  engine::ComponentRegistry::Register<VideoEndSwitch>("VideoEndSwitch");
  InstallFlowHooks();
}

StartupUpdate::ServerLayout StartupUpdate::Layout() {
  // The values are matched by position, so a change to the order of ServerLayout's fields has to
  // be made here as well.
  return {UpdatePaths::GetRemoteFolderPath(), UpdatePaths::kFilesFolderName, UpdatePaths::kVersionFileName,
          UpdatePaths::kNoticeFileName, AppPaths::kManifestBundleName};
}

// Both error returns come before any listener is added and before started_ is set, so a refused
// start leaves status() at Idle on a fresh object. An empty root address keeps the one UpdatePaths
// already has.
bool StartupUpdate::Start(const StartupUpdateOptions& options, std::string& error) {
  if (!engine::Player::HasCurrent()) {
    error = "the start-up update needs a running player";
    return false;
  }
  options_ = options;
  if (!options.rootAddress.empty()) {
    if (!flowutil::IsWebAddress(options.rootAddress)) {
      error = "the update address must be an http or https address: " + options.rootAddress;
      return false;
    }
    UpdatePaths::SetRootAddress(options.rootAddress);
  }
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  // The hub's count covers the whole process. If it stands at 2 now, status() reports a failure
  // only from 3 on.
  fatalAtStart_ = hub.FatalPromptCount();

  // Each undo action keeps a reference to the event, so this helper suits only events that live
  // until Stop, such as the hub's.
  auto listen = [this](auto& event, auto handler) {
    int token = event.Add(std::move(handler));
    unsubscribe_.push_back([&event, token] { event.Remove(token); });
  };
  // Emit calls options_.progress without testing it, so its listeners are added only when a
  // callback was given.
  if (options_.progress) {
    listen(hub.StatusChanged, [this](const std::string& s) {
      status_ = s;
      Emit();
    });
    listen(hub.PercentChanged, [this](const std::string& p) {
      percent_ = p;
      Emit();
    });
    // Bytes arriving count as movement even when the percent text stays.
    listen(hub.ProgressChanged, [this](float v) {
      // The same value raised again is not movement; counting it would put off the waiting notice
      // while the update stands still.
      if (v == lastProgress_) return;
      lastProgress_ = v;
      lastActivity_ = engine::Time::realtimeSinceStartup();
    });
  }
  // Follows the event both ways, so hiding the prompt ends the AppUpdate status.
  listen(hub.AppUpdateShown, [this](bool shown) { appUpdate_ = shown; });

  scenePlaced_.clear();
  FindOrCreate<DownloadSystemDriver>("download system", scenePlaced_);
  view_ = FindOrCreate<UpdateView>("update view", scenePlaced_);
  extract_ = FindOrCreate<PackageExtractFlow>("package extraction", scenePlaced_);
  patch_ = FindOrCreate<PatchFlow>("patch flow", scenePlaced_);
  startScreen_ = FindOrCreate<StartScreen>("start screen", scenePlaced_);
  startScreen_->minDisplayTime = options_.minDisplayTime;
  startScreen_->view = view_->gameObject();

  // The handlers below capture these locals and not this, so an event raised after this object is
  // gone still finds valid data. The shared outcome stays alive as long as one of the handlers
  // does.
  engine::Ref<StartScreen> screen = startScreen_;
  engine::Ref<PatchFlow> patch = patch_;
  engine::Ref<PackageExtractFlow> extract = extract_;
  ServerVersionInfo fallback = options_.packageVersion;
  std::shared_ptr<Outcome> outcome = outcome_;
  screen->onStageOne.Add([screen, outcome] {
    if (!screen) return;
    screen->DecideUpdate();
    outcome->decided = true;
    // The reason is copied before EnterStageTwo, so it is already recorded when the next stage
    // begins.
    outcome->skipReason = screen->skipReason;
    screen->EnterStageTwo();
  });
  screen->onRunUpdate.Add([extract, patch, fallback] {
    // A package with a version file goes through the extraction, which leads on to the patch flow.
    // Without one the extraction is passed over and the patch flow starts from the fallback
    // version.
    if (flowutil::FileExists(UpdatePaths::PackageVersionFile())) {
      if (extract) extract->RequestPackageVersion();
      return;
    }
    Log::Notice("update: the package carries no version file; starting from " + fallback.VersionText());
    // Must come before RequestVersion, because PatchFlow fails when UpdateState holds no package
    // version.
    UpdateState::GetInstance().PackageVersion = fallback;
    if (patch) patch->RequestVersion();
  });
  extract->OnExtractionNeeded.Add([extract] {
    if (extract) extract->RequestPackageList();
  });
  // Both good ends of the extraction, nothing to copy and everything copied, continue with the
  // server's version. A failed extraction does not start the patch flow.
  extract->OnUpToDate.Add([patch] {
    if (patch) patch->RequestVersion();
  });
  extract->OnSucceeded.Add([patch] {
    if (patch) patch->RequestVersion();
  });
  // Only success is passed to the screen; status() notices a failure through the fatal prompt
  // count.
  patch->OnFinished.Add([screen](bool ok) {
    if (ok && screen) screen->MarkUpdateReady(ok);
  });
  patch->OnFailed.Add([patch, outcome] {
    // The first reason is kept, so a later failure does not hide the cause.
    if (patch && outcome->failure.empty()) outcome->failure = patch->failure();
  });
  extract->OnFinished.Add([extract, outcome](bool ok) {
    if (!ok || !extract) return;
    outcome->extracted = extract->Done;
    // Total leaves out the names to skip, so the difference is their number: 120 listed entries
    // with a Total of 117 give 3. Without a list it is 0.
    outcome->skippedByName = extract->PackageList ? static_cast<int>(extract->PackageList->Entries.size()) - extract->Total : 0;
  });
  extract->OnFailed.Add([outcome] {
    if (outcome->failure.empty()) outcome->failure = "the package files could not be copied";
  });
  // The three clocks start together, so the first waiting notice is due a full waitNotice after
  // the start.
  startTime_ = engine::Time::realtimeSinceStartup();
  lastActivity_ = startTime_;
  lastWaitLine_ = startTime_;
  started_ = true;
  return true;
}

// The order decides when several conditions hold. Reaching the main scene beats an earlier fatal
// prompt, and an open application update is tested before the time limit, so a user reading that
// prompt does not run into a timeout.
StartupUpdate::Status StartupUpdate::status() const {
  if (!started_) return Status::Idle;
  if (StartScreen::MainSceneRequests() > 0) return Status::MainScene;
  if (UpdateEventHub::GetInstance().FatalPromptCount() > fatalAtStart_) return Status::Failed;
  if (appUpdate_) return Status::AppUpdate;
  if (TimedOut()) return Status::Failed;
  ReportWaiting();
  return Status::Running;
}

void StartupUpdate::ReportWaiting() const {
  if (!options_.progress || options_.waitNotice <= 0) return;
  const double now = engine::Time::realtimeSinceStartup();
  // Measured from the later of the last movement and the last notice. With waitNotice 10 and the
  // last movement at second 100, lines come at about 110 and 120 and report 10 and 20 seconds,
  // since the text counts from the movement alone.
  if (now - std::max(lastActivity_, lastWaitLine_) < options_.waitNotice) return;
  lastWaitLine_ = now;
  char waited[32];
  std::snprintf(waited, sizeof waited, "%.0f", now - lastActivity_);
  std::string shown = status_ + (percent_.empty() ? "" : " " + percent_);
  if (!shown.empty()) shown += " ";
  options_.progress("update: " + shown + "(waiting for the update server: nothing has moved for " + waited + " s)");
}

bool StartupUpdate::TimedOut() const {
  // Once set, the flag stays set, so the result does not change between calls.
  if (!timedOut_ && engine::Time::realtimeSinceStartup() - startTime_ > options_.timeLimit) timedOut_ = true;
  return timedOut_;
}

// Reaching the main scene is not enough: with a skip reason the update did not run. As it goes
// through status(), this call can also send a waiting notice.
bool StartupUpdate::updated() const { return status() == Status::MainScene && outcome_->skipReason.empty(); }

std::string StartupUpdate::skipReason() const { return outcome_->skipReason; }

std::optional<std::pair<int, int>> StartupUpdate::packageCopy() const {
  // A negative count means that no successful extraction was reported, which differs from one that
  // copied 0 files.
  if (outcome_->extracted < 0) return std::nullopt;
  return std::make_pair(outcome_->extracted, outcome_->skippedByName);
}

std::string StartupUpdate::failure() const {
  // Calling status() first also brings timedOut_ up to date for the test below. A reason recorded
  // by a flow takes precedence over the timeout text, and the general sentence at the end serves
  // prompts that came without one.
  if (status() != Status::Failed) return {};
  if (timedOut_ && outcome_->failure.empty()) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", options_.timeLimit);
    return std::string("the update did not finish within ") + limit + " s (the server may have stalled)";
  }
  if (!outcome_->failure.empty()) return outcome_->failure;
  return "the update flow showed its fatal prompt";
}

void StartupUpdate::Emit() {
  std::string line = "update: " + status_ + (percent_.empty() ? "" : " " + percent_);
  // Status and percent events often yield the same line. Only a changed line is sent on and counts
  // as movement.
  if (line == lastLine_) return;
  lastLine_ = line;
  lastActivity_ = engine::Time::realtimeSinceStartup();
  options_.progress(line);
}

void StartupUpdate::Stop() {
  for (auto& u : unsubscribe_) u();
  // Emptying the list makes a second call harmless, as when the destructor follows an explicit
  // Stop. Handlers on the flows stay connected, since they do not use this object.
  unsubscribe_.clear();
}

}  // namespace kestrel::app
