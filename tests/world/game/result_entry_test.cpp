// A result entry made from a real character: its spawn info's name, rows and
// skins, and its two loadout items' ids.

#include <gtest/gtest.h>

#include "character/CharacterFixture.h"
#include "character/core/Equipment.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "world/GameMain.h"
#include "world/ShowcaseEntry.h"

namespace kestrel::world::testing {
namespace {

// Borrows the character fixture because the entry is read from a fully created character, with its
// spawn info, config rows and equipment.
class ResultEntryTest : public character::testing::CharacterWorld {};

TEST_F(ResultEntryTest, AnEntryCarriesTheSpawnInfoAndTheLoadoutItems) {
  auto spawn = Spawn(3, 1001, 1002);
  ASSERT_NE(spawn, nullptr);
  std::unique_ptr<character::Character> c = character::Character::Create(*spawn, true);
  ASSERT_NE(c, nullptr);
  // The second loadout item is dereferenced further down, so the test stops here if it is missing.
  ASSERT_NE(c->GetLoadoutEquipment2(), nullptr);

  const ShowcaseEntry entry = ShowcaseEntry::FromCharacter(c.get(), 900);
  EXPECT_EQ(entry.value, 900);
  EXPECT_EQ(entry.displayName, spawn->GetDisplayName());
  EXPECT_EQ(entry.configId, 1);
  EXPECT_EQ(entry.bodyId, spawn->GetCharacterRow()->GetColumn0());
  EXPECT_EQ(entry.skinSetId, -1) << "no skin set among the cosmetics";
  EXPECT_EQ(entry.itemIdA, 10010);
  EXPECT_EQ(entry.itemIdB, c->GetLoadoutEquipment2()->GetItemRow()->GetId());
  // The comparison above would also hold if both ids were 0, the value an entry without a
  // character has for itemIdA, so a real id is demanded as well.
  EXPECT_NE(entry.itemIdB, 0);
  c->Destroy();

  // Without a character the entry still carries the value passed in, and the other fields checked
  // keep their defaults.
  const ShowcaseEntry bare = ShowcaseEntry::FromCharacter(nullptr, 5);
  EXPECT_EQ(bare.value, 5);
  EXPECT_EQ(bare.itemIdA, 0);
  EXPECT_EQ(bare.skinSetId, -1);
}

}  // namespace
}  // namespace kestrel::world::testing
