// The team panel: which record it shows and the five member slots.

#include <gtest/gtest.h>

#include <vector>

#include "app/panels/TeamPanel.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "support/FrameDriver.h"

namespace kestrel::app {
namespace {

// Stands in for a real member slot: it writes the member it is told to show into its own place in
// the test's vector. It holds that vector by reference, so the vector must outlive the slots.
struct Slot final : ITeamMemberSlot {
  explicit Slot(std::vector<const TeamMember*>& seen, size_t i) : seen_(seen), i_(i) {}
  void Show(const TeamMember* member) override { seen_[i_] = member; }
  std::vector<const TeamMember*>& seen_;
  size_t i_;
};

TEST(TeamPanelTest, AThreeMemberRecordLeavesTheLastTwoSlotsEmpty) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  // Filled with a non-null marker that is only compared, never dereferenced. A null found later
  // proves that the slot was really told to show nobody.
  std::vector<const TeamMember*> seen(5, reinterpret_cast<const TeamMember*>(1));
  size_t made = 0;
  // Set before the panel is added, because the panel has made its slots by the time made is
  // checked. The counter gives them indices 0 to 4 in the order of creation.
  TeamPanel::OwnSideFactory() = [&](engine::GameObject&) { return std::make_unique<Slot>(seen, made++); };
  TeamData& data = TeamData::GetInstance();
  data.a = TeamRecord{1, 1, 7, {{1, "a"}, {2, "b"}, {3, "c"}}};
  data.b = TeamRecord{0, 2, 3, {}};
  TeamData::TeamMode() = 0;

  auto root = engine::GameObject::Create("panel");
  auto slots = engine::GameObject::Create(TeamPanel::kSlotsPath);
  slots->transform()->SetParent(root->transform());
  for (int i = 1; i <= 5; ++i) engine::GameObject::Create(std::to_string(i))->transform()->SetParent(slots->transform());
  engine::Ref<TeamPanel> panel = root->AddComponent<TeamPanel>();
  panel->tint = root->AddComponent<engine::Image>();
  panel->score = engine::GameObject::Create("score")->AddComponent<engine::Text>();
  ASSERT_EQ(made, 5u);
  panel->Refresh();
  EXPECT_EQ(panel->record, &data.a);  // own side, mode 0
  // The third member is at index 2; with three members, indices 3 and 4 must be cleared.
  EXPECT_EQ(seen[2], &data.a.members[2]);
  EXPECT_EQ(seen[3], nullptr);
  EXPECT_EQ(seen[4], nullptr);
  EXPECT_EQ(panel->tint->color(), TeamPanel::kSideOneColor);
  EXPECT_EQ(panel->score->text(), "7");
  TeamData::TeamMode() = 1;
  EXPECT_EQ(&panel->GetRecord(), &data.b);
  // In mode 1 the own side reads b, and the other side reads a.
  panel->otherSide = true;
  EXPECT_EQ(&panel->GetRecord(), &data.a);

  TeamData::TeamMode() = 0;
  // The factory refers to locals of this test, so it must not stay set after they are gone.
  TeamPanel::OwnSideFactory() = nullptr;
  data.a = {};
  data.b = {};
  // The score object was never parented to the panel, so destroying the root would not take it
  // along.
  engine::Object::DestroyImmediate(panel->score->gameObject().get());
  engine::Object::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace kestrel::app
