// Modules 801 and 802: the one-shot timer event and the one extra sound bank
// the scripts name through event 20014.
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/SceneSwitches.h"
#include "battle/match/BattleScriptModule.h"
#include "battle/match/SoundBankModule.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/EngineFixture.h"
#include "platform/SoundEngine.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "platform/SoundIds.h"
#include "ui/AudioHelper.h"
#include "ui/SoundCues.h"

namespace kestrel::battle {
namespace {

class MatchModulesTest : public engine::testing::EngineTest {
 protected:
  MatchModulesTest() {
    // Members with initialisers exist before this body runs, so sound and counter are ready to be
    // handed out although they are declared further down.
    platform::SoundEngine::Install(sound);
    ui::AudioHelper::SetSoundSwitch([] { return true; });
    EventMessenger::AddListener(EventIds::At(BattleScriptModule::kTimerEvent), counter);
  }
  ~MatchModulesTest() override {
    // The callback captures this, so it has to leave the messenger before the fixture is
    // destroyed; a later broadcast would otherwise write to a dead counter.
    EventMessenger::RemoveListener(EventIds::At(BattleScriptModule::kTimerEvent), counter);
    ui::AudioHelper::SetSoundSwitch(nullptr);
    platform::SoundEngine::Install(nullptr);
  }
  BattleScriptModule& Module() { return BattleScriptModule::GetInstance(); }
  // Returns the 1-based number of the 0.1 s frame whose Update raised the event, or 0 if none did.
  // It returns at once on a hit, so the remaining frames are not run.
  int FramesUntilFired(int frames) {
    for (int i = 1; i <= frames; ++i) {
      Frame(0.1);
      // Read after Frame, so only an event raised by the explicit Update below counts.
      const int before = fired;
      Module().Update();
      if (fired > before) return i;
    }
    return 0;
  }
  std::shared_ptr<platform::SoundEngineStandIn> sound = std::make_shared<platform::SoundEngineStandIn>();
  int fired = 0;
  Callback<> counter{[this] { ++fired; }};
};

// Deadlines are measured in steps of 0.1 s. A start of 0.45 is still pending after four frames
// (0.4) and fires on the fifth (0.5).
TEST_F(MatchModulesTest, TheTimerFiresOnceOnTheFirstFramePastItsDeadline) {
  const int start = fired;
  EXPECT_EQ(FramesUntilFired(5), 0) << "never started: nothing";
  Module().StartTimer(0);
  EXPECT_EQ(FramesUntilFired(5), 1);
  EXPECT_EQ(FramesUntilFired(5), 0) << "once per start";
  // A negative delay behaves like zero: the event waits for the next Update and is not raised
  // inside StartTimer.
  Module().StartTimer(-3);
  EXPECT_EQ(FramesUntilFired(5), 1);
  Module().StartTimer(0.45f);
  EXPECT_EQ(FramesUntilFired(10), 5);
  Module().StartTimer(0.25f);
  Frame(0.1);
  Module().Update();
  Module().StartTimer(0.25f);  // a second start moves the deadline
  // The deadline counts from the second start: 0.1 and 0.2 are short of 0.25, and 0.3 is past it.
  // Had the first start still counted, the answer would be 2, because one frame had already gone
  // by.
  EXPECT_EQ(FramesUntilFired(10), 3);
  // Five starts give four events, since the restarted timer fires once for both of its starts.
  EXPECT_EQ(fired - start, 4);
}

// A variant body whose done flag and anchor are fixed at construction, while the public fields
// record what the switcher does to it.
class Body final : public IVariantBody {
 public:
  explicit Body(bool done = false, engine::Vector3 anchor = {}) : done_(done), anchor_(anchor) {}
  engine::Vector3 GetAnchorPosition() const override { return anchor_; }
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  bool IsEnabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }
  float GetLevel() const override { return level; }
  void MarkInactive() override { inactive = true; }
  bool IsDone() const override { return done_; }
  void RequestStart() override { ++requests; }
  bool enabled = true;
  bool inactive = false;
  float level = 0;
  int requests = 0;

 private:
  bool done_;
  engine::Vector3 anchor_;
};

// Follows one switcher from no selection through an unknown id to a real one, then checks the
// level, the inactive marks, the replay and the rejection of repeated ids.
TEST_F(MatchModulesTest, TheVariantSwitcherShowsOneVariantAndDrivesItsLevel) {
  auto scene = engine::GameObject::Create("Variants");
  auto anchor = engine::GameObject::Create("Anchor");
  auto a = engine::GameObject::Create("A");
  auto b = engine::GameObject::Create("B");
  auto model = engine::GameObject::Create("Model");
  model->transform()->SetParent(scene->transform(), false);
  auto animator = model->AddComponent<engine::Animator>();
  auto controller = engine::AnimatorController::Create("variant");
  // The controller declares the Float parameter before the animator receives it, so the switcher
  // has something to write and the test something to read back.
  controller->AddParameter(VariantSwitcher::kLevelParameter, engine::AnimatorControllerParameterType::Float);
  controller->AddState(controller->AddLayer("Base"), "Idle");
  animator->SetRuntimeAnimatorController(engine::Ref<engine::RuntimeAnimatorController>(controller.get()));
  // The entries keep plain pointers to these locals, so the scene with its switcher is destroyed
  // before they go out of scope. Only A is done, which is what separates the two in the replay
  // check.
  Body bodyA(true, {1, 0, 0}), bodyB(false, {5, 0, 2});
  auto switcher = scene->AddComponent<VariantSwitcher>();
  switcher->Entries = {{1, a, &bodyA}, {7, b, &bodyB}};
  switcher->Anchor = anchor->transform();

  // Nothing selected yet: no variant, and the frame does nothing.
  EXPECT_EQ(switcher->GetSelectedId(), 1u);
  // The id already reads 1 and an entry with id 1 exists, yet no variant is selected. The id alone
  // therefore does not show that a selection was made.
  EXPECT_EQ(switcher->GetSelectedVariant(), nullptr);
  switcher->Update();
  switcher->Select(9);  // unknown: nothing changes
  EXPECT_TRUE(a->activeSelf() && b->activeSelf() && bodyA.enabled && bodyB.enabled);
  EXPECT_EQ(switcher->GetSelectedId(), 1u);

  switcher->Select(7);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(bodyA.enabled);
  EXPECT_TRUE(b->activeSelf() && bodyB.enabled);
  // Selecting a variant also moves the switcher's anchor to the position that the chosen body
  // reports.
  EXPECT_EQ(anchor->transform()->position(), (engine::Vector3{5, 0, 2}));
  EXPECT_EQ(switcher->GetSelectedVariant(), &bodyB);
  bodyB.level = 25;
  switcher->Update();
  // The animator does not get the raw level: 25 has to arrive as 0.75, which is what 1 - 25 / 100
  // gives.
  EXPECT_FLOAT_EQ(animator->GetFloat(VariantSwitcher::kLevelParameter), 0.75f);

  switcher->MarkInactiveVariants();
  EXPECT_TRUE(bodyA.inactive);
  EXPECT_FALSE(bodyB.inactive);
  BattleScriptModule::ReplayVariants();
  EXPECT_EQ(bodyA.requests, 0) << "done";
  EXPECT_EQ(bodyB.requests, 1);
  engine::Object::DestroyImmediate(scene);

  auto twice = engine::GameObject::Create("Twice");
  auto repeated = twice->AddComponent<VariantSwitcher>();
  repeated->Entries = {{3, nullptr, nullptr}, {3, nullptr, nullptr}};
  // Assigning Entries does not check the ids; the repeated 3 is reported when the table is asked
  // for.
  EXPECT_THROW(repeated->GetVariantTable(), std::invalid_argument);
  engine::Object::DestroyImmediate(twice);
}

TEST_F(MatchModulesTest, TheScriptsHooksReachTheSceneTheSoundsAndTheValueBlock) {
  // Without a battle: the forward axis, and the switches do nothing.
  EXPECT_EQ(BattleScriptModule::GetFocusForward(), (engine::Vector3{0, 0, 1}));
  BattleScriptModule::SetSceneObjectActive("Door", false);
  BattleScriptModule::ReplayVariants();
  BattleScriptModule::SetLookInputEnabled(false);

  auto scene = engine::GameObject::Create("Scene");
  auto door = engine::GameObject::Create("Door");
  door->transform()->SetParent(scene->transform(), false);
  auto gate = engine::GameObject::Create("Gate");
  gate->transform()->SetParent(scene->transform(), false);
  gate->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
  door->AddComponent<engine::BoxCollider>();
  // Added after the children and their colliders, because the map made at its start also decides
  // which child gets a trigger handler.
  scene->AddComponent<SceneObjectSwitch>();
  Frame(0.1);  // the switch maps its children when it starts
  EXPECT_NE(gate->GetComponent<SwitchTriggerHandler>(), nullptr) << "a trigger child gets a handler";
  EXPECT_EQ(door->GetComponent<SwitchTriggerHandler>(), nullptr) << "a solid one does not";
  BattleScriptModule::SetSceneObjectActive("Door", false);
  EXPECT_FALSE(door->activeSelf());
  // No child has this name, so the call has to pass without effect. The next one must find Door by
  // name although it is inactive by then.
  BattleScriptModule::SetSceneObjectActive("Window", true);
  BattleScriptModule::SetSceneObjectActive("Door", true);
  EXPECT_TRUE(door->activeSelf());

  // Sounds go to the music emitter; the listener cue outside a battle only plays.
  auto emitter = engine::GameObject::Create("Music");
  ui::UiAudio::SetEmitterSource([emitter] { return emitter; });
  EXPECT_NE(BattleScriptModule::PlaySound("Play_Test"), 0u);
  EXPECT_NE(BattleScriptModule::PlayFixedSound(), 0u);
  ui::UiAudio::SetEmitterSource(nullptr);
  const auto posted = sound->posted();
  // Guards the index below: size() - 2 is unsigned and would wrap around with fewer than two
  // posts.
  ASSERT_GE(posted.size(), 2u);
  EXPECT_EQ(posted[posted.size() - 2].eventId, platform::SoundIdFromName("Play_Test"));
  EXPECT_EQ(posted.back().eventId, platform::SoundIdFromName(BattleScriptModule::kFixedSoundEvent));
  EXPECT_EQ(posted.back().emitterId, emitter->GetInstanceID());

  // Init prepares the value block a frame later; Release clears it.
  std::vector<std::string> steps;
  BattleScriptModule::SetValueBlockReset({[&] { steps.push_back("prepare"); }, [&] { steps.push_back("clear"); }});
  engine::EnumeratorPtr init = Module().Init();
  ASSERT_TRUE(init);
  // The first step only waits a frame; the second runs the prepare hook and ends the routine.
  EXPECT_TRUE(init->MoveNext());
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(init->MoveNext());
  Module().Release();
  EXPECT_EQ(steps, (std::vector<std::string>{"prepare", "clear"}));
  // Both hooks refer to the local steps vector, so they are removed before it goes away.
  BattleScriptModule::SetValueBlockReset({});
  engine::Object::DestroyImmediate(scene);
}

TEST_F(MatchModulesTest, OneExtraBankIsKeptByName) {
  SoundBankModule& banks = SoundBankModule::GetInstance();
  engine::EnumeratorPtr init = banks.Init();
  ASSERT_TRUE(init);
  EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankModule::kBankRequestEvent), "Early");
  EXPECT_TRUE(sound->bankLoads().empty()) << "not listening before its first frame passed";
  // Running the routine to its end is what makes the module listen; the requests below depend on
  // it.
  while (init->MoveNext()) {
  }
  auto request = [](const std::string& name) {
    EventMessenger::Broadcast<std::string>(EventIds::At(SoundBankModule::kBankRequestEvent), name);
  };
  request("A");
  request("A");
  EXPECT_EQ(sound->bankLoads(), (std::vector<std::string>{"A"}));
  // Saved now, because the request for B replaces the current pair and this id is needed to check
  // the unload.
  const uint32_t a = banks.GetCurrentBank().second;
  request("B");
  EXPECT_EQ(sound->bankUnloads(), (std::vector<uint32_t>{a}));
  EXPECT_EQ(banks.GetCurrentBank().first, "B");
  request("");
  EXPECT_EQ(sound->bankUnloads().size(), 2u);
  EXPECT_EQ(banks.GetCurrentBank(), (std::pair<std::string, uint32_t>{"", 0}));
  sound->FailBank("C", platform::ISoundEngine::kBankNotFound);
  request("C");
  EXPECT_EQ(banks.GetCurrentBank().first, "") << "a failed load records none";
  request("D");
  EXPECT_EQ(sound->bankUnloads().size(), 2u) << "nothing to unload after a failed load";
  // Release stops the listening but keeps the record, so D is still the current bank afterwards.
  banks.Release();
  request("E");
  EXPECT_EQ(banks.GetCurrentBank().first, "D") << "not listening after Release";
  request("");  // (not heard)
  // The handler is called directly because the event no longer reaches the module.
  banks.OnBankRequested("");
}

}  // namespace
}  // namespace kestrel::battle
