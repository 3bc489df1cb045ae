#include <gtest/gtest.h>

#include "session/DataRegistry.h"

namespace kestrel::session {
namespace {

struct PlayerEntry : DataEntry {
  int level = 0;
};
struct RankedEntry : PlayerEntry {};
struct OtherEntry : DataEntry {};

class DataRegistryTest : public ::testing::Test {
 protected:
  ~DataRegistryTest() override { registry.Clear(); }
  DataRegistry& registry = DataRegistry::GetInstance();
};

TEST_F(DataRegistryTest, TypedReadsFindTheEntryOfTheirType) {
  auto player = std::make_shared<PlayerEntry>();
  player->level = 12;
  registry.Set(7, player);
  registry.Set(7, std::make_shared<OtherEntry>());

  EXPECT_EQ(registry.Get<PlayerEntry>(7), player);
  EXPECT_TRUE(registry.Contains<PlayerEntry>(7));
  EXPECT_NE(registry.Get<OtherEntry>(7), nullptr);
}

TEST_F(DataRegistryTest, AbsentIdOrTypeGivesNullAndFalse) {
  registry.Set(7, std::make_shared<OtherEntry>());
  EXPECT_EQ(registry.Get<PlayerEntry>(7), nullptr);  // the id exists, the type does not
  EXPECT_FALSE(registry.Contains<PlayerEntry>(7));
  EXPECT_EQ(registry.Get<OtherEntry>(8), nullptr);
  EXPECT_FALSE(registry.Contains<OtherEntry>(8));
}

TEST_F(DataRegistryTest, SoftConversionOfWhatIsStoredUnderAType) {
  // Stored under PlayerEntry: a derived object reads as a PlayerEntry, an unrelated one as null.
  registry.Set(1, typeid(PlayerEntry), std::make_shared<RankedEntry>());
  registry.Set(2, typeid(PlayerEntry), std::make_shared<OtherEntry>());
  EXPECT_NE(registry.Get<PlayerEntry>(1), nullptr);
  EXPECT_EQ(registry.Get<PlayerEntry>(2), nullptr);
  EXPECT_TRUE(registry.Contains<PlayerEntry>(2));
}

TEST_F(DataRegistryTest, NullEntryAndRemoveDropTheEntry) {
  registry.Set(3, std::make_shared<PlayerEntry>());
  registry.Set(3, std::shared_ptr<PlayerEntry>());
  EXPECT_FALSE(registry.Contains<PlayerEntry>(3));
  registry.Set(3, std::make_shared<PlayerEntry>());
  registry.Remove(3, typeid(PlayerEntry));
  EXPECT_EQ(registry.Get<PlayerEntry>(3), nullptr);
}

}  // namespace
}  // namespace kestrel::session
