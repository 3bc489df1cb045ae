// The best target per operation: scores, ties, empty offers, the apply step's
// channel requests and recorded targets; the owner filter by kind; the
// pipeline's flag, filter and submission over real entities.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/RequestChannelSet.h"
#include "character/core/ActionState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/LocalAgentFake.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
namespace {

// Tests how interaction candidates become the one target of an operation. Candidates are submitted
// to the arbiter, whose Apply settles the winner, records it and holds or releases a channel
// request. The early tests make these calls by hand, later ones let the entity systems submit
// within a world or session update, and the last ones run single filter steps on their own. The
// arbiter is a singleton, so registrations and targets last until the fixture clears them.
const bool kSystemsRegistered = (RegisterInteractionSystems(), true);

/// A candidate whose score is `score` (the distance term's weight is 100).
OperationCandidate Scored(int32_t operation, uint64_t target, float score) {
  OperationCandidate c;
  c.operationId = operation;
  c.target = ecs::PackedId(target);
  // A score of 25 is stored as a squared distance of 0.25, which the weight of 100 turns back into
  // 25.
  c.distanceSq = score / 100.0f;
  return c;
}

class ArbiterTest : public ::testing::Test {
 protected:
  // Without this, id 7, which two tests register, would be a doubled registration in the second
  // one and keep the first one's callback. The body runs before channels_ is destroyed, so the
  // request set still exists at that point.
  ~ArbiterTest() override { arbiter_.Clear(); }
  OperationTargetArbiter& arbiter_ = OperationTargetArbiter::GetInstance();
  character::RequestChannelSet channels_;
};

TEST_F(ArbiterTest, TheLowerScoreWinsTiesKeepTheFirstAndEmptyOffersDisplaceNothing) {
  arbiter_.Register(1, [] {});
  // The winner is the target's raw id, or empty when nothing may win. Both orders of a pair are
  // listed, so neither a first nor a last offer wins by position, except in the tie. The empty
  // offer also comes once before and once after a real one with the poor score of 900.
  struct Case {
    std::vector<OperationCandidate> offers;
    std::optional<uint64_t> winner;
  } cases[] = {
      {{Scored(1, 0xA, 40), Scored(1, 0xB, 25)}, 0xB},
      {{Scored(1, 0xB, 25), Scored(1, 0xA, 40)}, 0xB},
      {{Scored(1, 0xA, 30), Scored(1, 0xB, 30)}, 0xA},
      {{OperationCandidate{std::nullopt, 0, 0, 1}, Scored(1, 0xB, 900)}, 0xB},
      {{Scored(1, 0xA, 900), OperationCandidate{std::nullopt, 0, 0, 1}}, 0xA},
      {{OperationCandidate{std::nullopt, 0, 0, 1}}, std::nullopt},
  };
  // The cases share one arbiter with no clearing between them. This works because Apply resets the
  // best offer: otherwise the 25 of the second case would beat the 30s of the third.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    for (const OperationCandidate& c : cases[i].offers) arbiter_.Submit(c);
    arbiter_.Apply(channels_);
    const std::optional<ecs::PackedId> last = arbiter_.GetLastTarget(1);
    // Presence is compared first, so the winner is not dereferenced when the case expects none.
    ASSERT_EQ(last.has_value(), cases[i].winner.has_value());
    if (last) EXPECT_EQ(last->ToUInt64(), *cases[i].winner);
  }
}

TEST_F(ArbiterTest, ApplyHoldsTheChannelRequestExactlyWhileThereIsATarget) {
  arbiter_.Register(7, [] {});
  EXPECT_FALSE(arbiter_.GetLastTarget(7).has_value()) << "nothing applied yet";
  arbiter_.Submit(Scored(7, 0x70, 25));
  arbiter_.Apply(channels_);
  const character::IChannelRequester* request = channels_.GetFirst(OperationTargetArbiter::kChannel);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->GetOrderKey().Minor, 25) << "the key's minor part is the score";
  ASSERT_EQ(arbiter_.GetEntries().size(), 1u);
  // The entry stays for its registered id with the offer taken out, while the applied target is
  // kept apart and still answers through GetLastTarget.
  EXPECT_FALSE(arbiter_.GetEntries()[0].target.has_value()) << "reset in place";
  arbiter_.Apply(channels_);  // nobody offered this frame
  EXPECT_EQ(channels_.GetFirst(OperationTargetArbiter::kChannel), nullptr) << "the request is released";
  EXPECT_FALSE(arbiter_.GetLastTarget(7).has_value());
  EXPECT_FALSE(arbiter_.GetLastTarget(99).has_value()) << "an id never registered";

  // Capturing starts after the normal use above, so the count holds just the two kinds of misuse
  // that follow.
  kestrel::testing::LogCapture log;
  const character::TimedOperation* first = arbiter_.GetOperation(7);
  arbiter_.Register(7, [] {});
  EXPECT_EQ(arbiter_.GetOperation(7), first) << "the first registration stays";
  // Id 5 has no registration. It is offered in two rounds yet adds one error, which with the
  // doubled id 7 makes two.
  arbiter_.Submit(Scored(5, 0x50, 1));
  arbiter_.Apply(channels_);
  arbiter_.Submit(Scored(5, 0x50, 1));
  arbiter_.Apply(channels_);
  EXPECT_EQ(log.Errors(), 2u) << "the doubled registration and one line for the unregistered offer";
  EXPECT_EQ(channels_.GetFirst(OperationTargetArbiter::kChannel), nullptr) << "an unregistered id requests nothing";
}

TEST_F(ArbiterTest, TheActionButtonFindsTheOperationBehindTheChannelsRequestAndNothingBehindAnother) {
  int ran = 0;
  arbiter_.Register(7, [&] { ++ran; });
  // A second operation without a target, so a lookup that simply returned any registered operation
  // could be told apart by its id.
  arbiter_.Register(8, [] {});
  arbiter_.Submit(Scored(7, 0x70, 25));
  arbiter_.Apply(channels_);
  character::IChannelRequester* front = channels_.GetFirst(OperationTargetArbiter::kChannel);
  character::TimedOperation* operation = arbiter_.OperationOf(front);
  ASSERT_NE(operation, nullptr);
  EXPECT_EQ(operation->GetId(), 7) << "the operation with the target, not another registered one";
  // Running the operation calls the callback given at registration, which links the request at the
  // front of the channel back to the right action.
  operation->RunAction1();
  EXPECT_EQ(ran, 1);
  // A requester the arbiter did not create. The lookup must answer null for it, as it does for a
  // null request.
  struct Other final : character::IChannelRequester {
    character::OrderKey GetOrderKey() const override { return character::OrderKey::MaxValue(); }
  } other;
  EXPECT_EQ(arbiter_.OperationOf(&other), nullptr);
  EXPECT_EQ(arbiter_.OperationOf(nullptr), nullptr);
}

TEST(OwnerFilter, EachKindAndAnInvalidOne) {
  // (kind, local id, local team, owner, team) -> passes
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(0, 4, 1, 4, 2), true);
  // Kind 0 goes by owner id alone: the line above passes although the teams differ, and this one
  // fails although they match.
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(0, 4, 1, 5, 1), false);
  // Kinds 1 and 2 go by team. With local team 1, kind 1 accepts an owner of team 1, while kind 2
  // refuses that owner and accepts team 2.
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(1, 4, 1, 5, 1), true);
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(2, 4, 1, 5, 1), false);
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(2, 4, 1, 5, 2), true);
  // Kind 3 accepts even an owner who differs in both id and team.
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(3, 4, 1, 5, 2), true);
  // An unknown kind gives no answer rather than false, which keeps it distinct from a plain
  // refusal.
  EXPECT_EQ(InteractionOwnerFilterSystem::Passes(4, 4, 1, 5, 2), std::nullopt);
}

using Agent = testing::LocalAgent;

TEST_F(ArbiterTest, ThePipelineOffersTheNearestQualifyingObjectAndAnEmptyOneForTheRest) {
  ASSERT_TRUE(kSystemsRegistered);
  engine::Player player;
  Agent agent;
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::GetContext()->SetLocalAgent(&agent);
  battle::BattleManager::Begin();
  engine::Ref<engine::GameObject> eye = engine::GameObject::Create("camera");
  battle::BattleManager::GetInstance()->viewCamera = eye->AddComponent<engine::Camera>();
  // The id must equal the prompt id on the entities below; an offer for an unregistered operation
  // would not be applied.
  arbiter_.Register(3, [] {});
  std::vector<ecs::EntityId> entities;
  // (id, position, rule, owner team): near and far on the view ray; a nearer one for the other team only.
  struct Object {
    uint64_t id;
    engine::Vector3 at;
    int32_t rule;
    int32_t team;
  } objects[] = {{0x1, {0, 0, 2}, 1, 1}, {0x2, {0, 0, 6}, 3, 2}, {0x3, {0, 0, 1}, 2, 1}};
  // Opened before the first frame, so the single error expected at the end also means that the
  // valid rules logged none.
  kestrel::testing::LogCapture log;
  // Object 0x3 is the nearest at z 1, but its rule 2 wants the other team and its owner is on team
  // 1, so it drops out. Of the two left, 0x1 at z 2 beats 0x2 at z 6.
  for (const Object& o : objects) {
    const ecs::EntityId e = ecs::EntityWorldHost::GetWorld().CreateEntity();
    // The flag starts false, so an object that qualifies must have had it raised by the systems
    // during the frame.
    ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{false});
    ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionRule{o.rule});
    ecs::EntityWorldHost::AddComponentValue(e, ecs::OwnerInfo{9, o.team});
    ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionPromptId{3});
    ecs::EntityWorldHost::AddComponentValue(e, ecs::IdPosition{ecs::PackedId(o.id), o.at});
    ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAllowed{true});
    entities.push_back(e);
  }
  ecs::EntityWorldHost::Instance().Update();
  arbiter_.Apply(channels_);
  ASSERT_TRUE(arbiter_.GetLastTarget(3).has_value());
  EXPECT_EQ(arbiter_.GetLastTarget(3)->ToUInt64(), 0x1u) << "the nearest of those that qualify";
  EXPECT_FALSE(ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(entities[2]).value);

  // The component is changed in place through the returned reference. With both valid objects on
  // kind 9 and 0x3 still refused by its rule, no candidate remains.
  ecs::EntityWorldHost::GetComponentValue<ecs::InteractionRule>(entities[0]).mode = 9;
  ecs::EntityWorldHost::GetComponentValue<ecs::InteractionRule>(entities[1]).mode = 9;
  // Two frames with two entities of the bad kind give four chances to log, against the one line
  // expected.
  ecs::EntityWorldHost::Instance().Update();
  ecs::EntityWorldHost::Instance().Update();
  arbiter_.Apply(channels_);
  EXPECT_FALSE(arbiter_.GetLastTarget(3).has_value()) << "an invalid kind does not qualify";
  EXPECT_EQ(log.Errors(), 1u) << "one line for the kind, not one a frame";

  // The entity world is shared between tests, so entities left behind would go on offering
  // candidates in later ones.
  for (const ecs::EntityId& e : entities) ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
  engine::Object::DestroyImmediate(eye.get());
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
}

TEST_F(ArbiterTest, ACandidateTheSystemsOfferIsAppliedByTheInputStepOfTheSameFrame) {
  ASSERT_TRUE(kSystemsRegistered);
  engine::Player player;
  // The local agent's input step: the arbiter's winners, and what it recorded then.
  struct InputStepAgent final : battle::IBattleAgent {
    testing::LocalBody body;
    character::RequestChannelSet channels;
    // Gets one entry per Tick, so its size counts the ticks and its index is the frame.
    std::vector<std::optional<ecs::PackedId>> seen;
    void Tick() override {
      // Applying inside Tick ties the result to the frame's order: a target is seen here only if
      // the systems submitted it earlier in the same update.
      OperationTargetArbiter::GetInstance().Apply(channels);
      seen.push_back(OperationTargetArbiter::GetInstance().GetLastTarget(3));
    }
    void Teardown() override {}
    battle::IBattleCharacter* GetCharacter() override { return &body; }
  } agent;
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(&context));
  battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
  context.SetLocalAgent(&agent);
  // The agent is entered both as the local agent and in the player table, yet the size checks
  // below expect one tick per update.
  context.GetPlayers()[agent.body.id] = &agent;
  battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
  engine::Ref<engine::GameObject> eye = engine::GameObject::Create("camera");
  battle::BattleManager::GetInstance()->viewCamera = eye->AddComponent<engine::Camera>();
  arbiter_.Register(3, [] {});
  // This entity has neither a rule nor an owner, and it must still be offered: the owner filter
  // does not exclude objects that lack its components.
  const ecs::EntityId e = ecs::EntityWorldHost::GetWorld().CreateEntity();
  ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{false});
  ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionPromptId{3});
  ecs::EntityWorldHost::AddComponentValue(e, ecs::IdPosition{ecs::PackedId(0x9), {0, 0, 2}});
  ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAllowed{true});

  // The entity world is not updated by hand here; the session's update has to run the systems as
  // well as the agent's tick.
  battle::ActiveBattle::GetSession()->Update();
  ASSERT_EQ(agent.seen.size(), 1u);
  ASSERT_TRUE(agent.seen[0].has_value()) << "offered and applied in the first frame";
  EXPECT_EQ(agent.seen[0]->ToUInt64(), 0x9u);
  EXPECT_NE(agent.channels.GetFirst(OperationTargetArbiter::kChannel), nullptr);
  // Destroyed between two updates, so the next frame gets no offer and its Apply must drop the
  // target at once.
  ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
  battle::ActiveBattle::GetSession()->Update();
  ASSERT_EQ(agent.seen.size(), 2u);
  EXPECT_FALSE(agent.seen[1].has_value()) << "gone in the frame its object went, not one later";

  // The context holds pointers to an agent on this test's stack, so they are taken out before the
  // battle is torn down.
  context.GetPlayers().clear();
  context.SetLocalAgent(nullptr);
  engine::Object::DestroyImmediate(eye.get());
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::settings

namespace kestrel::settings {
namespace {

TEST(InteractionOcclusion, TheBoxFromTheEyeToThePulledBackTargetMustBeFree) {
  engine::Player player;
  engine::Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
  wall->transform()->SetPosition({0, 0, 3});
  wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.2f});
  // Moves the changed transforms into the physics scene, so that the query meets the wall at z 3
  // and not where it was created.
  engine::Physics::SyncTransforms();
  // The wall is 0.2 thick around z 3, so it fills 2.9 to 3.1. A target at 6 pulled back by 0.5
  // ends at 5.5, well behind it.
  OcclusionBox box{{0, 0, 6}, 0.5f, 0.2f, 1};
  EXPECT_FALSE(InteractionOcclusionSystem::IsFree({0, 0, 0}, box)) << "the wall between";
  // Pulled back by 0.5, this target ends at 2.8, just before the wall's near face at 2.9, though
  // the target itself lies behind the wall.
  box.target = {0, 0, 3.3f};
  EXPECT_TRUE(InteractionOcclusionSystem::IsFree({0, 0, 0}, box)) << "pulled back short of the wall";
  // Mask 1 selects layer 0, where the wall is, and mask 2 selects layer 1. The target goes back to
  // 6, the distance that was blocked before, so the mask alone explains the change.
  box.layerMask = 2;
  box.target = {0, 0, 6};
  EXPECT_TRUE(InteractionOcclusionSystem::IsFree({0, 0, 0}, box)) << "the wall is on another layer";
  engine::Object::DestroyImmediate(wall.get());
}

}  // namespace
}  // namespace kestrel::settings

namespace kestrel::settings {
namespace {

TEST(InteractionPath, ThePointMustBeWalkableForTheLocalCharacter) {
  ASSERT_TRUE(kSystemsRegistered);
  engine::Player player;
  const ecs::EntityId e = ecs::EntityWorldHost::GetWorld().CreateEntity();
  // The flag starts true, so reading false afterwards proves that the step lowered it.
  ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{true});
  ecs::EntityWorldHost::AddComponentValue(e, PathCheckPoint{{0, 0, 3}});
  InteractionPathSystem path;
  // The step is run directly on one entity, so no other system can touch the flag between the two
  // readings.
  path.Execute(e);
  EXPECT_FALSE(ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value) << "no local character";

  testing::LocalAgent agent;
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::GetContext()->SetLocalAgent(&agent);
  // The expected answer comes from the same query with the same radius scale, so the test checks
  // that the step passes the query's result on, whatever this bare scene makes it.
  const bool walkable = world::PhysicsQuery::CanMoveTo({0, 0, 0}, {0, 0, 3}, 0,
                                                       BattleSettings::GetInstance().PhysicsQuerySettings.RadiusScale);
  // The run without an agent left the flag false, so it is raised again before the step can be
  // seen to keep or lower it.
  ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value = true;
  path.Execute(e);
  EXPECT_EQ(ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value, walkable);
  ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
  battle::ActiveBattle::Clear();
}

TEST(InteractionHeldItem, TheHeldItemsStateDecidesButNeverForTheItemItself) {
  ASSERT_TRUE(kSystemsRegistered);
  engine::Player player;
  const ecs::EntityId e = ecs::EntityWorldHost::GetWorld().CreateEntity();
  ecs::EntityWorldHost::AddComponentValue(e, ecs::InteractionAvailable{true});
  ecs::EntityWorldHost::AddComponentValue(e, HeldItemCheck{});
  // The last part of the composed id is the slot. Slot 12 is not the held item's, so this object
  // is judged by the held item's state.
  ecs::EntityWorldHost::AddComponentValue(e, ecs::IdPosition{ecs::PackedId(PackedIdUtil::Compose(7, 4, 0, 12)), {}});
  auto flag = [&] { return ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value; };
  InteractionHeldItemSystem step;
  step.Execute(e);
  EXPECT_FALSE(flag()) << "no local character agent";

  // Stands in for the held item's current state, with an answer the test can flip between runs.
  struct UseState final : character::ActionState {
    bool allow = false;
    bool CanUseItem() const override { return allow; }
  } state;
  character::LocalCharacterAgent agent;
  character::Equipment item(0, nullptr);
  character::EquipmentController held(agent, item);
  // The state machine is given a pointer to the local state, which is declared earlier and
  // therefore outlives the controller.
  held.GetStateMachine().ChangeState(&state);
  agent.SetHeldController(&held);
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::GetContext()->SetLocalAgent(&agent);
  for (bool allow : {false, true}) {
    state.allow = allow;
    // Raised before each run, because the step is tested as a filter: with allow true the flag
    // stays up, with allow false it comes down.
    ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value = true;
    step.Execute(e);
    EXPECT_EQ(flag(), allow);
  }
  // The object is the held item itself (no selected equipment answers slot 255).
  ecs::EntityWorldHost::GetComponentValue<ecs::IdPosition>(e).id = ecs::PackedId(PackedIdUtil::Compose(7, 4, 0, 255));
  ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(e).value = true;
  // The loop ended with allow true, so the state would let this pass; the refusal comes from the
  // id matching the held item.
  step.Execute(e);
  EXPECT_FALSE(flag());
  // The controller is declared after the agent and so is destroyed first; detaching it keeps the
  // agent from holding a dangling pointer.
  agent.SetHeldController(nullptr);
  ecs::EntityWorldHost::GetWorld().DestroyEntity(e);
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::settings
