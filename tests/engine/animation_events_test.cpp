/*
 * Checks which clip events a playback step sends and which component methods receive them. Methods
 * are registered by name once per process; each test then gets a new object whose listener writes
 * down what it hears as text. The first tests call SendAnimationEvents with exact from and to
 * times, later ones let an Animator or an Animation produce the steps, and the last reads events
 * from clip JSON.
 */
#include "engine/AnimationEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/EngineFixture.h"
#include "engine/Messaging.h"
#include "support/LogCapture.h"

namespace kestrel::engine {
namespace {

using testing::EngineTest;

/// Receives events through each kind of registered method.
class Listener : public Behaviour {
 public:
  std::vector<std::string> heard;
  void Step() { heard.push_back("step"); }
  void Mark(std::string_view label) { heard.push_back("mark " + std::string(label)); }
  // Times ten and cut to an integer, which keeps the text short: 0.5 is heard as "scale 5".
  void Scale(float value) { heard.push_back("scale " + std::to_string(static_cast<int>(value * 10))); }
  void Count(int value) { heard.push_back("count " + std::to_string(value)); }
  // std::to_string prints six decimals, so a time of 0.3 reads "0.300000".
  void Whole(const AnimationEvent& e) { heard.push_back("whole " + e.functionName + "@" + std::to_string(e.time)); }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Listener>(*this); }
};

/// Another type under the same name: only its own instances are called.
class Other : public Behaviour {
 public:
  int steps = 0;
  void Step() { ++steps; }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Other>(*this); }
};

void RegisterOnce() {
  // A static's initializer runs on the first call only, so the methods are registered once
  // although SetUp calls this for every test.
  static const bool done = [] {
    MessageMethods::Register<Listener>("Step", &Listener::Step);
    MessageMethods::Register<Listener>("Mark", &Listener::Mark);
    MessageMethods::Register<Listener>("Scale", &Listener::Scale);
    MessageMethods::Register<Listener>("Count", &Listener::Count);
    MessageMethods::Register<Listener>("Whole", &Listener::Whole);
    MessageMethods::Register<Other>("Step", &Other::Step);
    return true;
  }();
  (void)done;
}

// The float and int parameters keep their defaults; a test that needs them sets them on the
// returned event.
AnimationEvent Event(float time, std::string function, std::string text = {}) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(function);
  e.stringParameter = std::move(text);
  return e;
}

class AnimationEventsTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterOnce();
    go = GameObject::Create("actor");
    listener = go->AddComponent<Listener>();
  }
  // Swapping the list out also empties it, so each check sees just what arrived since the previous
  // call.
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    out.swap(listener->heard);
    return out;
  }
  Ref<GameObject> go;
  Ref<Listener> listener;
};

// A forward step includes its start and leaves out its end, so two steps that meet at 0.25 send
// that event once between them. The clip's end is the exception: nothing follows it in a clip that
// does not loop, so the step that reaches it takes its event.
TEST_F(AnimationEventsTest, StepsSendTheEventsTheyCrossOnce) {
  // A one-second clip: an event at its start, one inside, one at its end.
  auto clip = AnimationClip::Create("swing", 1.0f);
  // Added latest first, yet the cases expect time order: the order comes from the times, not from
  // these calls.
  clip->AddEvent(Event(1.0f, "Mark", "end"));
  clip->AddEvent(Event(0.0f, "Mark", "start"));
  clip->AddEvent(Event(0.25f, "Mark", "quarter"));
  // Times are not wrapped into the clip. The loop step from 0.9 to 1.3 meets the end at 1.0, the
  // next pass's start at the same moment and the quarter at 1.25. From 0.5 to 10.5 thirty events
  // are crossed, but each of the three is sent once.
  struct Case {
    const char* what;
    bool loop;
    double from, to;
    std::vector<std::string> heard;
  } cases[] = {
      {"the first step takes the start", false, 0.0, 0.1, {"mark start"}},
      {"an event at a step's end waits for the next", false, 0.1, 0.25, {}},
      {"the next step takes it", false, 0.25, 0.3, {"mark quarter"}},
      {"reaching the end takes the end's event", false, 0.9, 1.2, {"mark end"}},
      {"past the end nothing more", false, 1.2, 1.5, {}},
      {"a loop's wrap: the end, then the next pass", true, 0.9, 1.3, {"mark end", "mark start", "mark quarter"}},
      {"a stalled frame of ten passes sends each once", true, 0.5, 10.5,
       {"mark end", "mark start", "mark quarter"}},
      {"backwards in reverse order", false, 0.3, 0.0, {"mark quarter", "mark start"}},
      {"no step, no events", true, 0.25, 0.25, {}},
  };
  for (const Case& c : cases) {
    const int sent = SendAnimationEvents(*clip, c.from, c.to, c.loop, go);
    EXPECT_EQ(Heard(), c.heard) << c.what;
    EXPECT_EQ(sent, static_cast<int>(c.heard.size())) << c.what;
  }
}

// The registered method's parameter type picks what it is given: a float, int or string method
// gets that field of the event, one taking the event gets all of it, and one without parameters is
// just called.
TEST_F(AnimationEventsTest, MethodsTakeTheEventsParameterOfTheirType) {
  auto clip = AnimationClip::Create("params", 1.0f);
  AnimationEvent scale = Event(0.1f, "Scale");
  scale.floatParameter = 0.5f;
  AnimationEvent count = Event(0.2f, "Count");
  count.intParameter = 7;
  clip->AddEvent(Event(0.0f, "Step"));
  clip->AddEvent(scale);
  clip->AddEvent(count);
  clip->AddEvent(Event(0.3f, "Whole"));
  Ref<Other> other = go->AddComponent<Other>();
  SendAnimationEvents(*clip, 0.0, 0.5, false, go);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"step", "scale 5", "count 7", "whole Whole@0.300000"}));
  EXPECT_EQ(other->steps, 1) << "both types' Step, each on its own instance";

  // A switched-off receiver takes nothing; SendMessage passes its own argument.
  listener->SetEnabled(false);
  // This step ends before 0.1, so it crosses the Step event alone: the enabled component counts a
  // second call, the disabled listener hears nothing.
  SendAnimationEvents(*clip, 0.0, 0.05, false, go);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(other->steps, 2);
  listener->SetEnabled(true);
  // The result is 1 because only the listener has a Mark method.
  EXPECT_EQ(SendMessage(go, "Mark", std::string("direct")), 1);
  EXPECT_EQ(Heard(), std::vector<std::string>{"mark direct"});
}

TEST_F(AnimationEventsTest, AnEventNoComponentTakesIsLoggedOncePerClip) {
  auto clip = AnimationClip::Create("lost", 1.0f, true);
  clip->AddEvent(Event(0.5f, "Nobody"));
  kestrel::testing::LogCapture log;
  // The tally runs on across tests, so it is the difference that is checked.
  const int unreceived = GetAnimationEventTally().unreceived;
  // Each step, such as 1.0 to 1.9, crosses the event at half a pass once: three events without a
  // receiver, but a single log line for the clip.
  for (int pass = 0; pass < 3; ++pass) SendAnimationEvents(*clip, pass, pass + 0.9, true, go);
  EXPECT_EQ(log.Count(LogType::Error, "AnimationEvent 'Nobody' on clip 'lost' has no receiver"), 1u) << log.Dump();
  EXPECT_EQ(GetAnimationEventTally().unreceived - unreceived, 3);
  EXPECT_EQ(SendAnimationEvents(*clip, 0.0, 1.0, true, nullptr), 0) << "no object, nothing sent";
}

TEST_F(AnimationEventsTest, TheAnimatorSendsItsStatesClipEventsAcrossLoopsButNotAcrossJumps) {
  auto controller = AnimatorControllerFile::Parse(R"({"kind": "animator-controller", "layers": [
      {"name": "Base", "weight": 1, "default": "Idle", "states": [
        {"name": "Idle", "clip": {"name": "idle", "length": 1, "loop": true,
                                   "events": [{"time": 0.5, "function": "Mark", "string": "half"}]}},
        {"name": "Wave", "clip": {"name": "wave", "length": 2,
                                   "events": [{"time": 2, "function": "Mark", "string": "waved"}]}}]}]})",
                                                  "test");
  ASSERT_TRUE(controller);
  Ref<Animator> animator = go->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(controller.get()));
  // Four steps of 0.25 make one pass of the one-second clip. The step ending at 0.5 leaves the
  // event to the one that starts there.
  for (int i = 0; i < 4; ++i) animator->Update(0.25f);
  EXPECT_EQ(Heard(), std::vector<std::string>{"mark half"});
  for (int i = 0; i < 4; ++i) animator->Update(0.25f);
  EXPECT_EQ(Heard(), std::vector<std::string>{"mark half"}) << "once more on the second pass";

  // From 0.1 of a pass straight to 0.9: the jump crosses nothing.
  animator->Play("Idle", 0, 2.1f);
  // A zero step lets the animator take up the first jump without moving on. After the second jump
  // the step runs from 2.9 to 2.95, short of the next event at 3.5.
  animator->Update(0);
  animator->Play("Idle", 0, 2.9f);
  animator->Update(0.05f);
  EXPECT_TRUE(Heard().empty());

  // A clip that does not loop sends its end's event once, however long it stays there.
  animator->Play("Wave", 0);
  // Twelve steps make 3 seconds on a 2-second clip, so it stays at its end for a full second
  // without sending the event again.
  for (int i = 0; i < 12; ++i) animator->Update(0.25f);
  EXPECT_EQ(Heard(), std::vector<std::string>{"mark waved"});
}

TEST_F(AnimationEventsTest, TheLegacyAnimationSendsItsClipsEventsWithTheFrames) {
  auto clip = AnimationClip::Create("pop", 0.6f);
  clip->AddEvent(Event(0.3f, "Mark", "pop"));
  clip->AddEvent(Event(0.6f, "Step"));
  Ref<Animation> animation = go->AddComponent<Animation>();
  // Set before the first frame, since that frame starts the clip.
  animation->clip = clip;
  Frame();  // starts it
  // Five more frames of 0.25 seconds make 1.25, well past the clip's 0.6, so both events have been
  // sent and playback has stopped.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"mark pop", "step"}));
  EXPECT_FALSE(animation->isPlaying());
}

TEST_F(AnimationEventsTest, ClipFilesRefuseEventsWithoutAFunctionOrWithABadTime) {
  auto clip = AnimatorControllerFile::ParseClip(
      R"({"kind": "animation-clip", "length": 1, "events": [{"time": 0.7, "function": "B", "int": 3},
          {"time": 0.2, "function": "A", "string": "x", "float": 1.5}]})",
      "ok.clip");
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->events().size(), 2u);
  EXPECT_EQ(clip->events()[0].functionName, "A") << "kept in time order";
  EXPECT_EQ(clip->events()[0].stringParameter, "x");
  EXPECT_EQ(clip->events()[0].floatParameter, 1.5f);
  EXPECT_EQ(clip->events()[1].intParameter, 3);

  kestrel::testing::LogCapture log;
  // In turn: no function, a negative time, a fractional int without a time, and an object where
  // the good file has an array. Each is refused with an error line that names the file, which
  // makes four.
  for (const char* bad : {R"({"kind": "animation-clip", "events": [{"time": 0.1}]})",
                          R"({"kind": "animation-clip", "events": [{"time": -1, "function": "A"}]})",
                          R"({"kind": "animation-clip", "events": [{"function": "A", "int": 1.5}]})",
                          R"({"kind": "animation-clip", "events": {"function": "A"}})"}) {
    EXPECT_FALSE(AnimatorControllerFile::ParseClip(bad, "bad.clip")) << bad;
  }
  EXPECT_EQ(log.Count(LogType::Error, "animation clip bad.clip"), 4u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::engine
