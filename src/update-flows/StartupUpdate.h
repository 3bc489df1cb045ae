#pragma once
// The start scene's update: the download system driver, the update view, the
// start screen, the package extraction flow and the patch flow, taken from the
// loaded scene (the sample start scene places them with their fields; one the
// scene lacks is made on a fresh object), and their outcome events wired:
//
//   start screen at stage 1 -> DecideUpdate, then EnterStageTwo
//   run update              -> package version (extraction when needed)
//   package checked/copied  -> patch flow RequestVersion
//   patch finished (true)   -> start screen MarkUpdateReady
//
// Without a package version file the package ships no resource copy: the
// extraction is skipped and the patch flow starts from `packageVersion`.
//
// Use (the host, once the engine's player exists):
//   app::StartupUpdate update;
//   update.Start({.rootAddress = "http://host:port/update", .progress = print}, error);
//   each frame: player.Tick(); then update.status() (Running, MainScene, Failed, AppUpdate),
//   which also says on the progress line when the update has waited waitNotice seconds for the server
// MainScene means the start screen has asked for the main scene (build index 1),
// after the update ran (updated()) or after the start screen skipped it
// (skipReason() says why). Failed says why in failure(): the flow's first
// error, or the time limit: an update that has not reached the main scene
// within `timeLimit` seconds of real time has failed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/boot/UpdateRecords.h"
#include "engine/GameObject.h"

namespace kestrel::app {

class StartScreen;
class PatchFlow;
class PackageExtractFlow;
class UpdateView;

struct StartupUpdateOptions {
  /// The update server's root address; empty keeps the built-in default.
  std::string rootAddress;
  float minDisplayTime = 0.5f;
  /// The package version when the package carries no version file.
  ServerVersionInfo packageVersion{1, 0, 0, {}, {}, {}, {}};
  /// Receives one line per visible change of the view (status and percent).
  std::function<void(const std::string&)> progress;
  /// Real seconds the whole update may take before it counts as failed (a
  /// stalled server would otherwise hold it through every retry).
  double timeLimit = kDefaultTimeLimit;
  static constexpr double kDefaultTimeLimit = 600.0;
  /// While nothing moves for this many real seconds, the progress line says
  /// every so often that the update waits for the server (0: never).
  double waitNotice = 5.0;
};

class StartupUpdate {
 public:
  enum class Status { Idle, Running, MainScene, Failed, AppUpdate };

  StartupUpdate() = default;
  ~StartupUpdate();
  StartupUpdate(const StartupUpdate&) = delete;
  StartupUpdate& operator=(const StartupUpdate&) = delete;

  /// Registers the start scene's component types by name (idempotent).
  static void RegisterTypes();
  /// The path of the update layout below the root address, as the server must
  /// publish it: the version file's folder, the hash-named files' folder, the
  /// file names and the folder of the asset bundles in resource lists.
  struct ServerLayout {
    std::string remoteFolderPath, filesFolder, versionFileName, noticeFileName, bundleFolder;
  };
  static ServerLayout Layout();

  bool Start(const StartupUpdateOptions& options, std::string& error);
  Status status() const;
  /// After MainScene: whether the update flow ran to its end (false: skipped).
  bool updated() const;
  /// After MainScene without the update: why the start screen skipped it.
  std::string skipReason() const;
  /// When this run copied the package's files: the files in place, and the entries left out by name.
  std::optional<std::pair<int, int>> packageCopy() const;
  /// After Failed: why.
  std::string failure() const;
  /// Removes the listeners of the host's progress line.
  void Stop();

  engine::Ref<StartScreen> startScreen() const { return startScreen_; }
  engine::Ref<PatchFlow> patchFlow() const { return patch_; }
  engine::Ref<PackageExtractFlow> extractFlow() const { return extract_; }
  engine::Ref<UpdateView> view() const { return view_; }
  /// The objects of the loaded scene whose components Start took (the rest it made itself).
  const std::vector<std::string>& scenePlaced() const { return scenePlaced_; }

 private:
  void Emit();
  bool TimedOut() const;
  /// A progress line when nothing has moved for waitNotice seconds (and again after as many more).
  void ReportWaiting() const;

  /// Kept apart from the components, which the main scene destroys.
  struct Outcome {
    bool decided = false;
    std::string skipReason;
    std::string failure;
    int extracted = -1;  // files the package copy put in place; -1 while it has not run
    int skippedByName = 0;
  };

  StartupUpdateOptions options_;
  std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
  double startTime_ = 0;
  mutable bool timedOut_ = false;
  engine::Ref<StartScreen> startScreen_;
  engine::Ref<PatchFlow> patch_;
  engine::Ref<PackageExtractFlow> extract_;
  engine::Ref<UpdateView> view_;
  std::vector<std::function<void()>> unsubscribe_;
  std::vector<std::string> scenePlaced_;
  std::string status_, percent_, lastLine_;
  double lastActivity_ = 0;        // real time of the last visible change
  mutable double lastWaitLine_ = 0;  // real time of the last waiting line
  float lastProgress_ = -1;
  int fatalAtStart_ = 0;
  bool appUpdate_ = false;
  bool started_ = false;
};

}  // namespace kestrel::app
