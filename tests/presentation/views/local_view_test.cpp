// The local player's view over a real character: the animator parameters it
// writes, its locomotion table, layer flags, signal hold, sounds and effects.
#include <gtest/gtest.h>

#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "ecs/EntityWorldHost.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "character/CharacterFixture.h"
#include "character/LiveCharacterBattle.h"
#include "character/LocalAgentWorld.h"
#include "character/core/CharacterCommander.h"
#include "engine/AnimatorController.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "presentation/views/CharacterLocalView.h"
#include "render/quality/QualityManager.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "settings/ViewObjectComponent.h"

namespace kestrel::presentation {
namespace {

using character::Character;
using engine::Animator;
using engine::Quaternion;
using engine::Vector2;

// Fixture with one character whose current view is the local view. Sounds, delayed calls and the
// quality option are process-wide, so SetUp and TearDown reset them to keep one test's leftovers
// out of the next.
class LocalViewTest : public character::testing::CharacterWorld {
 protected:
  void SetUp() override {
    platform::SoundEngine::StandIn()->Clear();
    battle::DelayedCall::Clear();
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
    view_ = dynamic_cast<CharacterLocalView*>(c_->GetView());
    ASSERT_NE(view_, nullptr);
  }
  void TearDown() override {
    // c_ can be null here: gtest still runs TearDown after a failed assertion in SetUp, and one
    // test releases the character itself.
    if (c_) c_->Destroy();
    battle::DelayedCall::Clear();
    // The display effect test raises the option to 2, which would otherwise carry over into later
    // tests.
    render::QualityManager::GetInstance().SetQualityOption(1);
  }
  Animator& Anim() { return *view_->GetAnimator(); }
  static const CharacterLocalView::ParamIds& P() { return CharacterLocalView::ParamIds::Get(); }
  // Goes through the character, not the view, so the tests cover the path by which the view learns
  // of a new action. The start time matters only to tests that depend on how old the action is.
  void SetAction(uint8_t id, float start = 0) {
    battle::ActionRecord r;
    r.ActionId = id;
    r.StartTime = start;
    r.Params = {1, 1};
    c_->SetAction(r);
  }
  void SetState(int id) { c_->SetMotionState({id, 0, 0}); }
  // Counts everything posted since the last Clear, on any emitter. Tests that want the sounds of
  // one step clear the engine just before it.
  size_t Posted(const char* name) {
    size_t n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted())
      if (p.eventId == platform::SoundIdFromName(name)) ++n;
    return n;
  }

  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
  CharacterLocalView* view_ = nullptr;
};

TEST_F(LocalViewTest, TheControllerHasTheTwentyThreeParameters) {
  ASSERT_NE(view_->GetAnimator(), nullptr);
  // The four counts add up to the twenty-three: 6 + 9 + 3 + 5. A parameter that changes its type
  // shifts two counts even though the total stays the same.
  int ints = 0, floats = 0, bools = 0, triggers = 0;
  for (int i = 0; i < Anim().parameterCount(); ++i) {
    switch (Anim().GetParameter(i)->type) {
      case engine::AnimatorControllerParameterType::Int: ++ints; break;
      case engine::AnimatorControllerParameterType::Float: ++floats; break;
      case engine::AnimatorControllerParameterType::Bool: ++bools; break;
      case engine::AnimatorControllerParameterType::Trigger: ++triggers; break;
    }
  }
  EXPECT_EQ(ints, 6);
  EXPECT_EQ(floats, 9);
  EXPECT_EQ(bools, 3);
  EXPECT_EQ(triggers, 5);
  EXPECT_FALSE(c_->IsViewInFirstMode());
}

TEST_F(LocalViewTest, LocomotionKinds) {
  // The action can override the movement. In state 1, action 7 gives kind 2 while still, and
  // action 12 gives 0 while moving; with action 0 the moving flag decides. In state 2, action 3
  // turns kind 1 into 0. State 46 splits on movement alone, 20 or 19, and states such as 33 and 51
  // fall back to 0.
  struct Case {
    int state, action;
    bool moving;
    int kind;
  } cases[] = {{1, 7, false, 2}, {1, 12, true, 0}, {1, 0, true, 2}, {1, 0, false, 0}, {2, 3, false, 0},
               {2, 0, false, 1}, {3, 0, true, 3}, {35, 0, true, 4}, {8, 0, false, 6}, {12, 0, false, 12},
               {50, 0, false, 50}, {16, 0, false, 12}, {17, 0, false, 11}, {19, 0, false, 10}, {28, 0, false, 22},
               {41, 0, false, 17}, {44, 0, false, 18}, {46, 0, true, 20}, {46, 0, false, 19}, {48, 0, false, 19},
               {6, 0, true, 0}, {33, 0, false, 0}, {51, 0, false, 0}, {0, 0, false, 0}};
  for (const Case& k : cases)
    EXPECT_EQ(CharacterLocalView::LocomotionKindOf(k.state, k.action, k.moving), k.kind)
        << k.state << " " << k.action << " " << k.moving;
}

TEST_F(LocalViewTest, ActionIdIsWrittenOnlyWhenEitherSideIsNotZero) {
  // Puts the parameter and its trigger in a known condition, so that whatever creating the
  // character wrote cannot pass for a result of the calls below.
  Anim().SetInteger(P().ActionId, 0);
  Anim().ResetTrigger(P().ActionTrigger);
  SetAction(0);
  EXPECT_FALSE(Anim().GetBool(P().ActionTrigger)) << "0 to 0 writes nothing";
  // The zero test looks at the incoming ids, not at the value written: 0 to 37 leaves the integer
  // at 0 but still fires the trigger.
  SetAction(37);
  EXPECT_EQ(Anim().GetInteger(P().ActionId), 0) << "37 is written as 0";
  EXPECT_TRUE(Anim().GetBool(P().ActionTrigger));
  SetAction(12);
  EXPECT_EQ(Anim().GetInteger(P().ActionId), 12);
  EXPECT_TRUE(view_->GetLayerFlags().Has(1));
}

TEST_F(LocalViewTest, LayerFlagsChooseTheLayer) {
  // Setting and then clearing the flag leaves it off whatever it was before, and gives the view a
  // change to react to.
  view_->GetLayerFlags().Set(1);
  view_->GetLayerFlags().Clear(1);
  EXPECT_EQ(view_->gameObject()->layer(), settings::GameLayers::Get(2));
  // Motion state 37 selects layer 0 by itself, with neither flag 1 nor flag 4 set by this test.
  SetState(37);
  EXPECT_EQ(view_->gameObject()->layer(), settings::GameLayers::Get(0));
  // Leaves state 37 first, so that the two checks below depend on the flags and not on the motion
  // state.
  SetState(1);
  view_->GetLayerFlags().Set(1);
  EXPECT_EQ(view_->gameObject()->layer(), settings::GameLayers::Get(2)) << "bit 1 alone";
  view_->GetLayerFlags().Set(4);
  EXPECT_EQ(view_->gameObject()->layer(), settings::GameLayers::Get(0)) << "bits 1 and 4";
}

TEST_F(LocalViewTest, TransitionsBetweenMotionStates) {
  struct Case {
    int from, to, kind;
    const char* sound;
  } cases[] = {{3, 1, 2, CharacterLocalView::kSoundG}, {2, 3, 1, CharacterLocalView::kSoundH},
               {1, 22, 3, CharacterLocalView::kSoundA}, {1, 34, 4, CharacterLocalView::kSoundC},
               {6, 2, 6, nullptr}};
  for (const Case& k : cases) {
    SetState(k.from);
    // Entering the from state may post sounds of its own; clearing here leaves only those of the
    // transition to be counted.
    platform::SoundEngine::StandIn()->Clear();
    // No case expects -1, so a transition that writes nothing fails instead of passing on the kind
    // left by the case before.
    Anim().SetInteger(P().TransitionKind, -1);
    SetState(k.to);
    EXPECT_EQ(Anim().GetInteger(P().TransitionKind), k.kind) << k.from << "->" << k.to;
    EXPECT_EQ(Anim().GetInteger(P().MotionState), k.to);
    // A null sound skips the check: the 6 to 2 case makes no claim about what is posted.
    if (k.sound) EXPECT_EQ(Posted(k.sound), 1u) << k.from << "->" << k.to;
  }
}

TEST_F(LocalViewTest, AnItemChangeMakesTheNextWeightUpdatePostTheSecondAimSound) {
  c_->SetWeight(1);
  // Settles the view at full aim, so the later sound can only come from the item change and not
  // from the weight first reaching 1.
  view_->UpdateAimWeight();
  // The stored weight becomes -1, which no real weight equals. The next update then sees 1 as a
  // change and posts the sound again, although the character's weight never moved.
  view_->OnSelectedItemChanged();
  EXPECT_EQ(view_->GetStoredAimWeight(), -1);
  platform::SoundEngine::StandIn()->Clear();
  view_->UpdateAimWeight();
  EXPECT_EQ(Posted(CharacterLocalView::kAimSounds[1]), 1u);
  EXPECT_EQ(Anim().GetInteger(P().AimState), 2);
  // Dropping from 1 to 0.5 takes the aim state from 2 to 1 and posts the first sound. The log is
  // not cleared in between, but the two sounds are counted under separate names.
  c_->SetWeight(0.5f);
  view_->UpdateAimWeight();
  EXPECT_EQ(Posted(CharacterLocalView::kAimSounds[0]), 1u) << "leaving full aim";
  EXPECT_EQ(Anim().GetInteger(P().AimState), 1);
}

TEST_F(LocalViewTest, ASecondSignalRenewsTheHoldAndALocalOneIsShorter) {
  AdvanceEngineTime(0.01);
  battle::DelayedCall::Init();
  // The second argument marks a signal as local (true) or received (false), and the hold length
  // depends on it.
  view_->OnShot(2, true);
  EXPECT_TRUE(view_->IsSignalHeld());
  EXPECT_TRUE(Anim().GetBool(P().SignalHold));
  AdvanceEngineTime(0.05);
  battle::DelayedCall::Tick();
  // Without the cancel, the end scheduled by the first signal would fall due before the next check
  // and drop the hold, though the second signal is then only 0.06 s old.
  view_->OnShot(2, true);  // renews: the first end is cancelled
  AdvanceEngineTime(0.06);
  battle::DelayedCall::Tick();
  EXPECT_TRUE(view_->IsSignalHeld()) << "0.11 s after the first signal";
  AdvanceEngineTime(0.02);
  battle::DelayedCall::Tick();
  EXPECT_FALSE(view_->IsSignalHeld()) << "0.07 s after the second";
  EXPECT_FALSE(Anim().GetBool(P().SignalHold));
  // The checks at 0.08 s and 0.11 s bracket the 0.1 s hold of a received signal.
  view_->OnShot(2, false);
  AdvanceEngineTime(0.08);
  battle::DelayedCall::Tick();
  EXPECT_TRUE(view_->IsSignalHeld()) << "a received signal holds 0.1 s";
  AdvanceEngineTime(0.03);
  battle::DelayedCall::Tick();
  EXPECT_FALSE(view_->IsSignalHeld());
}

TEST_F(LocalViewTest, SurfaceTypesSelectTheSwitchOnTheAnimatorsObject) {
  const platform::SoundGroup& group = platform::SoundSwitchGroups::Get(4);
  // Switches are kept per emitter, and the emitter here is the animator's object, so a switch set
  // on another object's id would not be found.
  const int64_t emitter = view_->GetAnimator()->gameObject()->GetInstanceID();
  // Surface types and switch values are numbered differently: type 31 selects value 0 and type 3
  // selects value 7. The view has to map one to the other instead of passing the type through.
  for (auto [type, index] : {std::pair{31, 0}, {3, 7}, {9, 11}, {26, 3}}) {
    c_->SetSurfaceType(type);
    EXPECT_EQ(platform::SoundEngine::StandIn()->SwitchOf(group.Group, emitter), group.Value(index)) << type;
  }
}

TEST_F(LocalViewTest, TheDisplayPairEffectForReasonSixAtQualityTwoOrThreeOncePerInterval) {
  // Gives the character a starting pair that differs from the {2, 0} passed to each call below, so
  // every call reports a real change.
  c_->SetDisplayPairSilently({1, 0});
  render::QualityManager::GetInstance().SetQualityOption(1);
  view_->OnDisplayPairChanged({2, 0}, 6, nullptr);
  EXPECT_EQ(view_->GetDisplayEffectCount(), 0) << "quality 1";
  render::QualityManager::GetInstance().SetQualityOption(2);
  view_->OnDisplayPairChanged({2, 0}, 5, nullptr);
  EXPECT_EQ(view_->GetDisplayEffectCount(), 0) << "another reason";
  // The refused calls above must not have started the interval, or this one would be swallowed
  // too. Two calls follow back to back with no time between them, so only the first can count.
  view_->OnDisplayPairChanged({2, 0}, 6, nullptr);
  view_->OnDisplayPairChanged({2, 0}, 6, nullptr);
  EXPECT_EQ(view_->GetDisplayEffectCount(), 1) << "once per interval of real time";
}

TEST_F(LocalViewTest, TheAttachedObjectOfActionFiveHidesAfterTheWindow) {
  auto prop = engine::GameObject::Create("Prop");
  view_->SetAttachment(prop);
  const float now = character::CharacterCommander::GetNow();
  // An action that starts now is inside its window, so the prop stays visible after a tick.
  SetAction(5, now);
  view_->Tick();
  EXPECT_TRUE(prop->activeSelf());
  // The same action dated 10 earlier has outlived its window. Only the start time differs between
  // the two halves, so it alone decides whether the prop shows.
  SetAction(5, now - 10);
  view_->Tick();
  EXPECT_FALSE(prop->activeSelf());
}

TEST_F(LocalViewTest, EachTickBlendsThePairsOfLayersByTheCharactersRamp) {
  using Ids = CharacterLocalView::AnimatorLayerIds;
  // The layer indices are looked up elsewhere and shared; without them the weights read below
  // would not belong to the intended layers.
  ASSERT_TRUE(Ids::IsResolved());
  // Ticks once before reading, because the view writes the weights in its tick. The first and
  // third layers take the ramp and the second and fourth the remainder: a ramp of 0.25 gives 0.25
  // and 0.75, so each pair sums to 1.
  const auto expectBlend = [&](float ramp) {
    view_->Tick();
    EXPECT_FLOAT_EQ(Anim().GetLayerWeight(Ids::First()), ramp) << ramp;
    EXPECT_FLOAT_EQ(Anim().GetLayerWeight(Ids::Second()), 1 - ramp) << ramp;
    EXPECT_FLOAT_EQ(Anim().GetLayerWeight(Ids::Third()), ramp) << ramp;
    EXPECT_FLOAT_EQ(Anim().GetLayerWeight(Ids::Fourth()), 1 - ramp) << ramp;
    EXPECT_FLOAT_EQ(Anim().GetFloat(P().LayerBlend), ramp) << ramp;
  };
  for (float ramp : {0.25f, 1.0f, 0.0f}) {
    c_->SetFadeValue(ramp);
    expectBlend(ramp);
  }
  // The ramp is the character's fade as it runs, not a value of its own.
  ASSERT_TRUE(c_->StartFade(true, 2.0f));
  // 0.5 of a fade lasting 2.0 gives a ramp of 0.25.
  c_->UpdateFade(0.5f);
  expectBlend(0.25f);
}

TEST_F(LocalViewTest, TheViewsEntityLivesWhileEnabledAndCarriesTheAnimatorOnceAttached) {
  const ecs::EntityId entity = view_->GetEntity();
  ASSERT_TRUE(ecs::EntityWorldHost::IsAlive(entity));
  auto* component = ecs::EntityWorldHost::TryGetComponent<settings::ViewObjectComponent>(entity);
  ASSERT_NE(component, nullptr);
  EXPECT_TRUE(component->Enabled);
  EXPECT_EQ(component->View.get(), view_->GetAnimator().get());
  // Disabling the view ends its entity, so an id kept from before goes stale. After enabling, the
  // id is read from the view again instead of reusing the old one.
  view_->SetEnabled(false);
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(entity));
  view_->SetEnabled(true);
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(view_->GetEntity()));
}

TEST_F(LocalViewTest, ReceivedShotsGiveANearMissOnlyForCloseEnemyShots) {
  // These live on the stack while the session's player table holds plain pointers to them, so the
  // table has to be emptied before the test returns.
  character::testing::OtherPlayer enemy{7, 1}, mate{8, c_->GetTeamId()};
  Context().GetPlayers()[7] = &enemy;
  Context().GetPlayers()[8] = &mate;
  int misses = 0;
  // Counts only notices raised for this character, so one meant for somebody else would not hide a
  // missing one.
  Context().NearMiss.Add([&](battle::IBattleCharacter* who, engine::Vector3) { misses += who == c_.get(); });
  const engine::Vector3 ear = c_->GetLeanedViewPoint();
  // Half the configured distance stays inside the limit whatever the setting is, while the far
  // case relies on its 10.0 being beyond it.
  const float close = settings::BattleSettings::GetInstance().CharacterViews.NearMissDistance * 0.5f;
  // Fires one shot and returns how many notices it caused. The ray starts 20 before the ear in z
  // and ends 20 past it, both shifted by offset in x, so the line passes the ear at exactly that
  // distance.
  auto shoot = [&](int shooter, float offset, bool withEnd = true, bool withRay = true) {
    net::BattleMessage20 shot;
    shot.Data.Field1.SetValue(shooter);
    if (withRay) {
      net::BattleMessage20Data ray;
      ray.Ray.Field1 = {ear.x + offset, ear.y, ear.z - 20};
      shot.Data.Field3 = net::NetArray<net::BattleMessage20Data>({ray});
    }
    std::vector<engine::Vector3> ends;
    if (withEnd) ends.push_back({ear.x + offset, ear.y, ear.z + 20});
    const int before = misses;
    Context().RaiseRemoteShots(&shot, &ends);
    return misses - before;
  };
  struct Case {
    const char* what;
    int shooter;
    float offset;
    bool withEnd, withRay;
    int notices;
  };
  // Only the first row may notify. Each other row changes one condition from it: the distance, the
  // shooter's team, the shooter being the character, the shooter being known, the end points or
  // the ray.
  for (const Case& k : {Case{"an enemy passing close", 7, close, true, true, 1},
                        Case{"an enemy passing far", 7, 10.0f, true, true, 0},
                        Case{"a team mate", 8, close, true, true, 0},
                        Case{"the character itself", c_->GetCharacterId(), close, true, true, 0},
                        Case{"a shooter the session cannot find", 9, close, true, true, 0},
                        Case{"no end points", 7, close, false, true, 0},
                        Case{"no ray", 7, close, true, false, 0}})
    EXPECT_EQ(shoot(k.shooter, k.offset, k.withEnd, k.withRay), k.notices) << k.what;
  net::BattleMessage21 other;
  // The end point is the ear itself, so distance cannot be the reason for silence; the message
  // type is. The total stays at the 1 earned by the first row.
  std::vector<engine::Vector3> ends{ear};
  Context().RaiseRemoteShots(&other, &ends);
  EXPECT_EQ(misses, 1) << "another message tells nothing";

  c_->Destroy();
  EXPECT_EQ(Context().RemoteShots.Count(), 0u) << "the released character no longer listens";
  // Released here so that TearDown skips its Destroy, and so that the character is gone before the
  // players it could look up.
  c_.reset();
  Context().GetPlayers().clear();
}

TEST_F(LocalViewTest, TheHudSignalRaisesTheHitIndicatorWithOne) {
  std::vector<int32_t> values;
  Context().HitIndicator.Add([&](int32_t v) { values.push_back(v); });
  view_->NotifyHudSignal();
  EXPECT_EQ(values, std::vector<int32_t>{1});
}

TEST_F(LocalViewTest, MotionStatesPostTheSecondVariantsTableSounds) {
  // Takes the numeric id directly, unlike the fixture's Posted, which derives it from a name.
  auto posted = [](uint32_t id) {
    size_t n = 0;
    for (const auto& p : platform::SoundEngine::StandIn()->posted()) n += p.eventId == id;
    return n;
  };
  // Both states are entered without clearing the log, since each expected id is distinct and must
  // appear exactly once.
  SetState(3);
  SetState(19);
  EXPECT_EQ(posted(32001), 1u);
  EXPECT_EQ(posted(34019), 1u);
  // The counts are unsigned, so a sum of 0 proves that none of the three was posted.
  EXPECT_EQ(posted(31001) + posted(31019) + posted(33019), 0u) << "the first variant's lists";
}

// The local player's own character walking on the stick: its view follows the motion and settles when it stops.
class LocalViewWalkTest : public character::testing::LocalAgentWorld {
 protected:
  /// A frame of the battle: the agent, then the character's update and pose sync.
  void Walk(engine::Vector2 stick) {
    // The stick is set before the frame because the agent reads it there. Update and SyncPose then
    // carry the new position into the view.
    battle::InputState::GetInstance().Move = stick;
    battle::InputState::GetInstance().MoveMode = 2;
    Frame(1.0f / 30);
    c_->Update();
    c_->SyncPose();
  }
};

TEST_F(LocalViewWalkTest, TheOwnViewsMoveSpeedAndLocomotionFollowTheWalkAndSettleWhenItStops) {
  auto* view = dynamic_cast<CharacterLocalView*>(c_->GetView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetAnimator(), nullptr);
  const auto& p = CharacterLocalView::ParamIds::Get();
  // The tally is static and may already hold a peak from another test, so it is read before
  // walking and allowed for in the comparison below.
  const float peak = CharacterLocalView::GetTally().peakMoveSpeed;
  float walking = 0;
  int kind = -1;
  // Thirty frames of 1/30 s make one second of walking. The speed is kept as a maximum because it
  // may still be rising, and the kind is sampled on the last frame, once the motion is
  // established.
  for (int frame = 0; frame < 30; ++frame) {
    Walk({0, 1});
    walking = std::max(walking, view->GetAnimator()->GetFloat(p.MoveSpeed));
    if (frame == 29) kind = view->GetAnimator()->GetInteger(p.LocomotionKind);
  }
  EXPECT_GT(c_->GetPosition().z, 1.0f) << "it walked";
  EXPECT_GT(walking, 0.5f);
  EXPECT_EQ(kind, 2) << "standing and moving";
  EXPECT_EQ(view->GetAnimator()->GetFloat(p.Moving), 1.0f);
  // The shared peak can only grow: it must cover both its earlier value and the fastest speed seen
  // here, less a small float tolerance.
  EXPECT_GE(CharacterLocalView::GetTally().peakMoveSpeed, std::max(peak, walking) - 1e-4f);
  // One and a half seconds with the stick centred. The speed is eased out, so it is checked
  // against a small limit, while the kind and the moving value must return to exactly 0.
  for (int frame = 0; frame < 45; ++frame) Walk({0, 0});
  EXPECT_LT(view->GetAnimator()->GetFloat(p.MoveSpeed), 0.05f);
  EXPECT_EQ(view->GetAnimator()->GetInteger(p.LocomotionKind), 0);
  EXPECT_EQ(view->GetAnimator()->GetFloat(p.Moving), 0.0f);
}

}  // namespace
}  // namespace kestrel::presentation
