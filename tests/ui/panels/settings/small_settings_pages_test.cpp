// The operation, reminder and plain settings pages over a settings store in
// a temp folder: the stored mode and its broadcast, the mode buttons, the
// reminders and the scheduler calls, and showing and hiding.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "session/AppHooks.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/misc/SmallViews.h"
#include "SettingsPrefabs.h"
#include "ui/panels/settings/OperationSettingsPage.h"
#include "ui/panels/settings/ReminderSettingsPage.h"
#include "util/SettingsStore.h"

namespace kestrel::ui::testing {
namespace {

using Go = engine::Ref<engine::GameObject>;

// Stands for the view a mode button opens; it is bound to id 0 in the one test that needs it.
class ModeView final : public BaseView {
 public:
  ModeView() { SetName("ModeView"); }
};

class SmallPages : public UiTestBase {
 protected:
  // Every hook and listener here captures the fixture and is kept in static state, so whatever is
  // added needs its counterpart in the destructor.
  SmallPages() : store(dir.path()) {
    SettingsView::SetStoreSource([this] { return &store; });
    EventMessenger::AddListener<int>(EventIds::At(OperationSettingsPage::kModeEvent), modeListener);
    session::AppHooks::SetReminderHook([this](int kind, bool on) { reminders.emplace_back(kind, on); });
  }
  ~SmallPages() override {
    // Passes the same Callback object that was added, so the messenger can find it; a new one
    // around an equal lambda would be a different callback. It has to go before the fixture does,
    // since it writes into modes.
    EventMessenger::RemoveListener<int>(EventIds::At(OperationSettingsPage::kModeEvent), modeListener);
    ViewManager::GetInstance().CloseAll();
    // The type map is static too, so the binding of id 0 made by one test would otherwise still be
    // there in the next.
    ViewTypeMap::Clear();
    session::AppHooks::Clear();
    SettingsView::SetStoreSource(nullptr);
  }
  Go OperationPrefab() {
    Go root = Child("Page1");
    OperationPageInto(root);
    return root;
  }
  Go ReminderPrefab() {
    Go root = Child("Page5");
    ReminderPageInto(root);
    return root;
  }
  static void Click(const Go& go) {
    engine::PointerEventData e;
    go->GetComponent<PointerEventListener>()->OnPointerClick(e);
  }
  static Go At(const Go& root, const std::string& path) { return root->transform()->Find(path)->gameObject(); }

  kestrel::testing::TempDir dir;
  util::SettingsStore store;
  std::vector<int> modes;
  std::vector<std::pair<int, bool>> reminders;
  // Records each broadcast in order and with repeats, so the tests can tell one broadcast from
  // two.
  Callback<int> modeListener{[this](const int& m) { modes.push_back(m); }};
};

TEST_F(SmallPages, TheOperationModeIsStoredAndBroadcastOnEveryClickButNeverOnShow) {
  // Stored before the page exists, so it has to be picked up by the page. Doing so selects mode 2
  // and its button but must not broadcast, as nobody made a choice.
  store.Record().slot.scheme = 2;
  Go root = OperationPrefab();
  OperationSettingsPage page(root->transform(), 1, nullptr);
  page.Show({});
  EXPECT_TRUE(modes.empty());
  EXPECT_TRUE(page.modeButton(2)->activeSelf());
  EXPECT_FALSE(page.modeButton(0)->activeSelf());

  // ModeB is index 1. Both clicks broadcast, so listeners have to cope with hearing the same mode
  // twice in a row.
  Click(At(root, "Modes/ModeB"));
  Click(At(root, "Modes/ModeB"));
  EXPECT_EQ(store.Record().slot.scheme, 1);
  EXPECT_EQ(modes, (std::vector<int>{1, 1})) << "the selected mode again stores and broadcasts again";
  EXPECT_TRUE(page.modeButton(1)->activeSelf());

  // No option stands for 7. Showing the page again turns all the toggles off, while the mode
  // button of the last valid choice, 1, stays visible.
  store.Record().slot.scheme = 7;
  page.Hide();
  page.Show({});
  for (const char* n : OperationSettingsPage::kOptionNames) {
    EXPECT_FALSE(At(root, std::string("Modes/") + n)->GetComponent<engine::Toggle>()->isOn()) << n;
  }
  EXPECT_TRUE(page.modeButton(1)->activeSelf()) << "the buttons keep their states";
}

TEST_F(SmallPages, EachModeButtonOpensTheViewOfIdZeroOnLayerFive) {
  kestrel::testing::ViewStage stage;
  ViewManager& vm = ViewManager::GetInstance();
  if (!vm.IsViewType(typeid(ModeView))) vm.RegisterView<ModeView>("ModeView");
  // The button finds its view through id 0, so the binding must exist before the click.
  ViewTypeMap::Bind<ModeView>(0);
  // This test gives the page an owner that is really open. The tests that pass null never click a
  // mode button.
  class Owner final : public BaseView {};
  if (!vm.IsViewType(typeid(Owner))) vm.RegisterView<Owner>("Owner");
  vm.Open<Owner>(0, ViewArgs{});
  Go root = OperationPrefab();
  OperationSettingsPage page(root->transform(), 1, vm.GetView<Owner>());
  Click(page.modeButton(2));
  ASSERT_NE(vm.GetView<ModeView>(), nullptr);
  EXPECT_EQ(vm.GetView<ModeView>()->GetLayer(), 5);
}

TEST_F(SmallPages, RemindersAreStoredAndAppliedAtOnce) {
  // Set before the page is built, and checked without calling Show: the constructor itself reads
  // the stored switches into the toggles.
  store.Record().reminder.kind2 = true;
  Go root = ReminderPrefab();
  ReminderSettingsPage page(root->transform(), 5, nullptr);
  EXPECT_TRUE(At(root, "Content/ReminderB/On")->GetComponent<engine::Toggle>()->isOn());
  Click(At(root, "Content/ReminderB/Off"));
  EXPECT_FALSE(store.Record().reminder.kind2);
  Click(At(root, "Content/ReminderB/On"));
  // The second click on the same choice is passed on as well, so the hook hears {2, true} twice.
  // The first entry being {2, false} also shows that building the page called no hook.
  Click(At(root, "Content/ReminderB/On"));
  EXPECT_TRUE(store.Record().reminder.kind2);
  EXPECT_EQ(reminders, (std::vector<std::pair<int, bool>>{{2, false}, {2, true}, {2, true}}));

  page.Hide();
  EXPECT_FALSE(root->activeSelf());
  page.Show({});
  EXPECT_TRUE(root->activeSelf());
  // A page with no controls at all still hides its root and returns the index it was built with.
  PlainSettingsPage plain(Child("Page4")->transform(), 4, nullptr);
  plain.Hide();
  EXPECT_FALSE(plain.root()->gameObject()->activeSelf());
  EXPECT_EQ(plain.GetIndex(), 4);
}

}  // namespace
}  // namespace kestrel::ui::testing
