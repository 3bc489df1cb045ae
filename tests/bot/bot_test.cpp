// The bot through the engine's real input, driven by a real player's frame
// loop: its input source runs each frame before anything reads the input.
// What the bot sees (its BotView) is scripted here, with a small stand-in
// world that empties the magazine while the trigger is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchInput.h"
#include "support/FrameDriver.h"
#include "support/TempDir.h"

namespace kestrel::bot {
namespace {

namespace key = engine::KeyCode;
using engine::Input;

constexpr int kKeys[] = {key::R, key::C, key::Slash, key::Space, key::Q, key::E, key::F, key::X, key::LeftShift,
                         key::CapsLock, key::Period, key::Z};

// What the engine input says in one frame.
struct Snapshot {
  std::vector<int> held;
  std::vector<int> pressed;
  bool trigger = false;
  float h = 0, v = 0, lookX = 0, lookY = 0;
  bool locked = false;
  int touchPhase = -1;  // none
  float touchDx = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  Snapshot s;
  for (int k : kKeys) {
    if (Input::GetKey(k)) s.held.push_back(k);
    if (Input::GetKeyDown(k)) s.pressed.push_back(k);
  }
  s.trigger = Input::GetMouseButton(0);
  s.h = Input::GetAxis("Horizontal");
  s.v = Input::GetAxis("Vertical");
  s.lookX = Input::GetAxis("Mouse X");
  s.lookY = Input::GetAxis("Mouse Y");
  s.locked = Input::cursorLocked();
  if (Input::touchCount() == 1) {
    s.touchPhase = Input::GetTouch(0).phase;
    s.touchDx = Input::GetTouch(0).deltaPosition.x;
  }
  return s;
}

BotPlan Parse(const std::string& text) {
  std::string error;
  auto plan = ParseBotPlan(text, error);
  EXPECT_TRUE(plan) << error;
  return plan ? *plan : BotPlan{};
}

// A player whose input source is the bot, and a world that answers the fingers.
class BotRun {
 public:
  BotRun(BotPlan plan, uint64_t seed) : bot(std::move(plan), seed) {
    Input::Reset();
    // The bot's fingers reach the interface under them after its input, as in the program.
    engine::TouchInput::Enable();
    driver.NewPlayer();
    driver.player->SetInputSource([this] {
      bot.Frame(view, static_cast<float>(engine::Time::deltaTime()));
      frames.push_back(Take());
      if (!world) return;
      if (Input::GetMouseButton(0) && view.magazine > 0) --view.magazine;
      if (Input::GetKeyDown(key::R)) reloadIn = 10;
      if (reloadIn > 0 && --reloadIn == 0) view.magazine = 30;
      if (Input::GetKeyDown(key::Slash)) view.heldSlot = view.heldSlot == 1 ? 2 : 1;
    });
    view.present = true;
    view.magazine = 30;
    view.heldSlot = 1;
  }
  ~BotRun() {
    Input::Reset();
    engine::TouchInput::Reset();
  }

  void Run(int count) {
    for (int i = 0; i < count; ++i) driver.Frame(1.0 / 30);
  }

  testing::FrameDriver driver;
  Bot bot;
  BotView view;
  bool world = true;
  int reloadIn = 0;
  std::vector<Snapshot> frames;
};

BotPlan DefaultPlan() {
  std::string error;
  auto plan = LoadBotPlan((testing::SourceDir() / "data" / "bots" / "default.json").string(), error);
  EXPECT_TRUE(plan) << error;
  return plan ? *plan : BotPlan{};
}

TEST(Bot, OneSeedGivesOneInputSequence) {
  BotRun a(DefaultPlan(), 7);
  a.Run(1800);
  BotRun b(DefaultPlan(), 7);
  b.Run(1800);
  BotRun c(DefaultPlan(), 8);
  c.Run(1800);
  EXPECT_TRUE(a.bot.Finished());
  ASSERT_EQ(a.frames.size(), b.frames.size());
  EXPECT_TRUE(a.frames == b.frames);
  // Another seed moves the step times, so the frames differ somewhere.
  EXPECT_FALSE(a.frames == c.frames);
  // The plan used the fingers: moved, looked, pulled the trigger, pressed keys.
  int moved = 0, looked = 0, fired = 0;
  for (const Snapshot& s : a.frames) {
    moved += s.v != 0 || s.h != 0;
    looked += s.lookX != 0;
    fired += s.trigger;
  }
  EXPECT_GT(moved, 30);
  EXPECT_GT(looked, 5);
  EXPECT_GT(fired, 10);
  EXPECT_GT(a.bot.Stats().keyPresses, 5);
}

TEST(Bot, FiresUntilEmptyThenReloadsWithATapOfOneFrame) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [
      {"do": "fire", "until": "empty", "burst": 0.5, "pause": 0.1, "seconds": 10},
      {"do": "reload", "until": "full", "seconds": 5}, {"do": "wait", "seconds": 1}]})"),
             1);
  run.Run(200);
  size_t empty = 0, reload = 0;
  for (size_t i = 0; i < run.frames.size(); ++i) {
    if (!empty && run.view.magazine == 0) empty = i;
    const auto& p = run.frames[i].pressed;
    if (!reload && std::find(p.begin(), p.end(), key::R) != p.end()) reload = i;
  }
  ASSERT_GT(reload, 0u);
  // Thirty rounds held in bursts, then the reload key, down one frame only.
  EXPECT_GE(reload, 30u);
  EXPECT_FALSE(run.frames[reload].trigger);
  EXPECT_EQ(run.frames[reload].held, std::vector<int>{key::R});
  EXPECT_TRUE(run.frames[reload + 1].held.empty());
  EXPECT_EQ(run.view.magazine, 30);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().keyPresses, 1);
}

// A fire that runs along keeps its trigger down through the walk after it, and the reload after that, a step for
// the hands, waits for the magazine to run dry: no reload from a partial magazine, one pull of the trigger.
TEST(Bot, AFireAlongHoldsItsTriggerThroughTheNextStepsAndTheHandsWaitForIt) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [
      {"do": "fire", "until": "empty", "burst": 10, "pause": 0, "along": true, "seconds": 5},
      {"do": "walk", "move": [0, 1], "seconds": 0.3},
      {"do": "reload", "until": "full", "seconds": 5}, {"do": "wait", "seconds": 1}]})"),
             1);
  run.Run(90);
  int firedWalking = 0;
  size_t dry = 0, reload = 0;
  for (size_t i = 0; i < run.frames.size(); ++i) {
    firedWalking += run.frames[i].trigger && run.frames[i].v > 0;
    const auto& p = run.frames[i].pressed;
    if (!reload && std::find(p.begin(), p.end(), key::R) != p.end()) reload = i;
  }
  for (size_t i = 0; i < run.frames.size() && !dry; ++i) dry = run.frames[i].trigger ? 0 : i;
  // The walk's 0.3 s went by with the trigger held; the feet stopped, the trigger held on to the last round.
  EXPECT_GE(firedWalking, 8);
  EXPECT_EQ(firedWalking, std::count_if(run.frames.begin(), run.frames.end(), [](const Snapshot& s) { return s.v > 0; }));
  EXPECT_EQ(run.bot.Stats().triggerPulls, 1);
  ASSERT_GT(reload, 25u) << "the reload waited for the thirty rounds";
  EXPECT_FALSE(run.frames[reload].trigger);
  EXPECT_EQ(run.bot.Stats().partialReloads, 0);
  EXPECT_EQ(run.view.magazine, 30);
  EXPECT_TRUE(run.bot.Finished());
}

// An aim that runs along turns while the next step walks, and stops turning once its time is out; a fall ends a
// fire along with its trigger let go, and the character back does not take it up again.
TEST(Bot, AnAimAlongTurnsWhileTheFeetWalkAndAFallEndsAFireAlong) {
  BotRun aim(Parse(R"({"jitter": 0, "steps": [
      {"do": "aim", "at": [10, 0, 0], "tolerance": 1, "along": true, "seconds": 0.5},
      {"do": "walk", "move": [0, 1], "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
             1);
  aim.Run(40);
  int turnedWalking = 0, turnedLate = 0;
  for (size_t i = 0; i < aim.frames.size(); ++i) {
    const bool turned = aim.frames[i].lookX != 0;
    turnedWalking += turned && aim.frames[i].v > 0;
    turnedLate += turned && i > 20;
  }
  // The view in this stand-in world never turns: the aim runs its half second, most of it beside the walk.
  EXPECT_GE(turnedWalking, 10);
  EXPECT_EQ(turnedLate, 0);

  BotRun fall(Parse(R"({"jitter": 0, "steps": [
      {"do": "fire", "until": "empty", "burst": 10, "pause": 0, "along": true, "seconds": 5},
      {"do": "walk", "move": [0, 1], "seconds": 3}]})"),
              1);
  fall.world = false;  // the magazine never empties
  fall.Run(10);
  ASSERT_TRUE(fall.frames.back().trigger);
  fall.view.present = false;
  fall.Run(5);
  EXPECT_FALSE(fall.frames.back().trigger);
  fall.view.present = true;
  fall.Run(20);
  EXPECT_TRUE(std::none_of(fall.frames.end() - 20, fall.frames.end(), [](const Snapshot& s) { return s.trigger; }));
  EXPECT_GT(std::count_if(fall.frames.end() - 20, fall.frames.end(), [](const Snapshot& s) { return s.v > 0; }), 10)
      << "the walk goes on";

  // A new round ends a fire along too, even while the plan's own step waits for that round.
  BotRun round(Parse(R"({"jitter": 0, "steps": [
      {"do": "fire", "until": "empty", "burst": 10, "pause": 0, "along": true, "seconds": 20},
      {"do": "wait", "until": "round", "seconds": 20}, {"do": "wait", "seconds": 5}]})"),
               1);
  round.world = false;
  round.view.roundPhase = 2;
  round.Run(10);
  ASSERT_TRUE(round.frames.back().trigger);
  round.view.roundPhase = 1;  // the next round's preparation, then its play
  round.Run(10);
  round.view.roundPhase = 2;
  round.Run(20);
  EXPECT_TRUE(std::none_of(round.frames.end() - 29, round.frames.end(), [](const Snapshot& s) { return s.trigger; }))
      << "the fire of the last round does not go on in this one";
  EXPECT_EQ(round.bot.Stats().triggerPulls, 1);
}

// A round's preparation takes no shot: a fire step begun in it holds the trigger back and fires its whole
// bursts once the play begins.
TEST(Bot, AFireStepWaitsForTheRoundsPlay) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "fire", "bursts": 1, "burst": 0.3, "seconds": 0.6},
                                               {"do": "wait", "seconds": 10}]})"),
             1);
  run.view.roundPhase = 1;
  run.Run(30);
  EXPECT_TRUE(std::none_of(run.frames.begin(), run.frames.end(), [](const Snapshot& s) { return s.trigger; }));
  EXPECT_EQ(run.bot.StepIndex(), 0u) << "the step outlasts its time while it waits";
  run.view.roundPhase = 2;
  run.Run(30);
  const auto pulled = std::count_if(run.frames.begin() + 30, run.frames.end(), [](const Snapshot& s) { return s.trigger; });
  EXPECT_GE(pulled, 8);
  EXPECT_LE(pulled, 10);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
}

// The sight climbing with the kick while the trigger is held is pulled down by half the climb seen (the look
// axis is in half degrees); a sight that settles back, and one kicked while the trigger is let go, are left.
TEST(Bot, PullsTheAimDownWhileTheKickLiftsTheSightDuringABurst) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "fire", "bursts": 2, "burst": 0.5, "pause": 1.5, "seconds": 5},
                                               {"do": "wait", "seconds": 10}]})"),
             1);
  run.world = false;
  run.view.recoil = 0.4f;
  run.Run(1);
  ASSERT_TRUE(run.frames.back().trigger);
  EXPECT_FLOAT_EQ(run.frames.back().lookY, -0.1f) << "a pull of 0.2 degrees";
  run.view.recoil = 10;
  run.Run(1);
  EXPECT_FLOAT_EQ(run.frames.back().lookY, -1.0f) << "at most 2 degrees a frame";
  run.view.recoil = 9;
  run.Run(1);
  EXPECT_FLOAT_EQ(run.frames.back().lookY, 0) << "settling back";
  EXPECT_EQ(run.bot.Stats().recoilPulls, 2);
  run.view.downwardLooksTaken = 2;
  run.Run(30);
  EXPECT_FALSE(run.frames.back().trigger);
  run.view.recoil = 12;
  run.Run(1);
  EXPECT_FLOAT_EQ(run.frames.back().lookY, 0) << "the trigger let go between the bursts";
  EXPECT_EQ(run.bot.StepIndex(), 0u);
  EXPECT_EQ(run.bot.Stats().recoilPulls, 2);
  EXPECT_EQ(run.bot.Stats().recoilTaken, 2);
}

TEST(Bot, WalksTowardAPointInItsOwnFrameAndStopsThere) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "walk", "to": [10, 0], "radius": 1, "seconds": 60},
                                               {"do": "wait", "seconds": 60}]})"),
             1);
  run.world = false;
  run.view.yaw = 90;  // facing +x: the point lies ahead
  run.Run(1);
  EXPECT_NEAR(run.frames.back().v, 1, 1e-4);
  EXPECT_NEAR(run.frames.back().h, 0, 1e-4);
  run.view.yaw = 180;  // facing -z: +x is to the left
  run.Run(1);
  EXPECT_NEAR(run.frames.back().h, -1, 1e-4);
  run.view.position = {9.5f, 0, 0};
  run.Run(1);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  run.Run(1);
  EXPECT_EQ(run.frames.back().v, 0);
}

// A wait for the next round outlasts a death in the round it began in, and ends as the next round begins:
// the steps after it start then.
TEST(Bot, AWaitForTheNextRoundEndsWhenItBeginsAndNotWhenTheCharacterIsBackUp) {
  BotRun run(Parse(R"({"name": "p", "jitter": 0, "steps": [
    {"do": "wait", "until": "round", "seconds": 60}, {"do": "walk", "move": [0, 1], "seconds": 1}]})"), 1);
  run.view.roundPhase = 1;
  run.Run(30);
  EXPECT_EQ(run.frames.back().v, 0.0f) << "still waiting";
  run.view.present = false;  // down, and back up in the same round
  run.Run(5);
  run.view.present = true;
  run.Run(30);
  EXPECT_EQ(run.frames.back().v, 0.0f) << "back up, it waits on";
  run.view.roundPhase = 2;  // the round's end
  run.Run(10);
  EXPECT_EQ(run.frames.back().v, 0.0f);
  run.view.roundPhase = 1;  // the next one begins
  run.Run(5);
  EXPECT_EQ(run.frames.back().v, 1.0f) << "the walk after the wait";
  run.Run(40);
  EXPECT_TRUE(run.bot.Finished());
}

// The steps before a wait for the next round can run into that round (a loaded machine, a fall the new
// round picked up): the round waited for has begun, so the wait ends at once. A battle that shows no
// rounds has none to wait for.
TEST(Bot, AWaitForTheNextRoundEndsAtOnceWhenThatRoundBeganBeforeItOrTheBattleHasNoRounds) {
  const char* plan = R"({"name": "p", "jitter": 0, "steps": [{"do": "walk", "move": [0, 1], "seconds": 1},
    {"do": "wait", "until": "round", "seconds": 60}, {"do": "walk", "move": [1, 0], "seconds": 1},
    {"do": "wait", "until": "round", "seconds": 60}, {"do": "walk", "move": [-1, 0], "seconds": 1}]})";
  {
    BotRun run(Parse(plan), 1);
    run.view.roundPhase = 2;
    run.Run(10);
    run.view.roundPhase = 1;  // the next round begins during the first walk, which begins again
    run.Run(45);
    EXPECT_EQ(run.frames.back().h, 1.0f) << "the first wait's round had begun: the walk after it runs";
    run.Run(45);
    EXPECT_EQ(run.frames.back().h, 0.0f) << "the second wait waits for a round of its own";
    EXPECT_FALSE(run.bot.Finished());
    run.view.roundPhase = 2;
    run.Run(5);
    run.view.roundPhase = 1;
    run.Run(5);
    EXPECT_EQ(run.frames.back().h, -1.0f);
  }
  {
    BotRun run(Parse(plan), 1);  // roundPhase 0: no rounds
    run.Run(40);
    EXPECT_EQ(run.frames.back().h, 1.0f);
    run.Run(40);
    EXPECT_EQ(run.frames.back().h, -1.0f);
  }
}

TEST(Bot, GoesToTheObjectiveFacingItStandsThereUntilItIsTakenAndSkipsItInABattleWithout) {
  const char* plan = R"({"jitter": 0, "steps": [{"do": "objective", "radius": 1, "seconds": 60},
                                                 {"do": "wait", "seconds": 60}]})";
  BotRun run(Parse(plan), 1);
  run.world = false;
  run.view.objective = engine::Vector3{10, 0, 0};  // to the right, while it faces +z
  run.Run(1);
  EXPECT_GT(run.frames.back().lookX, 0) << "it turns towards the point";
  EXPECT_NEAR(run.frames.back().h, 1, 1e-4) << "and walks there meanwhile";
  run.view.yaw = 90;
  run.Run(1);
  EXPECT_NEAR(run.frames.back().v, 1, 1e-4);
  EXPECT_EQ(run.frames.back().lookX, 0) << "on its bearing: no more turning";
  run.view.position = {9.5f, 0, 0};
  run.Run(30);
  EXPECT_EQ(run.bot.StepIndex(), 0u) << "at the point it waits for the capture";
  EXPECT_EQ(run.frames.back().v, 0);
  EXPECT_EQ(run.frames.back().h, 0);
  run.view.objectiveTaken = true;
  run.Run(1);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 0);

  BotRun without(Parse(plan), 1);
  without.Run(1);
  EXPECT_EQ(without.bot.StepIndex(), 1u);
  EXPECT_EQ(without.bot.Stats().stepsSkipped, 1);
}

TEST(Bot, AimsTowardItsTargetAndEndsWhenOnIt) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "aim", "at": [10, 0, 0], "seconds": 60},
                                               {"do": "wait", "seconds": 60}]})"),
             1);
  run.world = false;
  run.Run(2);
  // To the right, with the mouse and with a finger down on the look pad, then dragged.
  EXPECT_GT(run.frames[0].lookX, 0);
  EXPECT_TRUE(run.frames[0].locked);
  EXPECT_EQ(run.frames[0].touchPhase, 0);
  EXPECT_EQ(run.frames[1].touchPhase, 1);
  EXPECT_GT(run.frames[1].touchDx, 0);
  run.view.yaw = 89;
  run.Run(2);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_EQ(run.frames[2].lookX, 0);
  EXPECT_EQ(run.frames[2].touchPhase, 3);  // lifted
  EXPECT_EQ(run.frames[3].touchPhase, -1);
}

TEST(Bot, AimsAtTheEnemyInSightOnceThereIsOneAndTheFireAfterFollowsIt) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "aim", "at": "enemy", "tolerance": 2, "seconds": 60},
                                               {"do": "fire", "bursts": 1, "burst": 60, "seconds": 60}]})"),
             1);
  run.world = false;
  // Nobody in sight: the aim waits without turning.
  run.Run(2);
  EXPECT_EQ(run.bot.StepIndex(), 0u);
  EXPECT_EQ(run.frames[1].lookX, 0);
  // An enemy to the right, at the eyes' height: the aim turns there and ends on it.
  run.view.enemy = engine::Vector3(10, 1.5f, 0);
  run.Run(1);
  EXPECT_GT(run.frames[2].lookX, 0);
  run.view.yaw = 90;
  run.Run(1);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  // The enemy walks on to the left: the fire step turns after it.
  run.view.enemy = engine::Vector3(10, 1.5f, 10);
  run.Run(2);
  EXPECT_LT(run.frames.back().lookX, 0);
}

TEST(Bot, WaitsWithoutACharacterAndSkipsWhatItNeedsNot) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "switch", "slot": 1},
      {"do": "place", "requires": "device", "hold": 1, "seconds": 2}, {"do": "jump", "seconds": 0.1}]})"),
             1);
  run.view.present = false;
  run.Run(10);
  EXPECT_EQ(run.bot.StepIndex(), 0u);
  EXPECT_EQ(run.bot.Stats().stepsStarted, 0);
  EXPECT_FALSE(run.frames.back().locked);
  run.view.present = true;
  run.Run(10);
  // Slot 1 was in hand and there is no device: no key but the jump.
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 1);
  EXPECT_EQ(run.bot.Stats().keyPresses, 1);
}

// An operation button as the screen has it: it hears the finger's down, up and click, with the frame of each.
class ButtonProbe : public engine::Behaviour,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override {
    down = engine::Time::frameCount();
    downs.push_back(down);
    finger = e.pointerId;
  }
  void OnPointerUp(engine::PointerEventData&) override { up = engine::Time::frameCount(); }
  void OnPointerClick(engine::PointerEventData&) override { ++clicks; }
  int down = -1, up = -1, clicks = 0, finger = -1;
  std::vector<int> downs;
};

// A screen of buttons: an overlay canvas whose graphics take the fingers at their positions.
struct Screen {
  Screen() {
    canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::RectTransform::Of(canvas)->SetSizeDelta({1920, 1080});
  }
  ~Screen() { engine::Object::DestroyImmediate(canvas.get()); }
  engine::Ref<ButtonProbe> Button(const char* name, engine::Vector2 at) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent(canvas->transform(), false);
    auto rect = engine::RectTransform::Of(go);
    rect->SetSizeDelta({120, 120});
    rect->SetAnchoredPosition(at);
    go->AddComponent<engine::Image>();
    return go->AddComponent<ButtonProbe>();
  }
  engine::Ref<engine::GameObject> canvas;
};

TEST(Bot, ThrowsAndPlacesWithAFingerOnTheOperationButtonsItSees) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "throw", "hold": 0.5, "seconds": 1},
      {"do": "place", "requires": "device", "hold": 0.2, "seconds": 0.5},
      {"do": "throw", "hold": 0.5, "seconds": 1}]})"),
             1);
  Screen screen;
  auto throwButton = screen.Button("Slot2", {400, -200});
  auto deviceButton = screen.Button("Slot3", {600, -200});
  auto throwObject = throwButton->gameObject();
  auto deviceObject = deviceButton->gameObject();
  run.view.throwButton = throwObject;
  run.view.hasDevice = true;
  run.view.deviceButton = deviceObject;
  // The device is up at once, in the hands, and shows its place: the hold alone sets the let-go.
  run.view.deviceReady = run.view.devicePlaceShown = true;
  run.view.heldSlot = 0;
  run.Run(10);
  ASSERT_GE(throwButton->down, 0) << "the throw pressed the throwable's button";
  EXPECT_EQ(throwButton->up, -1) << "held for the step's hold";
  EXPECT_EQ(throwButton->finger, Bot::kButtonFinger);
  run.Run(36);
  EXPECT_EQ(throwButton->clicks, 1) << "let go over the button: a click";
  EXPECT_NEAR(throwButton->up - throwButton->down, 15, 1) << "half a second at 30 frames";
  EXPECT_EQ(deviceButton->clicks, 1) << "the place step pressed the device's button";
  EXPECT_EQ(run.bot.Stats().buttonPresses, 2);

  // The second throw sees no button on the screen: skipped, nothing pressed.
  run.view.throwButton = nullptr;
  run.Run(40);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 1);
  EXPECT_EQ(throwButton->clicks, 1);
}

// The device's hands as the game has them: a press switches to the device, which is up after a few
// frames; a let-go while it is up places it (or is refused, the hands going back), and the server shows
// the object a few frames after it went down.
struct DeviceHands {
  int upAfter = 8;         // frames from the press until the device is up and shows its place
  int refusals = 0;        // let-gos refused before one goes down
  int lost = 0;            // let-gos that leave the device up, as if they never came
  int answerLate = 0;      // frames the hands take to answer a let-go (the device still up meanwhile)
  int downFrames = 6;      // frames of going down, then the server's answer
  int pressedFor = -1;     // frames since the press; -1 while not pressed
  int downFor = -1;
  int lets = 0, letsBeforeUp = 0;
  int lateFor = -1;        // frames until a late answer comes
  void Frame(BotView& view, const ButtonProbe& button, int& seenDown, int& seenUp) {
    if (button.down != seenDown) {
      seenDown = button.down;
      pressedFor = 0;
      view.heldSlot = 0;
    }
    if (pressedFor >= 0 && ++pressedFor >= upAfter) view.deviceReady = view.devicePlaceShown = true;
    if (button.up != seenUp) {
      seenUp = button.up;
      ++lets;
      if (!view.deviceReady) ++letsBeforeUp;
      pressedFor = -1;
      if (answerLate > 0) {
        lateFor = answerLate;
      } else {
        Answer(view);
      }
    } else if (lateFor > 0 && --lateFor == 0) {
      Answer(view);
    }
    if (downFor >= 0 && ++downFor == downFrames) {
      view.devicePlacing = false;
      view.heldSlot = 1;
    }
    if (downFor >= 0 && downFor == downFrames + 2) ++view.placedDevices;
  }
  void Answer(BotView& view) {
    if (lost > 0) {
      --lost;
      return;
    }
    view.deviceReady = view.devicePlaceShown = false;
    if (refusals > 0) {
      --refusals;
      view.heldSlot = 1;
    } else {
      downFor = 0;
      view.devicePlacing = true;
    }
  }
};

TEST(Bot, PlacesOnceTheDeviceShowsItsPlacePressesAgainWhenRefusedAndGoesOnWhenTheServerShowsIt) {
  struct Case {
    const char* name;
    int upAfter, refusals, lost;
    int lets;
    // The frame after the let-go lasts this long (a stall), and the hands answer a frame later.
    float stall = 0;
  };
  for (const Case& c : {Case{"up after the hold", 15, 0, 0, 1}, Case{"up before the hold", 3, 0, 0, 1},
                        Case{"refused once", 8, 1, 0, 2}, Case{"a let-go lost", 8, 0, 1, 2},
                        Case{"a long frame after the let-go", 8, 0, 0, 1, 0.5f}}) {
    SCOPED_TRACE(c.name);
    // The hold (0.2 s, 6 frames) is shorter than some switches; the step's 3 s outlast every case.
    BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "place", "requires": "device", "hold": 0.2, "seconds": 3},
        {"do": "jump", "seconds": 0.1}]})"),
               1);
    Screen screen;
    auto button = screen.Button("Slot3", {600, -200});
    run.view.hasDevice = true;
    run.view.deviceButton = button->gameObject();
    DeviceHands hands;
    hands.upAfter = c.upAfter;
    hands.refusals = c.refusals;
    hands.lost = c.lost;
    hands.answerLate = c.stall > 0 ? 2 : 0;
    int seenDown = -1, seenUp = -1, frames = 0;
    bool stalled = false;
    while (run.bot.StepIndex() == 0 && frames < 90) {
      const bool stall = c.stall > 0 && !stalled && seenUp >= 0;
      stalled = stalled || stall;
      run.driver.Frame(stall ? c.stall : 1.0 / 30);
      ++frames;
      hands.Frame(run.view, *button, seenDown, seenUp);
    }
    EXPECT_EQ(run.bot.StepIndex(), 1u) << "the step goes on once the server shows the object";
    EXPECT_LT(frames, 60) << "well before the step's time";
    EXPECT_EQ(run.view.placedDevices, 1);
    EXPECT_EQ(hands.letsBeforeUp, 0) << "never let go while the hands still switch";
    EXPECT_EQ(hands.lets, c.lets);
    EXPECT_EQ(button->clicks, c.lets);
    EXPECT_EQ(run.bot.Stats().buttonPresses, c.lets);
    EXPECT_EQ(run.bot.Stats().stepsSkipped, 0);
  }
}

// The drone as the game has it: the press takes it up after a few frames, the let-go puts it down, the
// server's answer puts the screen's view through it, and the leave key's release gives the view back.
TEST(Bot, PutsTheDroneDownOnceUpDrivesItWhileTheViewIsThroughItAndLeavesWithTheKey) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "drone", "hold": 0.1, "move": [0, 1], "drive": 0.5,
      "seconds": 4}, {"do": "jump", "seconds": 0.1}]})"),
             1);
  Screen screen;
  auto button = screen.Button("Slot4", {600, -200});
  run.view.droneButton = button->gameObject();
  int seenDown = -1, upAt = -1, viewAt = -1, leaveAt = -1, frames = 0, letsBeforeUp = 0, drivenFrames = 0;
  while (run.bot.StepIndex() == 0 && frames < 150) {
    run.Run(1);
    ++frames;
    const Snapshot& now = run.frames.back();
    if (button->down != seenDown) seenDown = button->down;
    if (seenDown >= 0 && frames >= 8 && upAt < 0) run.view.droneReady = true;  // up after 8 frames
    if (button->up >= 0 && upAt < 0) {
      upAt = frames;
      if (!run.view.droneReady) ++letsBeforeUp;
      run.view.droneReady = false;
    }
    if (upAt >= 0 && frames == upAt + 5) viewAt = frames, run.view.droneViewing = true;
    if (run.view.droneViewing && now.v > 0) ++drivenFrames;
    if (std::find(now.pressed.begin(), now.pressed.end(), key::Period) != now.pressed.end()) leaveAt = frames;
    if (leaveAt >= 0 && frames == leaveAt + 3) run.view.droneViewing = false;
  }
  EXPECT_EQ(run.bot.StepIndex(), 1u) << "done once the view is the character's again";
  EXPECT_EQ(letsBeforeUp, 0) << "never let go before the drone is up";
  EXPECT_EQ(button->clicks, 1);
  ASSERT_GE(viewAt, 0);
  ASSERT_GT(leaveAt, viewAt) << "the leave key comes after the driving";
  EXPECT_NEAR(drivenFrames, 15, 1) << "half a second of the stick at 30 frames";
  EXPECT_EQ(run.bot.Stats().dronesPlaced, 1);
  EXPECT_EQ(run.bot.Stats().droneViews, 1);
  EXPECT_EQ(run.bot.Stats().droneLeaves, 1);
  EXPECT_NEAR(run.bot.Stats().droneFrames, 15, 1);

  // Without the drone's button the step is skipped and nothing is pressed.
  BotRun bare(Parse(R"({"jitter": 0, "steps": [{"do": "drone", "seconds": 1}]})"), 1);
  bare.Run(3);
  EXPECT_TRUE(bare.bot.Finished());
  EXPECT_EQ(bare.bot.Stats().stepsSkipped, 1);
  EXPECT_EQ(bare.bot.Stats().dronesPlaced, 0);
}

// A drive cut short by the step's time lets go of the scan key and the drone's gun with the step.
TEST(Bot, ADriveCutShortLetsGoOfTheScanKeyAndTheDronesGun) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "drone", "hold": 0.1, "drive": 5, "seconds": 1.5},
      {"do": "wait", "seconds": 2}]})"),
             1);
  Screen screen;
  auto button = screen.Button("Slot4", {600, -200});
  run.view.droneButton = button->gameObject();
  bool drivenWithBoth = false;
  for (int frames = 0; run.bot.StepIndex() == 0 && frames < 90; ++frames) {
    run.Run(1);
    if (button->down >= 0 && button->up < 0) run.view.droneReady = true;
    if (button->up >= 0) run.view.droneReady = false, run.view.droneViewing = true;
    drivenWithBoth = drivenWithBoth || (Input::GetKey(key::X) && Input::GetMouseButton(2));
  }
  ASSERT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_TRUE(drivenWithBoth) << "the drive held the scan key and the gun";
  run.Run(1);
  EXPECT_FALSE(Input::GetKey(key::X));
  EXPECT_FALSE(Input::GetMouseButton(2));
}

// A thrown device out in the world counts for the take-back: the bot looks at it and walks up to it while
// the button does not show, stands and holds the use key once it does, and is done when the device is gone.
TEST(Bot, TakesBackAThrownDeviceByLookingAtItAndGoingUpToItUntilTheButtonShows) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "takeback", "hold": 0.3, "seconds": 10},
                                               {"do": "wait", "seconds": 60}]})"),
             1);
  run.view.thrownDevices = 1;
  run.view.thrownDeviceAt = engine::Vector3{5, 0, 0};
  run.Run(3);
  const Snapshot& going = run.frames.back();
  EXPECT_GT(going.lookX, 0) << "turns right toward it";
  EXPECT_NE(going.h * going.h + going.v * going.v, 0) << "walks toward it while it is far";
  EXPECT_TRUE(std::find(going.held.begin(), going.held.end(), key::F) == going.held.end());
  EXPECT_EQ(run.bot.StepIndex(), 0u);

  run.view.position = {4.5f, 0, 0};
  run.view.actionOffered = true;
  run.Run(2);
  const Snapshot& taking = run.frames.back();
  EXPECT_TRUE(std::find(taking.held.begin(), taking.held.end(), key::F) != taking.held.end());
  EXPECT_EQ(taking.h, 0);
  EXPECT_EQ(taking.v, 0);

  run.view.thrownDevices = 0;
  run.view.thrownDeviceAt.reset();
  run.view.actionOffered = false;
  run.Run(2);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_EQ(run.bot.Stats().takenBack, 1);
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 0);
}

// A throw whose button the panel does not show yet (the loadout has the throwable) is put off behind the
// next step and tried again then; one that never shows is skipped after a few tries.
TEST(Bot, AStepThatCannotRunNowIsTriedAgainAfterTheNextOneAndSkippedOnlyAfterAFewTries) {
  const char* plan = R"({"jitter": 0, "steps": [{"do": "throw", "hold": 0.2, "seconds": 1},
      {"do": "wait", "seconds": 0.2}, {"do": "wait", "seconds": 0.2}]})";
  BotRun run(Parse(plan), 1);
  Screen screen;
  auto button = screen.Button("Slot2", {400, -200});
  run.view.hasThrowable = true;
  run.Run(2);
  EXPECT_EQ(run.bot.Stats().deferred, 1);
  EXPECT_EQ(run.bot.StepIndex(), 1u) << "the first wait runs meanwhile";
  run.view.throwButton = button->gameObject();
  run.Run(50);
  EXPECT_EQ(button->clicks, 1) << "the throw ran after the first wait";
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 0);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().stepsStarted, 4);

  BotRun never(Parse(plan), 1);
  never.view.hasThrowable = true;
  never.Run(60);
  EXPECT_TRUE(never.bot.Finished());
  EXPECT_EQ(never.bot.Stats().deferred, 3);
  EXPECT_EQ(never.bot.Stats().stepsSkipped, 1);
}

// Down in the middle of a step: back up, the step begins again; after the latest walk to a point the walk
// comes again first; a step that had pressed its key is not done twice.
TEST(Bot, BackUpAfterADeathThePlanGoesOnWhereItLeftOff) {
  struct Case {
    const char* name;
    const char* steps;
    int downAfter;       // frames into the plan
    size_t resumesAt;    // the step done count once back
  };
  for (const Case& c : {
           Case{"a walk begins again", R"({"do": "walk", "move": [0, 1], "seconds": 2}, {"do": "wait", "seconds": 1})", 10, 0},
           Case{"from the walk to a point", R"({"do": "walk", "to": [0, 50], "seconds": 0.2},
               {"do": "aim", "at": [10, 0, 0], "seconds": 2}, {"do": "wait", "seconds": 1})", 10, 0},
           Case{"a jump pressed is not done again", R"({"do": "jump", "seconds": 2}, {"do": "wait", "seconds": 1})", 10, 1},
           Case{"not back over a board that went up", R"({"do": "walk", "to": [0, 50], "seconds": 0.2},
               {"do": "board", "seconds": 0.1}, {"do": "aim", "at": [10, 0, 0], "seconds": 2},
               {"do": "wait", "seconds": 1})", 12, 2},
           Case{"a switch pressed begins again: the hands are taken up afresh",
                R"({"do": "switch", "slot": 2, "seconds": 2}, {"do": "wait", "seconds": 1})", 10, 0},
       }) {
    SCOPED_TRACE(c.name);
    BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [)") + c.steps + "]}"), 1);
    run.world = false;
    run.Run(c.downAfter);
    const size_t before = run.bot.StepIndex();
    run.view.present = false;
    run.Run(30);
    EXPECT_EQ(run.bot.StepIndex(), before) << "no step goes on while down";
    run.view.present = true;
    run.Run(1);
    EXPECT_EQ(run.bot.StepIndex(), c.resumesAt);
    EXPECT_EQ(run.bot.Stats().resumed, 1);
  }
}

TEST(Bot, SwitchesWithATapOnTheSlotButtonAndWithTheSlotKeyWithoutOne) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "switch", "slot": 2, "seconds": 1},
      {"do": "switch", "slot": 1, "seconds": 1}]})"),
             1);
  run.world = false;  // the slot follows the button here, not the key
  Screen screen;
  auto slotTwo = screen.Button("WeaponSlot2", {-600, -300});
  run.view.slotButtons[1] = slotTwo->gameObject();
  run.Run(2);
  EXPECT_EQ(slotTwo->clicks, 1) << "down in one frame and up over it in the next";
  EXPECT_EQ(slotTwo->finger, Bot::kTapFinger);
  EXPECT_EQ(slotTwo->up - slotTwo->down, 1);
  run.view.heldSlot = 2;
  // Slot 1 shows no button: the slot key asks for the other loadout item.
  run.Run(3);
  EXPECT_EQ(run.frames[3].pressed, std::vector<int>{key::Slash});
  run.view.heldSlot = 1;
  run.Run(2);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(slotTwo->clicks, 1);
  EXPECT_EQ(engine::TouchInput::FingersDown(), 0u);
}

// With the sight asked for, the wheel raises it once and the slot is taken only once it is up; a sight
// that never comes up gets the tap at the step's half all the same, and that switch is not counted.
TEST(Bot, ASwitchWithTheSightUpRaisesItFirstAndTapsTheSlotOnceItIsUp) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "switch", "slot": 2, "sight": true, "seconds": 2},
      {"do": "switch", "slot": 1, "sight": true, "seconds": 1}]})"),
             1);
  int wheelTurns = 0;
  run.driver.player->SetInputSource([&run, &wheelTurns] {
    run.bot.Frame(run.view, static_cast<float>(engine::Time::deltaTime()));
    run.frames.push_back(Take());
    wheelTurns += Input::mouseScrollDelta().y > 0;
    if (Input::GetKeyDown(key::Slash)) run.view.heldSlot = run.view.heldSlot == 1 ? 2 : 1;
  });
  run.Run(5);
  EXPECT_EQ(wheelTurns, 1) << "the wheel toggles the sight: turned once";
  EXPECT_EQ(run.view.heldSlot, 1) << "no tap while the sight is still down";
  run.view.aiming = true;
  run.Run(1);
  EXPECT_EQ(run.view.heldSlot, 2) << "the slot key, with the sight up";
  run.view.aiming = false;
  int frames = 0;
  for (; frames < 40 && run.view.heldSlot != 1; ++frames) run.Run(1);
  EXPECT_EQ(run.view.heldSlot, 1) << "the sight never came up: the tap at the step's half all the same";
  EXPECT_GE(frames, 12) << "not before the half";
  for (int i = 0; i < 3 && !run.bot.Finished(); ++i) run.Run(1);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(wheelTurns, 2);
  EXPECT_EQ(run.bot.Stats().sightUpSwitchPresses, 1);
  EXPECT_EQ(run.bot.Stats().sightUpSwitches, 1);
}

}  // namespace
}  // namespace kestrel::bot

namespace kestrel::bot {
namespace {

struct MapGlanceCase {
  const char* name;
  bool refills;       // the reload ends soon (a third of a second) or never within the step
  int closeByFrame;   // the close button's click has come by this frame
};

class BotMapGlance : public ::testing::TestWithParam<MapGlanceCase> {};

TEST_P(BotMapGlance, OpensTheFullMapOnceWhileReloadingAndClosesItBeforeTheStepEnds) {
  const MapGlanceCase& c = GetParam();
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "reload", "until": "full", "seconds": 2},
      {"do": "reload", "until": "full", "seconds": 2}]})"),
             1);
  run.world = c.refills;
  run.view.magazine = 0;
  Screen screen;
  auto map = screen.Button("Map", {0, 0});
  // The mini map's floor button over the rectangle's centre takes no part in the glance.
  auto floor = screen.Button("FloorButton", {0, 0});
  floor->transform()->SetParent(map->transform(), false);
  auto close = screen.Button("Close", {500, 300});
  // The full map's button of a floor it does not show: tapped half way through a look that lasts.
  auto other = screen.Button("Upper", {300, 300});
  run.view.mapButton = map->gameObject();
  run.view.mapCloseButton = close->gameObject();
  run.view.mapFloorButton = other->gameObject();
  run.view.mapFloorLabel = "Upper";
  run.Run(c.closeByFrame);
  EXPECT_EQ(map->clicks, 1);
  EXPECT_EQ(floor->clicks, 0);
  EXPECT_EQ(close->clicks, 1) << "closed again before the step is over";
  EXPECT_LT(map->down, close->down);
  if (c.refills) {
    EXPECT_LE(other->clicks, 1);
  } else {
    EXPECT_EQ(other->clicks, 1);
    EXPECT_LT(map->down, other->down);
    EXPECT_LT(other->down, close->down);
    EXPECT_EQ(run.bot.Stats().mapFloorsTapped, std::vector<std::string>{"Upper"});
  }
  EXPECT_EQ(run.bot.Stats().mapOpened, 1);
  EXPECT_EQ(run.bot.Stats().mapClosed, 1);
  // The second reload looks no more.
  if (c.refills) run.view.magazine = 0;
  run.Run(90);
  EXPECT_EQ(map->clicks, 1);
  EXPECT_EQ(close->clicks, 1);
  EXPECT_LE(other->clicks, 1) << "one floor a plan";
}

INSTANTIATE_TEST_SUITE_P(Reloads, BotMapGlance,
                         ::testing::Values(MapGlanceCase{"EndingBeforeTheLookIsOver", true, 14},
                                           MapGlanceCase{"OutlastingTheLook", false, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::bot

namespace kestrel::bot {
namespace {

// The stance steps name a stance, not a key: each presses the key that gets there from where the character
// rests (the keys toggle), and nothing when it already rests there.
TEST(Bot, AStanceStepTakesTheCharacterToTheStanceItNamesAndPressesNothingWhenItIsThere) {
  struct Case {
    const char* step;
    int from;
    int key;  // the one pressed; 0 for none
  };
  for (const Case& c : {Case{"stand", 1, 0}, Case{"stand", 3, key::C}, Case{"stand", 4, key::Z},
                        Case{"crouch", 3, 0}, Case{"crouch", 1, key::C}, Case{"prone", 4, 0},
                        Case{"prone", 1, key::Z}}) {
    SCOPED_TRACE(std::string(c.step) + " from stance " + std::to_string(c.from));
    BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{"do": ")") + c.step +
                     R"(", "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
               1);
    run.world = false;
    run.view.stance = c.from;
    run.view.motionState = c.from;
    std::vector<int> pressed;
    for (int i = 0; i < 3; ++i) {
      run.Run(1);
      for (int k : run.frames.back().pressed) pressed.push_back(k);
    }
    if (c.key == 0) {
      EXPECT_TRUE(pressed.empty());
      EXPECT_EQ(run.bot.StepIndex(), 1u) << "done at once";
      continue;
    }
    EXPECT_EQ(pressed, std::vector<int>{c.key});
    EXPECT_EQ(run.bot.StepIndex(), 0u);
    const int target = std::string(c.step) == "stand" ? 1 : std::string(c.step) == "crouch" ? 3 : 4;
    run.view.stance = run.view.motionState = target;
    run.Run(1);
    EXPECT_EQ(run.bot.StepIndex(), 1u) << "done once it rests there";
  }
}

// A midway step is a mind changed between two stances: its key goes down at once, by the stance the change
// belongs to, and the step is done once the character sets off; a plain step waits for the character to rest.
TEST(Bot, AMidwayStanceStepPressesOnTheWayAndIsDoneOnceTheCharacterSetsOff) {
  struct Case {
    const char* step;
    int motion;  // a change between two stances
    int group;
    int key;
  };
  for (const Case& c : {Case{"stand", 25, 4, key::Z}, Case{"crouch", 25, 4, key::C}, Case{"stand", 22, 3, key::C},
                        Case{"prone", 22, 3, key::Z}, Case{"prone", 23, 1, key::Z}, Case{"crouch", 23, 1, key::C}}) {
    SCOPED_TRACE(std::string(c.step) + " on the way in motion " + std::to_string(c.motion));
    for (const bool midway : {false, true}) {
      BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{"do": ")") + c.step + R"(", "midway": )" +
                       (midway ? "true" : "false") + R"(, "seconds": 2}, {"do": "wait", "seconds": 1}]})"),
                 1);
      run.world = false;
      run.view.stance = 0;
      run.view.settled = false;
      run.view.stanceGroup = c.group;
      run.view.motionState = c.motion;
      std::vector<int> pressed;
      for (int i = 0; i < 3; ++i) {
        run.Run(1);
        for (int k : run.frames.back().pressed) pressed.push_back(k);
      }
      if (!midway) {
        EXPECT_TRUE(pressed.empty()) << "a plain step waits for the character to rest";
        continue;
      }
      EXPECT_EQ(pressed, std::vector<int>{c.key});
      EXPECT_EQ(run.bot.StepIndex(), 0u);
      run.view.motionState = 1;
      run.Run(1);
      EXPECT_EQ(run.bot.StepIndex(), 1u) << "done once the character has set off";
      EXPECT_EQ(run.bot.Stats().stanceChangedMidway, 1);
    }
  }
}

// On the rope the flip step turns the character over with the crouch key, done once it hangs the other way up;
// off the rope it waits.
TEST(Bot, TheFlipStepTurnsTheCharacterOverOnlyOnTheRope) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "flip", "hold": 0.05, "seconds": 2}, {"do": "wait", "seconds": 1}]})"), 1);
  run.world = false;
  run.view.motionState = 1;
  run.Run(3);
  EXPECT_TRUE(run.frames.back().pressed.empty());
  run.view.motionState = 18;
  std::vector<int> pressed;
  for (int i = 0; i < 3; ++i) {
    run.Run(1);
    for (int k : run.frames.back().pressed) pressed.push_back(k);
  }
  EXPECT_EQ(pressed, std::vector<int>{key::C});
  run.view.motionState = 19;  // head down
  run.Run(1);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_EQ(run.bot.Stats().ropeFlips, 1);
}

// With the control view's buttons on the screen, a stand from a crouch taps the crouch button and one from
// lying the prone button, and the reload step taps the reload button; crouching and lying down keep their keys.
TEST(Bot, StandsAndReloadsWithTheScreensButtonsWhereItShowsThem) {
  struct Case {
    const char* step;
    int from;
    int key;          // the key pressed; 0 for none
    const char* tap;  // the button tapped; null for none
  };
  for (const Case& c : {Case{"stand", 3, 0, "CrouchButton"}, Case{"stand", 4, 0, "ProneButton"},
                        Case{"crouch", 1, key::C, nullptr}, Case{"prone", 1, key::Z, nullptr},
                        Case{"reload", 1, 0, "ReloadButton"}}) {
    SCOPED_TRACE(std::string(c.step) + " from stance " + std::to_string(c.from));
    BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{"do": ")") + c.step +
                     R"(", "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
               1);
    Screen screen;
    std::map<std::string, engine::Ref<ButtonProbe>> buttons{{"CrouchButton", screen.Button("CrouchButton", {400, -200})},
                                                            {"ProneButton", screen.Button("ProneButton", {600, -200})},
                                                            {"ReloadButton", screen.Button("ReloadButton", {800, -200})}};
    run.world = false;
    run.view.crouchButton = buttons["CrouchButton"]->gameObject();
    run.view.proneButton = buttons["ProneButton"]->gameObject();
    run.view.reloadButton = buttons["ReloadButton"]->gameObject();
    run.view.stance = run.view.motionState = c.from;
    std::vector<int> pressed;
    for (int i = 0; i < 3; ++i) {
      run.Run(1);
      for (int k : run.frames.back().pressed) pressed.push_back(k);
    }
    EXPECT_EQ(pressed, c.key ? std::vector<int>{c.key} : std::vector<int>{});
    for (const auto& [name, probe] : buttons) {
      const bool tapped = c.tap && name == c.tap;
      EXPECT_EQ(probe->down >= 0, tapped) << name;
      if (tapped) {
        EXPECT_GT(probe->up, probe->down) << name << " is let go after its tap";
      }
    }
  }
}

// The wheel and the aim button both toggle the sight: an aim step asking for it while it is already up
// leaves it up (a second aim step in a plan would otherwise lower what the first raised).
TEST(Bot, AnAimStepWithTheSightAlreadyUpTurnsNoWheelAndTapsNoButton) {
  for (const bool button : {true, false}) {
    SCOPED_TRACE(button ? "with the aim button" : "without it");
    BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "aim", "at": [0, 1.5, 40], "sight": true, "tolerance": 1,
        "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
               1);
    Screen screen;
    engine::Ref<ButtonProbe> probe = screen.Button("AimButton", {400, -200});
    run.world = false;
    run.view.aiming = true;
    if (button) run.view.aimButton = probe->gameObject();
    int wheelTurns = 0;
    run.driver.player->SetInputSource([&run, &wheelTurns] {
      run.bot.Frame(run.view, static_cast<float>(engine::Time::deltaTime()));
      run.frames.push_back(Take());
      wheelTurns += Input::mouseScrollDelta().y > 0;
    });
    run.Run(12);
    EXPECT_EQ(wheelTurns, 0);
    EXPECT_LT(probe->down, 0) << "no tap";
    EXPECT_EQ(run.bot.Stats().aimsByButton, 0);
  }
}

// With "by": "tap" the sight goes up by a double tap on the fire area: two downs with a frame of the finger
// off the screen between them (a down in the frame of the first tap's up would make no second tap), and
// the aim button left alone; a sight already up takes no tap.
TEST(Bot, AnAimStepByTapDoubleTapsTheFireArea) {
  for (const bool aiming : {false, true}) {
    SCOPED_TRACE(aiming ? "the sight already up" : "the sight down");
    BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "aim", "at": [0, 1.5, 40], "sight": true, "by": "tap",
        "tolerance": 1, "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
               1);
    Screen screen;
    engine::Ref<ButtonProbe> area = screen.Button("FireRegion", {-300, 100});
    engine::Ref<ButtonProbe> aim = screen.Button("AimButton", {400, -200});
    run.world = false;
    run.view.aiming = aiming;
    run.view.fireArea = area->gameObject();
    run.view.aimButton = aim->gameObject();
    run.Run(12);
    EXPECT_LT(aim->down, 0) << "the aim button is not tapped";
    if (aiming) {
      EXPECT_TRUE(area->downs.empty());
      EXPECT_EQ(run.bot.Stats().aimsByTap, 0);
      continue;
    }
    ASSERT_EQ(area->downs.size(), 2u);
    EXPECT_GE(area->downs[1] - area->downs[0], 2);
    EXPECT_GT(area->up, area->downs[1]) << "the second tap is let go too";
    EXPECT_EQ(run.bot.Stats().aimsByTap, 1);
  }
}

// The jump, climb and aim steps press the control view's jump, interact and aim buttons while the screen
// shows them (the interact button held for the climb's hold, then let go); without them, their keys or the wheel.
TEST(Bot, JumpsClimbsAndAimsWithTheControlViewsButtonsWhereItShowsThem) {
  struct Case {
    const char* step;
    const char* button;
    int key;  // the key pressed without the button; 0 for none (the wheel)
  };
  for (const Case& c : {Case{R"("do": "jump")", "JumpButton", key::Space},
                        Case{R"("do": "climb", "hold": 0.2)", "InteractButton", key::B},
                        Case{R"("do": "aim", "at": [0, 1.5, 40], "sight": true, "tolerance": 1)", "AimButton", 0}}) {
    for (const bool shown : {true, false}) {
      SCOPED_TRACE(std::string(c.step) + (shown ? " with its button" : " without it"));
      BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{)") + c.step +
                       R"(, "seconds": 1}, {"do": "wait", "seconds": 1}]})"),
                 1);
      Screen screen;
      engine::Ref<ButtonProbe> probe = screen.Button(c.button, {400, -200});
      run.world = false;
      run.view.stance = run.view.motionState = 1;
      if (shown) {
        run.view.jumpButton = run.view.interactButton = run.view.aimButton = probe->gameObject();
      }
      bool keyed = false;
      for (int i = 0; i < 12; ++i) {
        run.Run(1);
        keyed = keyed || (c.key != 0 && Input::GetKeyDown(c.key));
      }
      EXPECT_EQ(keyed, !shown && c.key != 0);
      EXPECT_EQ(probe->down >= 0, shown);
      if (shown) {
        EXPECT_GT(probe->up, probe->down) << "let go after its press";
      }
    }
  }
}

// The screen's stick as a finger finds it: where the driving finger went down, was dragged and let go.
class StickProbe : public engine::Behaviour,
                   public engine::IPointerDownHandler,
                   public engine::IDragHandler,
                   public engine::IPointerUpHandler {
 public:
  void OnPointerDown(engine::PointerEventData& e) override { downAt = at = e.position, downs++; }
  void OnDrag(engine::PointerEventData& e) override { at = e.position; }
  void OnPointerUp(engine::PointerEventData& e) override { upAt = e.position, ups++; }
  engine::Vector2 downAt, at, upAt;
  int downs = 0, ups = 0;
};

TEST(Bot, AWalkByTheScreensStickDragsItAndALockLetsGoOnTheMarkerAndTapsTheAutoRunButtonAtTheEnd) {
  for (const bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "run lock" : "stick");
    BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{"do": "walk", "move": [1, 0], "by": ")") +
                     (lock ? "lock" : "stick") + R"(", "seconds": 0.5}, {"do": "wait", "seconds": 0.5}]})"),
               1);
    run.world = false;
    Screen screen;
    engine::Ref<ButtonProbe> stickButton = screen.Button("Joystick", {-700, -300});
    engine::Ref<StickProbe> stick = stickButton->gameObject()->AddComponent<StickProbe>();
    engine::Ref<ButtonProbe> marker = screen.Button("SprintMarker", {-700, 150});
    engine::Ref<ButtonProbe> autoRun = screen.Button("AutoRunButton", {-500, -100});
    run.view.joystick = stickButton->gameObject();
    run.view.autoRunButton = autoRun->gameObject();
    const engine::Vector2 centre = engine::TouchInput::ScreenCentreOf(run.view.joystick);
    run.Run(4);
    EXPECT_EQ(stick->downAt, centre);
    EXPECT_EQ(stick->ups, 0) << "the finger stays on the stick";
    // A lock pushes the stick up whatever the step's direction; a plain walk along it.
    const engine::Vector2 pushed = centre + (lock ? engine::Vector2{0, Bot::kStickReach} : engine::Vector2{Bot::kStickReach, 0});
    EXPECT_EQ(stick->at, pushed);
    for (const Snapshot& f : run.frames) EXPECT_EQ(f.h, 0) << "no keys walk with the stick";
    if (lock) {
      // Pushed far up, the marker comes out: the finger goes onto it and lets go there.
      run.view.sprintMarker = marker->gameObject();
      run.Run(3);
      run.view.sprintMarker = nullptr;
      EXPECT_EQ(stick->ups, 1);
      EXPECT_EQ(stick->upAt, engine::TouchInput::ScreenCentreOf(marker->gameObject()));
      run.view.runLocked = true;
    }
    run.Run(12);
    EXPECT_EQ(stick->ups, 1) << "let go once, at the latest at the step's end";
    EXPECT_EQ(autoRun->clicks, lock ? 1 : 0) << "the locked run is taken off as the step ends";
    run.view.runLocked = false;
    run.Run(2);
    EXPECT_EQ(run.bot.Stats().stickWalks, 1);
    EXPECT_EQ(run.bot.Stats().runLocks, lock ? 1 : 0);
    EXPECT_EQ(run.bot.Stats().runUnlocks, lock ? 1 : 0);
  }
  // Without a stick on the screen the walk goes by the keys.
  BotRun keys(Parse(R"({"jitter": 0, "steps": [{"do": "walk", "move": [1, 0], "by": "stick", "seconds": 0.5}]})"), 1);
  keys.world = false;
  keys.Run(2);
  EXPECT_EQ(keys.frames.back().h, 1);
  EXPECT_EQ(keys.bot.Stats().stickWalks, 0);
}

// A fire step by the screen holds a finger on the button it names for each burst and lifts it between them;
// the mouse stays up, and the rounds gone while the finger was down are counted for that button.
TEST(Bot, AFireStepByTheScreenHoldsAFingerOnItsButtonForEachBurst) {
  for (const bool side : {false, true}) {
    SCOPED_TRACE(side ? "side button" : "fire button");
    BotRun run(Parse(std::string(R"({"jitter": 0, "steps": [{"do": "fire", "bursts": 2, "burst": 0.2, "pause": 0.2, "by": ")") +
                     (side ? "side" : "button") + R"(", "seconds": 2}, {"do": "wait", "seconds": 0.5}]})"),
               1);
    run.world = false;
    Screen screen;
    engine::Ref<ButtonProbe> fire = screen.Button("FireMain", {700, -200});
    engine::Ref<ButtonProbe> sideFire = screen.Button("FireB", {500, -300});
    run.view.fireButton = fire->gameObject();
    run.view.sideFireButton = sideFire->gameObject();
    engine::Ref<ButtonProbe> pressed = side ? sideFire : fire;
    int downs = 0, lastDown = -1, spent = 0;
    for (int i = 0; i < 30; ++i) {
      run.Run(1);
      if (pressed->down != lastDown) ++downs, lastDown = pressed->down;
      // The weapon fires while the finger is down.
      if (pressed->down > pressed->up && run.view.magazine > 0) --run.view.magazine, ++spent;
    }
    for (const Snapshot& f : run.frames) EXPECT_FALSE(f.trigger) << "no mouse fire";
    EXPECT_EQ(downs, 2) << "one press a burst";
    EXPECT_GT(pressed->up, pressed->down) << "let go after the last burst";
    EXPECT_EQ((side ? fire : sideFire)->down, -1) << "the other button untouched";
    EXPECT_EQ(side ? run.bot.Stats().sideFires : run.bot.Stats().screenFires, 2);
    EXPECT_EQ(side ? run.bot.Stats().sideFireRounds : run.bot.Stats().screenFireRounds, spent);
    EXPECT_GT(spent, 0);
  }
}

// The panel step waits for the mode panel button and taps it once it shows.
TEST(Bot, APanelStepTapsTheModePanelButtonOnceItShows) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "panel", "seconds": 1}, {"do": "wait", "seconds": 0.5}]})"), 1);
  run.world = false;
  Screen screen;
  engine::Ref<ButtonProbe> panel = screen.Button("PanelButton", {800, 400});
  run.Run(5);
  EXPECT_EQ(panel->clicks, 0) << "not on the screen yet";
  run.view.panelButton = panel->gameObject();
  run.Run(5);
  EXPECT_EQ(panel->clicks, 1);
  EXPECT_EQ(run.bot.Stats().panelTaps, 1);
}

// The contact step taps the plain item's button once, then waits until a use is spent: no second tap while
// the count stands or while it cannot be read, and the step is done (not skipped) once it drops.
TEST(Bot, AContactStepTapsThePlainItemsButtonOnceAndEndsWhenAUseIsSpent) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "contact", "seconds": 2}, {"do": "wait", "seconds": 0.5}]})"), 1);
  run.world = false;
  run.view.settled = true;
  Screen screen;
  engine::Ref<ButtonProbe> contact = screen.Button("ContactButton", {800, 400});
  run.Run(3);
  EXPECT_EQ(contact->clicks, 0) << "not on the screen yet";
  run.view.contactButton = contact->gameObject();
  run.view.contactUsesLeft = 3;
  run.Run(5);
  EXPECT_EQ(contact->clicks, 1) << "one tap while the count stands";
  EXPECT_EQ(run.bot.Stats().contactUsesSpent, 0);
  // The button gone with the panel for a moment: a count it cannot read is no use spent.
  run.view.contactButton = nullptr;
  run.view.contactUsesLeft = -1;
  run.Run(3);
  EXPECT_EQ(run.bot.Stats().contactUsesSpent, 0);
  run.view.contactButton = contact->gameObject();
  run.view.contactUsesLeft = 2;
  run.Run(3);
  EXPECT_EQ(contact->clicks, 1);
  EXPECT_EQ(run.bot.Stats().contactTaps, 1);
  EXPECT_EQ(run.bot.Stats().contactUsesSpent, 1);
  EXPECT_EQ(run.bot.Stats().stepsSkipped, 0);
}

// A jump step naming a move walks it while no opening is in reach and presses only once one is: a press
// short of the window takes no opening.
TEST(Bot, AJumpNamingAMoveWalksOnUntilTheOpeningIsInReach) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "jump", "move": [0, 1], "seconds": 2}, {"do": "wait", "seconds": 1}]})"), 1);
  run.world = false;
  run.view.stance = run.view.motionState = 1;
  bool keyed = false;
  for (int i = 0; i < 6; ++i) {
    run.Run(1);
    keyed = keyed || Input::GetKeyDown(key::Space);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f) << "frame " << i;
  }
  EXPECT_FALSE(keyed) << "nothing in reach yet";
  run.view.obstacleInReach = true;
  for (int i = 0; i < 3; ++i) {
    run.Run(1);
    keyed = keyed || Input::GetKeyDown(key::Space);
  }
  EXPECT_TRUE(keyed);
}

// A death cuts a lob or a throw short: if the item never left the hands the step begins again once back; if
// it had left them the plan goes on. A lob whose device never leaves the hands within its time is put off.
TEST(Bot, ALobCutShortBeforeItsDeviceLeftTheHandsBeginsAgainAndOneNeverThrownIsPutOff) {
  const char* lob = R"({"jitter": 0, "steps": [{"do": "lob", "hold": 0.3, "seconds": 1}, {"do": "wait", "seconds": 1}]})";
  const char* toss = R"({"jitter": 0, "steps": [{"do": "throw", "hold": 0.3, "seconds": 1}, {"do": "wait", "seconds": 1}]})";
  for (const char* plan : {lob, toss})
  for (const bool released : {false, true}) {
    SCOPED_TRACE(std::string(plan == lob ? "lob, " : "throw, ") + (released ? "released" : "still in the hands"));
    BotRun run(Parse(plan), 1);
    Screen screen;
    auto button = screen.Button("Slot4", {400, -200});
    run.world = false;
    if (plan == lob) {
      run.view.hasLob = true;
      run.view.lobButton = button->gameObject();
    } else {
      run.view.hasThrowable = true;
      run.view.throwButton = button->gameObject();
    }
    run.Run(12);
    ASSERT_GE(button->down, 0);
    run.view.throwReleased = released;
    run.Run(1);
    run.view.present = false;
    run.view.throwReleased = false;
    run.Run(20);
    run.view.present = true;
    run.Run(1);
    EXPECT_EQ(run.bot.StepIndex(), released ? 1u : 0u);
  }
  BotRun never(Parse(lob), 1);
  Screen screen;
  never.world = false;
  never.view.hasLob = true;
  never.view.lobButton = screen.Button("Slot4", {400, -200})->gameObject();
  never.Run(35);
  EXPECT_EQ(never.bot.Stats().deferred, 1) << "tried again after the next step";
}

}  // namespace
}  // namespace kestrel::bot

namespace kestrel::bot {
namespace {

// With an item of neither slot in the hands the slot key takes them to a weapon, maybe the other one: once
// they rest there, the key is pressed again and the step ends on the slot it names.
TEST(Bot, ASwitchWhoseKeyTookTheOtherWeaponPressesItAgain) {
  BotRun run(Parse(R"({"jitter": 0, "steps": [{"do": "switch", "slot": 1, "seconds": 2}, {"do": "wait", "seconds": 1}]})"), 1);
  run.world = false;
  run.view.heldSlot = 0;
  run.Run(1);
  ASSERT_EQ(run.frames.back().pressed, std::vector<int>{key::Slash});
  run.view.heldSlot = 2;
  int presses = 0;
  for (int i = 0; i < 20 && run.bot.StepIndex() == 0; ++i) {
    run.Run(1);
    if (!run.frames.back().pressed.empty()) {
      ++presses;
      run.view.heldSlot = 1;
    }
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(run.bot.StepIndex(), 1u);
  EXPECT_EQ(run.bot.Stats().retries, 1);
}

}  // namespace
}  // namespace kestrel::bot

namespace kestrel::bot {
namespace {

// The set-off presses the trigger its charge's slot shows and ends once the charge is no longer down; a death
// before that presses it again once back, and a last step whose act was done ends the plan on the way back
// up rather than starting a step past its end.
TEST(Bot, TheSetOffPressesTheTriggerUntilTheChargeIsOffAndALastStepDoneEndsThePlanWhenBackUp) {
  const char* plan = R"({"jitter": 0, "steps": [{"do": "setoff", "hold": 0.1, "seconds": 3}]})";
  BotRun run(Parse(plan), 1);
  Screen screen;
  auto trigger = screen.Button("Slot4", {400, -200});
  run.world = false;
  run.view.plantedDown = true;
  run.view.setOffButton = trigger->gameObject();
  run.Run(12);
  ASSERT_GE(trigger->down, 0);
  EXPECT_EQ(run.bot.Stats().setOffPresses, 1);
  // Down before the fire step: the charge is still there once back.
  run.view.present = false;
  run.Run(20);
  run.view.present = true;
  run.Run(12);
  EXPECT_EQ(run.bot.StepIndex(), 0u);
  EXPECT_EQ(run.bot.Stats().setOffPresses, 2) << "pressed again";
  run.view.plantedDown = false;
  run.Run(2);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().chargesSetOff, 1);

  // A lob that left the hands, the plan's last step, then a death: back up, the plan is over.
  BotRun last(Parse(R"({"jitter": 0, "steps": [{"do": "lob", "hold": 0.3, "seconds": 1}]})"), 1);
  last.world = false;
  last.view.hasLob = true;
  last.view.lobButton = screen.Button("Slot5", {200, -200})->gameObject();
  last.Run(12);
  last.view.throwReleased = true;
  last.Run(1);
  last.view.present = false;
  last.Run(20);
  last.view.present = true;
  last.Run(3);
  EXPECT_TRUE(last.bot.Finished());
}

// The gun's steps: the action button is held only once it offers the gun's own operation (another offer is
// left alone), the step ends when the hands are on the gun (or off it), and the rounds the gun's magazine
// loses while the hands are on it count as the gun's.
TEST(Bot, OperatesTheGunOnlyWhenItsButtonIsOfferedFiresItAndLeavesItTheSameWay) {
  const char* plan = R"({"jitter": 0, "steps": [
      {"do": "operate", "hold": 0.1, "seconds": 3},
      {"do": "fire", "bursts": 1, "burst": 0.2, "seconds": 1},
      {"do": "leave", "hold": 0.1, "seconds": 3}]})";
  BotRun run(Parse(plan), 1);
  run.world = false;
  const auto fPressed = [&](size_t from) {
    for (size_t i = from; i < run.frames.size(); ++i)
      if (std::find(run.frames[i].pressed.begin(), run.frames[i].pressed.end(), key::F) != run.frames[i].pressed.end())
        return true;
    return false;
  };
  run.view.actionOffered = true;
  run.view.actionOperation = 4001;  // another item's offer
  run.Run(10);
  EXPECT_FALSE(fPressed(0));
  run.view.actionOperation = 19007;
  run.Run(2);
  EXPECT_TRUE(fPressed(0)) << "the gun's operate button is pressed";
  run.Run(10);
  EXPECT_EQ(run.bot.StepIndex(), 0u) << "not on the gun yet";
  run.view.actionOffered = false;
  run.view.operatingGun = true;
  run.view.gunMagazine = 40;
  run.Run(1);
  EXPECT_EQ(run.bot.Stats().gunsOperated, 1);
  for (int i = 0; i < 5; ++i) {
    --run.view.gunMagazine;
    run.Run(1);
  }
  run.Run(30);
  EXPECT_EQ(run.bot.Stats().gunRoundsFired, 5);
  const size_t beforeLeave = run.frames.size();
  run.view.actionOffered = true;
  run.view.actionOperation = 19008;
  run.Run(2);
  EXPECT_TRUE(fPressed(beforeLeave)) << "the gun's leave button is pressed";
  run.view.operatingGun = false;
  run.view.gunMagazine = -1;
  run.Run(2);
  EXPECT_TRUE(run.bot.Finished());
  EXPECT_EQ(run.bot.Stats().gunsLeft, 1);
  EXPECT_EQ(run.bot.Stats().gunRoundsFired, 5) << "a magazine gone with the gun is no round fired";
}

}  // namespace
}  // namespace kestrel::bot
