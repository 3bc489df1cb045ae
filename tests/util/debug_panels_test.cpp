#include "util/DebugPanels.h"

#include <gtest/gtest.h>

#include "core/DebugSwitch.h"
#include "engine/EngineFixture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::util {
namespace {

class DebugPanelsTest : public engine::testing::EngineTest {
 protected:
  static engine::Ref<engine::GameObject> Child(const char* name, const engine::Ref<engine::GameObject>& parent) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  /// A row prefab with a label and a value text (and a button for the tab panel).
  static engine::Ref<engine::GameObject> RowPrefab() {
    auto row = engine::GameObject::Create("Row");
    Child(DebugInfoPanel::kLabelPath, row)->AddComponent<engine::Text>();
    Child(DebugInfoPanel::kValuePath, row)->AddComponent<engine::Text>();
    row->AddComponent<engine::Button>();
    row->SetActive(false);
    return row;
  }
  static std::string TextOf(const engine::Ref<engine::Transform>& row, const char* path) {
    return row->Find(path)->gameObject()->GetComponent<engine::Text>()->text();
  }
};

TEST_F(DebugPanelsTest, RowsAreDrawnAndFollowTheirUpdatersOnlyWhileTheSwitchIsOn) {
  auto panel = engine::GameObject::Create("Info")->AddComponent<DebugInfoPanel>();
  panel->rowPrefab = RowPrefab();
  int n = 0;
  panel->AddRow("frames", "0", [&](std::string& v) { v = std::to_string(++n); });
  panel->AddRow("fixed", "same", nullptr);
  ASSERT_EQ(panel->transform()->childCount(), 2);
  engine::Ref<engine::Transform> row = panel->transform()->GetChild(0);
  EXPECT_EQ(TextOf(row, DebugInfoPanel::kLabelPath), "frames");
  Frame();
  EXPECT_EQ(TextOf(row, DebugInfoPanel::kValuePath), "1");
  DebugSwitch::SetOn(false);
  Frame();
  EXPECT_EQ(TextOf(row, DebugInfoPanel::kValuePath), "1") << "kept while the switch is off";
  DebugSwitch::SetOn(true);
  Frame();
  EXPECT_EQ(TextOf(row, DebugInfoPanel::kValuePath), "2");
  EXPECT_EQ(TextOf(panel->transform()->GetChild(1), DebugInfoPanel::kValuePath), "same");
}

TEST_F(DebugPanelsTest, ButtonsRunTheirActionsAndTabsShowTheirPages) {
  auto go = engine::GameObject::Create("Tabs");
  auto panel = go->AddComponent<DebugTabPanel>();
  panel->rowPrefab = RowPrefab();
  int pressed = 0;
  panel->AddButton("one", [&] { ++pressed; });
  panel->AddButton("text only", nullptr);
  engine::PointerEventData click;
  panel->transform()->GetChild(0)->gameObject()->GetComponent<engine::Button>()->OnPointerClick(click);
  panel->transform()->GetChild(1)->gameObject()->GetComponent<engine::Button>()->OnPointerClick(click);
  panel->Press(0);
  EXPECT_EQ(pressed, 2);

  auto tabs = Child(DebugTabPanel::kTabsPath, go);
  auto pages = Child(DebugTabPanel::kPagesPath, go);
  std::vector<engine::Ref<engine::Toggle>> toggles;
  for (const char* name : {"A", "B"}) {
    toggles.push_back(Child(name, tabs)->AddComponent<engine::Toggle>());
    toggles.back()->SetIsOnWithoutNotify(false);
    Child(name, pages)->SetActive(false);
  }
  panel->BuildTabs();
  ASSERT_EQ(panel->GetPages().size(), 2u);
  EXPECT_TRUE(panel->GetPages()[0]->activeSelf()) << "page 0 at once";
  toggles[1]->SetIsOn(true);
  EXPECT_TRUE(panel->GetPages()[1]->activeSelf());
  panel->ShowPage(2, true);  // past the last page: nothing
  toggles[1]->SetIsOn(false);
  EXPECT_FALSE(panel->GetPages()[1]->activeSelf());
}

}  // namespace
}  // namespace kestrel::util
