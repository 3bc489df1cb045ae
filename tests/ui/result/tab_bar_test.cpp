// The match result's tab strip: the toggles at binding, the tab colours by
// page, the page-1 panel and which action buttons a mode offers.
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "session/AppHooks.h"
#include "session/LobbyStateManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/result/ResultTabBar.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui {
namespace {

using Go = engine::Ref<engine::GameObject>;
using B = ResultTabBar;

// Makes a new child on every call, even if the name is already taken, so each name is used once
// per parent.
Go Child(const Go& parent, const std::string& name) {
  Go go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

// Builds a bar with three numbered tabs, two action buttons, the page-1 panel and two toggles, and
// puts its own team registry behind the match flow hooks.
class ResultTabBarTest : public ::testing::Test {
 protected:
  ResultTabBarTest() {
    root = engine::GameObject::Create("Bar");
    Child(Child(root, "PanelA"), "Label")->AddComponent<engine::Text>();
    Child(Child(root, "PanelB"), "Label")->AddComponent<engine::Text>();
    Go tabs = Child(root, "Tabs");
    for (const char* name : {"1", "2", "3"}) {
      Go tab = Child(tabs, name);
      tab->AddComponent<engine::Button>();
      tab->AddComponent<engine::Image>();
      Child(tab, "Label")->AddComponent<engine::Text>();
    }
    Child(root, B::kActionAPath)->AddComponent<engine::Button>();
    Child(root, B::kActionBPath)->AddComponent<engine::Button>();
    Child(root, B::kPage1ExtraPath);
    for (const char* name : {B::kToggleAPath, B::kToggleBPath}) {
      auto toggle = Child(root, name)->AddComponent<engine::Toggle>();
      // The toggles start as A off and B on, the reverse of what binding sets, so that both must
      // change and be recorded. Wrapping the path in std::string compares the text, not the
      // pointers.
      toggle->SetIsOnWithoutNotify(name == std::string(B::kToggleBPath));
      toggle->onValueChanged.AddListener([this, name](bool on) { changes.push_back(std::string(name) + (on ? " on" : " off")); });
    }
    session::AppHooks::MatchFlowHooks hooks;
    // The hook returns a pointer into this fixture, so the destructor clears the hooks before the
    // registry goes away.
    hooks.teamRegistry = [this] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
  }
  ~ResultTabBarTest() override {
    engine::Object::DestroyImmediate(root.get());
    session::AppHooks::Clear();
    session::LobbyStateManager::GetInstance().Reset();
  }
  // The bar shows and hides its buttons by scale: 1 is shown, 0 is hidden.
  float Scale(const engine::Ref<engine::Button>& b) { return b->transform()->localScale().x; }

  Go root;
  util::TeamRegistry teams;
  std::vector<std::string> changes;
  B bar;
};

TEST_F(ResultTabBarTest, BindingSwitchesTheTogglesAndTabsFollowThePage) {
  bar.Bind(root->transform());
  EXPECT_EQ(changes, (std::vector<std::string>{"ToggleA on", "ToggleB off"}));
  bar.SelectTab(2);
  // The chosen tab is fully opaque, while the others get a half-bright image and a label at alpha
  // 0.706.
  EXPECT_EQ(bar.GetTab(2)->GetImage()->color().a, 1.0f);
  EXPECT_EQ(bar.GetTab(1)->GetImage()->color().r, 0.5f);
  EXPECT_EQ(bar.GetTab(3)->GetLabel()->color().a, 0.706f);
  EXPECT_EQ(bar.page1Extra->transform()->localScale().x, 0.0f);
  // Pages run from 1 to 3, so these are the values just outside at either end; tab 2 has to stay
  // the highlighted one.
  for (int page : {0, 4}) {
    bar.SelectTab(page);
    EXPECT_EQ(bar.GetTab(2)->GetImage()->color().a, 1.0f) << "page " << page << " leaves the colours";
  }
  bar.SelectTab(1);
  EXPECT_EQ(bar.page1Extra->transform()->localScale().x, 1.0f);
  EXPECT_EQ(bar.GetTab(1)->GetLabel()->color().a, 1.0f);
  // Unbinding drops the button references, and a later SelectTab has to cope with that instead of
  // reaching into the old tree.
  bar.Unbind();
  EXPECT_EQ(bar.GetTab(1)->GetButton(), nullptr);
  bar.SelectTab(2);  // unbound: nothing
}

TEST_F(ResultTabBarTest, TheSecondActionOnlyInItsModesWithALobbyNotice) {
  bar.Bind(root->transform());
  const struct {
    int mode;
    bool notice;
    bool shown;
  } cases[] = {{1, true, true}, {7, true, true}, {3, false, false}, {0, true, false}, {4, true, false}, {8, true, false}};
  for (const auto& c : cases) {
    teams.SetMode(c.mode);
    session::LobbyStateManager::GetInstance().SetText(c.notice ? "notice" : "");
    // Hiding first makes each case start from the same state, so a button left over from the
    // previous mode cannot pass for this one's result.
    bar.HideActionButtons();
    bar.ShowActionButtons();
    EXPECT_EQ(Scale(bar.actionButtonA), 1.0f);
    EXPECT_EQ(Scale(bar.actionButtonB), c.shown ? 1.0f : 0.0f) << "mode " << c.mode;
  }
}

TEST_F(ResultTabBarTest, AMissingTabIsABindingError) {
  // Destroyed immediately, so the tab is already gone when Bind looks for it.
  engine::Object::DestroyImmediate(root->transform()->Find("Tabs/3")->gameObject().get());
  EXPECT_THROW(bar.Bind(root->transform()), ViewBindingError);
}

}  // namespace
}  // namespace kestrel::ui
