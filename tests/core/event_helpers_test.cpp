/*
 * Checks several independent helpers: a flag word with change callbacks, two containers looked up
 * by key or by type, a countdown that limits refreshes, conversions of times to text and to epoch
 * milliseconds, and an event queue with an overridable hook. The flag test counts notifications in
 * a global, which it resets first. The countdown gets the current time as an argument, so its
 * results do not depend on when the tests run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/AppEventQueueBase.h"
#include "core/CountdownTimer.h"
#include "core/FlagSet.h"
#include "core/PropertyBag.h"
#include "core/TypeMap.h"
#include "engine/Vector.h"
#include "core/TimeText.h"
#include "engine/DateTime.h"
#include "engine/Text.h"

namespace kestrel {
namespace {

int g_changes = 0;
// A plain function, so a second Callback built from it equals the first and can be used to remove
// it.
void CountChange() { ++g_changes; }

TEST(FlagSet, NotifiesOnlyRealChanges) {
  g_changes = 0;
  FlagSet silent(0);
  silent.Set(4);  // no listener: changes silently
  EXPECT_EQ(silent.flags(), 4);

  FlagSet f(0b0011, Callback<>(&CountChange));
  f.Set(0b0001);  // already set
  EXPECT_EQ(g_changes, 0);
  f.Set(0b0100);
  EXPECT_EQ(g_changes, 1);
  f.Clear(0b1000);  // already clear
  EXPECT_EQ(g_changes, 1);
  f.Clear(0b0001);
  // 0b0011 became 0b0111 with the Set, and clearing the lowest bit leaves 0b0110.
  EXPECT_EQ(f.flags(), 0b0110);
  f.ClearAll();
  // One call each for the Set, the Clear and the ClearAll that changed the word, however many bits
  // it cleared.
  EXPECT_EQ(g_changes, 3);
  f.ClearAll();  // empty word
  EXPECT_EQ(g_changes, 3);

  f.RemoveChanged(Callback<>(&CountChange));
  f.Set(1);
  EXPECT_EQ(g_changes, 3);
  f.AddChanged(Callback<>(&CountChange));
  f.AddChanged(Callback<>(&CountChange));
  f.Set(2);
  // The same callback was added twice and so runs twice for one change: 3 + 2.
  EXPECT_EQ(g_changes, 5);
}

TEST(PropertyBag, SetReplacesGetConvertsOrFails) {
  PropertyBag bag;
  EXPECT_EQ(bag.Get<int>("missing", 7), 7);
  bag.Set("k", 1);
  bag.Set("k", 2);
  EXPECT_EQ(bag.Get<int>("k"), 2);
  bag.Remove("absent");
  EXPECT_EQ(bag.Count(), 1u);
  EXPECT_THROW(bag.Get<std::string>("k"), InvalidCastError);
  bag.Set("empty", std::any());
  // The key is present although its value is empty, so the default is passed over and the type's
  // own empty value comes back.
  EXPECT_EQ(bag.Get<std::string>("empty", "dflt"), "");
  bag.Remove("k");
  EXPECT_FALSE(bag.Contains("k"));
}

TEST(PropertyBag, TryLookupsAnswerZeroOrNullInsteadOfRaising) {
  PropertyBag bag;
  bag.Set("point", std::optional<engine::Vector3>(engine::Vector3{1, 2, 3}));
  bag.Set("number", 4);
  auto text = std::make_shared<std::string>("held");
  bag.Set("text", text);
  EXPECT_EQ(bag.TryGetValue<std::optional<engine::Vector3>>("point"), (engine::Vector3{1, 2, 3}));
  EXPECT_FALSE(bag.TryGetValue<std::optional<engine::Vector3>>("number")) << "another type: no value";
  EXPECT_FALSE(bag.TryGetValue<std::optional<engine::Vector3>>("missing"));
  EXPECT_EQ(bag.TryGetValue<int>("text"), 0);
  // TryGet takes the pointee type: the bag holds a shared_ptr<std::string>, and that same pointer
  // is returned.
  EXPECT_EQ(bag.TryGet<std::string>("text"), text);
  EXPECT_EQ(bag.TryGet<std::string>("number"), nullptr);
  EXPECT_EQ(bag.TryGet<int>("text"), nullptr);
}

TEST(TypeMap, AnswersTheObjectOfATypeNullWithoutOneAndRaisesForAnotherType) {
  TypeMap map;
  EXPECT_EQ(map.Get<std::string>(), nullptr);
  auto text = std::make_shared<std::string>("x");
  map.Set(text);
  EXPECT_EQ(map.Get<std::string>(), text);
  // Set files an object under its own type, so SetAs is needed to put a string under the key for
  // int.
  map.SetAs(std::type_index(typeid(int)), std::any(text));
  EXPECT_THROW(map.Get<int>(), InvalidCastError);
  map.Remove(std::type_index(typeid(int)));
  EXPECT_EQ(map.Get<int>(), nullptr);
  EXPECT_EQ(map.Count(), 1u);
}

TEST(CountdownTimer, RefreshesAtMostOnceASecondAndOnceMoreAtTheEnd) {
  using std::chrono::milliseconds;
  const Ticks start = std::chrono::seconds(1000);
  CountdownTimer t(start + std::chrono::seconds(3));
  std::string answers;
  // The times run from 0 to 4 s in half-second steps, with the end at 3 s.
  for (int i = 0; i <= 8; ++i) answers += t.ShouldRefresh(start + milliseconds(500 * i)) ? '1' : '0';
  // at 0.5 s steps: 1.0 is not strictly more than a second after 0, so every
  // third call refreshes; the call at 3.0 notices the end and still refreshes
  EXPECT_EQ(answers, "100100100");
  EXPECT_TRUE(t.expired());
  EXPECT_FALSE(t.ShouldRefresh(start + std::chrono::seconds(10)));
  // Past the end the remaining time stays at zero and does not go negative.
  EXPECT_EQ(t.Remaining(start + std::chrono::seconds(10)), Ticks::zero());
  EXPECT_EQ(t.Remaining(start + std::chrono::seconds(1)), Ticks(std::chrono::seconds(2)));
}

TEST(CountdownTimer, CallThatNoticesTheEndMayStillRefresh) {
  const Ticks start = std::chrono::seconds(50);
  CountdownTimer t(start + std::chrono::seconds(5));
  EXPECT_TRUE(t.ShouldRefresh(start));
  // The end was at 5 s, but this is the first call to see it, so one last refresh is granted; the
  // call at 9 s finds the timer already expired.
  EXPECT_TRUE(t.ShouldRefresh(start + std::chrono::seconds(6)));
  EXPECT_FALSE(t.ShouldRefresh(start + std::chrono::seconds(9)));
}

TEST(TimeText, FormatMinutesSeconds) {
  struct Case {
    float seconds;
    const char* text;
  };
  // Fractions are cut, not rounded, so 59.9 stays at 0:59. From 3600 s upward the text is empty,
  // and negative input shows as 0:00.
  for (Case c : {Case{0, "0:00"}, Case{5.5f, "0:05"}, Case{59.9f, "0:59"}, Case{59, "0:59"}, Case{60, "1:00"},
                 Case{70, "1:10"}, Case{3599.9f, "59:59"}, Case{3600, ""}, Case{90000, ""}, Case{-3, "0:00"}}) {
    EXPECT_EQ(TimeText::FormatMinutesSeconds(c.seconds), c.text) << c.seconds;
  }
}

TEST(TimeText, CalendarTextsAsEpochMillisecondsOfTheSameClockFace) {
  EXPECT_EQ(TimeText::ToEpochMillis("1970-01-01 00:00:00"), 0);
  EXPECT_EQ(TimeText::ToEpochMillis("2024-03-09 14:05:07"), 1709993107000);
  EXPECT_EQ(TimeText::ToEpochMillis("2024-3-9 4:5:7"), 1709957107000);
  EXPECT_EQ(TimeText::EpochMillis(engine::DateTime(2024, 3, 9, 14, 5, 7, 250)), 1709993107250);
  EXPECT_EQ(TimeText::EpochMillis(engine::DateTime(2024, 3, 9, 14, 5, 7, 0, engine::DateTimeKind::Local)),
            1709993107000) << "no zone conversion";
  // In turn: nothing at all, no time part, a T as separator, a trailing space, a day that February
  // lacks, and a negative second.
  for (const char* bad : {"", "2024-03-09", "2024-03-09T14:05:07", "2024-03-09 14:05:07 ", "2024-02-30 00:00:00",
                          "2024-03-09 14:05:-7"}) {
    EXPECT_THROW(TimeText::ToEpochMillis(bad), engine::FormatError) << bad;
  }
}

TEST(AppEventQueueBase, RunHookResultRunsTheActionTheHookGives) {
  struct Action : IHookAction {
    // The action is handed over as a unique_ptr, so the count is kept in the queue, where the test
    // can read it after the run.
    int* runs;
    explicit Action(int* r) : runs(r) {}
    void Run() override { ++*runs; }
  };
  struct Queue : AppEventQueueBase {
    int runs = 0;
    bool give = false;
    std::unique_ptr<IHookAction> CreateAction() override {
      return give ? std::make_unique<Action>(&runs) : nullptr;
    }
  } q;
  q.RunHookResult();
  EXPECT_EQ(q.runs, 0);
  q.give = true;
  q.RunHookResult();
  EXPECT_EQ(q.runs, 1);
  AppEventQueueBase plain;
  // The base class has no action to give, so this call and Notify must get by without one.
  plain.RunHookResult();
  plain.Notify();
  EXPECT_EQ(plain.RequestAction(), nullptr);
}

}  // namespace
}  // namespace kestrel
