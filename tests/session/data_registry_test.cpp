/*
 * Checks two process-wide stores that are addressed by player id: a registry that files shared
 * entries by id and class, and a notifier that calls handlers subscribed to an id and event pair.
 * The registry tests go through a fixture that empties the singleton afterwards. The notifier test
 * has no fixture, so it has to take its own handlers off again before its locals go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventIds.h"
#include "session/DataRegistry.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

// Three classes, one derived from another, show that the exact class of an entry is part of its
// key.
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

TEST_F(DataRegistryTest, EntriesAreFiledUnderTheirOwnClassPerId) {
  EXPECT_FALSE(registry.Contains(7));
  auto player = std::make_shared<PlayerEntry>();
  registry.Add(7, player);
  registry.Add(7, std::make_shared<OtherEntry>());
  EXPECT_TRUE(registry.Contains(7));
  EXPECT_FALSE(registry.Contains(8));
  EXPECT_EQ(registry.Get<PlayerEntry>(7), player);
  EXPECT_TRUE(registry.Has<OtherEntry>(7));
  EXPECT_EQ(registry.Get<OtherEntry>(8), nullptr);

  // A subclass is filed under its own class, not under its base.
  registry.Add(9, std::make_shared<RankedEntry>());
  EXPECT_EQ(registry.Get<PlayerEntry>(9), nullptr);
  EXPECT_TRUE(registry.Has<RankedEntry>(9));

  kestrel::testing::LogCapture log;
  auto second = std::make_shared<PlayerEntry>();
  // A second entry of the same class takes the first one's place and logs an error. The null entry
  // below logs another, but leaves the stored one alone.
  registry.Add(7, second);
  EXPECT_EQ(registry.Get<PlayerEntry>(7), second);
  EXPECT_EQ(log.Errors(), 1u);
  registry.Add(7, nullptr);
  EXPECT_EQ(log.Errors(), 2u) << "nothing to file is logged";
  EXPECT_EQ(registry.Get<PlayerEntry>(7), second);

  // Removing an id drops the entries of every class under it, here both PlayerEntry and
  // OtherEntry, so the second call finds nothing and returns false.
  EXPECT_TRUE(registry.Remove(7));
  EXPECT_FALSE(registry.Remove(7));
  EXPECT_EQ(registry.Get<PlayerEntry>(7), nullptr);
  EXPECT_FALSE(registry.Has<OtherEntry>(7));
}

TEST(ChangeNotifierTest, ListenersHearOnlyTheirPairInTheOrderAdded) {
  const int first = EventIds::At(81), second = EventIds::At(82);
  ASSERT_EQ(first, 100001);
  std::vector<std::string> heard;
  ChangeNotifier::Handler a([&](int id) { heard.push_back("a" + std::to_string(id)); });
  ChangeNotifier::Handler b([&](int id) { heard.push_back("b" + std::to_string(id)); });
  ChangeNotifier::Handler never([&](int) { heard.push_back("never"); });
  ChangeNotifier::Subscribe(7, first, a);
  ChangeNotifier::Subscribe(7, first, b);
  // Each of these two calls matches only half of the subscribed pair, first the event and then the
  // id, so no handler may run.
  ChangeNotifier::Notify(8, first);
  ChangeNotifier::Notify(7, second);
  EXPECT_TRUE(heard.empty());
  ChangeNotifier::Notify(7, first);
  EXPECT_EQ(heard, (std::vector<std::string>{"a7", "b7"}));

  ChangeNotifier::Unsubscribe(7, first, never);  // never added: nothing changes
  ChangeNotifier::Unsubscribe(7, first, a);
  ChangeNotifier::Notify(7, first);
  EXPECT_EQ(heard.back(), "b7");
  // Two calls were heard before a was removed, and only b adds a third.
  EXPECT_EQ(heard.size(), 3u);
  ChangeNotifier::Unsubscribe(7, first, b);
  EXPECT_EQ(ChangeNotifier::HandlerCount(7, first), 0u);
  ChangeNotifier::Notify(7, first);
  EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace kestrel::session
