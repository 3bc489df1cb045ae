// Attachment parts from a loadout's part list over the sample part tables:
// which part lands in which slot, the item's own variant, the sight's field
// of view, and rows that are missing.

#include <gtest/gtest.h>

#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "character/core/WeaponPart.h"
#include "config/SampleTables.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Part lists built with Entry go through WeaponItem::SetUpParts, and the tests then read the slots
// back, first directly and then through the field of view they produce. The owner's weight drives
// that view, so one Character is shared by the items of a test and its weight carries over from
// one check to the next. The second test leaves the tables alone and follows a single part's view
// through attach, show, hide and replacement, using a view that records its calls in order.
net::BattleData22 Entry(uint32_t kind, std::optional<uint32_t> own = std::nullopt) {
  net::BattleData22 e;
  e.Field1 = kind;
  if (own) e.Field2 = net::NetU32(*own);
  return e;
}

struct RecordingPartView final : IPartView {
  std::vector<std::string> calls;
  void OnAttached(WeaponPart&) override { calls.push_back("attached"); }
  void OnDetached() override { calls.push_back("detached"); }
  void Show() override { calls.push_back("show"); }
  void Hide() override { calls.push_back("hide"); }
};

class WeaponParts : public ::testing::Test {
 protected:
  // Declared before owner, so the sample tables are in place when the character is built and
  // outlive it when the fixture is destroyed.
  config::testing::ScopedSampleTables tables;
  Character owner;
};

TEST_F(WeaponParts, PartsLandInTheirKindsSlotAndTheSightSetsTheAimedView) {
  WeaponItem rifle(10010, &owner);  // its own variant of the sight is 3501
  EXPECT_EQ(rifle.GetParts(), nullptr);
  rifle.SetUpParts(net::NetArray<net::BattleData22>{});
  EXPECT_EQ(rifle.GetParts(), nullptr) << "an empty list changes nothing";

  kestrel::testing::LogCapture log;
  // 3602 fills slot 1 and 3601 the sight's slot. 3605 comes twice: with its own id 9999, which has
  // no row, it logs one error and is skipped, and with 3521 it fills slot 5.
  rifle.SetUpParts({Entry(3602), Entry(3601), Entry(3605, 9999), Entry(3605, 3521)});
  EXPECT_EQ(log.Count(engine::LogType::Error, "9999"), 1u) << log.Dump();
  ASSERT_NE(rifle.GetParts(), nullptr);
  ASSERT_NE(rifle.GetSlotPart1(), nullptr);
  EXPECT_EQ(rifle.GetSlotPart1()->GetPartRow()->GetId(), 3510) << "the kind's default";
  ScopePart* scope = rifle.GetScopePart();
  ASSERT_NE(scope, nullptr) << "kind 3 in slot 2";
  EXPECT_EQ(scope->GetPartRow()->GetId(), 3501) << "the item's own variant of the part";
  EXPECT_EQ(scope->GetOwnerWeapon(), &rifle);
  ASSERT_NE(rifle.GetSlotPart5(), nullptr) << "the part after the missing one is still made";
  EXPECT_EQ(rifle.GetSlotPart5()->GetPartRow()->GetId(), 3521);
  EXPECT_EQ(rifle.GetSlotPart2(), nullptr);
  // Slot 2 holds the ScopePart, so asking for it as another part type throws instead of returning
  // null.
  EXPECT_THROW(rifle.GetPartAs<SlotPart1>(2), std::bad_cast);

  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  EXPECT_FLOAT_EQ(rifle.GetFieldOfViewA(), s.DefaultFieldOfView) << "no weight";
  owner.SetWeight(0.47f);
  // The weight is not used as a plain factor: 0.47 must give exactly half the way from the default
  // view to 40.
  EXPECT_FLOAT_EQ(rifle.GetFieldOfViewA(), s.DefaultFieldOfView + (40.0f - s.DefaultFieldOfView) * 0.5f);
  owner.SetWeight(1.0f);
  EXPECT_FLOAT_EQ(rifle.GetFieldOfViewB(), 30.0f);
  EXPECT_EQ(rifle.GetAimOffset(), engine::Vector2(0.0f, -1.0f)) << "a sight is mounted";

  WeaponItem bare(10030, &owner);
  // The owner's weight is still 1 here, so this is the fully aimed view of an item with no parts.
  EXPECT_FLOAT_EQ(bare.GetFieldOfViewA(), s.DefaultAimFieldOfView) << "the iron sight without a scope";
}

TEST_F(WeaponParts, APartsViewHearsAttachShowAndHide) {
  WeaponItem rifle(10010, &owner);
  rifle.SetUpParts({Entry(3602)});
  RecordingPartView view, other;
  WeaponPart& part = *rifle.GetSlotPart1();
  part.SetView(&view);
  // Setting the view that is already set must do nothing, which is why the expected calls hold a
  // single "attached" and no "detached" between.
  part.SetView(&view);
  rifle.RefreshParts();
  rifle.HideParts();
  part.SetView(&other);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"attached", "show", "hide", "detached"}));
  EXPECT_EQ(other.calls, std::vector<std::string>{"attached"});
  // The views are declared after the rifle and so are destroyed before it; clearing the view keeps
  // the part from holding a pointer to a dead one.
  part.SetView(nullptr);
}

}  // namespace
}  // namespace kestrel::character
