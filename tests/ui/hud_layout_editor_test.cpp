/*
 * Drives the layout editor through a view opened from its prefab, with the store's saver replaced
 * by one that records each saved layout. Edits enter through the view's own methods, a press on an
 * item, the panel's controls or an item's SetValue, and are read back from the widget's Value().
 * One widget is selected at a time and sits on the drag layer meanwhile. The store, the view
 * manager and the alert queue are shared by the tests, so the fixture clears them when it ends.
 */
#include "ui/HudLayoutEditor.h"

#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "ui/AlertQueue.h"
#include "ui/LanguageManager.h"
#include "support/ViewById.h"
#include "ui/ViewManager.h"
#include "util/HudLayoutElement.h"

namespace kestrel::ui {
namespace {

using engine::Vector2;

/// The editor opened by its id from the shipped prefab, whose mock widgets
/// carry keys 1 to 5; the fixture adds one keyless widget with a button of its own.
class HudLayoutEditorTest : public testing::UiTestBase {
 protected:
  HudLayoutEditorTest() {
    util::HudLayoutStore::GetInstance().Reset();
    // Saving also puts a copy into the store, which is what makes HasCustomLayout() true after a
    // save.
    util::HudLayoutStore::GetInstance().SetSaver([this](const util::HudLayoutData& data) {
      saved.push_back(data);
      util::HudLayoutStore::GetInstance().SetData(std::make_shared<util::HudLayoutData>(data));
      return true;
    });
    kestrel::testing::UseShippedViews(stage);
    // NoKey has to be in the prefab before the view opens, so that the editor collects it along
    // with the five keyed widgets.
    stage.SetMaker([](const std::string& path) {
      auto prefab = kestrel::testing::ShippedViewPrefab(path);
      if (path.ends_with(HudLayoutEditorView::kPrefabName)) {
        auto go = engine::GameObject::Create("NoKey");
        go->transform()->SetParent(prefab->transform()->Find("Mock"), false);
        engine::RectTransform::Of(go)->SetSizeDelta({100, 50});
        go->AddComponent<util::HudLayoutElement>()->key = -1;
        go->AddComponent<engine::Button>();
      }
      return prefab;
    });
    view = kestrel::testing::OpenViewById<HudLayoutEditorView>(0, 0);
    EXPECT_NE(view, nullptr);
    Frame();  // the widgets start
    root = view->gameObject();
    reload = Element("ReloadButton");
    health = Element("HealthBar");
    none = Element("NoKey");
  }
  ~HudLayoutEditorTest() override {
    ViewManager::GetInstance().CloseAll();
    AlertQueue::GetInstance().Release();
    // The saver captures this fixture while the store lives on; left in place, it would point at a
    // destroyed object.
    util::HudLayoutStore::GetInstance().SetSaver(nullptr);
    util::HudLayoutStore::GetInstance().Reset();
  }
  /// A widget by name, wherever the editor holds it now.
  engine::Ref<util::HudLayoutElement> Element(const std::string& name) {
    // The search starts at the root because selecting a widget moves it from Mock to the drag
    // layer.
    for (const auto& e : root->GetComponentsInChildren<util::HudLayoutElement>(true)) {
      if (e->gameObject()->name() == name) return e;
    }
    ADD_FAILURE() << "no widget " << name;
    return nullptr;
  }
  HudLayoutItem* ItemOf(const engine::Ref<util::HudLayoutElement>& e) {
    return e->gameObject()->GetComponent<HudLayoutItem>().get();
  }
  /// The widget's left edge in world units.
  static float LeftEdge(const engine::Ref<util::HudLayoutElement>& e) {
    engine::Vector3 corners[4];
    engine::RectTransform::Of(e->gameObject())->GetWorldCorners(corners);
    return corners[0].x;
  }
  float AreaLeft() const {
    engine::Vector3 corners[4];
    engine::RectTransform::Of(root)->GetWorldCorners(corners);
    return corners[0].x;
  }

  kestrel::testing::ViewStage stage;
  HudLayoutEditorView* view = nullptr;
  engine::Ref<engine::GameObject> root;
  engine::Ref<util::HudLayoutElement> reload, health, none;
  std::vector<util::HudLayoutData> saved;
};

TEST_F(HudLayoutEditorTest, SetUpSelectsTheLowestKeyAndPanelPushesNeverMarkDirty) {
  ASSERT_EQ(view->GetItems().size(), 6u);
  EXPECT_EQ(view->GetSelected(), ItemOf(reload)) << "1 first; -1 ranks last";
  EXPECT_FLOAT_EQ(ItemOf(reload)->GetHighlight()->color().a, 1.0f);
  EXPECT_FLOAT_EQ(ItemOf(health)->GetHighlight()->color().a, 0.0f);
  EXPECT_FLOAT_EQ(ItemOf(health)->GetHighlight()->color().g, 0.92156863f) << "the highlight takes the yellow";
  EXPECT_FALSE(none->gameObject()->GetComponent<engine::Button>()->enabled()) << "the widget's own touches are off";
  EXPECT_EQ(reload->transform()->parent()->gameObject()->name(), HudLayoutEditorView::kDragLayerPath);
  EXPECT_FALSE(view->IsDirty());

  HudLayoutEditPanel* panel = view->GetPanel();
  view->SyncPanel(0.555f, 1.0f);
  // 0.555 is 55.5 percent and shows as 55, so the label cuts the fraction off. The widget still
  // takes the exact 0.555.
  EXPECT_EQ(panel->GetAlphaLabel()->text(), "55%");
  EXPECT_FALSE(view->IsDirty()) << "pushed values";
  EXPECT_FLOAT_EQ(reload->Value().alpha, 0.555f);

  engine::PointerEventData press;
  ItemOf(health)->OnPointerDown(press);
  EXPECT_EQ(view->GetSelected(), ItemOf(health));
  EXPECT_EQ(reload->transform()->parent()->gameObject()->name(), "Mock") << "the old one goes home";
  EXPECT_FALSE(view->IsDirty()) << "a selection syncs the panel";

  // Setting the slider counts as an edit, unlike SyncPanel above, which pushes values to the panel
  // without marking the view dirty.
  panel->GetScaleSlider()->SetValue(1.5f);  // by hand
  EXPECT_TRUE(view->IsDirty());
  EXPECT_FLOAT_EQ(health->Value().scale, 1.5f);
  // One step of the panel is 10 units, so {0, -1} gives an offset of {0, -10}.
  panel->Nudge({0, -1});
  EXPECT_EQ(health->Value().offset, Vector2(0, -10));
}

// The reload widget ends with an offset of 30 - 30 = 0 and an alpha 0.000005 away from 1, close
// enough to count as the default, so key 1 is left out. Only the health widget, key 5, differs and
// is written.
TEST_F(HudLayoutEditorTest, OnlyValuesAwayFromTheDefaultAreSaved) {
  view->MoveSelected({30, 0});
  view->MoveSelected({-30, 0});
  view->SetSelectedAlpha(1.000005f);
  ItemOf(health)->SetValue({0.5f, 1.0f, {}});
  view->Save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].values.size(), 1u);
  EXPECT_EQ(saved[0].values.count(5), 1u);
  EXPECT_FALSE(view->IsDirty());
  EXPECT_TRUE(util::HudLayoutStore::GetInstance().HasCustomLayout());
}

TEST_F(HudLayoutEditorTest, TheSelectedWidgetIsHeldInsideTheAreaFromTheLeft) {
  view->MoveSelected({-2000, 0});
  view->OnUpdate();
  EXPECT_NEAR(LeftEdge(reload), AreaLeft(), 1e-3);

  // Wider than the area, the screen the editor spans: aligned on its left edge.
  engine::RectTransform::Of(reload->gameObject())->SetSizeDelta({2400, 50});
  view->MoveSelected({500, 0});
  view->ClampSelected();
  EXPECT_NEAR(LeftEdge(reload), AreaLeft(), 1e-3);
}

TEST_F(HudLayoutEditorTest, ClosingAsksOnlyAfterChangesAndCloseOnlyRestoresTheStore) {
  // With no data in the store, the later restore goes back to the defaults, hence the expected
  // offset of {0, 0}.
  util::HudLayoutStore::GetInstance().SetData(nullptr);
  view->RequestClose();
  EXPECT_EQ(AlertQueue::GetInstance().Count(), 0) << "no changes: closed at once";
  EXPECT_TRUE(view->IsClosing());

  // Showing the same view again clears its closing state, so the second half starts from an open
  // editor.
  view->OnShow({});
  EXPECT_FALSE(view->IsClosing());
  view->MoveSelected({25, 0});
  view->OnUpdate();
  view->RequestClose();
  AlertRequestPtr ask = AlertQueue::GetInstance().Current();
  ASSERT_NE(ask, nullptr);
  LanguageManager& texts = LanguageManager::GetInstance();
  EXPECT_EQ((std::vector<std::string>{ask->title, ask->message, ask->firstLabel, ask->secondLabel}),
            (std::vector<std::string>{texts.GetText(50411), texts.GetText(50412), texts.GetText(50400),
                                      texts.GetText(50413)}));
  // closeAction dismisses the question and leaves the edit of 25 units alone; secondAction drops
  // the edit by going back to the store's layout, without calling the saver.
  ask->closeAction();
  EXPECT_EQ(reload->Value().offset, Vector2(25, 0)) << "dismissed: the editor stays";
  ask->secondAction();
  EXPECT_EQ(reload->Value().offset, Vector2(0, 0)) << "unsaved edits vanish";
  EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace kestrel::ui
