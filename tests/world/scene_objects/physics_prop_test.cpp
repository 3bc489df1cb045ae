// Free physics props: the body's state and three-vector requests go out in
// the prop report, an impact plays the row's effect at the body without
// rotation and then the impact sound; the collision relay's subscribers.

#include <gtest/gtest.h>

#include <vector>

#include "battle/commands/OneOffCommands.h"
#include "battle/sensors/CollisionRelay.h"
#include "battle/session/BattleSession.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "platform/SoundIds.h"
#include "support/ExecutedCommands.h"
#include "world/BattleServerFixture.h"
#include "world/scene_objects/PhysicsPropObject.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Adds to the scene-object fixture a way to make a prop and a way to look up the commands it ran.
class PhysicsProps : public SceneObjectTest {
 protected:
  // The store owns the prop and the caller gets a borrowed pointer. It is initialised, with its
  // model in place, before the context gets to know it.
  PhysicsPropObject* Make() {
    auto* prop = static_cast<PhysicsPropObject*>(
        SceneObjectStore::Keep(std::make_unique<PhysicsPropObject>(Id(40), kPlain, true)));
    prop->Init({0, 1, 0}, Quaternion::identity());
    Context().AddWorldObject(prop);
    return prop;
  }
  // Collects the commands of type T from the session's timeline. The list covers the whole test so
  // far, so a second impact shows as a size of 2, not as a new list of 1.
  template <class T>
  std::vector<const T*> Executed() {
    return kestrel::testing::ExecutedCommands<T>(Session().GetTimeline());
  }
  // Compares by distance, as positions that passed through a message need not match to the last
  // bit.
  static bool Near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }
};

TEST_F(PhysicsProps, TheStateReadsTheViewsBodyAndGoesOutWithTheVectorsInThePropReport) {
  BattleServer server;
  server.Connect();
  LiveAt(1);
  PhysicsPropObject* prop = Make();
  ASSERT_TRUE(prop->GetState());
  EXPECT_EQ(prop->GetId(), Id(40)) << "the id the state carries";
  EXPECT_TRUE(prop->GetState()->GetFlag());
  EXPECT_EQ(prop->GetState()->GetData(), Row(kPlain));
  EXPECT_EQ(prop->GetState()->GetSharedList(), &PhysicsPropObject::SharedList()) << "one list for every prop";
  EXPECT_EQ(PhysicsPropObject::SharedList().size(), 1u);
  prop->SendState();  // no body yet: nothing
  EXPECT_FALSE(prop->GetRigidbody());

  engine::Ref<engine::GameObject> view = prop->GetViewedModel()->GetViewObject();
  ASSERT_TRUE(view);
  // The body is added long after Init and the earlier empty answer, and GetRigidbody still finds
  // it, so a missing body is not remembered as missing.
  engine::Ref<engine::Rigidbody> body = view->AddComponent<engine::Rigidbody>();
  body->SetPosition({2, 3, 4});
  body->SetRotation(Quaternion::Euler(0, 90, 0));
  body->SetVelocity({0, -1, 0});
  EXPECT_EQ(prop->GetRigidbody(), body);
  engine::Ref<engine::GameObject> seen;
  EXPECT_TRUE(prop->GetState()->ReadState([&](const engine::Ref<engine::GameObject>& go, Vector3, Quaternion, Vector3) {
    seen = go;
  }));
  EXPECT_EQ(seen, view);

  prop->SendState();
  prop->SendVectors({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  // The messages come in the order of the calls. The SendState made without a body must not be
  // among them, or sent[0] would not be the body's state.
  const std::vector<net::BattleMessage431> sent = server.Of<net::BattleMessage431>(2);
  ASSERT_EQ(sent.size(), 2u);
  const net::NetObjectVectors& state = sent[0].Data.Field1;
  EXPECT_EQ(static_cast<uint64_t>(state.ObjectId), prop->GetId().value);
  EXPECT_TRUE(Near({state.Field2.Field2.X, state.Field2.Field2.Y, state.Field2.Field2.Z}, {2, 3, 4}));
  // The rotation travels as Euler angles in degrees: the turn of 90 about y arrives in Y. The
  // velocity's -1 is in Field3.
  EXPECT_NEAR(state.Field2.Field1.Y, 90, 1e-3);
  EXPECT_EQ(state.Field3.Y, -1);
  const net::NetObjectVectors& vectors = sent[1].Data.Field1;
  // Each vector has its single 1 on a different axis, so two swapped fields would be noticed: the
  // first argument lands in Field2.Field2, the second in Field2.Field1, the third in Field3.
  EXPECT_EQ(vectors.Field2.Field2.X, 1);
  EXPECT_EQ(vectors.Field2.Field1.Y, 1);
  EXPECT_EQ(vectors.Field3.Z, 1);
}

TEST_F(PhysicsProps, AnImpactPlaysTheEffectAtTheBodyWithoutRotationThenTheImpactSound) {
  // Edits the row inside the current table, before the prop is made, so the impact has an effect
  // to play.
  config::ConfigTables::GetPhysicsObjectTable()->GetRow(kPlain)->SetEffectId17(77);
  LiveAt(1);
  PhysicsPropObject* prop = Make();
  engine::Ref<engine::Rigidbody> body = prop->GetViewedModel()->GetViewObject()->AddComponent<engine::Rigidbody>();
  // Away from the spawn point (0, 1, 0), so the check below shows that the impact position is read
  // from the body.
  body->SetPosition({5, 0, 5});
  body->SetRotation(Quaternion::Euler(30, 0, 0));
  EXPECT_EQ(prop->GetImpactPosition(), Vector3(5, 0, 5));

  EXPECT_TRUE(prop->OnImpact());
  const auto effects = Executed<battle::PlayEffectCommand>();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0]->GetEffectId(), 77);
  const auto sounds = Executed<PlayObjectSoundCommand>();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->GetSoundId(), platform::SoundEventIds::Get(101));
  // Goes up to IWorldObject first and asks for the impact interface from there, as code that holds
  // just a world object has to. It gives null if the prop stops implementing IImpactObject.
  auto* impact = dynamic_cast<battle::IImpactObject*>(static_cast<battle::IWorldObject*>(prop));
  ASSERT_NE(impact, nullptr) << "the server's impact message reaches the prop";
  // ApplyImpact plays the row's effect as OnImpact does, which brings the total to 2.
  impact->ApplyImpact({0, 0, 0}, {5, 0, 4});
  EXPECT_EQ(Executed<battle::PlayEffectCommand>().size(), 2u);

  // A released model plays nothing.
  prop->ReleaseModel();
  EXPECT_FALSE(prop->OnImpact());
  EXPECT_EQ(Executed<battle::PlayEffectCommand>().size(), 2u);
}

TEST(CollisionRelayTest, HandlersComeAndGoAndARaiseRunsOverTheListAsItWas) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Prop");
  engine::Ref<battle::CollisionRelay> relay = go->AddComponent<battle::CollisionRelay>();
  relay->OnCollisionEnter(engine::Collision());  // no handlers: nothing
  std::vector<int> calls;
  // Declared ahead of both handlers because the first one captures it by reference, while its
  // value is known once the second has been added.
  int second = 0;
  const int first = relay->AddCollision([&](const engine::Collision&) {
    calls.push_back(1);
    relay->RemoveCollision(second);  // still called this time
  });
  second = relay->AddCollision([&](const engine::Collision&) { calls.push_back(2); });
  EXPECT_EQ(relay->HandlerCount(), 2u);
  relay->OnCollisionEnter(engine::Collision());
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // The removal made during the previous raise counts from this one on: only the first handler
  // runs and adds another 1. It also removes second again, which changes nothing.
  relay->OnCollisionEnter(engine::Collision());
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
  relay->RemoveCollision(first);
  // Removing an id that is already gone is allowed.
  relay->RemoveCollision(first);
  EXPECT_EQ(relay->HandlerCount(), 0u);
  engine::Object::DestroyImmediate(go);
}

}  // namespace
}  // namespace kestrel::world::testing
