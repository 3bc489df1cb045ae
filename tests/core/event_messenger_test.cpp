/*
 * Checks a static event table that maps integer ids to listeners and ties an id to the exact
 * callback type first added under it. Adding, removing and broadcasting on a tied id throw if
 * their types differ from it. The tie ends when the last listener is removed or when Cleanup
 * empties the table. The table outlives a single test, so the fixture empties it before each one.
 * Listeners write to trace, whose order shows who ran.
 */
#include "core/EventMessenger.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/EventIds.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

// Lets the capture-free functions FreeA and FreeB reach the running test's trace. It is null
// outside the fixture's tests, so neither may be called there.
std::vector<std::string>* gTrace = nullptr;
void FreeA() { gTrace->push_back("A"); }
void FreeB() { gTrace->push_back("B"); }

struct Listener {
  std::string name;
  std::vector<std::string>* trace;
  void OnInt(int v) { trace->push_back(name + std::to_string(v)); }
};

class EventMessengerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventMessenger::Cleanup();
    gTrace = &trace;
  }
  void TearDown() override {
    EventMessenger::Cleanup();
    EventMessenger::SetCleanupHook(nullptr);
    gTrace = nullptr;
  }
  std::vector<std::string> trace;
};

TEST_F(EventMessengerTest, BroadcastCallsListenersInOrderWithArguments) {
  Listener x{"x", &trace}, y{"y", &trace};
  EventMessenger::AddListener(7, Callback<int>::Bind<&Listener::OnInt>(x));
  EventMessenger::AddListener(7, Callback<int>::Bind<&Listener::OnInt>(y));
  EventMessenger::AddListener(8, Callback<int, std::string>([&](int a, const std::string& b) {
                                trace.push_back(b + std::to_string(a));
                              }));
  EventMessenger::Broadcast<int>(7, 3);
  // The types are spelled out because the literal "z" would not be deduced as std::string, and the
  // id is tied to exactly <int, std::string>.
  EventMessenger::Broadcast<int, std::string>(8, 4, "z");
  EXPECT_EQ(trace, (std::vector<std::string>{"x3", "y3", "z4"}));
}

TEST_F(EventMessengerTest, AbsentIdNeedsListenerOnlyWhenAsked) {
  EXPECT_NO_THROW(EventMessenger::Broadcast(42));
  // The trailing false turns a missing listener from a silent no-op into an exception; with a
  // payload it comes after the arguments.
  EXPECT_THROW(EventMessenger::Broadcast(42, false), MessengerBroadcastException);
  EXPECT_THROW(EventMessenger::Broadcast<int>(42, 1, false), MessengerBroadcastException);
}

TEST_F(EventMessengerTest, CallbackTypeIsBoundPerId) {
  // Index 9 of the id table is 19001, the number looked for in the exception text.
  const int pause = EventIds::At(9);
  bool paused = false;
  EventMessenger::AddListener(pause, Callback<bool>([&](bool p) { paused = p; }));
  try {
    EventMessenger::AddListener(pause, Callback<>(&FreeA));
    FAIL() << "expected a listener mismatch";
  } catch (const MessengerListenerException& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("19001"), std::string::npos) << what;
    EXPECT_NE(what.find("Callback<bool>"), std::string::npos) << what;
    EXPECT_NE(what.find("Callback<>"), std::string::npos) << what;
  }
  EXPECT_THROW(EventMessenger::RemoveListener(pause, Callback<>(&FreeA)), MessengerListenerException);
  EXPECT_THROW(EventMessenger::Broadcast(pause), MessengerBroadcastException);
  // Exact types: int is not bool, even though one converts to the other.
  EXPECT_THROW(EventMessenger::Broadcast<int>(pause, 1), MessengerBroadcastException);
  // The refused calls changed nothing: the one bool listener is still registered and still runs.
  EXPECT_EQ(EventMessenger::ListenerCount(pause), 1u);
  EventMessenger::Broadcast<bool>(pause, true);
  EXPECT_TRUE(paused);
}

TEST_F(EventMessengerTest, DuplicatesAndRemoval) {
  EventMessenger::AddListener(1, Callback<>(&FreeA));
  EventMessenger::AddListener(1, Callback<>(&FreeA));
  EventMessenger::Broadcast(1);
  EXPECT_EQ(trace.size(), 2u);
  EventMessenger::RemoveListener(1, Callback<>(&FreeA));
  EventMessenger::Broadcast(1);
  // One removal takes one of the two entries, so the second broadcast adds a single call: 2 + 1.
  EXPECT_EQ(trace.size(), 3u);
  EventMessenger::RemoveListener(1, Callback<>(&FreeA));
  EXPECT_FALSE(EventMessenger::Contains(1));
  // Never added, or already gone: nothing happens.
  EXPECT_NO_THROW(EventMessenger::RemoveListener(1, Callback<>(&FreeA)));
  EXPECT_NO_THROW(EventMessenger::RemoveListener(99, Callback<int>([](int) {})));
}

TEST_F(EventMessengerTest, RemoveTakesTheLastOccurrence) {
  Callback<> a(&FreeA), b(&FreeB);
  Callback<> list = a + b + a + b;
  // Subtraction takes out the last unbroken run equal to the right side. From a b a b, removing a
  // b leaves a b, and removing a leaves a b b. The run b b does not occur side by side, so that
  // list comes back unchanged.
  EXPECT_EQ(list - (a + b), a + b);
  EXPECT_EQ(list - a, a + b + b);
  EXPECT_EQ(list - (b + b), list);
  EXPECT_TRUE((a - a).empty());
  // A lambda is its own identity: the kept value removes it, a new one does not.
  Callback<> l([] {});
  EXPECT_EQ((a + l) - l, a);
  EXPECT_EQ((a + l) - Callback<>([] {}), a + l);
}

TEST_F(EventMessengerTest, ChangesDuringBroadcastApplyFromTheNextOne) {
  Callback<> second([this] { trace.push_back("second"); });
  Callback<> third([this] { trace.push_back("third"); });
  // A broadcast works on the list as it stood at its start: second still runs although first has
  // just removed it, and third, added meanwhile, waits for the next broadcast.
  Callback<> first([&] {
    trace.push_back("first");
    EventMessenger::RemoveListener(5, second);
    EventMessenger::AddListener(5, third);
  });
  EventMessenger::AddListener(5, first);
  EventMessenger::AddListener(5, second);
  EventMessenger::Broadcast(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));
  trace.clear();
  EventMessenger::RemoveListener(5, first);
  EventMessenger::Broadcast(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"third"}));
}

TEST_F(EventMessengerTest, CleanupDuringBroadcastIsSafe) {
  Callback<> wipe([this] {
    trace.push_back("wipe");
    EventMessenger::Cleanup();
  });
  EventMessenger::AddListener(3, wipe);
  EventMessenger::AddListener(3, Callback<>(&FreeA));
  EventMessenger::Broadcast(3);
  // The table entry is gone once wipe has run, yet the broadcast goes on with the list it started
  // with and reaches A.
  EXPECT_EQ(trace, (std::vector<std::string>{"wipe", "A"}));
  EXPECT_EQ(EventMessenger::Size(), 0u);
}

TEST_F(EventMessengerTest, ThrowingListenerEndsTheBroadcast) {
  EventMessenger::AddListener(4, Callback<>([] { throw std::runtime_error("listener failed"); }));
  EventMessenger::AddListener(4, Callback<>(&FreeA));
  EXPECT_THROW(EventMessenger::Broadcast(4), std::runtime_error);
  EXPECT_TRUE(trace.empty());
  // The exception ends the round before FreeA but leaves both registrations in place.
  EXPECT_EQ(EventMessenger::ListenerCount(4), 2u);
}

TEST_F(EventMessengerTest, BroadcastToEachLogsAFailingListenerAndRunsTheRest) {
  EventMessenger::AddListener(4, Callback<int>([](int) { throw std::runtime_error("listener failed"); }));
  Listener b{"B", &trace};
  EventMessenger::AddListener(4, Callback<int>::Bind<&Listener::OnInt>(b));
  testing::LogCapture log;
  EXPECT_NO_THROW(EventMessenger::BroadcastToEach<int>(4, 7));
  EXPECT_EQ(trace, std::vector<std::string>{"B7"});
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("listener failed"));
  EXPECT_NO_THROW(EventMessenger::BroadcastToEach<int>(5, 1));  // no listener
  // Only failures inside a listener are logged and passed over; a type that differs from the id's
  // still throws.
  EXPECT_THROW(EventMessenger::BroadcastToEach<bool>(4, true), MessengerBroadcastException);
}

TEST_F(EventMessengerTest, EmptyHandlers) {
  // An empty handler creates the entry, and so ties the id to its type, but leaves nothing to
  // call. Broadcast then throws even with its default setting, unlike for an id that is absent.
  EventMessenger::AddListener(6, Callback<>());
  EXPECT_TRUE(EventMessenger::Contains(6));
  EXPECT_THROW(EventMessenger::Broadcast(6), MessengerBroadcastException);
  EventMessenger::AddListener(6, Callback<>(&FreeA));
  EventMessenger::Broadcast(6);
  EXPECT_EQ(trace.size(), 1u);
  // With listeners present, an empty handler is an argument error and changes nothing.
  EXPECT_THROW(EventMessenger::AddListener(6, Callback<>()), std::invalid_argument);
  EXPECT_THROW(EventMessenger::RemoveListener(6, Callback<>()), std::invalid_argument);
  EXPECT_EQ(EventMessenger::ListenerCount(6), 1u);
}

TEST_F(EventMessengerTest, CleanupForgetsBindingsAndRunsTheHook) {
  int hookRuns = 0;
  EventMessenger::SetCleanupHook([&] { ++hookRuns; });
  EventMessenger::AddListener(EventIds::kRestart, Callback<int>([](int) {}));
  EventMessenger::Cleanup();
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(EventMessenger::Size(), 0u);
  // The id was tied to Callback<int> before the Cleanup, so accepting Callback<> here proves that
  // the tie is gone.
  EXPECT_NO_THROW(EventMessenger::AddListener(EventIds::kRestart, Callback<>(&FreeA)));
  EventMessenger::Broadcast(EventIds::kRestart);
  EXPECT_EQ(trace.size(), 1u);
  // Has to get through with an entry in the table; what it prints is not checked.
  EventMessenger::PrintEventTable();
}

TEST(EventIdsTest, TableValues) {
  const auto& ids = EventIds::All();
  ASSERT_EQ(ids.size(), 89u);
  struct Case {
    int index, value;
  };
  // Samples that gain strength from the check below that the ids strictly rise. Indices 27 and 72
  // are 45 apart, and so are 40000 and 40045, which leaves one possible value for each index
  // between them. Where the numbers jump, as from 20012 at index 20 to 20023 at index 23, the ids
  // between are not pinned.
  const Case cases[] = {{0, 10000},  {5, 10005},  {6, 11000},  {8, 11002},  {9, 19001},   {10, 19002},
                        {11, 20000}, {14, 20005}, {19, 20010}, {20, 20012}, {23, 20023},  {25, 30000},
                        {27, 40000}, {72, 40045}, {73, 50000}, {75, 70000}, {78, 80002},  {79, 90000},
                        {84, 100004}, {85, 110001}, {87, 120001}, {88, 130000}};
  for (const Case& c : cases) {
    EXPECT_EQ(EventIds::At(c.index), c.value) << c.index;
  }
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  // Valid indices run from 0 to 88; the neighbours on both sides must throw instead of reading
  // outside the table.
  EXPECT_THROW(EventIds::At(89), std::out_of_range);
  EXPECT_THROW(EventIds::At(-1), std::out_of_range);
}

}  // namespace
}  // namespace kestrel
