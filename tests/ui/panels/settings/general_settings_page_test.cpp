// The general settings page over a settings store in a temp folder, the
// quality manager and the real Lua VM: frame rate and quality choices, the
// refresh from stored values, the account section for none and one bound
// account, binding from the scripts, the hidden flow state and the tips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/quality/QualityManager.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/ViewManager.h"
#include "ui/misc/SmallViews.h"
#include "SettingsPrefabs.h"
#include "ui/panels/settings/GeneralSettingsPage.h"
#include "ui/panels/widgets/FloatingTooltipView.h"
#include "util/SettingsStore.h"

namespace kestrel::ui::testing {
namespace {

using Page = GeneralSettingsPage;
using Go = engine::Ref<engine::GameObject>;

// Builds a fresh page tree for each call, so toggles and account entries changed by one test never
// reach the next.
Go PagePrefab() {
  Go root = MakePath("Page0", nullptr);
  GeneralPageInto(root);
  return root;
}

// A view with nothing of its own, opened by the fixture only so that the page has a live owner to
// be constructed with.
class Host final : public BaseView {
 public:
  Host() { SetName("Host"); }
};

// BindAccount does not answer; it parks the callback in the global pendingDone, so a test chooses
// when the answer arrives by running Answer. Each new request overwrites the parked callback, so
// Answer reaches only the latest one.
constexpr const char* kScripts = R"(
  types = { "device", "mail", "social" }
  function GetAccountTypes() return types end
  function BindAccount(kind, done) pendingKind = kind; pendingDone = done end
  function Answer(ok) pendingDone(ok) end
)";

class GeneralPage : public UiTestBase {
 protected:
  // The store is built on the temp folder's path, so dir has to stay declared before store. The
  // singletons set up here outlive the fixture, which is why the destructor has to undo them.
  GeneralPage() : store(dir.path()) {
    SettingsView::SetStoreSource([this] { return &store; });
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "53401": "No account", "53402": "Bound", "50203": "Tip A", "50208": "Tip B", "77": "Label"}})"));
    lm.SelectInitialLanguage(1);
    // Init hands back a routine that runs in steps; it has to be advanced by MoveNext before the
    // scripts are loaded.
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(kScripts, "=accounts");
    script::LuaCallbacks::Init();
    session::PlayerData::GetInstance().SetPlayerId(4321);
    session::PlayerData::GetInstance().SetLabelTextId("77");
    // Only the tooltip needs a real layout. Every other path, here the host's, gets an empty
    // object.
    stage.SetMaker([](const std::string& path) {
      return path.ends_with(FloatingTooltipView::kPrefabName) ? TooltipPrefab() : MakePath("Host", nullptr);
    });
    // The view manager is a singleton that lives across tests, so a type may still be registered
    // from an earlier one.
    if (!vm.IsViewType(typeid(Host))) vm.RegisterView<Host>("Host");
    if (!vm.IsViewType(typeid(FloatingTooltipView))) vm.RegisterView<FloatingTooltipView>(FloatingTooltipView::kPrefabName);
    vm.Open<Host>(0, ViewArgs{});
    host = vm.GetView<Host>();
  }
  // The page goes first, while the host view, the store and the Lua VM it was built on still
  // exist. The store source is cleared because its lambda captures this fixture.
  ~GeneralPage() override {
    page.reset();
    vm.CloseAll();
    session::PlayerData::GetInstance().Reset();
    session::AppHooks::Clear();
    script::LuaHost::GetInstance().Release();
    LanguageManager::GetInstance().Reset();
    SettingsView::SetStoreSource(nullptr);
  }
  // The page is only constructed, not shown; the account tests rely on the constructor alone
  // having filled in the account section. The prefab is kept in a member because the lookup
  // helpers below search it.
  Page& Build() {
    prefab = PagePrefab();
    page = std::make_unique<Page>(prefab->transform(), 0, host);
    return *page;
  }
  // Calls the listener directly, without any hit test, so the object must already carry a
  // PointerEventListener when this runs.
  static void Click(const Go& go) {
    engine::PointerEventData e;
    go->GetComponent<PointerEventListener>()->OnPointerClick(e);
  }
  // Paths are relative to the page's content node, and Account goes one level further:
  // "Primary/mail" is looked up under the content node, then under the account node.
  Go Option(const std::string& path) const { return prefab->transform()->Find(std::string(Page::kContentPath) + "/" + path)->gameObject(); }
  bool On(const std::string& path) const { return Option(path)->GetComponent<engine::Toggle>()->isOn(); }
  Go Account(const std::string& path) const { return Option(std::string(Page::kAccountPath) + "/" + path); }
  // These entries are searched from the prefab's root, not from the content node, and the type
  // name is appended straight to the prefix.
  Go Secondary(const char* type) const {
    return prefab->transform()->Find(std::string(Page::kSecondaryPrefix) + type)->gameObject();
  }
  std::string Status() const { return Account(Page::kStatusPath)->GetComponent<engine::Text>()->text(); }

  kestrel::testing::TempDir dir;
  util::SettingsStore store;
  kestrel::testing::ViewStage stage;
  ViewManager& vm = ViewManager::GetInstance();
  Host* host = nullptr;
  Go prefab;
  std::unique_ptr<Page> page;
};

TEST_F(GeneralPage, TheFrameRateIsStoredAndSelectedAgainAndAnUnknownRateLeavesTheGroup) {
  Page& p = Build();
  p.Show({});
  // One click has to reach two places: the stored record, which Refresh reads back, and the
  // quality manager, which applies the rate.
  Click(Option("FrameRate/Fps40"));
  EXPECT_EQ(store.Record().general.frameRate, 40);
  EXPECT_EQ(render::QualityManager::GetInstance().GetTargetFrameRate(), 40);
  p.Refresh();
  EXPECT_TRUE(On("FrameRate/Fps40"));
  // Written straight into the record, past the page, to act as a stored value that no toggle
  // stands for. Refresh must then leave the earlier choice on instead of clearing the group.
  store.Record().general.frameRate = 45;
  p.Refresh();
  EXPECT_TRUE(On("FrameRate/Fps40")) << "45 is none of the options";
}

TEST_F(GeneralPage, TheCurrentQualityChangesNothingAnotherKeepsTheFrameRate) {
  render::QualityManager& q = render::QualityManager::GetInstance();
  // Set before the page is built, so that the page starts from option 1 and a rate of 50.
  q.SetQualityOption(1);
  q.SetTargetFrameRate(50);
  Page& p = Build();
  p.Show({});
  // Medium is option 1, the one already in force, so neither the option nor the rate may move.
  Click(Option("Quality/Medium"));
  EXPECT_EQ(q.GetQualityOption(), 1);
  EXPECT_EQ(q.GetTargetFrameRate(), 50);
  // Ultra is option 3, a real change. The rate of 50 has to survive it, so switching quality must
  // not bring in a rate of its own.
  Click(Option("Quality/Ultra"));
  EXPECT_EQ(q.GetQualityOption(), 3);
  EXPECT_EQ(q.GetTargetFrameRate(), 50) << "the rate chosen before stays";
}

TEST_F(GeneralPage, TheAccountSectionWithNoneAndWithOneBoundAccount) {
  Page& p = Build();
  EXPECT_EQ(Account(Page::kPlayerIdPath)->GetComponent<engine::Text>()->text(), "4321");
  // The scripts list device, mail and social in that order. With nothing bound, the first two take
  // primary entries and social is left for the secondary list.
  EXPECT_TRUE(Account("Primary/device")->activeSelf());
  EXPECT_TRUE(Account("Primary/mail")->activeSelf());
  EXPECT_FALSE(Account("Primary/social")->activeSelf());
  EXPECT_TRUE(Secondary("social")->activeSelf());
  EXPECT_TRUE(Account(Page::kMorePath)->activeSelf());
  EXPECT_FALSE(Account(Page::kBoundPath)->activeSelf());
  EXPECT_EQ(Status(), "No account");

  // With device bound, only device keeps a primary entry, and both mail and social move to the
  // secondary list. The refresh runs twice to show that repeating it is harmless.
  session::PlayerData::GetInstance().SetBoundAccounts({"device"});
  p.RefreshAccount(false);
  p.RefreshAccount(false);
  EXPECT_TRUE(Account("Primary/device")->activeSelf());
  EXPECT_FALSE(Account("Primary/device")->GetComponent<engine::Button>()->enabled()) << "bound: disabled";
  EXPECT_TRUE(Secondary("mail")->activeSelf());
  EXPECT_TRUE(Secondary("social")->activeSelf());
  EXPECT_TRUE(Account(Page::kMorePath)->activeSelf());
  EXPECT_TRUE(Account(Page::kBoundPath)->activeSelf());
  EXPECT_EQ(Status(), "Bound");
  // The count is read after both refreshes; handlers added on each refresh would push it above 6.
  EXPECT_EQ(p.clickHandlers(), 6) << "the refreshes add no second handler";
}

TEST_F(GeneralPage, ABindingFromTheScriptsRefreshesAndALateOneDoesNothing) {
  Build();
  Click(Account("Primary/mail"));
  // The bound list names device although mail was clicked: the refreshed status follows the player
  // data, not the kind that was asked for. The list must be set before the answer, since the
  // answer triggers the refresh.
  session::PlayerData::GetInstance().SetBoundAccounts({"device"});
  script::LuaHost::GetInstance().DoString("Answer(true)", "=answer");
  EXPECT_EQ(Status(), "Bound");
  EXPECT_FALSE(prefab->transform()->Find(Page::kPopupPath)->gameObject()->activeSelf());

  // Starts a second request and destroys the page while Lua still holds its callback. The answer
  // then has to notice that the page is gone instead of calling into it.
  Click(Secondary("social"));
  page.reset();
  script::LuaHost::GetInstance().DoString("Answer(true)", "=late");  // the page is gone: nothing
}

TEST_F(GeneralPage, TheNamedFlowStateHidesTheAccountsAndALabelThatIsNoNumberShowsNone) {
  // Installed before Build, because the constructor already decides whether the account section is
  // visible.
  session::AppHooks::SetFlowStateSource([] { return std::string(Page::kHiddenFlowState); });
  Build();
  EXPECT_FALSE(Option(Page::kAccountPath)->activeSelf());
  session::AppHooks::SetFlowStateSource(nullptr);
  // "7x" starts with a digit, so a parser that stops at the first bad character would accept it as
  // 7. The whole text has to be a number.
  session::PlayerData::GetInstance().SetLabelTextId("7x");
  // The capture starts after Build, so the counts below cover the explicit refreshes only.
  kestrel::testing::LogCapture log;
  page->RefreshAccount(false);
  EXPECT_TRUE(Option(Page::kAccountPath)->activeSelf());
  EXPECT_EQ(log.Count("is not a number"), 1u);
  // A server that sends no label: none shown, and nothing wrong.
  session::PlayerData::GetInstance().SetLabelTextId("");
  // The counts add up over both refreshes, so staying at 1 means that this one logged nothing new.
  page->RefreshAccount(false);
  EXPECT_EQ(log.Count("is not a number"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST_F(GeneralPage, TheHelpButtonsShowTheirTipsAndHidingThePageHidesTheTip) {
  Page& p = Build();
  p.Show({});
  auto* tip = vm.GetView<FloatingTooltipView>();
  ASSERT_NE(tip, nullptr) << "opened and hidden by the page";
  // The second help button leads to text 50208, which the fixture's language file gives as "Tip
  // B".
  Click(Option(Page::kHelpPaths[1]));
  EXPECT_TRUE(tip->tip()->activeSelf());
  EXPECT_EQ(tip->text()->text(), "Tip B");
  // The tooltip is a view of its own, not a child of the page, so deactivating the page's root
  // would not remove the bubble; Hide has to dismiss it too.
  p.Hide();
  EXPECT_FALSE(tip->tip()->activeSelf());
  EXPECT_FALSE(prefab->activeSelf());
}

}  // namespace
}  // namespace kestrel::ui::testing
