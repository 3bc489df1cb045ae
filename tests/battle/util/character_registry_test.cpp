/*
 * Drives a CharacterRegistry with members that write "t", "l" or "r" plus their name into a shared
 * log on Tick, LateTick and Release. The order of the entries shows what a pass did when members
 * change the registry from inside their own Tick, through the onTick hook. Members are locals held
 * by plain pointer, so they must outlive the calls made on them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "battle/util/CharacterRegistry.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

struct Member : RegistryMember {
  Member(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void Tick() override {
    log->push_back("t" + name);
    if (onTick) onTick();
  }
  void LateTick() override { log->push_back("l" + name); }
  void Release() override { log->push_back("r" + name); }
  std::vector<std::string>* log;
  std::string name;
  std::function<void()> onTick;
};

using Log = std::vector<std::string>;

TEST(CharacterRegistryTest, RemovalsDuringAPassAreSkippedAndCompactedAfter) {
  Log log;
  CharacterRegistry registry;
  Member a(&log, "a"), b(&log, "b"), c(&log, "c"), late(&log, "n");
  registry.Add(&a);
  registry.Add(&b);
  registry.Add(&c);
  a.onTick = [&] { registry.Remove(&a); };           // itself
  b.onTick = [&] { registry.Remove(&c); registry.Add(&late); };  // a later one, and a new one
  registry.Tick();
  // c is released during b's tick and never ticks itself, while the newly added member ticks in
  // the same pass. That leaves b and late, hence the count of 2.
  EXPECT_EQ(log, (Log{"ta", "ra", "tb", "rc", "tn"}));
  EXPECT_EQ(registry.Count(), 2);
  log.clear();
  a.onTick = b.onTick = nullptr;
  registry.LateTick();
  EXPECT_EQ(log, (Log{"lb", "ln"}));
}

TEST(CharacterRegistryTest, DuplicatesTickTwiceAndUnknownRemovalsDoNothing) {
  Log log;
  CharacterRegistry registry;
  Member a(&log, "a"), stranger(&log, "s");
  registry.Add(&a);
  registry.Add(&a);
  registry.Remove(&stranger);
  registry.Tick();
  EXPECT_EQ(log, (Log{"ta", "ta"}));
  log.clear();
  registry.Remove(&a);
  // Remove takes out one of the two entries and releases once.
  EXPECT_EQ(registry.Count(), 1);
  EXPECT_EQ(log, (Log{"ra"}));
}

TEST(CharacterRegistryTest, ReleaseAllKeepsTheMembersAndIsRefusedDuringAPass) {
  Log log;
  CharacterRegistry registry;
  Member a(&log, "a"), b(&log, "b");
  registry.Add(&a);
  registry.Add(&b);
  kestrel::testing::LogCapture capture;
  a.onTick = [&] { registry.ReleaseAll(); };
  registry.Tick();
  // The call made inside the pass logs an error and releases nobody.
  EXPECT_EQ(capture.Errors(), 1u);
  log.clear();
  registry.ReleaseAll();
  EXPECT_EQ(log, (Log{"ra", "rb"}));
  EXPECT_EQ(registry.Count(), 2);
}

}  // namespace
}  // namespace kestrel::battle
