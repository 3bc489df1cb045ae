/*
 * Runs the startup update against the local peer and checks how it ends: with the main scene asked
 * for once, with a failure that never asks for it, or refused before it begins. Each full run
 * resets the start screen's request gate, writes the settings asset, publishes a release and steps
 * frames until the status leaves Running. The gate's count and the installed files are the
 * evidence, since the status alone would not show what reached the disk.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "app/boot/RootSettings.h"
#include "app/boot/StartScreen.h"
#include "app/update/UpdateView.h"
#include "app/update/flows/PatchFlow.h"

namespace kestrel::testing {
namespace {

using app::StartupUpdate;

/// The settings asset asks for the notice file, which says to run the update.
void UseNotice(TempDir& dir) {
  // The type is registered before the asset is read, because the file names its class only by the
  // string RootSettings.
  app::RootSettings::Register();
  dir.Write("Resources/settings/RootSettings.asset",
            R"({"kind": "settings", "type": "RootSettings", "fields": {"FirstRequestEnabled": true}})");
}

TEST_F(FlowTest, TheStartSceneUpdatesAgainstThePeerAndAsksForTheMainScene) {
  app::StartScreen::ResetGate();
  UseNotice(dir);
  // The first bundle needs three parts of at most 4096 bytes and the second fits in one, so both
  // ways of downloading are used.
  std::vector<peers::ReleaseFile> files = {{"bundles", "a.bundle", Bytes(9000, 'x')},
                                           {"bundles", "b.bundle", Bytes(100, 'y')}};
  peers::PublishRelease(peer, layout, files, {1, 0, 0, {}, {}});
  // Declared before the update so that it outlives it: the progress callback keeps a reference to
  // this list.
  std::vector<std::string> lines;
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  // Two frames of 0.1 seconds.
  options.minDisplayTime = 0.2f;
  options.progress = [&](const std::string& l) { lines.push_back(l); };
  std::string error;
  ASSERT_TRUE(update.Start(options, error)) << error;
  ASSERT_TRUE(RunUntil([&] { return update.status() != StartupUpdate::Status::Running; }));
  EXPECT_EQ(update.status(), StartupUpdate::Status::MainScene);
  EXPECT_EQ(Installed("bundles/a.bundle"), files[0].bytes);
  EXPECT_EQ(app::StartScreen::MainSceneRequests(), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("100%"), std::string::npos) << lines.back();
  EXPECT_FALSE(update.view()->gameObject()->activeSelf());  // released before the main scene
}

TEST_F(FlowTest, AFailedUpdateReportsFailureAndNeverAsksForTheMainScene) {
  app::StartScreen::ResetGate();
  UseNotice(dir);
  peers::PublishRelease(peer, layout, {{"bundles", "a.bundle", "abc"}}, {1, 0, 0, {}, {}});
  // The peer stores a file under the MD5 of its content, so the fault hits this one bundle. The
  // rest of the release can still be fetched, and the flow gets as far as the download before it
  // fails.
  peer.SetFault(peers::ReleaseFilePath(layout, peers::UpdatePeer::Md5Hex("abc")), peers::UpdatePeer::Fault::NotFound);
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = peers::ReleaseRootAddress(peer, layout);
  std::string error;
  ASSERT_TRUE(update.Start(options, error));
  ASSERT_TRUE(RunUntil([&] { return update.status() != StartupUpdate::Status::Running; }));
  // Two more seconds of game time, so a main scene request made after the failure would be counted
  // too.
  Settle();
  EXPECT_EQ(update.status(), StartupUpdate::Status::Failed);
  EXPECT_EQ(app::StartScreen::MainSceneRequests(), 0);
}

// Uses no fixture, as the address is turned down inside Start itself: no peer and no folder is
// needed, and the reason comes back in error.
TEST(StartupUpdateOptions, RefusesAnAddressThatIsNotHttp) {
  engine::Player player(std::make_shared<engine::ManualClock>());
  StartupUpdate update;
  app::StartupUpdateOptions options;
  options.rootAddress = "file:///etc";
  std::string error;
  EXPECT_FALSE(update.Start(options, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kestrel::testing
