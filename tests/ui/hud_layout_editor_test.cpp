#include "ui/HudLayoutEditor.h"

#include <gtest/gtest.h>

#include "UiTestBase.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "ui/AlertQueue.h"
#include "ui/LanguageManager.h"
#include "util/HudLayoutElement.h"

namespace kestrel::ui {
namespace {

using engine::Vector2;

class HudLayoutEditorTest : public testing::UiTestBase {
 protected:
  HudLayoutEditorTest() {
    util::HudLayoutStore::GetInstance().Reset();
    util::HudLayoutStore::GetInstance().SetSaver([this](const util::HudLayoutData& data) {
      saved.push_back(data);
      util::HudLayoutStore::GetInstance().SetData(std::make_shared<util::HudLayoutData>(data));
      return true;
    });
    // The area: 1000 x 500 around the canvas centre.
    root = Child("Editor");
    engine::RectTransform::Of(root)->SetSizeDelta({1000, 500});
    Child(HudLayoutEditorView::kDragLayerPath, root);
    auto panelObject = Child(HudLayoutEditorView::kPanelPath, root);
    for (const char* name : {HudLayoutEditPanel::kAlphaSlider, HudLayoutEditPanel::kScaleSlider}) {
      auto slider = Child(name, panelObject)->AddComponent<engine::Slider>();
      slider->SetMaxValue(2);
    }
    for (const char* name : {HudLayoutEditPanel::kAlphaLabel, HudLayoutEditPanel::kScaleLabel}) {
      Child(name, panelObject)->AddComponent<engine::Text>();
    }
    for (const char* name : {HudLayoutEditPanel::kLeft, HudLayoutEditPanel::kRight, HudLayoutEditPanel::kUp,
                             HudLayoutEditPanel::kDown}) {
      Child(name, panelObject)->AddComponent<engine::Button>();
    }
    panelObject->AddComponent<HudLayoutEditPanel>();
    for (const char* name : {HudLayoutEditorView::kSaveButtonPath, HudLayoutEditorView::kResetButtonPath,
                             HudLayoutEditorView::kCloseButtonPath}) {
      Child(name, root)->AddComponent<engine::Button>();
    }
    a = Widget("A", 5, {100, 0});
    none = Widget("NoKey", -1, {0, 100});
    b = Widget("B", 3, {-100, 0});
    b->gameObject()->AddComponent<engine::Button>();
    Frame();
    view.SetGameObject(root);
    view.SetUp();
  }
  ~HudLayoutEditorTest() override {
    AlertQueue::GetInstance().Release();
    util::HudLayoutStore::GetInstance().SetSaver(nullptr);
    util::HudLayoutStore::GetInstance().Reset();
  }
  engine::Ref<util::HudLayoutElement> Widget(const char* name, int32_t key, Vector2 at) {
    auto go = Child(name, root);
    engine::RectTransform::Of(go)->SetSizeDelta({100, 50});
    engine::RectTransform::Of(go)->SetAnchoredPosition(at);
    auto element = go->AddComponent<util::HudLayoutElement>();
    element->key = key;
    return element;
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

  engine::Ref<engine::GameObject> root;
  engine::Ref<util::HudLayoutElement> a, none, b;
  HudLayoutEditorView view;
  std::vector<util::HudLayoutData> saved;
};

TEST_F(HudLayoutEditorTest, SetUpSelectsTheLowestKeyAndPanelPushesNeverMarkDirty) {
  ASSERT_EQ(view.GetItems().size(), 3u);
  EXPECT_EQ(view.GetSelected(), ItemOf(b)) << "3 before 5; -1 ranks last";
  EXPECT_FLOAT_EQ(ItemOf(b)->GetHighlight()->color().a, 1.0f);
  EXPECT_FLOAT_EQ(ItemOf(a)->GetHighlight()->color().a, 0.0f);
  EXPECT_FLOAT_EQ(ItemOf(a)->GetHighlight()->color().g, 0.92156863f) << "the highlight takes the yellow";
  EXPECT_FALSE(b->gameObject()->GetComponent<engine::Button>()->enabled()) << "the widget's own touches are off";
  EXPECT_EQ(b->transform()->parent()->gameObject()->name(), HudLayoutEditorView::kDragLayerPath);
  EXPECT_FALSE(view.IsDirty());

  HudLayoutEditPanel* panel = view.GetPanel();
  view.SyncPanel(0.555f, 1.0f);
  EXPECT_EQ(panel->GetAlphaLabel()->text(), "55%");
  EXPECT_FALSE(view.IsDirty()) << "pushed values";
  EXPECT_FLOAT_EQ(b->Value().alpha, 0.555f);

  engine::PointerEventData press;
  ItemOf(a)->OnPointerDown(press);
  EXPECT_EQ(view.GetSelected(), ItemOf(a));
  EXPECT_EQ(b->transform()->parent()->gameObject(), root) << "the old one goes home";
  EXPECT_FALSE(view.IsDirty()) << "a selection syncs the panel";

  panel->GetScaleSlider()->SetValue(1.5f);  // by hand
  EXPECT_TRUE(view.IsDirty());
  EXPECT_FLOAT_EQ(a->Value().scale, 1.5f);
  panel->Nudge({0, -1});
  EXPECT_EQ(a->Value().offset, Vector2(0, -10));
}

TEST_F(HudLayoutEditorTest, OnlyValuesAwayFromTheDefaultAreSaved) {
  view.MoveSelected({30, 0});
  view.MoveSelected({-30, 0});
  view.SetSelectedAlpha(1.000005f);
  ItemOf(a)->SetValue({0.5f, 1.0f, {}});
  view.Save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].values.size(), 1u);
  EXPECT_EQ(saved[0].values.count(5), 1u);
  EXPECT_FALSE(view.IsDirty());
  EXPECT_TRUE(util::HudLayoutStore::GetInstance().HasCustomLayout());
}

TEST_F(HudLayoutEditorTest, TheSelectedWidgetIsHeldInsideTheAreaFromTheLeft) {
  view.MoveSelected({-2000, 0});
  view.OnUpdate();
  EXPECT_NEAR(LeftEdge(b), AreaLeft(), 1e-3);

  // Wider than the area: aligned on its left edge.
  engine::RectTransform::Of(b->gameObject())->SetSizeDelta({1400, 50});
  view.MoveSelected({500, 0});
  view.ClampSelected();
  EXPECT_NEAR(LeftEdge(b), AreaLeft(), 1e-3);
}

TEST_F(HudLayoutEditorTest, ClosingAsksOnlyAfterChangesAndCloseOnlyRestoresTheStore) {
  util::HudLayoutStore::GetInstance().SetData(nullptr);
  view.RequestClose();
  EXPECT_EQ(AlertQueue::GetInstance().Count(), 0) << "no changes: closed at once";
  EXPECT_TRUE(view.IsClosing());

  view.OnShow({});
  EXPECT_FALSE(view.IsClosing());
  view.MoveSelected({25, 0});
  view.OnUpdate();
  view.RequestClose();
  AlertRequestPtr ask = AlertQueue::GetInstance().Current();
  ASSERT_NE(ask, nullptr);
  LanguageManager& texts = LanguageManager::GetInstance();
  EXPECT_EQ((std::vector<std::string>{ask->title, ask->message, ask->firstLabel, ask->secondLabel}),
            (std::vector<std::string>{texts.GetText(50411), texts.GetText(50412), texts.GetText(50400),
                                      texts.GetText(50413)}));
  ask->closeAction();
  EXPECT_EQ(b->Value().offset, Vector2(25, 0)) << "dismissed: the editor stays";
  ask->secondAction();
  EXPECT_EQ(b->Value().offset, Vector2(0, 0)) << "unsaved edits vanish";
  EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace kestrel::ui
