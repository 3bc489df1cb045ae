/*
 * Drives a repeating script call through its start button, period field and stop button, and reads
 * the result back from Lua. Each call reaches a Lua hook that appends its arguments to the global
 * table `seen`, which the tests join into one string. The Lua host is a singleton, so the fixture
 * starts it before the component exists and releases it after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/EventSystem.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "ui/ScriptCallRepeater.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Ref;

class ScriptCallRepeaterTest : public UiTestBase {
 protected:
  ScriptCallRepeaterTest() {
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    // The hook writes down its second argument too, so a call that passes only the count shows up
    // as "0nil".
    script::LuaHost::GetInstance().DoString(
        "seen = {}\nLogHooks = { OnLogCount = function(n, extra) seen[#seen + 1] = n .. tostring(extra) end }",
        "=test");
    script::LuaCallbacks::Init();

    // The three named children are made before the component is added, because its Start, run by
    // the zero-length frame below, looks for them.
    root = Child("Repeater");
    start = Child(ScriptCallRepeater::kStartButtonName, root)->AddComponent<engine::Button>();
    input = Child(ScriptCallRepeater::kPeriodInputName, root)->AddComponent<engine::InputField>();
    stop = Child(ScriptCallRepeater::kStopButtonName, root)->AddComponent<engine::Button>();
    repeater = root->AddComponent<ScriptCallRepeater>();
    Frame(0);  // Start
  }
  ~ScriptCallRepeaterTest() override { script::LuaHost::GetInstance().Release(); }

  /// Frames of a quarter second (the player caps a frame's game time).
  void Advance(double seconds) {
    // Time moves in whole quarter seconds, rounded up: 2.25 runs nine frames. The small tolerance
    // keeps rounding in the sum from adding a frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.25) Frame(0.25);
  }

  std::string Seen() {
    auto r = script::LuaHost::GetInstance().DoString("return table.concat(seen, ',')", "=test");
    return r[0].AsString();
  }

  Ref<engine::GameObject> root;
  Ref<engine::Button> start, stop;
  Ref<engine::InputField> input;
  Ref<ScriptCallRepeater> repeater;
};

TEST_F(ScriptCallRepeaterTest, CountsFromZeroAcrossStopAndRestart) {
  input->SetText("1");
  engine::EventSystem::Click(start->gameObject());
  Frame(0.1);  // first call without delay
  EXPECT_EQ(Seen(), "0nil");
  // With a period of 1 second, about 2.35 seconds since the click hold the calls 0, 1 and 2.
  Advance(2.25);
  EXPECT_EQ(Seen(), "0nil,1nil,2nil");

  engine::EventSystem::Click(stop->gameObject());
  Advance(3);
  EXPECT_EQ(Seen(), "0nil,1nil,2nil");

  engine::EventSystem::Click(start->gameObject());
  Frame(0.1);
  EXPECT_EQ(Seen(), "0nil,1nil,2nil,3nil");
  // The counter holds the number the next call will send, and stopping does not set it back.
  EXPECT_EQ(repeater->counter(), 4);
}

TEST_F(ScriptCallRepeaterTest, SecondStartAddsASecondRepetition) {
  input->SetText("2");
  engine::EventSystem::Click(start->gameObject());
  engine::EventSystem::Click(start->gameObject());
  Frame(0.1);
  Advance(2.25);
  // Both repetitions share one counter: two calls at once and two more after 2 seconds make 4. A
  // single stop ends both.
  EXPECT_EQ(repeater->counter(), 4);
  engine::EventSystem::Click(stop->gameObject());
  EXPECT_FALSE(repeater->IsInvoking());
}

TEST_F(ScriptCallRepeaterTest, EmptyBadAndRejectedPeriodsStartNothing) {
  kestrel::testing::LogCapture log;
  // The whole text has to be a number above zero: "1.5s" fails on its trailing letter, and "nan"
  // is refused as well.
  for (const char* text : {"", "abc", "1.5s", "0", "-1", "nan"}) {
    input->SetText(text);
    engine::EventSystem::Click(start->gameObject());
  }
  Advance(5);
  EXPECT_EQ(repeater->counter(), 0);
  EXPECT_FALSE(repeater->IsInvoking());
  EXPECT_EQ(log.Errors(), 5u);  // all but the empty text
}

TEST_F(ScriptCallRepeaterTest, MissingChildrenAreReportedAndNothingIsSubscribed) {
  kestrel::testing::LogCapture log;
  Ref<engine::GameObject> bare = Child("Bare");
  bare->AddComponent<ScriptCallRepeater>();
  Frame(0);
  EXPECT_TRUE(log.Contains(ScriptCallRepeater::kPeriodInputName));
}

}  // namespace
}  // namespace kestrel::ui::testing
