// Model controller, zone and durability units over the packed samples, and their rules.

#include <gtest/gtest.h>

#include "SampleTables.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"

namespace kestrel::config {
namespace {

// Checks the scene object rules against sample tables loaded once for the suite. Each test fetches
// rows by id, passes them or null to a rule function, and compares the answer with values known
// from the samples. Where the samples lack a case, a copied row is edited so that the shared
// tables stay as loaded. Objects are the starting point for two paths: through a buff to a zone
// id, and through a piece id to a durability.
class SceneObjects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
};

TEST_F(SceneObjects, ModelControllers) {
  auto rows = ConfigTables::GetConfigTable43();
  // Addresses are compared, so the lookup must return the table's own row and not an equal copy.
  EXPECT_EQ(rows->GetRow(1001), &rows->At(0));
  EXPECT_EQ(rows->GetRow(1003), &rows->At(2));
  EXPECT_EQ(rows->GetRow(1004), nullptr);
  EXPECT_EQ(ItemModelController(false, rows->GetRow(1001)), "controllers/rifle");
  EXPECT_EQ(ItemModelController(true, rows->GetRow(1001)), std::nullopt) << "the item's own controller wins";
  EXPECT_EQ(ItemModelController(false, rows->GetRow(1002)), std::nullopt) << "an empty column 3";
  EXPECT_EQ(ItemModelController(false, nullptr), std::nullopt);

  auto equipment = ConfigTables::GetEquipmentTable();
  const EquipmentRow* rifle = equipment->GetRow(1001);    // loadout kind 0
  // The sample grenade is a loadout item of its own (kind 0); a copy of it of kind 1 stands for the first loadout item.
  const EquipmentRow* sampleGrenade = equipment->GetRow(1002);
  ASSERT_NE(sampleGrenade, nullptr);
  // Loadout kind 0 gives no second controller, even with both rows present and the flag on.
  EXPECT_EQ(HolderModelControllers(rows->GetRow(1002), rows->GetRow(1003), sampleGrenade, true).SecondItem, std::nullopt);
  EquipmentRow kindOne = *sampleGrenade;
  kindOne.SetLoadoutKind(1);
  const EquipmentRow* grenade = &kindOne;
  HolderControllers a = HolderModelControllers(rows->GetRow(1001), rows->GetRow(1003), rifle, true);
  EXPECT_EQ(a.FirstItem, "controllers/rifle");
  EXPECT_EQ(a.SecondItem, std::nullopt) << "the first item's loadout kind is 0";
  EXPECT_EQ(a.Character, "controllers/rifle_holder");
  HolderControllers b = HolderModelControllers(rows->GetRow(1002), rows->GetRow(1003), grenade, true);
  EXPECT_EQ(b.SecondItem, "controllers/pistol");
  // The same rows and kind as in b, but with the flag off: kind 1 alone is not enough for a second
  // controller.
  EXPECT_EQ(HolderModelControllers(rows->GetRow(1002), rows->GetRow(1003), grenade, false).SecondItem, std::nullopt);
  HolderControllers c = HolderModelControllers(rows->GetRow(1003), nullptr, grenade, true);
  // This differs from ItemModelController, where an empty text counts as no controller.
  EXPECT_EQ(c.Character, "") << "column 2 is taken as it is, even empty";
  EXPECT_EQ(HolderModelControllers(nullptr, nullptr, nullptr, true).FirstItem, std::nullopt);
}

TEST_F(SceneObjects, Zones) {
  testing::ExpectEndsFound(*ConfigTables::GetConfigTable71(), "ConfigTable71");
  auto objects = ConfigTables::GetPhysicsObjectTable();
  // The raw pointer outlives the temporary shared pointer because the registry keeps its own
  // reference until tables are loaded again or cleared.
  auto buffs = ConfigTables::GetBuffTable().get();
  EXPECT_EQ(ZoneIdOf(*objects->GetRow(301), buffs), 5) << "buff 1's column 9";
  EXPECT_EQ(ZoneIdOf(*objects->GetRow(302), buffs), 0) << "no buff ids";

  auto zones = ConfigTables::GetConfigTable68().get();
  auto zone = BuildZone(zones, 5, {1, 0, 0}, engine::Quaternion::identity());  // r = 2
  ASSERT_TRUE(zone);
  EXPECT_FLOAT_EQ(zone->Radius, 2.0f);
  // For radius 2 the box is 4 by 2 by 4. Its centre lies half the height, 1, above the given
  // position, so the box stands on that point.
  EXPECT_EQ(zone->BoxSize, (engine::Vector3{4, 2, 4}));
  EXPECT_NEAR(zone->BoxCentre.y, 1.0f, 1e-6);
  EXPECT_NEAR(zone->BoxCentre.x, 1.0f, 1e-6);
  auto tilted = BuildZone(zones, 5, {0, 0, 0}, engine::Quaternion::Euler(0, 0, 90));
  ASSERT_TRUE(tilted);
  // A turn of 90 degrees about z takes the up axis (0, 1, 0) to (-1, 0, 0), so the same offset of
  // 1 now shows in x.
  EXPECT_NEAR(tilted->BoxCentre.x, -1.0f, 1e-5) << "along the rotated up axis";
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(BuildZone(zones, 6, {}, engine::Quaternion::identity())) << "an empty column 4 builds nothing";
  EXPECT_FALSE(BuildZone(zones, 9, {}, engine::Quaternion::identity()));
  // One error for the zone with an empty column and one for the id without a row.
  EXPECT_EQ(log.Errors(), 2u);

  EXPECT_EQ(DebugZoneRadii(zones->GetRow(5)), (std::vector<float>{2, 3, 4})) << "elements 0, 2 and 5";
  ConfigRow68 five = zones->GetRow(5)->Clone();
  five.SetRadii(FloatArray{1, 9, 2, 9, 9});
  // Five elements end at index 4, so the radius at index 5 is left out and only those at 0 and 2
  // remain.
  EXPECT_EQ(DebugZoneRadii(&five), (std::vector<float>{1, 2}));
  EXPECT_TRUE(DebugZoneRadii(zones->GetRow(6)).empty());
  EXPECT_TRUE(DebugZoneRadii(nullptr).empty());
}

TEST_F(SceneObjects, Durability) {
  auto objects = ConfigTables::GetPhysicsObjectTable();
  auto pieces = ConfigTables::GetConfigTable71().get();
  // The result is empty when the object's piece has no row, so it is asserted before use.
  auto piece = PieceDurability::Of(*objects->GetRow(302), pieces);  // piece 1: 100
  ASSERT_TRUE(piece);
  EXPECT_FLOAT_EQ(piece->Current(), 100);
  EXPECT_FLOAT_EQ(piece->ShaderValue(), 0);
  // Lowering the value without reaching zero counts as damage; reaching zero destroys the piece.
  EXPECT_EQ(piece->Set(75), PieceDurability::Effect::Damaged);
  // The shader value is the share lost: 1 - 75 / 100 = 0.25, running from 0 when whole to 1 when
  // destroyed.
  EXPECT_FLOAT_EQ(piece->ShaderValue(), 0.25f);
  EXPECT_EQ(piece->Set(0), PieceDurability::Effect::Destroyed);
  EXPECT_FLOAT_EQ(piece->ShaderValue(), 1);
  EXPECT_EQ(piece->Set(10), PieceDurability::Effect::None) << "not lower: stored, no effect";
  EXPECT_FLOAT_EQ(piece->Current(), 10);

  // With a maximum of 0 the share lost has no quotient, so the piece counts as fully worn.
  PieceDurability zero(pieces->GetRow(2)->GetMaxDurability());
  EXPECT_FLOAT_EQ(zero.ShaderValue(), 1.0f) << "a maximum of 0: not a division by zero";
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(PieceDurability::Of(*objects->GetRow(301), pieces)) << "piece 0 has no row";
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel::config
