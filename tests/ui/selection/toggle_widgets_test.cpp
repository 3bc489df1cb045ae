// Step tabs and slot markers: the tint and selection rules, the click with
// the key, and a locked toggle telling the preparation view instead.
#include <gtest/gtest.h>

#include "PrepChildren.h"

#include <any>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/ViewStage.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/ToggleWidgets.h"

namespace kestrel::ui {
namespace {

using testing::Under;

// Stands in for the preparation view and keeps the messages it receives, so a test can count them
// and read their arguments.
struct TitleView : BaseView {
  std::vector<ViewArgs> messages;
  void OnMessage(BaseView*, const ViewArgs& args) override { messages.push_back(args); }
};

// Fixture that builds one object with the children of both the plain and the lockable toggle, so
// either widget can be constructed on it. It also prepares the view manager and the command target
// that a locked toggle needs to send its message.
class ToggleWidgets : public ::testing::Test {
 protected:
  static constexpr int kPrepId = 3;
  ToggleWidgets() {
    Under(root, ToggleWidget::kGraphicPath)->AddComponent<engine::Image>();
    Under(root, ToggleWidget::kSelectedPath);
    for (const char* image : {LockableToggle::kLockPath, LockableToggle::kOpenPath, LockableToggle::kSelectionPath}) {
      Under(root, image)->AddComponent<engine::Image>();
    }
    Under(root, LockableToggle::kLabelPath)->AddComponent<engine::Text>();
    // The type map is static, so earlier bindings are cleared before id 3 is tied to TitleView.
    // The binding lets a message addressed by id find the view, and the registration lets the
    // manager open it.
    ViewTypeMap::Clear();
    ViewTypeMap::Bind<TitleView>(kPrepId);
    views.RegisterView<TitleView>("Title");
    ViewCommands::SetTarget(std::make_shared<ViewCommandTarget>(&views));
  }
  ~ToggleWidgets() override {
    // The views close while the command target and the type map are still in place. The static
    // settings are then reset, with -1 for the preparation view id, so that the next test does not
    // inherit them.
    views.CloseAll(nullptr);
    ViewCommands::SetTarget(nullptr);
    ViewTypeMap::Clear();
    LockableToggle::SetPrepViewId(-1);
    engine::Object::DestroyImmediate(root.get());
  }
  // Sends the click straight to the listener on the graphic child. The fixture adds only an Image
  // there, so a widget must have been constructed on the root before this is called.
  void Click() {
    engine::PointerEventData data;
    root->transform()->Find(ToggleWidget::kGraphicPath)->gameObject()->GetComponent<PointerEventListener>()->OnPointerClick(data);
  }
  engine::Ref<engine::GameObject> root = Under(nullptr, "Tab");
  ViewManager& views = ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage;
};

TEST_F(ToggleWidgets, TheTintIsAppliedOnChangeOrWhenForcedAndClicksPassTheKey) {
  ToggleWidget tab(engine::RectTransform::Of(root), 3);
  EXPECT_EQ(tab.graphic()->color(), (engine::Color{0.5f, 0.5f, 0.5f, 0.5f})) << "not interactable at first";
  std::vector<int> keys;
  // The key travels as std::any and was given as an int, so the cast must name int; another type
  // would throw. The handler is kept in a variable because the same object is needed to remove it
  // later.
  ToggleWidget::ClickHandler handler([&](const std::any& key) { keys.push_back(std::any_cast<int>(key)); });
  tab.AddClickHandler(handler);
  tab.SetInteractable(true, false);
  EXPECT_EQ(tab.graphic()->color(), (engine::Color{1, 1, 1, 1}));
  // A red set from outside acts as a marker: it survives a call that applies nothing and is
  // overwritten by one that does. The second argument of SetInteractable forces the tint even when
  // the state is unchanged.
  tab.graphic()->SetColor(engine::Color{1, 0, 0, 1});
  tab.SetInteractable(true, false);
  EXPECT_EQ(tab.graphic()->color(), (engine::Color{1, 0, 0, 1})) << "unchanged: not applied again";
  tab.SetInteractable(true, true);
  EXPECT_EQ(tab.graphic()->color(), (engine::Color{1, 1, 1, 1})) << "forced";

  tab.SetSelected(true, false);
  EXPECT_TRUE(root->transform()->Find(ToggleWidget::kSelectedPath)->gameObject()->activeSelf());
  Click();
  EXPECT_EQ(keys, std::vector<int>{3});
  tab.RemoveClickHandler(handler);
  Click();
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(ToggleWidgets, ALockedToggleTellsThePreparationViewAndRaisesNothing) {
  // Key 1 is not checked here; the handler only counts clicks, which is enough to tell a raised
  // click from a swallowed one.
  LockableToggle slot(engine::RectTransform::Of(root), 1);
  EXPECT_EQ(slot.graphic()->color(), (engine::Color{0, 0, 0, 1})) << "always black";
  int clicks = 0;
  slot.AddClickHandler(ToggleWidget::ClickHandler([&](const std::any&) { ++clicks; }));
  // The view must be open to receive the message, and the id set next leads to it through the
  // binding made in the fixture.
  views.Open<TitleView>(0, std::any());
  LockableToggle::SetPrepViewId(kPrepId);
  slot.SetLocked(true);
  auto lock = root->transform()->Find(LockableToggle::kLockPath)->gameObject();
  auto open = root->transform()->Find(LockableToggle::kOpenPath)->gameObject();
  EXPECT_TRUE(lock->activeSelf());
  EXPECT_FALSE(open->activeSelf());
  Click();
  EXPECT_EQ(clicks, 0);
  auto* title = views.GetView<TitleView>();
  ASSERT_EQ(title->messages.size(), 1u);
  // The message has two int arguments, in this order; the casts throw if either is sent as another
  // type.
  EXPECT_EQ(std::any_cast<int>(title->messages[0][0]), 8);
  EXPECT_EQ(std::any_cast<int>(title->messages[0][1]), 51407);

  // Both marks are switched on by hand, a state the toggle never sets itself. Locking again must
  // leave the open mark on, which shows that an equal value returns early.
  lock->SetActive(true);
  open->SetActive(true);
  slot.SetLocked(true);
  EXPECT_TRUE(open->activeSelf()) << "the same lock again changes nothing";
  slot.SetLocked(false);
  EXPECT_FALSE(lock->activeSelf());
  Click();
  // The count is 1 and not 2: the click made while locked was dropped, not kept for later.
  EXPECT_EQ(clicks, 1) << "unlocked: the click raises the key";

  // The lockable selection re-applies its highlight even when the base part is skipped.
  slot.SetSelected(false, false);
  // An unselected label turns grey but keeps full alpha, unlike the plain tab's tint, which also
  // halves the alpha.
  EXPECT_EQ(slot.label()->color(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  auto selection = root->transform()->Find(LockableToggle::kSelectionPath)->gameObject();
  selection->SetActive(true);
  slot.SetSelected(false, false);
  EXPECT_FALSE(selection->activeSelf());
  slot.SetSelected(true, false);
  EXPECT_EQ(slot.label()->color(), (engine::Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace kestrel::ui
