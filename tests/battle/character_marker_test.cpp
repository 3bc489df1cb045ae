// The character marker over a hand-made widget.

#include <gtest/gtest.h>

#include "battle/markers/CharacterMarker.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "support/FrameDriver.h"

namespace kestrel::battle {
namespace {

// Target whose visibility, icon and label a test changes between updates. Fill and colours are
// fixed at values that differ from a fresh widget's, so a match shows that the marker wrote them.
struct Target final : ICharacterMarkerTarget {
  bool shown = true;
  bool identified = true;
  std::string icon;
  std::optional<std::string> label = "Ann";
  float GetFill() const override { return 0.25f; }
  bool IsShown() const override { return shown; }
  std::optional<std::string> GetLabel() const override { return label; }
  engine::Color GetLabelColor() const override { return engine::Color::red(); }
  std::string GetIconName() const override { return icon; }
  bool IsIdentified() const override { return identified; }
  engine::Color GetTint() const override { return engine::Color::cyan(); }
};

// Makes a named child. The marker is given just the root, so the names must be the marker's own
// path constants for it to find the parts.
engine::Ref<engine::GameObject> Child(const engine::Ref<engine::GameObject>& parent, const char* name) {
  auto go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform());
  return go;
}

TEST(CharacterMarkerTest, AHiddenTargetChangesNothingElseAndAShownOneFillsTheWidget) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  auto root = engine::GameObject::Create("marker");
  auto tint = Child(root, CharacterMarker::kTintPath)->AddComponent<engine::Image>();
  auto portrait = Child(root, CharacterMarker::kPortraitPath);
  Child(portrait, "Text")->AddComponent<engine::Text>();
  auto fill = Child(root, CharacterMarker::kFillPath)->AddComponent<engine::Image>();
  auto label = Child(root, CharacterMarker::kLabelPath)->AddComponent<engine::Text>();
  Target target;
  // The widget tree has to be complete before Setup. The marker keeps reading the target through
  // the pointer, so later changes to it show up with the next Update.
  CharacterMarker marker(&target, root);
  marker.Setup();

  target.shown = false;
  marker.Update();
  // Hiding is done by scaling the root to zero. The text is still empty and the fill still 1,
  // which shows that the update stopped before reading the rest of the target.
  EXPECT_EQ(root->transform()->localScale(), (engine::Vector3{0, 0, 0}));
  EXPECT_EQ(label->text(), "");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);

  target.shown = true;
  marker.Update();
  EXPECT_EQ(label->text(), "Ann");
  EXPECT_EQ(label->color(), engine::Color::red());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.25f);
  // Tint and portrait exclude each other: without an icon name the tint image is shown in its
  // colour, and with one the portrait takes its place.
  EXPECT_TRUE(tint->gameObject()->activeSelf());
  EXPECT_EQ(tint->color(), engine::Color::cyan());
  EXPECT_FALSE(portrait->activeSelf());
  target.icon = "sniper";
  target.label.reset();
  marker.Update();
  EXPECT_FALSE(tint->gameObject()->activeSelf());
  EXPECT_TRUE(portrait->activeSelf());
  // A missing label clears the text; the earlier "Ann" must not stay.
  EXPECT_EQ(label->text(), "");
  marker.Destroy();
}

}  // namespace
}  // namespace kestrel::battle
