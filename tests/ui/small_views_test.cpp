// The settings view's tabs and saving, the hint view's default presenter and
// the voice status view's buttons, opened through the view manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ui/EventSystem.h"
#include "support/TempDir.h"
#include "support/ViewById.h"
#include "support/ViewStage.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewManager.h"
#include "ui/misc/SmallViews.h"
#include "util/SettingsStore.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Fixture that gives the settings view a store in a temporary folder and opens the views through
// the shared manager. The folder is declared before the store, so it exists when the store is
// built and is removed after the store is gone.
class SmallViews : public UiTestBase {
 protected:
  SmallViews() : store(dir.path()) {
    RegisterSmallViews();
    SettingsView::SetStoreSource([this] { return &store; });
    kestrel::testing::UseShippedViews(stage);
  }
  ~SmallViews() override {
    // Closing comes first because a settings view saves as it closes and needs the store source
    // for that. Only then is the source cleared.
    vm.CloseAll();
    SettingsView::SetStoreSource(nullptr);
    HintCenter::RemoveDefaultHandler();
  }

  // Calls the object's own listener directly, so the object passed must be the one that carries
  // it, not a parent or child.
  static void Click(const engine::Ref<engine::GameObject>& go) {
    engine::PointerEventData data;
    go->GetComponent<PointerEventListener>()->OnPointerClick(data);
  }
  /// A page shows by activating its panel.
  static bool Shown(SettingsView* v, int id) {
    return v->GetGameObject()->transform()->Find(std::string(SettingsView::kContentPath) + "/" + SettingsView::kPagePrefix + std::to_string(id))->gameObject()->activeSelf();
  }
  // Only tells that the file exists, not when it was written. To see a second save, a test has to
  // delete the folder first.
  bool Saved() const { return std::filesystem::exists(dir.path() / util::SettingsStore::kFolder / util::SettingsStore::kFileName); }

  kestrel::testing::TempDir dir;
  util::SettingsStore store;
  ViewManager& vm = ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(SmallViews, TheSettingsViewStartsOnTabZeroSwitchesPagesAndSavesWhenHidden) {
  kestrel::testing::OpenViewById<SettingsView>(1, 5);
  auto* view = vm.GetView<SettingsView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Current(), nullptr);
  EXPECT_EQ(view->Current()->GetIndex(), 0);
  EXPECT_TRUE(Shown(view, 0));

  // The choice is made on the tab bar, not on the view, so this also checks that the bar passes it
  // on and the view swaps the pages.
  view->TabBar()->Select(3, true);
  EXPECT_EQ(view->Current()->GetIndex(), 3);
  EXPECT_FALSE(Shown(view, 0));
  EXPECT_TRUE(Shown(view, 3));
  // The page is hidden without the view knowing. If SelectTab(3) opened it again it would become
  // visible, so staying hidden proves the early return. It is then shown again so that the check
  // after Hide means something.
  view->Current()->Hide();
  view->SelectTab(3);
  EXPECT_FALSE(Shown(view, 3)) << "the open tab is not opened again";
  view->Current()->Show({});

  EXPECT_FALSE(Saved());
  vm.Hide<SettingsView>();
  EXPECT_FALSE(Shown(view, 3));
  // Hiding drops the current page but keeps the view object, so the same pointer serves after the
  // view is opened again.
  EXPECT_EQ(view->Current(), nullptr);
  EXPECT_TRUE(Saved()) << "hiding saves the settings";

  kestrel::testing::OpenViewById<SettingsView>(1, 5);
  EXPECT_EQ(view->Current()->GetIndex(), 0) << "the next show starts on page 0";
  view->SelectTab(9);  // no such page: logged
  // The old page is left before the new index is found to be missing, so an index without a page
  // ends with no page open.
  EXPECT_EQ(view->Current(), nullptr);

  // The earlier save left a file behind. Removing the folder makes the last check prove that the
  // close button saved again, and that saving creates the folder itself.
  std::filesystem::remove_all(dir.path() / util::SettingsStore::kFolder);
  auto close = view->GetGameObject()->transform()->Find(SettingsView::kCloseButtonPath)->gameObject();
  Click(close);
  EXPECT_FALSE(view->IsVisible()) << "the close button hides the view";
  EXPECT_TRUE(Saved());
}

TEST_F(SmallViews, PageEditsStayInMemoryUntilTheViewSavesAndTheFileHoldsThem) {
  kestrel::testing::OpenViewById<SettingsView>(1, 5);
  auto* view = vm.GetView<SettingsView>();
  ASSERT_NE(view, nullptr);
  auto content = view->GetGameObject()->transform()->Find(SettingsView::kContentPath);
  // A click changes the store's record at once, but the file is written only when the view
  // refreshes, hides or closes.
  Click(content->Find("Page0/Content/FrameRate/Fps40")->gameObject());
  Click(content->Find("Page5/Content/ReminderA/Off")->gameObject());
  EXPECT_EQ(store.Record().general.frameRate, 40);
  EXPECT_FALSE(Saved()) << "in memory only";
  view->Refresh();
  EXPECT_TRUE(Saved()) << "a refresh saves";
  // This edit comes after the refresh has saved, so it can reach the file only through the save
  // made by Close.
  Click(content->Find("Page1/Modes/ModeC")->gameObject());
  vm.Close<SettingsView>();
  // A second store loads the same folder, so the values come from the file and not from the first
  // store's memory.
  util::SettingsStore readBack(dir.path());
  readBack.Load();
  EXPECT_EQ(readBack.Record().general.frameRate, 40);
  EXPECT_FALSE(readBack.Record().reminder.kind1);
  EXPECT_EQ(readBack.Record().slot.scheme, 2) << "saved before the view was destroyed";
}

// The hint view has no id: the program opens it by class.
TEST_F(SmallViews, TheHintViewTakesOverTheDefaultPresenterAndIgnoresHintsWhileHidden) {
  // An earlier default is installed first, so the check below shows a replacement and not just the
  // filling of an empty place.
  auto earlier = std::make_shared<ScrollHintHandler>(nullptr);
  HintCenter::SetDefaultHandler(earlier);
  vm.Open<HintView>(5, std::any());
  auto* view = vm.GetView<HintView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(HintCenter::GetDefaultHandler(), view->Presenter().get()) << "the earlier default is replaced";
  EXPECT_TRUE(view->Presenter()->enabled());
  vm.Hide<HintView>();
  EXPECT_FALSE(view->Presenter()->enabled()) << "hidden, it ignores new hints";
  view->EnablePresenter();
  EXPECT_TRUE(view->Presenter()->enabled());
  vm.Close<HintView>();
  // The result is null, not the earlier handler: the view does not put back the default it
  // replaced.
  EXPECT_EQ(HintCenter::GetDefaultHandler(), nullptr) << "its presenter leaves with it";
}

TEST_F(SmallViews, TheVoiceStatusViewOpensItsTwoTargetsOnLayerFive) {
  kestrel::testing::OpenViewById<VoiceStatusView>(3, 4);
  auto* view = vm.GetView<VoiceStatusView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Indicator(), nullptr);
  EXPECT_EQ(view->Indicator()->refreshCount(), 1) << "refreshed when made";
  // The first button takes its click on a child, while the second takes it on the object itself,
  // so the two are clicked differently.
  Click(view->FirstButton()->transform()->Find(VoiceStatusView::kFirstClickChild)->gameObject());
  ASSERT_NE(vm.GetView<SettingsView>(), nullptr);
  EXPECT_EQ(vm.GetView<SettingsView>()->GetLayer(), 5);
  Click(view->SecondButton());
  ASSERT_NE(vm.GetView<PlainViewB>(), nullptr);
  EXPECT_EQ(vm.GetView<PlainViewB>()->GetLayer(), 5);
  VoiceToggleWidget* indicator = view->Indicator();
  // The indicator must be listening while the view is open, so this is checked before Close.
  EXPECT_TRUE(indicator->listening());
  vm.Close<VoiceStatusView>();
  EXPECT_EQ(vm.GetView<VoiceStatusView>(), nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
