// The operation panel's building blocks: the timed operation (defaults, its
// row value, callbacks added and removed from several threads), the battle's
// operations by id and the pooled value command.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "character/operations/OperationTargetArbiter.h"
#include "character/operations/TargetValueCommand.h"
#include "character/operations/TimedOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/operation_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// The table and the arbiter are process-wide, so each test starts with one row (id 3001, value 42)
// and ends by emptying both. Ids such as 9999 or 1 have no row here and fall back to the default
// value.
class TimedOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    auto table = std::make_shared<config::TimedOperationTable>();
    config::TimedOperationRow row;
    row.SetId(3001);
    row.SetOperationValue(42);
    table->SetRows({row});
    config::ConfigTables::SetTimedOperationTable(table);
  }
  void TearDown() override {
    // Operations left in the singleton would survive into the next test: registering 3001 again
    // would then return the old one, whose callbacks capture locals that no longer exist.
    OperationTargetArbiter::GetInstance().Clear();
    config::ConfigTables::Clear();
  }
};

TEST_F(TimedOperations, DefaultsAndTheRowValue) {
  int runs = 0;
  TimedOperation plain(9999, [&] { ++runs; });
  EXPECT_TRUE(plain.IsAvailable()) << "no availability query: available";
  EXPECT_EQ(plain.GetProgress(), 0) << "no progress query";
  EXPECT_EQ(plain.GetValue(), TimedOperation::kDefaultValue) << "no row";
  plain.RunAction1();
  // No second action was given, so running it must do nothing; the count of 1 below comes from the
  // first action alone.
  plain.RunAction2();
  EXPECT_EQ(runs, 1);

  // The three empty arguments are the actions; the availability and progress queries follow them.
  TimedOperation rowed(3001, {}, {}, {}, [] { return false; }, [] { return 0.75f; });
  EXPECT_EQ(rowed.GetValue(), 42);
  EXPECT_FALSE(rowed.IsAvailable());
  EXPECT_EQ(rowed.GetProgress(), 0.75f);
  EXPECT_TRUE(TimedOperationDefaults::Get().yes());
  EXPECT_FALSE(TimedOperationDefaults::Get().no());
}

TEST_F(TimedOperations, CallbacksAreAddedAndRemovedByIdentity) {
  std::vector<int> order;
  TimedOperation op(1);
  // The callables are named because removal goes by identity: the same object has to be handed to
  // the add and to the remove.
  const TimedOperation::Action a = [&] { order.push_back(1); };
  const TimedOperation::Action b = [&] { order.push_back(2); };
  op.AddAction3(a);
  op.AddAction3(b);
  op.AddAction3(a);
  op.RunAction3();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  // The list is a, b, a at this point. Taking out the first a would leave 2, 1, so the expected 1,
  // 2 shows which one went.
  op.RemoveAction3(a);
  order.clear();
  op.RunAction3();
  EXPECT_EQ(order, (std::vector<int>{1, 2})) << "the last occurrence goes";
  op.RemoveAction3([&] { order.push_back(1); });
  order.clear();
  op.RunAction3();
  EXPECT_EQ(order, (std::vector<int>{1, 2})) << "another callable of the same code is another callback";

  const TimedOperation::Progress half = [] { return 0.5f; };
  op.AddProgress(half);
  op.AddProgress([] { return 0.9f; });
  EXPECT_EQ(op.GetProgress(), 0.9f) << "the last one answers";
  // Removing a query that is not the last one leaves the answer with the 0.9 query.
  op.RemoveProgress(half);
  EXPECT_EQ(op.GetProgress(), 0.9f);
}

// Each thread adds its 200 callbacks and then removes the 100 with even indices, so 4 * 200 / 2 =
// 400 must remain. A lost add lowers the count and a lost remove raises it.
TEST_F(TimedOperations, THREADED_AddsAndRemovesFromFourThreadsLoseNothing) {
  TimedOperation op(1);
  std::atomic<int> calls{0};
  constexpr int kThreads = 4, kEach = 200;
  // Every callback is kept as its own object, since the threads later remove particular ones by
  // identity. The lists are filled before any thread starts, so the threads only read them.
  std::vector<std::vector<TimedOperation::Action>> kept(kThreads);
  for (auto& list : kept)
    for (int i = 0; i < kEach; ++i) list.emplace_back([&] { ++calls; });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (const auto& a : kept[t]) op.AddAction1(a);
      for (int i = 0; i < kEach; i += 2) op.RemoveAction1(kept[t][i]);
    });
  for (auto& t : threads) t.join();
  op.RunAction1();
  EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

TEST_F(TimedOperations, TheArbiterKeepsOneOperationPerIdAndTheTargetItApplied) {
  int done = 0;
  OperationTargetArbiter& m = OperationTargetArbiter::GetInstance();
  TimedOperation* op = m.Register(3001, [&] { ++done; });
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetValue(), 42);
  kestrel::testing::LogCapture log;
  // A second registration of an id returns the existing operation and drops the new callback: done
  // ends at 1, where a replacement would give 10 and a merge 11.
  EXPECT_EQ(m.Register(3001, [&] { done += 10; }), op);
  EXPECT_EQ(log.Count(engine::LogType::Error, "registered already"), 1u) << log.Dump();
  m.GetOperation(3001)->RunAction1();
  EXPECT_EQ(done, 1);
  // Registering alone sets no target; one appears only after an offer is submitted and applied,
  // which also writes a request to the arbiter's channel.
  EXPECT_FALSE(m.GetLastTarget(3001));
  OperationCandidate offer;
  offer.target = ecs::PackedId{77};
  offer.operationId = 3001;
  m.Submit(offer);
  RequestChannelSet channels;
  m.Apply(channels);
  EXPECT_EQ(m.GetLastTarget(3001)->value, 77u);
  EXPECT_NE(channels.GetFirst(OperationTargetArbiter::kChannel), nullptr);
  EXPECT_FALSE(m.GetLastTarget(5));
  EXPECT_EQ(m.GetOperation(5), nullptr);
}

struct Value final : IIntValueTarget {
  void SetIntValue(int32_t v) override { value = v; }
  int32_t GetIntValue() const override { return value; }
  int32_t value = 0;
};

TEST(TargetValueCommand, WritesAndReadsItsTargetAndGoesBackToItsPool) {
  Value target;
  TargetValueCommand* command = TargetValueCommand::Get(&target);
  command->Execute(7);
  EXPECT_EQ(target.value, 7);
  EXPECT_EQ(command->Query(), 7);
  // The pool is shared by the process, so the count is compared with its value just before the
  // release, not with a fixed number.
  const size_t pooled = TargetValueCommand::PooledCount();
  command->Release();
  EXPECT_EQ(TargetValueCommand::PooledCount(), pooled + 1);
  TargetValueCommand* again = TargetValueCommand::Get(nullptr);
  // The earlier target still holds 7, so a 0 here shows that the command no longer points at it.
  EXPECT_EQ(again->Query(), 0) << "a reused command has no target";
  again->Release();
}

}  // namespace
}  // namespace kestrel::character
