/*
 * Runs the whole start-up update, from the settings and the notice through extraction and patching
 * to the request for the main scene. A test publishes a release, fills in StartupUpdateOptions,
 * calls Start, and steps frames until the status leaves Running. MainScene covers both a finished
 * update and a skipped one, which updated() and skipReason() tell apart; Failed comes with a
 * reason in failure(). The count of main scene requests is static, so the gate is reset before a
 * run that checks it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "FlowFixture.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/StartScreen.h"
#include "update/UpdateView.h"
#include "update-flows/PackageExtractFlow.h"
#include "update-flows/PatchFlow.h"
#include "engine/SerializedAsset.h"
#include "support/LogCapture.h"

namespace kestrel::testing {
namespace {

using app::StartupUpdate;
using Fault = peers::UpdatePeer::Fault;

/// The settings asset asks for the notice file, which says to run the update.
void UseNotice(TempDir& dir) {
  // The asset names its type as text, so the type is registered before a start-up can read it.
  app::ClientSettings::Register();
  // With this flag set the start-up requests the notice first. These settings do not ask for an
  // update by themselves, so a notice that cannot be used means the update is skipped.
  dir.Write("Resources/settings/ClientSettings.asset",
            R"({"kind": "settings", "type": "ClientSettings", "fields": {"FirstRequestEnabled": true}})");
}

TEST_F(FlowTest, TheStartSceneUpdatesAgainstThePeerAndAsksForTheMainScene) {
  // Clears the requests earlier tests made; without this the check for exactly one request would
  // depend on test order.
  app::StartScreen::ResetGate();
  UseNotice(dir);
  std::vector<peers::ReleaseFile> files = {{"bundles", "a.bundle", Bytes(9000, 'x')},
                                           {"bundles", "b.bundle", Bytes(100, 'y')}};
  peers::PublishRelease(peer, layout, files, {1, 0, 0, {}, {}});
  // Declared before the update and so destroyed after it: the progress callback holds a reference
  // to this vector.
  std::vector<std::string> lines;
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  options.minDisplayTime = 0.2f;
  options.progress = [&](const std::string& l) { lines.push_back(l); };
  std::string error;
  ASSERT_TRUE(update.Start(options, error)) << error;
  // Waiting for the end of Running, and not for MainScene, lets a failed update stop at once and
  // show its real status.
  ASSERT_TRUE(RunUntil([&] { return update.status() != StartupUpdate::Status::Running; }));
  EXPECT_EQ(update.status(), StartupUpdate::Status::MainScene);
  EXPECT_EQ(Installed("bundles/a.bundle"), files[0].bytes);
  EXPECT_EQ(app::StartScreen::MainSceneRequests(), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("100%"), std::string::npos) << lines.back();
  EXPECT_FALSE(update.view()->gameObject()->activeSelf());  // released before the main scene
}

// The sample start scene places the flows with their fields: the update takes them
// from the scene, and the package's copy leaves out the names the scene skips.
TEST_F(FlowTest, TheSampleStartSceneHoldsTheFlowsTheUpdateRuns) {
  app::StartScreen::ResetGate();
  UseNotice(dir);
  // The scene names its components as text, so their types must be registered before it is
  // instantiated.
  StartupUpdate::RegisterTypes();
  WritePackage(dir, {{"a.bundle", "", 0, "bundles"}, {"notice.json", "", 0, ""}}, {"alpha", "{}"});
  // The peer offers the bundle with the bytes the package already holds, under the same 1.2.0
  // version numbers.
  peers::PublishRelease(peer, layout, {{"bundles", "a.bundle", "alpha"}}, {1, 2, 0, {}, {}});
  auto scene = engine::SerializedAsset::ReadFile(SourceDir() / "data/scenes/StartScene.scene");
  ASSERT_TRUE(scene);
  // The objects must exist before Start, which looks for flows placed in the scene and uses them
  // with their fields.
  scene->Instantiate();

  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  options.minDisplayTime = 0.2f;
  std::string error;
  ASSERT_TRUE(update.Start(options, error)) << error;
  // The fixture's download system comes first; the rest are the scene's.
  EXPECT_EQ(update.scenePlaced(), (std::vector<std::string>{"download system", "UpdateView", "PackageExtraction",
                                                            "PatchFlow", "StartScreen"}));
  // The names come from the scene file; nothing in this test sets them.
  EXPECT_EQ(update.extractFlow()->SkipNames, std::vector<std::string>{"notice.json"});
  ASSERT_TRUE(RunUntil([&] { return update.status() != StartupUpdate::Status::Running; }));
  EXPECT_EQ(update.status(), StartupUpdate::Status::MainScene) << update.failure();
  EXPECT_TRUE(update.extractFlow()->finished());
  // The package lists two entries, and skipping notice.json leaves one to copy.
  EXPECT_EQ(update.extractFlow()->Total, 1);
  EXPECT_EQ(Installed("bundles/a.bundle"), "alpha");
  EXPECT_EQ(Installed("notice.json"), "<missing>");
  EXPECT_EQ(update.packageCopy(), std::make_pair(1, 1));
  EXPECT_TRUE(update.patchFlow()->finished());
}

// The flows' records written inline in a scene: the version and list read as their files do;
// a value of another shape is refused (named) and leaves the record unset.
TEST(StartSceneFields, TheFlowsReadTheirRecordsInlineAndRefuseOtherShapes) {
  StartupUpdate::RegisterTypes();
  auto scene = engine::SerializedAsset::Parse(R"({"kind": "scene", "name": "S", "objects": [
      {"name": "Patch", "components": [{"type": "PatchFlow", "fields": {"Total": 3,
        "ServerVersion": {"Major": 1, "Minor": 2, "Patch": 3, "ListHash": "ab"},
        "ServerList": {"Entries": [{"Name": "a.bundle", "Hash": "cd", "Size": 5, "Folder": "bundles"}]}}}]},
      {"name": "Extract", "components": [{"type": "PackageExtractFlow", "fields": {
        "PackageVersion": "1.2.3", "PackageList": {"Entries": []}}}]}]})");
  ASSERT_TRUE(scene);
  // Fields are read during Instantiate, so the capture has to be in place before it to see the
  // refusal.
  LogCapture log;
  auto roots = scene->Instantiate();
  ASSERT_EQ(roots.size(), 2u);
  auto patch = roots[0]->GetComponent<app::PatchFlow>();
  auto extract = roots[1]->GetComponent<app::PackageExtractFlow>();
  EXPECT_EQ(patch->Total, 3);
  ASSERT_TRUE(patch->ServerVersion);
  EXPECT_EQ(patch->ServerVersion->VersionText(), "1.2.3");
  ASSERT_TRUE(patch->ServerList);
  ASSERT_EQ(patch->ServerList->Entries.size(), 1u);
  EXPECT_EQ(patch->ServerList->Entries[0].RelativePath(), "bundles/a.bundle");
  // "1.2.3" is just the text VersionText() gives for the other flow's record, yet as a plain
  // string it is refused where a record is expected.
  EXPECT_FALSE(extract->PackageVersion);
  EXPECT_GE(log.Count("PackageVersion"), 1u) << log.Dump();
  // A list with no entries is set and empty, which differs from a record that was refused and
  // stays unset.
  ASSERT_TRUE(extract->PackageList);
  EXPECT_TRUE(extract->PackageList->Entries.empty());
  // This test has no fixture to clear up after it, so it destroys the objects it made itself.
  for (auto& root : roots) engine::Object::DestroyImmediate(root.get());
}

TEST_F(FlowTest, AFailedUpdateReportsFailureAndNeverAsksForTheMainScene) {
  app::StartScreen::ResetGate();
  UseNotice(dir);
  peers::PublishRelease(peer, layout, {{"bundles", "a.bundle", "abc"}}, {1, 0, 0, {}, {}});
  // Version and list can still be fetched; the failure comes at the bundle download, well into the
  // update.
  peer.SetFault(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex("abc")), peers::UpdatePeer::Fault::NotFound);
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  std::string error;
  ASSERT_TRUE(update.Start(options, error));
  ASSERT_TRUE(RunUntil([&] { return update.status() != StartupUpdate::Status::Running; }));
  // Lets more frames pass, so that a main scene request arriving after the failure would still be
  // counted.
  Settle();
  EXPECT_EQ(update.status(), StartupUpdate::Status::Failed);
  EXPECT_EQ(app::StartScreen::MainSceneRequests(), 0);
}

// What the start-up does when the notice or the version request fails: the
// notice's failures take the settings' fallback (here: no update) and say why;
// the version request's failures end the update with its reason.
class StartupOutcome : public FlowTest {
 public:
  // Public, with Peer(), because the fault lambdas work through a StartupOutcome reference, and a
  // derived test may not use protected members that way.
  std::string Notice() const { return peers::ReleaseNoticePath(layout); }
  peers::UpdatePeer& Peer() { return peer; }

 protected:
  void SetUp() override {
    FlowTest::SetUp();
    app::StartScreen::ResetGate();
    UseNotice(dir);
    peers::PublishRelease(peer, layout, {{"bundles", "a.bundle", "abc"}}, {1, 0, 0, {}, {}});
  }
  // The update ends before the fixture takes down the player and folders it works with.
  void TearDown() override {
    update.reset();
    FlowTest::TearDown();
  }
  // An empty root stands for the fixture's own peer. The time limit counts game time, so the large
  // default costs no waiting by itself.
  StartupUpdate::Status Run(std::string root = {}, double timeLimit = 600) {
    update = std::make_unique<StartupUpdate>();
    app::StartupUpdateOptions options;
    options.rootAddress = root.empty() ? peers::ReleaseRootAddress(peer, layout) : root;
    options.timeLimit = timeLimit;
    std::string error;
    EXPECT_TRUE(update->Start(options, error)) << error;
    EXPECT_TRUE(RunUntil([&] { return update->status() != StartupUpdate::Status::Running; }));
    return update->status();
  }
  /// A new run of the program: a fresh player with the download system.
  void NextRun() {
    // The old update goes before the player it ran in, and the new player needs a download system
    // of its own before the next Start.
    update.reset();
    player.reset();
    NewPlayer();
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
    app::StartScreen::ResetGate();
    peer.ClearFaults();
    peer.ResetCounts();
  }
  bool NoticeFileLeft() const {
    return std::filesystem::exists(dir.path() / "persistent" / "staging" / "notice.json");
  }
  // Held by pointer so that NextRun and TearDown can choose the moment it is destroyed.
  std::unique_ptr<StartupUpdate> update;
};

TEST_F(StartupOutcome, NoticeFailuresSkipTheUpdateAndSayWhy) {
  struct Case {
    const char* name;
    std::function<void(StartupOutcome&)> fault;
    const char* reason;
  };
  // The faults cover a body that is not JSON, a full answer to a ranged request, a missing file,
  // and a valid notice that declines. A case also gives a piece of text its reason must contain.
  const Case cases[] = {
      {"garbage notice", [](StartupOutcome& t) { t.Peer().PutFile(t.Notice(), "<html>maintenance</html>"); },
       "not a JSON object with a RunUpdate flag"},
      {"no ranges", [](StartupOutcome& t) { t.Peer().SetFault(t.Notice(), Fault::IgnoreRange); }, "206 Partial Content"},
      {"not found", [](StartupOutcome& t) { t.Peer().SetFault(t.Notice(), Fault::NotFound); }, "404"},
      {"says no", [](StartupOutcome& t) { t.Peer().PutFile(t.Notice(), R"({"RunUpdate": false})"); },
       "the notice says no update is needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before the fault is set, because it clears the peer's faults and counts.
    NextRun();
    c.fault(*this);
    ASSERT_EQ(Run(), StartupUpdate::Status::MainScene);
    EXPECT_FALSE(update->updated());
    EXPECT_NE(update->skipReason().find(c.reason), std::string::npos) << update->skipReason();
    // A skipped update must stop at the notice; a request for the version file would mean it had
    // begun anyway.
    EXPECT_EQ(peer.RequestCount(peers::ReleaseVersionPath(layout)), 0) << "no version request";
    EXPECT_FALSE(NoticeFileLeft());
  }
}

TEST_F(StartupOutcome, NothingListeningSkipsTheUpdateNamingTheConnectionFailure) {
  // Starting and stopping a second peer gives a well-formed address where nothing listens any
  // more. The address is taken before Stop.
  peers::UpdatePeer closed;
  ASSERT_TRUE(closed.Start());
  std::string root = closed.BaseUrl() + "/update";
  closed.Stop();
  ASSERT_EQ(Run(root), StartupUpdate::Status::MainScene);
  EXPECT_FALSE(update->updated());
  // The reason has two halves: what went wrong with the notice, and why that leads to no update.
  EXPECT_NE(update->skipReason().find("the notice could not be fetched ("), std::string::npos) << update->skipReason();
  EXPECT_NE(update->skipReason().find("without it the settings do not ask for an update"), std::string::npos);
}

TEST_F(StartupOutcome, AnUpdateThatRanSaysSoAndLeavesNoNoticeBehind) {
  ASSERT_EQ(Run(), StartupUpdate::Status::MainScene);
  EXPECT_TRUE(update->updated());
  // The reason is empty because nothing was skipped, so it cannot be mistaken for a skipped run
  // that also ends in MainScene.
  EXPECT_EQ(update->skipReason(), "");
  EXPECT_FALSE(NoticeFileLeft());
}

TEST_F(StartupOutcome, AFailedVersionRequestFailsWithItsReason) {
  peer.SetFault(peers::ReleaseVersionPath(layout), Fault::NotFound);
  ASSERT_EQ(Run(), StartupUpdate::Status::Failed);
  // The message names the step that failed and keeps the HTTP status, so both parts are checked.
  EXPECT_NE(update->failure().find("the version request failed"), std::string::npos) << update->failure();
  EXPECT_NE(update->failure().find("404"), std::string::npos) << update->failure();
}

TEST_F(StartupOutcome, AStalledServerFailsTheUpdateAtItsTimeLimit) {
  peer.SetFault(peers::ReleaseVersionPath(layout), Fault::Stall);
  // The peer accepts the request but does not finish answering, so the time limit is what ends the
  // run. The 5.0 comes back in the message as "5 s".
  ASSERT_EQ(Run({}, 5.0), StartupUpdate::Status::Failed);
  EXPECT_NE(update->failure().find("did not finish within 5 s"), std::string::npos) << update->failure();
  EXPECT_EQ(app::StartScreen::MainSceneRequests(), 0);
}

TEST_F(StartupOutcome, AStalledServerIsSaidOnTheProgressLineEveryFewSeconds) {
  peer.SetFault(peers::ReleaseVersionPath(layout), Fault::Stall);
  update = std::make_unique<StartupUpdate>();
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  // With a limit of 4.5 s and a notice after 1 s without change, about four lines are expected.
  // The bounds of 2 and 5 leave room for when the last change happened.
  options.timeLimit = 4.5;
  options.waitNotice = 1.0;
  std::vector<std::string> lines;
  options.progress = [&](const std::string& l) { lines.push_back(l); };
  std::string error;
  ASSERT_TRUE(update->Start(options, error)) << error;
  ASSERT_TRUE(RunUntil([&] { return update->status() != StartupUpdate::Status::Running; }));
  EXPECT_EQ(update->status(), StartupUpdate::Status::Failed);
  std::vector<std::string> waiting;
  for (const std::string& l : lines) {
    if (l.find("(waiting for the update server: nothing has moved for ") != std::string::npos) waiting.push_back(l);
  }
  // About one a second from the last change until the time limit; none repeats too soon.
  EXPECT_GE(waiting.size(), 2u);
  EXPECT_LE(waiting.size(), 5u);
  // rfind with position 0 can match only at the start, so this checks that the line begins with
  // "update: ".
  for (const std::string& l : waiting) EXPECT_EQ(l.rfind("update: ", 0), 0u) << l;
  // Stops the test before back() is called on an empty vector, which would be undefined.
  ASSERT_FALSE(waiting.empty());
  EXPECT_NE(waiting.back().find(" s)"), std::string::npos) << waiting.back();
}

TEST_F(StartupOutcome, AnUpdateThatMovesSaysNothingAboutWaiting) {
  update = std::make_unique<StartupUpdate>();
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  std::vector<std::string> lines;
  options.progress = [&](const std::string& l) { lines.push_back(l); };
  std::string error;
  ASSERT_TRUE(update->Start(options, error)) << error;
  // Short frames: the peer answers in real time, and at the usual 0.1 s a frame
  // a loaded machine lets 5 s of game time pass between two of its answers.
  ASSERT_TRUE(StepUntil([&] { return update->status() != StartupUpdate::Status::Running; }, [this] { Frame(0.001); }));
  EXPECT_EQ(update->status(), StartupUpdate::Status::MainScene);
  // Checks the whole output, as one waiting line anywhere would mean that normal progress was
  // taken for a stall.
  for (const std::string& l : lines) EXPECT_EQ(l.find("waiting for the update server"), std::string::npos) << l;
}

TEST_F(StartupOutcome, AVersionRecordThatNeverEndsFailsTheUpdateInsteadOfFillingMemory) {
  // The body has no end, so waiting for completion cannot work; the request must give up on size,
  // which the text "longer than" below confirms.
  peer.SetFault(peers::ReleaseVersionPath(layout), Fault::EndlessBody);
  ASSERT_EQ(Run(), StartupUpdate::Status::Failed);
  EXPECT_NE(update->failure().find("the version request failed"), std::string::npos) << update->failure();
  EXPECT_NE(update->failure().find("longer than"), std::string::npos) << update->failure();
}

TEST(StartupUpdateOptions, RefusesAnAddressThatIsNotHttp) {
  // This test has no fixture, so it brings its own player. Declared first, it outlives the update.
  engine::Player player(std::make_shared<engine::ManualClock>());
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = "file:///etc";
  std::string error;
  // A bad address is refused by Start itself, with a message, before any frame runs.
  EXPECT_FALSE(update.Start(options, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestrel::testing
