// The quick message ring and list in a fixture battle: slots by angle, the
// highlight, the local team's list, and a ring without slots.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "support/LogCapture.h"
#include "ui/battle/QuickMessages.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;

class QuickMessages : public BattleHudTest {
 protected:
  QuickMessages() {
    std::vector<config::ConfigRow67> rows;
    // Team 1's messages 101 to 108 listed in reverse sort order; team 2's 201 and 202.
    for (int i = 0; i < 8; ++i) {
      config::ConfigRow67 r;
      r.SetId(i + 1);
      r.SetLabelTextId(108 - i);
      r.SetTeam(1);
      r.SetSortOrder(8 - i);
      rows.push_back(r);
    }
    for (int i = 0; i < 2; ++i) {
      config::ConfigRow67 r;
      r.SetId(20 + i);
      r.SetLabelTextId(201 + i);
      r.SetTeam(2);
      r.SetSortOrder(i + 1);
      rows.push_back(r);
    }
    auto table = std::make_shared<config::ConfigTable67>();
    table->SetRows(rows);
    saved = config::ConfigTables::GetConfigTable67();
    config::ConfigTables::SetConfigTable67(table);
  }
  ~QuickMessages() override { config::ConfigTables::SetConfigTable67(saved); }
  engine::Ref<QuickMessageWheel> Wheel(int slots) {
    auto object = HudChild(canvas, "Wheel");
    auto wheel = object->AddComponent<QuickMessageWheel>();
    wheel->pointer = HudChild(object, "Pointer")->transform();
    for (int i = 0; i < slots; ++i) {
      auto slot = HudChild(object, "Slot");
      slot->AddComponent<engine::Text>();
      wheel->items.push_back(slot->AddComponent<LocalizedText>());
    }
    return wheel;
  }
  std::shared_ptr<config::ConfigTable67> saved;
};

TEST_F(QuickMessages, AnglesPickSlotsCounterClockwiseFromTheTop) {
  AddLocal(1, "Rook");
  auto wheel = Wheel(8);
  Frame(0.01);
  EXPECT_EQ(wheel->items[0]->GetTextId(), 101) << "the local team's messages in their sort order";
  EXPECT_EQ(wheel->items[7]->GetTextId(), 108);
  struct Case {
    float angle;
    int slot;
  };
  for (const Case& c : {Case{90, 2}, Case{270, 6}, Case{350, 0}, Case{10, 0}, Case{30, 1}}) {
    wheel->SetAngle(c.angle);
    EXPECT_EQ(wheel->selectedIndex(), c.slot) << c.angle;
  }
  EXPECT_EQ(wheel->GetSelectedId(), 102);
  EXPECT_EQ(wheel->items[1]->GetLabel()->color(), wheel->highlight);
  EXPECT_NE(wheel->items[0]->GetLabel()->color(), wheel->highlight) << "the previous slot loses its highlight";
  wheel->SetSelecting(false);
  EXPECT_FALSE(wheel->pointer->gameObject()->activeSelf());
  EXPECT_NE(wheel->items[1]->GetLabel()->color(), wheel->highlight);
  wheel->SetSelecting(true);
  EXPECT_TRUE(wheel->pointer->gameObject()->activeSelf());
}

TEST_F(QuickMessages, TheOtherTeamsListAndAWheelWithoutSlots) {
  AddLocal(2, "Wren");
  auto object = HudChild(canvas, "List");
  auto builder = object->AddComponent<QuickMessageListBuilder>();
  auto prefab = HudChild(nullptr, "Item");
  prefab->AddComponent<engine::Text>();
  prefab->AddComponent<LocalizedText>();
  builder->itemPrefab = prefab->AddComponent<QuickMessageItem>();
  Frame(0.01);
  ASSERT_EQ(object->transform()->childCount(), 2);
  auto first = object->transform()->GetChild(0)->gameObject()->GetComponent<QuickMessageItem>();
  EXPECT_EQ(first->id(), 201);
  int fired = 0;
  first->selected().AddListener([&](int id) { fired = id; });
  first->Fire();
  EXPECT_EQ(fired, 201);

  kestrel::testing::LogCapture log;
  auto empty = Wheel(0);
  empty->SetAngle(45);
  empty->Select(3);
  EXPECT_EQ(empty->selectedIndex(), 0);
  EXPECT_LE(log.Count(engine::LogType::Error, "no message slots"), 1u);
}

}  // namespace
}  // namespace kestrel::ui::testing
