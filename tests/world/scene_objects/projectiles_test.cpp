// The scene battle object base and the straight projectile: a trigger runs
// once, removal is told once, the projectile stands still without velocity,
// moves silently in a replay, reports a surface hit just short of it, keeps
// its state against unknown server states, and picks its hit sound by surface.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/manager/SceneEffects.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "support/LogCapture.h"
#include "world/BattleServerFixture.h"
#include "battle/RequestSender.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/Projectiles.h"
#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Drives scene battle objects by hand-set session time and hand-called frames, so the distance
// moved in a step is known in advance. Projectiles come from the object factory and are entered in
// the battle context, where lookups by id find them. Tests about reports connect a server and name
// player 3 as local before the projectile is made, then read back what the server received. Tests
// about states change them through the controller, the wrapper or the model and compare what the
// others then show.
class Triggerable final : public SceneBattleObject, public ITriggerable {
 public:
  using SceneBattleObject::SceneBattleObject;
  int triggered = 0;
  void Trigger() override { ++triggered; }
};

class Projectiles : public SceneObjectTest {
 protected:
  // Failures are recorded with EXPECT because ASSERT cannot be used in a function that returns a
  // value; callers that go on to use the pointer assert it themselves. The cast gives null when
  // the factory makes nothing or makes another type. The default player 3 is the one the report
  // tests set as local player.
  LinearProjectile* Make(uint32_t player = 3) {
    auto* p = dynamic_cast<LinearProjectile*>(
        ObjectFactory::Create(Id(23, 1, player), {0, 1, 0}, Quaternion::identity(), kPlain, 1));
    EXPECT_NE(p, nullptr);
    if (p) Context().AddWorldObject(p);
    return p;
  }
};

TEST_F(Projectiles, ATriggerRunsOnceAndUnknownOrUntriggerableIdsDoNothing) {
  LiveAt(1);
  // The store takes the unique_ptr and hands back a base pointer, which can be cast statically
  // because the object made here is a Triggerable.
  auto* object = static_cast<Triggerable*>(SceneObjectStore::Keep(
      std::make_unique<Triggerable>(std::make_unique<ViewedSceneObject>(Id(24, 1), Row(kPlain), 1))));
  object->SubmitSpawn({}, Quaternion::identity());
  Context().AddWorldObject(object);
  SceneBattleObject::TriggerById(object->GetId());
  SceneBattleObject::TriggerById(object->GetId());
  EXPECT_EQ(object->triggered, 1) << "the second finds the flag set";
  // No object with this id was added, so the lookup comes back empty; the null pointer on the next
  // line takes the same quiet way out.
  SceneBattleObject::TriggerById(Id(24, 9));
  SceneBattleObject::Trigger(nullptr);
  LinearProjectile* plain = Make();
  SceneBattleObject::Trigger(plain);  // not triggerable
  EXPECT_EQ(object->triggered, 1);

  int told = 0;
  // The handler captures a local by reference. Since the first raise uses up the notification, a
  // later raise cannot reach the counter once this body has ended.
  object->Removed.Add([&](SceneBattleObject* o) {
    EXPECT_EQ(o, object);
    ++told;
  });
  object->RaiseRemoved();
  object->RaiseRemoved();
  EXPECT_EQ(told, 1);
}

TEST_F(Projectiles, WithoutVelocityItStandsStillAndAReplayMovesItWithoutReports) {
  BattleServer server;
  server.Connect();
  Session().SetLocalPlayerId(3);
  LiveAt(1);
  LinearProjectile* p = Make();
  ASSERT_NE(p, nullptr);
  // The last argument is zero, so the frame 0.1 s later must leave the position exactly as it was,
  // which is why the check below needs no tolerance.
  p->Launch({0, 1, 0}, Quaternion::identity(), {0, 0, 0});
  LiveAt(1.1f);
  p->UpdateFrame();
  EXPECT_EQ(p->GetPosition(), Vector3(0, 1, 0));
  ObjectRequestHelper::Sender()->SendMessage657(p->GetId().value);  // a marker: nothing before it
  // An absent message proves nothing until the server has had time to receive it. The marker was
  // sent after the frame, so once it has arrived a movement report sent before it would be there
  // too.
  ASSERT_FALSE(server.Of<net::BattleMessage657>(1).empty());
  EXPECT_TRUE(server.Of<net::BattleMessage179>(0).empty());

  p->SetVelocity({0, 0, 10});
  // The session moves from 1.1 to 1.2, so a speed of 10 along z gives 10 * 0.1 = 1 unit.
  LiveAt(1.2f);
  p->UpdateFrame();
  EXPECT_NEAR(p->GetPosition().z, 1.0f, 1e-4f) << "moved by the session's frame time";
  EXPECT_EQ(server.Of<net::BattleMessage179>(1).size(), 1u);

  // A replay moves it by the recorded position commands; its own frame reports nothing.
  Rewind(1.15f);
  // Time 1.15 lies after the still frame at 1.1 and before the move at 1.2, so that move must be
  // undone.
  EXPECT_NEAR(p->GetPosition().z, 0.0f, 1e-4f) << "back where it was";
  // Playing past 1.2 applies the recorded position once: z is 1 again, not 2.
  PlayTo(1.3f);
  EXPECT_NEAR(p->GetPosition().z, 1.0f, 1e-4f) << "replayed";
  // A frame run while replaying must not send a second report. The second marker closes the window
  // as the first did: two markers, still one movement message.
  p->UpdateFrame();
  ObjectRequestHelper::Sender()->SendMessage657(p->GetId().value);
  ASSERT_EQ(server.Of<net::BattleMessage657>(2).size(), 2u);
  EXPECT_EQ(server.Of<net::BattleMessage179>(1).size(), 1u) << "only the live frame reports";
}

TEST_F(Projectiles, ASurfaceHitIsReportedJustShortOfItAndStopsTheProjectile) {
  BattleServer server;
  server.Connect();
  Session().SetLocalPlayerId(3);
  auto wall = engine::GameObject::Create("Wall");
  // The box is 0.2 deep and centred on z = 2, so the face towards the projectile is at z = 1.9.
  wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.2f});
  wall->AddComponent<battle::ImpactSurface>()->surface.kind = 7;
  wall->transform()->SetPosition({0, 1, 2});
  // The wall was moved after its collider was added; the physics scene needs the new pose before
  // the projectile's frame looks for hits.
  engine::Physics::SyncTransforms();
  LiveAt(1);
  LinearProjectile* p = Make();
  ASSERT_NE(p, nullptr);
  p->Launch({0, 1, 0}, Quaternion::identity(), {0, 0, 1});
  // At speed 30 a 0.1 s frame covers 3 units, from z = 0 to z = 3. That passes right through the
  // wall (1.9 to 2.1), so a look at the end point alone would miss it; the path between has to be
  // tested.
  p->SetVelocity({0, 0, 30});
  // A hit at z = 1.9 is reported at 1.89, which is 0.01 back against the direction of flight.
  EXPECT_LT((p->SurfaceReportPoint({0, 1, 1.9f}) - Vector3(0, 1, 1.89f)).magnitude(), 1e-5f);
  LiveAt(1.1f);
  p->UpdateFrame();
  const auto reports = server.Of<net::BattleMessage211>(1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Data.Field2, LinearProjectile::kSurfaceReport);
  EXPECT_EQ(p->GetVelocity(), Vector3()) << "stopped";
  const auto shortcuts = server.Of<net::BattleMessage463>(1);
  ASSERT_EQ(shortcuts.size(), 1u) << "the wall's surface kind follows the report";
  EXPECT_EQ(shortcuts[0].Data.Field1.value, LinearProjectile::kSurfaceShortcut);
  // The argument list is optional: its presence is asserted before it is dereferenced, and its
  // count before the two items are read. They are the projectile's id, then the kind 7 given to
  // the wall.
  ASSERT_TRUE(shortcuts[0].Data.Field2.IntArgs.has_value());
  const auto& args = *shortcuts[0].Data.Field2.IntArgs;
  ASSERT_EQ(args.GetCount(), 2u);
  EXPECT_EQ(args.Items()[0].value, p->GetId().value);
  EXPECT_EQ(args.Items()[1].value, 7u);
  engine::Object::DestroyImmediate(wall);
}

TEST_F(Projectiles, ServerStatesOutsideOneToFourChangeNothingAndTheFinalStatesTakeItOut) {
  LiveAt(1);
  LinearProjectile* p = Make();
  ASSERT_NE(p, nullptr);
  p->Launch({0, 1, 0}, Quaternion::identity(), {0, 0, 1});
  LinearProjectileModel* model = p->GetProjectileModel();
  ASSERT_EQ(model->GetState(), LinearProjectileModel::kFlying);
  kestrel::testing::LogCapture log;
  // 0 and 5 lie just outside the accepted range and -1 covers negative input. Each refusal logs
  // once, hence the count of 3.
  for (int bad : {0, 5, -1}) battle::SceneObjectController::ApplyState(p->GetId(), bad, {});
  EXPECT_EQ(model->GetState(), LinearProjectileModel::kFlying);
  EXPECT_EQ(log.Count("no state"), 3u);
  // The model's own setter refuses unknown states as well, so the guard does not depend on coming
  // through the controller.
  model->SetState(7);
  EXPECT_EQ(model->GetState(), LinearProjectileModel::kFlying);

  // A stop takes over the position sent with it, although the projectile never flew there, and
  // clears the velocity.
  battle::SceneObjectController::ApplyState(p->GetId(), LinearProjectileModel::kStopped, {3, 1, 3});
  EXPECT_EQ(model->GetState(), LinearProjectileModel::kStopped);
  EXPECT_EQ(p->GetPosition(), Vector3(3, 1, 3));
  EXPECT_EQ(p->GetVelocity(), Vector3());
  // The final state switches the model off and unfiles the object. The checks below still read
  // both pointers, so leaving the context must not free them.
  battle::SceneObjectController::ApplyState(p->GetId(), LinearProjectileModel::kFinal, {});
  EXPECT_FALSE(model->IsActive());
  EXPECT_EQ(Context().FindWorldObject(p->GetId()), nullptr);
}

TEST_F(Projectiles, TheStateSetterReachesTheModelAndADespawnGivesBackItsRenderTarget) {
  LiveAt(1);
  LinearProjectile* p = Make();
  ASSERT_NE(p, nullptr);
  p->SetState(LinearProjectileModel::kStopped);
  EXPECT_EQ(p->GetProjectileModel()->GetState(), LinearProjectileModel::kStopped);

  auto go = engine::GameObject::Create("Shown");
  go->AddComponent<engine::MeshRenderer>();
  std::unique_ptr<RenderTargetEntry> entry = RenderTargetEntry::Create(p, go->transform().get(), {}, {});
  // The entry is later looked up by the projectile's id, so it gets that id before it is added.
  entry->SetTargetId(p->GetId());
  ASSERT_NE(entry->GetRendererList(), nullptr);
  Context().AddInteraction(entry.get());
  // The context was given a raw pointer while the test owns the entry. Despawning has to empty the
  // entry and unfile it, or the context would keep a dangling pointer when the test ends.
  p->GetProjectileModel()->Despawn();
  EXPECT_EQ(entry->GetRendererList(), nullptr);
  EXPECT_EQ(Context().FindInteraction(p->GetId()), nullptr);
  engine::Object::DestroyImmediate(go);
}

TEST_F(Projectiles, TheHitSoundSwitchFollowsTheSurfaceType) {
  // Types 1, 26 and 16 share one state, 3, 21 and 30 have one each, and 0 and 99 share another.
  struct Case {
    int surface;
    uint32_t state;
  } cases[] = {{1, 0x322a1bec}, {26, 0x322a1bec}, {16, 0x322a1bec}, {3, 0x9375c65e},
               {21, 0x920790df}, {30, 0x4542380a}, {0, 0x7aab588a},  {99, 0x7aab588a}};
  for (const Case& c : cases) EXPECT_EQ(LinearProjectileModel::HitSwitchState(c.surface), c.state) << c.surface;
}

}  // namespace
}  // namespace kestrel::world::testing
