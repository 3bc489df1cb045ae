// The layout files below a temp persistent folder, per player and scheme.
#include "app/session/LayoutFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/boot/AppContext.h"
#include "app/boot/AppPaths.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Application.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "util/HudLayoutStore.h"
#include "util/SettingsStore.h"

namespace kestrel::app {
namespace {

// Drives the layout files through their two entry points, the explicit load and the event that a
// scheme was chosen, and reads the outcome from the shared layout store. The store, the player id,
// the settings and the application are process-wide, so SetUp points them at a temp folder and
// TearDown resets them. A listener counts the store's change events in changes_, which tells a
// load that took place from one that was skipped.
class LayoutFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings settings;
    settings.persistentDataPath = dir_ / "persistent";
    engine::Application::Configure(settings);
    settings_ = std::make_shared<util::SettingsStore>(dir_ / "persistent");
    AppContext::GetInstance().SetSettingsStore(settings_);
    session::PlayerData::GetInstance().SetPlayerId(42);
    // The reset comes before the counting listener is added, so changes_ starts at 0 whatever the
    // reset announces.
    util::HudLayoutStore::GetInstance().Reset();
    EventMessenger::AddListener(EventIds::At(util::HudLayoutStore::kChangedEvent), onChanged_);
    Files().AddListeners();
  }
  void TearDown() override {
    Files().RemoveListeners();
    // The callback captures this fixture, so it has to leave the messenger before the fixture is
    // destroyed.
    EventMessenger::RemoveListener(EventIds::At(util::HudLayoutStore::kChangedEvent), onChanged_);
    util::HudLayoutStore::GetInstance().Reset();
    session::PlayerData::GetInstance().Reset();
    AppContext::GetInstance().SetSettingsStore(nullptr);
    engine::Application::Configure({});
  }
  static LayoutFiles& Files() { return LayoutFiles::GetInstance(); }
  static util::HudLayoutStore& Store() { return util::HudLayoutStore::GetInstance(); }
  static void ChooseScheme(int scheme) { EventMessenger::Broadcast<int>(EventIds::At(LayoutFiles::kSchemeChosenEvent), scheme); }
  static util::HudLayoutData Layout(int key, float alpha) {
    util::HudLayoutData layout;
    layout.Set(key, {alpha, 1.0f, {0, 0}});
    return layout;
  }

  kestrel::testing::TempDir dir_;
  std::shared_ptr<util::SettingsStore> settings_;
  int changes_ = 0;
  Callback<> onChanged_{[this] { ++changes_; }};
};

TEST_F(LayoutFilesTest, EachSchemeLoadsOnceAndAMissingFileIsWrittenOnlyBySave) {
  settings_->Record().slot.scheme = 1;
  Files().LoadCurrent();
  EXPECT_EQ(Store().GetScheme(), 1);
  EXPECT_EQ(changes_, 1);
  ASSERT_TRUE(Store().GetData());
  EXPECT_TRUE(Store().GetData()->values.empty());
  const std::filesystem::path path = LayoutFiles::GetPath(1);
  EXPECT_EQ(path, std::filesystem::path(AppPaths::GetPersistentRoot() + "layouts/42/scheme_1"));
  EXPECT_FALSE(std::filesystem::exists(path)) << "loading writes nothing";

  ChooseScheme(1);
  EXPECT_EQ(changes_, 1) << "the scheme in use is not loaded again";
  ASSERT_TRUE(Files().Save(Layout(7, 0.5f)));
  EXPECT_EQ(changes_, 2);
  EXPECT_TRUE(std::filesystem::exists(path));

  ChooseScheme(2);
  EXPECT_EQ(changes_, 3);
  EXPECT_EQ(Store().GetScheme(), 2);
  // Scheme 2 has no file yet, so the 0.5 saved for key 7 under scheme 1 must not carry over into
  // it.
  EXPECT_FALSE(Store().HasCustomLayout());
  ChooseScheme(1);
  EXPECT_EQ(Store().Get(7).alpha, 0.5f) << "scheme 1's file again";
}

TEST_F(LayoutFilesTest, PlayersOnOneDeviceKeepTheirOwnFiles) {
  settings_->Record().slot.scheme = 1;
  Files().LoadCurrent();
  ASSERT_TRUE(Files().Save(Layout(3, 0.25f)));
  session::PlayerData::GetInstance().SetPlayerId(43);
  EXPECT_NE(LayoutFiles::GetPath(1), std::string(AppPaths::GetPersistentRoot() + "layouts/42/scheme_1"));
  Files().LoadCurrent();
  EXPECT_FALSE(Store().HasCustomLayout());
  ASSERT_TRUE(Files().Save(Layout(3, 0.75f)));
  session::PlayerData::GetInstance().SetPlayerId(42);
  Files().LoadCurrent();
  // Player 43 saved 0.75 under the same key and scheme, so reading 0.25 shows that the second save
  // went to another file.
  EXPECT_EQ(Store().Get(3).alpha, 0.25f);
}

TEST_F(LayoutFilesTest, AnUnreadableFileIsLoggedAndTheEmptyLayoutIsUsed) {
  const std::filesystem::path path = LayoutFiles::GetPath(0);
  std::filesystem::create_directories(path.parent_path());
  // The unclosed brackets make the text unparsable. The temporary stream closes at the end of this
  // statement, so the file is complete before it is loaded.
  std::ofstream(path) << "values: {1: [not a value";
  kestrel::testing::LogCapture log;
  // Choosing the scheme in use loads nothing, so 5 goes first to make 0 a real change. Scheme 5
  // has no file and logs no error, which leaves the one counted below to scheme 0.
  ChooseScheme(5);
  ChooseScheme(0);  // from the handler of the chosen scheme: nothing escapes it
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  ASSERT_TRUE(Store().GetData());
  EXPECT_TRUE(Store().GetData()->values.empty());

  // A folder where the file should be: the save is logged and refused.
  std::filesystem::remove(path);
  std::filesystem::create_directories(path);
  kestrel::testing::LogCapture saving;
  EXPECT_FALSE(Files().Save(Layout(1, 0.5f)));
  EXPECT_EQ(saving.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel::app
