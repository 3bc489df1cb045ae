// Wire vectors and rotations, the pending-object registry and the trigger box
// that becomes a bounds volume.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/requests/NetConvert.h"
#include "battle/util/BoundsVolume.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::Quaternion;
using engine::Vector3;

TEST(NetConvertTest, VectorsAndRotationsRoundTripThroughTheWireValues) {
  net::NetVector3 v;
  // The fill function hands back the very object it was given, so the check compares addresses and
  // not values.
  EXPECT_EQ(&NetConvert::FillNetVector3(v, {1.5f, -2, 3}), &v);
  EXPECT_EQ(NetConvert::ToVector3(v), Vector3(1.5f, -2, 3));
  net::NetQuaternion q;
  const Quaternion r = Quaternion::Euler(10, 20, 30);
  NetConvert::FillNetQuaternion(q, r);
  const Quaternion back = NetConvert::ToQuaternion(q);
  // Exact equality is intended: the components must come back from the wire value without any
  // rounding, so a tolerance would hide a lossy conversion.
  EXPECT_EQ(back.x, r.x);
  EXPECT_EQ(back.w, r.w);
}

TEST(NetConvertTest, PointingDownNeedsMoreThanAPointNineDotProduct) {
  EXPECT_FALSE(NetConvert::IsPointingDown(Quaternion::identity()));
  EXPECT_TRUE(NetConvert::IsPointingDown(Quaternion::Euler(90, 0, 0)));  // forward turned to (0, -1, 0)
  // Pitched down so that the forward axis's dot product with down is just 0.9 (and just below).
  const float exact = std::asin(0.9f) * 180.0f / 3.14159265f;
  // A pitch of t degrees gives a dot product of sin(t) with down. The limit lies near 64.16
  // degrees: 0.01 less gives about 0.89992 and is refused, 0.05 more gives about 0.90038 and
  // passes. The margins keep float rounding from deciding the result.
  EXPECT_FALSE(NetConvert::IsPointingDown(Quaternion::Euler(exact - 0.01f, 0, 0)));
  EXPECT_TRUE(NetConvert::IsPointingDown(Quaternion::Euler(exact + 0.05f, 0, 0)));
}

struct Pending final : IPendingObject {
  explicit Pending(uint64_t i) : id(i) {}
  uint64_t GetPendingId() const override { return id; }
  uint64_t id;
};

class PendingAndTriggerTest : public engine::testing::EngineTest {};

TEST_F(PendingAndTriggerTest, TheFirstObjectOfAnIdStays) {
  engine::Ref<PendingObjectRegistry> registry = PendingObjectRegistry::GetInstance();
  Pending a(7), b(7), c(8);
  kestrel::testing::LogCapture log;
  registry->Register(&a);
  // This object shares id 7 with the first one, so it accounts for the single error expected below
  // and must not displace it.
  registry->Register(&b);
  registry->Register(&c);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("7"));
  EXPECT_EQ(registry->TryGet(7), &a);
  EXPECT_TRUE(registry->Unregister(7));
  EXPECT_FALSE(registry->Unregister(7));
  EXPECT_EQ(registry->TryGet(7), nullptr);
  EXPECT_EQ(registry->TryGet(8), &c);
  // Id 8 still points at a local of this test, so the registry's game object is destroyed here
  // rather than left holding that pointer for a later test.
  engine::Object::DestroyImmediate(registry->gameObject());
}

/// Counts its frames; may take another object out of the pool during its update.
struct Ticking final : IFrameObject {
  // The counter is borrowed and must outlive the object, because the destructor writes through it.
  // Without one, destruction goes uncounted.
  explicit Ticking(int* destroyed = nullptr) : destroyed(destroyed) {}
  ~Ticking() override {
    if (destroyed) ++*destroyed;
  }
  void UpdateFrame(float dt) override {
    ++frames, total += dt;
    // This changes the pool while it is in the middle of UpdateAll, which is the case the pool
    // test is after.
    if (drop) BattleObjectPool::GetInstance()->Unregister(drop);
  }
  int* destroyed;
  int frames = 0;
  float total = 0;
  IFrameObject* drop = nullptr;
};

TEST_F(PendingAndTriggerTest, ObjectsMadeForThePoolAreUpdatedEachFrameAndGoWithIt) {
  {
    kestrel::testing::LogCapture log;
    EXPECT_EQ(NetConvert::Create<Ticking>(), nullptr) << "no pool outside a battle";
    EXPECT_EQ(log.Count("no battle object pool"), 1u);
  }
  auto go = engine::GameObject::Create("Pool");
  BattleObjectPool* pool = go->AddComponent<BattleObjectPool>().get();
  ASSERT_EQ(BattleObjectPool::GetInstance(), pool);
  int destroyed = 0;
  Ticking* a = NetConvert::Create<Ticking>(&destroyed);
  Ticking* b = NetConvert::Create<Ticking>(&destroyed);
  ASSERT_NE(a, nullptr);
  Ticking outside;
  // Registering, unlike Create, passes no ownership: this object is a local, and the pool must
  // never delete it.
  EXPECT_TRUE(pool->Register(&outside));
  EXPECT_FALSE(pool->Register(&outside)) << "once each";
  {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(pool->Register(nullptr));
    EXPECT_EQ(log.Errors(), 1u);
  }
  a->drop = b;  // b leaves during a's update and is not updated
  // The order of registration matters: a runs first and removes b before its turn. The object
  // behind b must still get its frame, so a removal during the loop may not make it skip the next
  // entry.
  pool->UpdateAll(0.5f);
  EXPECT_EQ(a->frames, 1);
  EXPECT_EQ(b->frames, 0);
  EXPECT_EQ(outside.frames, 1);
  EXPECT_FLOAT_EQ(a->total, 0.5f);
  // Three objects were in the pool and b has left, which leaves a and the outside one.
  EXPECT_EQ(pool->Count(), 2u);
  EXPECT_TRUE(pool->Unregister(&outside));
  EXPECT_FALSE(pool->Unregister(&outside));
  EXPECT_EQ(destroyed, 0) << "adopted objects live as long as the pool";
  engine::Object::DestroyImmediate(go.get());
  // Both created objects die with the pool, including b, which had already been unregistered;
  // leaving the update list does not end the pool's ownership.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(BattleObjectPool::GetInstance(), nullptr);
}

/// The component a converted object binds to.
class Door final : public engine::Behaviour {
 public:
  float angle = 0;
};

// The key selects the kept object, while the scene object is needed only when a new one has to be
// made and bound to its component.
struct DoorMessage final : IKeyedMessage {
  uint64_t key = 0;
  engine::Ref<engine::GameObject> object;
  float angle = 0;
  uint64_t GetMessageKey() const override { return key; }
  engine::Ref<engine::GameObject> ResolveObject() const override { return object; }
};

/// Applies door messages to its door; counts its instances.
struct DoorState final : IMessageObject {
  using ComponentType = Door;
  static inline int alive = 0;
  DoorState() { ++alive; }
  ~DoorState() override { --alive; }
  void Initialise(const engine::Ref<engine::Component>& component) override {
    ++initialised;
    door = component.As<Door>();
  }
  int Apply(DoorMessage& message) {
    ++applied;
    if (door) door->angle = message.angle;
    // The running count is returned so that a test can tell from the result whether the same
    // instance handled an earlier message.
    return applied;
  }
  engine::Ref<Door> door;
  int initialised = 0;
  int applied = 0;
};

/// Another class under the same key.
struct OtherState final : IMessageObject {
  using ComponentType = Door;
  void Initialise(const engine::Ref<engine::Component>&) override {}
  // The result type differs from the door state's on purpose: GetOrCreate passes on whatever Apply
  // returns, and here a failure shows as false.
  bool Apply(DoorMessage&) { return true; }
};

TEST_F(PendingAndTriggerTest, AKeyedMessageReachesTheOneObjectOfItsKey) {
  // The message registry is static and would keep its objects past this test. A destructor clears
  // it even when a failed ASSERT returns early.
  struct ClearAtEnd {
    ~ClearAtEnd() { MessageObjectRegistry::Clear(); }
  } clearAtEnd;
  auto go = engine::GameObject::Create("Door");
  engine::Ref<Door> door = go->AddComponent<Door>();
  DoorMessage message;
  message.key = 5;
  message.object = go;
  message.angle = 30;
  // Nothing is kept under key 5 yet, so the object is made, initialised with the Door found on the
  // message's object, and then given the message. Hence the count of 1 and the angle of 30.
  auto [first, count] = NetConvert::GetOrCreate<DoorState>(message);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->door.get(), door.get());
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(door->angle, 30);

  message.angle = 45;
  message.object = nullptr;  // a kept object needs no scene object again
  auto [again, count2] = NetConvert::GetOrCreate<DoorState>(message);
  EXPECT_EQ(again, first);
  // The second message went straight to Apply: applied rises to 2 while initialised stays at 1.
  EXPECT_EQ(again->initialised, 1);
  EXPECT_EQ(count2, 2);
  EXPECT_FLOAT_EQ(door->angle, 45);

  {
    kestrel::testing::LogCapture log;
    // Key 5 holds a DoorState, which cannot serve as the requested class, and the message no
    // longer carries an object to bind a new one to.
    auto [none, result] = NetConvert::GetOrCreate<OtherState>(message);
    EXPECT_EQ(none, nullptr) << "another class must be made, and its object is missing";
    EXPECT_FALSE(result);
    EXPECT_EQ(log.Errors(), 1u);
    EXPECT_TRUE(log.Contains("5"));
    EXPECT_EQ(MessageObjectRegistry::Find(5), first) << "the kept object stays";
  }
  message.object = go;
  // This call destroys the DoorState, so the earlier pointers to it must not be used from here on.
  auto [other, ok] = NetConvert::GetOrCreate<OtherState>(message);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(DoorState::alive, 0) << "the other class replaces it";
  EXPECT_EQ(MessageObjectRegistry::Count(), 1u);
}

TEST_F(PendingAndTriggerTest, ATriggerBoxBecomesItsBoundsVolumeAndAnyOtherIsRefused) {
  auto go = engine::GameObject::Create("Box");
  auto box = go->AddComponent<engine::BoxCollider>();
  box->SetCenter({1, 2, 3});
  box->SetSize({2, 4, 6});
  {
    kestrel::testing::LogCapture log;
    // A new box is not a trigger here, and the refusal must leave no trace: the collider stays
    // enabled and no volume is added.
    EXPECT_EQ(TriggerBoxVolume::FromCollider(*box, {"a"}), nullptr);
    EXPECT_EQ(log.Errors(), 1u);
    EXPECT_TRUE(log.Contains("Box"));
    EXPECT_TRUE(box->enabled()) << "a refused collider stays on";
    EXPECT_FALSE(go->GetComponent<BoundsVolume>());
  }
  box->SetIsTrigger(true);
  // Empty and repeated tags are dropped and the order of first appearance is kept, so four entries
  // become a and b.
  BoundsVolume* volume = TriggerBoxVolume::FromCollider(*box, {"a", "", "b", "a"});
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume, go->GetComponent<BoundsVolume>().get());
  EXPECT_EQ(volume->GetTags(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(volume->GetLocalBounds().center, Vector3(1, 2, 3));
  EXPECT_EQ(volume->GetLocalBounds().size(), Vector3(2, 4, 6));
  EXPECT_EQ(volume->GetCollider().get(), box.get());
  EXPECT_FALSE(box->enabled());
  // The box is disabled by now but still a trigger, so a second conversion is accepted and does
  // not add another volume.
  EXPECT_EQ(TriggerBoxVolume::FromCollider(*box, {}), volume) << "the volume the object has is reused";
}

}  // namespace
}  // namespace kestrel::battle
