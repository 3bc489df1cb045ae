// The zone charge reaches its view once per state and opens its zone and its
// session-timed effect through the timeline; the ballistic mover lands on its end and loses 10 of vertical
// speed a second; another player's state request is dropped unsent.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/effects/SceneEffect.h"
#include "battle/manager/SceneEffects.h"
#include "battle/routing/ThrownObjectCommands.h"
#include "battle/util/SessionScheduler.h"
#include "config/tables/item_use_tables.gen.h"
#include "render/pool/PrefabRegistry.h"
#include "battle/session/BattleAgents.h"
#include "battle/features/LocalAgentFake.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "world/scene_objects/ObjectHelpers.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SceneObjectFixture.h"
#include "world/scene_objects/ZoneCharges.h"
#include "world/GameMain.h"

namespace kestrel::world::testing {
namespace {

using engine::Vector3;

// One component plays two parts here: as a SmoothedObjectView it can be bound to a model, and as
// an IStateView it receives the model's state changes. It counts the calls and ignores the value,
// so one report can be told from two.
class CountingStateView final : public SmoothedObjectView, public IStateView {
 public:
  int told = 0;
  void OnModelState(int32_t) override { ++told; }
};

using ObjectHelpers = SceneObjectTest;

// The first part drives a bare model with a counting view. The second creates a charge through the
// factory and moves the session clock over its activation: forward, back before it, forward again,
// past the effect's end and on to removal.
TEST_F(ObjectHelpers, TheZoneChargesStateReachesItsViewOnceAndItsZoneFollowsTheTimeline) {
  ZoneChargeModel model(Id(27), Row(kPlain), 1);
  auto object = engine::GameObject::Create("ChargeView");
  auto view = object->AddComponent<CountingStateView>();
  model.BindView(view.get());
  // The second call passes the state the model already has, so it must not reach the view; a model
  // that reported each call would leave told at 2.
  model.SetState(1);
  model.SetState(1);
  EXPECT_EQ(view->told, 1);
  // BindView was given a raw pointer and the model lives until the end of the test, so the view is
  // unbound before its object is destroyed.
  model.BindView(nullptr);
  engine::Object::DestroyImmediate(object);

  // The charge's row names a session-timed effect of 3 s.
  constexpr int kZoneEffect = 41;
  auto effects = std::make_shared<config::EffectTable>();
  std::vector<config::EffectRow> effectRows(1);
  effectRows[0].SetId(kZoneEffect);
  // All three path fields name the same prefab, so whichever of them the lookup picks, it ends at
  // the one registered below.
  effectRows[0].SetPrefabPathDefault("fx/zone");
  effectRows[0].SetPrefabPathLevel2("fx/zone");
  effectRows[0].SetPrefabPathLevel3("fx/zone");
  effectRows[0].SetLifetime(3);
  effects->SetRows(std::move(effectRows));
  config::ConfigTables::SetEffectTable(effects);
  auto rows = std::make_shared<config::PhysicsObjectTable>();
  // The row is copied before it is edited and goes into a new table. Both tables have to be in
  // place before the charge is created and set off.
  config::PhysicsObjectRow zoneRow = *Row(kPlain);
  zoneRow.SetEffectId17(kZoneEffect);
  rows->SetRows({zoneRow});
  config::ConfigTables::SetPhysicsObjectTable(rows);
  auto effectPrefab = engine::GameObject::Create("ZoneEffect");
  // Switched off before the effect component is added, so the template is not itself an active
  // effect in the scene.
  effectPrefab->SetActive(false);
  effectPrefab->AddComponent<battle::ClockedParticleEffect>();
  // The registry key is the prefix followed by the row's path, so this string has to change
  // together with the paths set above.
  render::PrefabRegistry::Register(std::string(battle::SceneEffects::kPrefabPrefix) + "fx/zone", effectPrefab, 0);

  // An empty volume is enough, as the test counts zones and asks nothing about their shape. The
  // builder is static, which is why it is reset at the end.
  AddTriggerZoneCommand::SetBuilder(
      [](int32_t, Vector3, engine::Quaternion) { return std::make_unique<battle::CompositeVolume>(); });
  LiveAt(1);
  auto* charge = dynamic_cast<ZoneChargeWrapper*>(
      ObjectFactory::Create(Id(27, 2), {0, 1, 0}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(charge, nullptr);
  charge->GetChargeModel()->BindView(nullptr);  // the fixture's view follows no state
  // The charge is created at 1 and goes off at 2. The gap leaves room for a rewind that undoes the
  // activation but not the creation.
  LiveAt(2);
  // The counter is static and may already hold activations from other charges, so the test
  // compares with this reading and not with a fixed number.
  const int activations = ZoneChargeWrapper::GetActivations();
  charge->Finish();  // the server's landing ends its flight: it goes off
  charge->Finish();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations + 1) << "once";
  EXPECT_EQ(charge->GetChargeModel()->GetState(), 1);
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 1u);
  battle::SceneEffect* effect = battle::SceneEffects::Get(charge->GetId());
  ASSERT_NE(effect, nullptr) << "the effect is filed under the charge's id";
  EXPECT_FLOAT_EQ(effect->GetStartTime(), 2.0f) << "from the session time of the activation";
  EXPECT_EQ(effect->GetPosition(), Vector3(0, 1, 0));
  // 1.5 lies between the creation at 1 and the activation at 2, so the charge is still there while
  // its state, zone and effect are undone.
  Rewind(1.5f);
  EXPECT_EQ(charge->GetChargeModel()->GetState(), 0) << "the activation was taken back";
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 0u);
  EXPECT_EQ(battle::SceneEffects::Get(charge->GetId()), nullptr) << "and its effect with it";
  // Playing on to 2.5 passes the activation at 2 again. The effect would run until 2 + 3 = 5, so
  // it has to be present here.
  PlayTo(2.5f);
  EXPECT_EQ(charge->GetChargeModel()->GetState(), 1) << "and replayed";
  EXPECT_NE(battle::SceneEffects::Get(charge->GetId()), nullptr);
  // The effect's end is at 5, and 5.5 is past it. The clock is moved first, then the scheduler is
  // run by hand to carry out what is due.
  LiveAt(5.5f);
  battle::SessionScheduler::Update();
  EXPECT_EQ(battle::SceneEffects::Get(charge->GetId()), nullptr) << "the row's lifetime ended it";
  LiveAt(6);
  charge->OnRemoved();
  EXPECT_EQ(Context().GetTriggerRegistry().Count(), 0u) << "removal closes the zone";
  // Builder and effect table are static and would otherwise carry over into the tests that follow.
  AddTriggerZoneCommand::SetBuilder({});
  config::ConfigTables::SetEffectTable(nullptr);
  engine::Object::DestroyImmediate(effectPrefab);
}

// Two charges cover both ways a flight can end: the first runs out of time and is then told to
// land, the second lands while its timer still runs. Each must go off once.
TEST_F(ObjectHelpers, AnotherPlayersZoneChargeLaunchedWithTimeLeftGoesOffWhenItRunsOutNotAtTheLaunch) {
  AddTriggerZoneCommand::SetBuilder(
      [](int32_t, Vector3, engine::Quaternion) { return std::make_unique<battle::CompositeVolume>(); });
  LiveAt(1);
  GameMain& main = GameMain::GetInstance();
  // The command is given an id and not the charge itself, so the charge has to be registered with
  // GameMain before the launch; make() does that.
  auto launch = [&](ZoneChargeWrapper* charge, uint32_t remainingMs) {
    auto* command = battle::routing::ThrownObjectLaunchCommand::Get()->Init(charge->GetId(), remainingMs,
                                                                             {0, 1, 0}, {}, {0, 0, 4});
    command->Execute();
    command->Dispose();
  };
  // The value becomes part of the id, so the two charges have different ids and can be registered
  // side by side.
  auto make = [&](uint32_t value) {
    auto* charge = dynamic_cast<ZoneChargeWrapper*>(
        ObjectFactory::Create(Id(27, value), {0, 1, 0}, engine::Quaternion::identity(), kPlain, 1));
    charge->GetChargeModel()->BindView(nullptr);
    main.AddObject(charge);
    return charge;
  };
  ZoneChargeWrapper* charge = make(2);
  ASSERT_NE(charge, nullptr);
  const int activations = ZoneChargeWrapper::GetActivations();
  // Another running total, kept as a copy so that the checks at the end can compare differences.
  const ZoneChargeWrapper::Timers timers = ZoneChargeWrapper::GetTimers();
  // 1500 ms from a launch at 1 puts the end of the flight at 2.5. The ticks at 2.4 and 2.6 stand
  // on either side of it.
  launch(charge, 1500);
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations) << "still flying with its time";
  EXPECT_EQ(charge->GetChargeModel()->GetState(), 0);
  LiveAt(2.4f);
  charge->Tick();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations);
  LiveAt(2.6f);
  charge->Tick();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations + 1) << "its time ran out";
  EXPECT_TRUE(charge->IsFinished());
  charge->Finish();  // the server's landing after that
  charge->Tick();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations + 1) << "once";

  // Landed before its time is up: it goes off at the landing and the timer no longer fires.
  ZoneChargeWrapper* early = make(3);
  // Launched at 2.6 with 5000 ms, this charge would run out at 7.6. The tick at 9 is well past
  // that, so a timer left running after the landing would show up as a third activation.
  launch(early, 5000);
  early->Finish();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations + 2);
  EXPECT_FALSE(early->HasTimer());
  LiveAt(9);
  early->Tick();
  EXPECT_EQ(ZoneChargeWrapper::GetActivations(), activations + 2);
  // The run's summary: two timers started, only the first ran out.
  EXPECT_EQ(ZoneChargeWrapper::GetTimers().started, timers.started + 2);
  EXPECT_EQ(ZoneChargeWrapper::GetTimers().ranOut, timers.ranOut + 1);
  // make() added both charges to the shared GameMain, so they are taken out by id before the test
  // ends.
  main.RemoveObject(charge->GetId());
  main.RemoveObject(early->GetId());
  AddTriggerZoneCommand::SetBuilder({});
}

TEST_F(ObjectHelpers, TheBallisticMoverLandsOnItsEndAndLosesTenOfVerticalSpeedASecond) {
  LiveAt(1);
  auto object = engine::GameObject::Create("Mover");
  auto mover = object->AddComponent<BallisticMover>();
  // Launch does not carry the object to its end by itself: the position is still the start right
  // after the call and becomes (4, 0, 0) with the first frame, which also ends the move.
  mover->Launch({3, 0, {0, 0, 0}, {4, 0, 0}, 0});
  EXPECT_EQ(object->transform()->position(), Vector3(0, 0, 0));
  Frame(0.1);
  EXPECT_EQ(object->transform()->position(), Vector3(4, 0, 0)) << "duration 0: on its end at the first frame";
  EXPECT_FALSE(mover->IsActive());

  mover->Launch({2, 5, {0, 0, 0}, {10, 0, 0}, 10});
  // Four frames of 0.25 s make one second. A vertical speed of 5 less 10 gives -5, and x has
  // covered 2 of the 10 units to the end. The steps add up in floating point, hence the tolerance.
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_NEAR(mover->GetVerticalSpeed(), -5.0f, 1e-3f);
  EXPECT_NEAR(object->transform()->position().x, 2.0f, 1e-3f) << "constant speed along the path";
  engine::Object::DestroyImmediate(object);
}

TEST_F(ObjectHelpers, AnotherPlayersStateRequestIsDroppedAndTheLocalOneKeptUntilTheHudIsReady) {
  settings::testing::LocalAgent agent;
  agent.body.id = 3;
  // The context gets the address of a local variable, so it has to be set back to null before the
  // agent goes out of scope.
  Context().SetLocalAgent(&agent);
  OwnerStateRequestSystem system;
  ecs::EntityId foreign = ecs::EntityWorldHost::GetWorld().CreateEntity();
  ecs::EntityWorldHost::AddComponentValue<OwnerStateRequest>(foreign, {Id(35)});
  // 7 is not the local agent's id, 3, so the request is taken off the entity at the first Execute,
  // before this test has set a HUD source.
  ecs::EntityWorldHost::AddComponentValue<RequestingPlayer>(foreign, {7});
  system.Execute(foreign);
  // Starts as true, so the false checked below must have been written by the lookup.
  bool has = true;
  ecs::EntityWorldHost::TryGetComponentValue<OwnerStateRequest>(foreign, has);
  EXPECT_FALSE(has) << "dropped";

  int hud = 1;
  // The callback reads hud by reference: changing the variable later changes what the system sees.
  // It must be cleared before hud goes out of scope.
  OwnerStateRequestSystem::SetHudStateSource([&] { return hud; });
  ecs::EntityId own = ecs::EntityWorldHost::GetWorld().CreateEntity();
  ecs::EntityWorldHost::AddComponentValue<OwnerStateRequest>(own, {Id(35, 9)});
  ecs::EntityWorldHost::AddComponentValue<RequestingPlayer>(own, {3});
  system.Execute(own);
  ecs::EntityWorldHost::TryGetComponentValue<OwnerStateRequest>(own, has);
  EXPECT_TRUE(has) << "kept while the HUD is not ready";
  hud = OwnerStateRequestSystem::kReadyHudState;
  system.Execute(own);  // no such object: removed
  ecs::EntityWorldHost::TryGetComponentValue<OwnerStateRequest>(own, has);
  EXPECT_FALSE(has);
  OwnerStateRequestSystem::SetHudStateSource({});
  Context().SetLocalAgent(nullptr);
  ecs::EntityWorldHost::GetWorld().DestroyEntity(foreign);
  ecs::EntityWorldHost::GetWorld().DestroyEntity(own);
}

TEST_F(ObjectHelpers, SmallHelpers) {
  ExplosivePlaceCheckData check;
  // Both entries stand for bit 8 and are combined with OR, so the mask is 256; adding them would
  // give 512.
  check.placeLayers = {8, 40};
  EXPECT_EQ(check.GetPlaceLayerMask(), 1 << 8) << "40 mod 32 is 8 again";
  // Bits 0 and 3 give 1 + 8 = 9. The mask follows the new list, unlike the rotation below, which
  // keeps its first result.
  check.placeLayers = {0, 3};
  EXPECT_EQ(check.GetPlaceLayerMask(), 0b1001);
  check.selfRotOffset = {0, 90, 0};
  EXPECT_EQ(check.GetSelfRotOffset(), engine::Quaternion::Euler(0, 90, 0));
  // The offset is turned into a rotation at the first call and kept, so a later change of
  // selfRotOffset has no effect. Set it before the first read.
  check.selfRotOffset = {0, 0, 0};
  EXPECT_EQ(check.GetSelfRotOffset(), engine::Quaternion::Euler(0, 90, 0)) << "worked out once";

  auto object = engine::GameObject::Create("Target");
  object->AddComponent<engine::MeshRenderer>();
  // The position comes from the callback, not from the transform, and the missing value provider
  // is allowed: it reads as 0.
  auto entry = RenderTargetEntry::Create(this, object->transform().get(), nullptr, [] { return Vector3(1, 2, 3); });
  ASSERT_NE(entry->GetRendererList(), nullptr);
  EXPECT_EQ(entry->GetPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(entry->GetValue(), 0.0f) << "no value provider";
  entry->ReleaseRendererList();
  // A second release is harmless, and the list then reads as null.
  entry->ReleaseRendererList();
  EXPECT_EQ(entry->GetRendererList(), nullptr);
  engine::Object::DestroyImmediate(object);

  LiveAt(1);
  auto* helper = dynamic_cast<HelperThrowable*>(
      ObjectFactory::Create(Id(18), {}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(helper, nullptr);
  EXPECT_NE(dynamic_cast<PoseRequestReporter*>(helper->GetReporter()), nullptr) << "given on spawn";
  // A marker source accepts a null model and answers team 0; with a model it gives that model's
  // team, 1 here.
  ModelMarkerSource none(nullptr);
  EXPECT_EQ(none.GetTeamId(), 0);
  ModelMarkerSource marker(helper->GetViewedModel());
  EXPECT_EQ(marker.GetTeamId(), 1);
}

}  // namespace
}  // namespace kestrel::world::testing
