// The countdown over a button and the number-and-fill widget.
#include <gtest/gtest.h>

#include "ui/UiTestBase.h"
#include "ui/framework/CountWidgets.h"

namespace kestrel::ui::testing {
namespace {

using engine::GameObject;

// Both widgets work on images and texts placed below a root object. The overlay is a plain object
// that is bound to its root and then driven by Start, Update and Stop with an owner number, while
// the counter is a component on the root and finds its children itself.
class CountWidgets : public UiTestBase {};

TEST_F(CountWidgets, CooldownOverlayRunsForItsOwner) {
  auto root = GameObject::Create("Cooldown");
  auto fill = Child("Fill", root)->AddComponent<engine::Image>();
  // The label sits one level deeper than the fill, so Bind has to look beyond direct children.
  auto label = Child("Label", Child("Inner", root))->AddComponent<engine::Text>();
  CooldownOverlay overlay;
  overlay.Bind(root->transform());
  EXPECT_EQ(overlay.fillImage(), fill);
  EXPECT_EQ(overlay.label(), label);
  EXPECT_FALSE(root->activeSelf());

  const uint64_t owner = 1, other = 2;
  overlay.Start(owner, 0);
  EXPECT_FALSE(overlay.IsActive()) << "no run of zero seconds";
  overlay.Start(owner, 2.5f);
  EXPECT_TRUE(root->activeSelf());
  // 0.5 of 2.5 seconds have passed: the fill shows the elapsed share, 0.2, and the label the 2
  // seconds left.
  overlay.Update(0.5f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.2f);
  EXPECT_EQ(label->text(), "2");
  overlay.Stop(other);
  EXPECT_TRUE(overlay.IsActive()) << "another owner cannot stop it";
  // 0.5 seconds remain, shown rounded up as 1.
  overlay.Update(1.5f);
  EXPECT_EQ(label->text(), "1");
  // Exactly zero remains here and the overlay is still active; only the next update goes past the
  // end.
  overlay.Update(0.5f);
  EXPECT_TRUE(overlay.IsActive());
  overlay.Update(0.1f);
  EXPECT_FALSE(overlay.IsActive()) << "hidden once the time is used up";

  overlay.Start(other, 5);
  overlay.Stop(other);
  EXPECT_FALSE(root->activeSelf());
  EXPECT_EQ(overlay.Remaining(), 0);
}

TEST_F(CountWidgets, TheCounterShowsItsNumberAndAClampedFill) {
  auto widget = GameObject::Create("Widget");
  auto fill = Child("Fill", widget)->AddComponent<engine::Image>();
  auto count = Child("Count", widget)->AddComponent<engine::Text>();
  auto counter = widget->AddComponent<CountFillWidget>();
  counter->SetFill(1.7f);
  EXPECT_EQ(fill->fillAmount(), 1.0f);
  counter->SetFill(-2);
  EXPECT_EQ(fill->fillAmount(), 0.0f);
  counter->SetCount(7, true);
  EXPECT_EQ(count->text(), "7");
  counter->SetCount(7, false);
  EXPECT_EQ(count->text(), "");
}

}  // namespace
}  // namespace kestrel::ui::testing
