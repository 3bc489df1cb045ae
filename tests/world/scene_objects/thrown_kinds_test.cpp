// The thrown kinds: the held object reports only once thrown, the impact
// object goes off once after it rests (never when removed first), the
// objective device follows its state and the objective mode, the sticking
// object picks what it sticks to, and the aligned object keeps its first contact.

#include <gtest/gtest.h>

#include <vector>

#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/sensors/CollisionRelay.h"
#include "config/tables/setup_tables.gen.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Gizmos.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"
#include "world/BattleServerFixture.h"
#include "world/scene_objects/ObjectRequestHelper.h"
#include "world/scene_objects/SceneObjectFixture.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::world::testing {
namespace {

// Keeps the ids in the order they were shown, so tests can check the sequence as well as the
// number of hints.
struct Hints final : ui::HintHandler {
  std::vector<int> shown;
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Id); }
};

// The objective device's two hints (78, 79) in the hint table, each shown one recorded; both put back after.
struct ObjectiveHints {
  std::shared_ptr<Hints> hints = std::make_shared<Hints>();
  // This initialiser runs before the constructor body, so it catches the table that was in place
  // before the two-row one is set. Moving the read after SetHintTable would save the wrong table.
  decltype(config::ConfigTables::GetHintTable()) saved = config::ConfigTables::GetHintTable();
  ObjectiveHints() {
    ui::HintCenter::RegisterHandler(hints, 0, false);
    auto rows = std::make_shared<config::HintTable>();
    config::HintRow a, b;
    a.SetId(78);
    b.SetId(79);
    rows->SetRows({a, b});
    config::ConfigTables::SetHintTable(rows);
  }
  // Handlers and tables are static state. Left as they are, they would carry the recorder and the
  // two-row table into later tests.
  ~ObjectiveHints() {
    ui::HintCenter::ClearHandlers();
    config::ConfigTables::SetHintTable(saved);
  }
};

// The local player is 3, which is also the default player of Make, so an object made without a
// player counts as the client's own. Passing 4 or 5 makes it another player's.
class ThrownKinds : public SceneObjectTest {
 protected:
  ThrownKinds() {
    // The queue of delayed calls is static, so it is emptied before and after each test; a call
    // left over from one test could otherwise run in the next.
    battle::DelayedCall::Clear();
    Session().SetLocalPlayerId(3);
  }
  ~ThrownKinds() override { battle::DelayedCall::Clear(); }
  template <class T>
  T* Make(uint32_t kind, uint32_t value = 1, uint32_t player = 3) {
    // The object comes from the factory by its kind, as in a battle, so T must be the class the
    // factory makes for that kind. If it is not, the cast gives null, the test fails and nothing
    // is added to the context.
    auto* object = dynamic_cast<T*>(ObjectFactory::Create(Id(kind, value, player), {0, 1, 0},
                                                          engine::Quaternion::identity(), kPlain, 1));
    EXPECT_NE(object, nullptr);
    if (object) Context().AddWorldObject(object);
    return object;
  }
  /// Frames with the delayed calls ticked, as the application does.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The frame goes first so that time has moved on when the delayed calls are checked; a call
      // that falls due in this frame then runs in it and not one frame late.
      Frame();
      battle::DelayedCall::Tick();
    }
  }
  // Builds a contact by hand, so a test can choose the point and the normal exactly without
  // waiting for physics to produce them. A null other collider gives a null game object too.
  static engine::Collision Contact(const engine::Ref<engine::Collider>& other, engine::Vector3 point,
                                   engine::Vector3 normal, const engine::Ref<engine::Collider>& own = {}) {
    engine::Collision c;
    c.collider = other;
    c.gameObject = other ? other->gameObject() : engine::Ref<engine::GameObject>();
    c.contacts.push_back({point, normal, own, other, 0});
    return c;
  }
};

TEST_F(ThrownKinds, AHeldObjectReportsItsPoseOnlyOnceThrown) {
  BattleServer server;
  server.Connect();
  LiveAt(1);
  auto* held = Make<HeldThrowable>(17);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(held->GetViewedModel()->IsActive()) << "hidden until thrown";
  // The object is ticked here just as it is after the launch. Without these ticks the lack of
  // early pose messages would prove nothing.
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    held->Tick();
  }
  ObjectRequestHelper::Sender()->SendMessage657(held->GetId().value);  // a marker between the two phases
  held->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
  EXPECT_TRUE(held->IsReleasedFromHand());
  EXPECT_TRUE(held->GetViewedModel()->IsActive());
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    held->Tick();
  }
  ASSERT_FALSE(server.Of<net::BattleMessage431>(1).empty());
  // The scan relies on the messages being listed in order of arrival: the flag turns true at the
  // marker, so a pose found while it is still false was sent before the throw.
  bool marker = false;
  for (const auto& r : server.Received()) {
    if (dynamic_cast<const net::BattleMessage657*>(r.message.get())) marker = true;
    if (dynamic_cast<const net::BattleMessage431*>(r.message.get())) {
      EXPECT_TRUE(marker) << "no pose before release";
    }
  }
}

TEST_F(ThrownKinds, AnImpactObjectGoesOffOnceAfterItRestsAndNotWhenRemovedFirst) {
  LiveAt(1);
  auto* first = Make<ImpactThrowable>(20, 1);
  auto* second = Make<ImpactThrowable>(20, 2);
  ASSERT_TRUE(first && second);
  for (ImpactThrowable* o : {first, second}) {
    o->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
    // With gravity off and the velocity cleared after the launch, both objects are at rest from
    // the first tick, and the wait for going off can begin at once.
    o->GetRigidbody()->SetUseGravity(false);
    o->GetRigidbody()->SetVelocity({});
  }
  Frames(1);
  first->Tick();
  second->Tick();
  // The second object has already ticked at rest like the first, so it is removed in the middle of
  // its wait. The delayed part must not fire for it later.
  Context().RemoveWorldObject(second->GetId());
  Frames(1);
  first->Tick();
  EXPECT_EQ(first->GetGoOffCount(), 0) << "not before 0.5 s";
  // Three more frames add 0.75 s, which takes the wait past 0.5 s; the tick after them finds the
  // object gone off.
  Frames(3);
  first->Tick();
  EXPECT_EQ(first->GetGoOffCount(), 1);
  // Another full second, twice the delay, would let a second firing show if the count were not
  // guarded.
  Frames(4);
  first->Tick();
  EXPECT_EQ(first->GetGoOffCount(), 1) << "once";
  EXPECT_EQ(second->GetGoOffCount(), 0) << "a removed object never goes off";
}

// The owner's trigger object (kind 30) reports where it rests (183) once it has been still for a while, and
// only then; the landing object (kind 26) works as it does with its own stop request (342). Another player's,
// which the owner reports, sends nothing.
TEST_F(ThrownKinds, AnOwnRestingObjectReportsItsRestOnceAndAnothersNever) {
  BattleServer server;
  server.Connect();
  LiveAt(1);
  // The two types cannot be deduced from the two numbers, so they are template parameters that the
  // calls below name on the call operator itself. One body of checks then serves both kinds with
  // their own message and rest constant.
  const auto check = [&]<class Kind, class Report>(uint32_t kind, uint32_t value) {
    SCOPED_TRACE(kind);
    auto* own = Make<Kind>(kind, value, 3);
    // The second object takes value + 1, so the calls use 1 and 2 for kind 30 and 3 and 4 for kind
    // 26, and the two objects of a call differ in value as well as in player.
    auto* theirs = Make<Kind>(kind, value + 1, 4);
    ASSERT_TRUE(own && theirs);
    for (Kind* o : {own, theirs}) {
      o->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
      // Without gravity the launch velocity is not disturbed, so the objects keep moving until the
      // test stops them.
      o->GetRigidbody()->SetUseGravity(false);
    }
    const auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        Frames(1);
        own->Tick();
        theirs->Tick();
      }
    };
    // As many frames as a whole rest spell pass while the objects move. If moving frames were
    // counted, the object would be taken as rested here.
    frames(Kind::kRestFrames);
    EXPECT_FALSE(own->HasRested()) << "still moving";
    for (Kind* o : {own, theirs}) o->GetRigidbody()->SetVelocity({});
    // One frame short of the spell, to pin the lower limit exactly.
    frames(Kind::kRestFrames - 1);
    EXPECT_FALSE(own->HasRested()) << "not before it has been still for the whole spell";
    // This goes on for longer than another full spell after the rest is reached, so a report that
    // repeated with each spell would be counted below.
    frames(Kind::kRestFrames + 5);
    EXPECT_TRUE(own->HasRested());
    EXPECT_FALSE(theirs->HasRested());
    server.Of<Report>(1);
    int rests = 0;
    for (const auto& r : server.Received())
      if (const auto* m = dynamic_cast<const Report*>(r.message.get())) {
        ++rests;
        // The id is compared as well as the count, so a report sent for the other player's object
        // would be caught here.
        EXPECT_EQ(m->Data.ObjectId.value, own->GetId().value);
      }
    EXPECT_EQ(rests, 1);
  };
  check.template operator()<TriggerThrowable, net::BattleMessage183>(30, 1);
  check.template operator()<LandingThrowable, net::BattleMessage342>(26, 3);
}

// Another player's impact object goes off where the server's relay of its owner's report puts it, once,
// and names no hits itself (the server decides those); the relay of the client's own is not for it.
TEST_F(ThrownKinds, AnotherPlayersImpactObjectGoesOffWhereTheRelayedReportPutsItAndTheOwnOneIgnoresIt) {
  BattleServer server;
  server.Connect();
  // The delivered messages take the installed routes into the session, so the test covers the way
  // from the message to the object and not just a direct call on the object.
  battle::routing::MessageRoutes::Install(server.Client());
  server.Client().SetSession(&Session());
  LiveAt(1);
  auto* theirs = Make<ImpactThrowable>(20, 1, 4);
  auto* own = Make<ImpactThrowable>(20, 2, 3);
  ASSERT_TRUE(theirs && own);
  for (ImpactThrowable* o : {theirs, own}) {
    o->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
    o->GetRigidbody()->SetUseGravity(false);  // the own one keeps moving: it never settles by itself
  }
  // The tally is shared by all impact objects, so it is cleared here to make the counts below
  // belong to this test.
  ImpactThrowable::ResetTally();
  // Wraps an object id and a position as the relayed report and passes back whether it was
  // delivered. The position is nested two fields deep and needs its parts converted one by one.
  const auto relay = [&](const ImpactThrowable& o, engine::Vector3 at) {
    net::BattleMessage439 m;
    m.Data.Field1.ObjectId = o.GetId().value;
    m.Data.Field1.Field2.Field2 = {net::NetF32(at.x), net::NetF32(at.y), net::NetF32(at.z)};
    return server.Deliver(m);
  };
  // Both reports are in before any frame passes: on a busy machine the own one, still flying, would
  // otherwise reach its own end while the relay is on its way.
  ASSERT_TRUE(relay(*own, {5, 0, 5}));
  // The point is well away from the launch at (0, 1, 0), so the object can be found there only if
  // it was moved by the report.
  ASSERT_TRUE(relay(*theirs, {2, 0.1f, 3}));
  // The session update runs what was received and the frame lets the object act on it. The loop
  // ends as soon as the object goes off, and the limit of 100 makes a lost report fail the checks
  // below instead of hanging.
  for (int i = 0; i < 100 && theirs->GetGoOffCount() == 0; ++i) {
    Session().Update();
    Frames(1);
  }
  EXPECT_EQ(theirs->GetGoOffCount(), 1);
  // The position is read from the model, so the report must have moved what the rest of the battle
  // sees, and not just the physics body.
  EXPECT_LT((theirs->GetViewedModel()->GetPosition() - engine::Vector3(2, 0.1f, 3)).magnitude(), 0.05f);
  EXPECT_EQ(own->GetGoOffCount(), 0) << "the client's own goes off by its own settle";
  EXPECT_EQ(ImpactThrowable::GetTally().othersOnTheServersWord, 1);
  EXPECT_EQ(ImpactThrowable::GetTally().hitReports, 0) << "only the owner names what its blast met";
  // Twenty frames are 5 s, far beyond the 0.5 s settle delay, so an object that treated its stop
  // as a new rest would go off a second time.
  Frames(20);
  theirs->Tick();
  EXPECT_EQ(theirs->GetGoOffCount(), 1) << "stopped where it went off, it does not go off again";
}

TEST_F(ThrownKinds, TheObjectiveDeviceShowsItsStateAndFreezesByMode) {
  ObjectiveHints objectiveHints;
  const auto& hints = objectiveHints.hints;
  engine::Ref<battle::ObjectiveController> feedback =
      engine::GameObject::Create("Objective")->AddComponent<battle::ObjectiveController>();
  struct Case {
    int mode;
    engine::RigidbodyConstraints constraints;
  };
  // Modes 3 and 1 freeze the body completely. Mode 2 locks just the sideways axes, so the device
  // can still move up and down and turn.
  for (const Case& c : {Case{3, engine::RigidbodyConstraints::FreezeAll},
                        Case{2, engine::RigidbodyConstraints::FreezePositionX |
                                    engine::RigidbodyConstraints::FreezePositionZ},
                        Case{1, engine::RigidbodyConstraints::FreezeAll}}) {
    // The mode is set before the device is made, because the constraints are checked right after
    // creation with no frame in between.
    feedback->SetState(c.mode);
    auto* device = Make<ModeThrowable>(35, static_cast<uint32_t>(c.mode));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetRigidbody()->constraints(), c.constraints) << "mode " << c.mode;
    EXPECT_EQ(feedback->GetDevice(), device);
    // Removal must clear the controller's pointer to the device; the next pass makes a new one and
    // expects the controller to hold that.
    Context().RemoveWorldObject(device->GetId());
    EXPECT_EQ(feedback->GetDevice(), nullptr);
  }
  ModeThrowableModel model(Id(35, 9), Row(kPlain), 1);
  // Drops whatever the devices above may have shown, so that the count starts with the bare model.
  hints->shown.clear();
  model.SetState(2);
  model.SetState(5);
  EXPECT_EQ(hints->shown, (std::vector<int>{78, 79, 78, 79})) << "each value shows both hints";
  model.SetState(std::nullopt);
  EXPECT_EQ(hints->shown.size(), 4u) << "clearing only refreshes";
  EXPECT_FALSE(model.HasState());
}

// The server's operable state (658) is the objective device's: through the real routes its model takes the
// byte, shows both hints and tells its view; an id of another kind or of no object changes nothing.
TEST_F(ThrownKinds, TheServersOperableStateReachesTheObjectiveDeviceAlone) {
  BattleServer server;
  server.Connect();
  battle::routing::MessageRoutes::Install(server.Client());
  server.Client().SetSession(&Session());
  ObjectiveHints objectiveHints;
  const auto& hints = objectiveHints.hints;
  LiveAt(1);
  auto* device = Make<ModeThrowable>(35);
  auto* other = Make<ImpactThrowable>(20);
  ASSERT_TRUE(device && other);
  // Sends one state to one id and returns whether it was delivered. Delivery says nothing of the
  // outcome: the two wrong ids below are delivered as well and fail later, when the command runs.
  const auto state = [&](ecs::PackedId id, uint8_t value) {
    net::BattleMessage658 m;
    m.Data.Field1 = net::NetU64{id.value};
    m.Data.Field2.value = value;
    const bool delivered = server.Deliver(m);
    Session().Update();  // the received command runs with the session's frame
    return delivered;
  };
  ASSERT_TRUE(state(device->GetId(), 2));
  EXPECT_EQ(device->GetModeModel()->GetState(), std::optional<uint8_t>(2));
  EXPECT_EQ(hints->shown, (std::vector<int>{78, 79}));
  {
    kestrel::testing::LogCapture log;
    // The two ids fail in different ways: the first belongs to a live object of another class, the
    // second has the right kind but no object. Each must log its own error once, and the capture
    // has its own block so that it counts these two alone.
    ASSERT_TRUE(state(other->GetId(), 4));
    ASSERT_TRUE(state(Id(35, 77), 4));
    EXPECT_EQ(log.Count(engine::LogType::Error, "is not a"), 1u) << log.Dump();
    EXPECT_EQ(log.Count(engine::LogType::Error, "no object with id"), 1u) << log.Dump();
  }
  EXPECT_EQ(device->GetModeModel()->GetState(), std::optional<uint8_t>(2)) << "another id's state is not its";
  EXPECT_EQ(hints->shown.size(), 2u);
  // The state is optional, so 0 must be kept apart from having no state. A plain test for a
  // nonzero value would lose this message and the hint count would stay at 2.
  ASSERT_TRUE(state(device->GetId(), 0));
  EXPECT_EQ(device->GetModeModel()->GetState(), std::optional<uint8_t>(0)) << "zero is a state too";
  EXPECT_EQ(hints->shown.size(), 4u);
}

// Carries both the object and the character interface, which is what lets the sticking object tell
// a character from other objects.
struct FakeCharacter final : battle::IBattleObject, battle::IBattleCharacter {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(10, 1, 0, 0)); }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
  uint64_t GetPackedId() const override { return GetId().value; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
};
// An object that is not a character. The test sets its id, so it can be refused for its kind
// alone.
struct FakeObject final : battle::IBattleObject {
  ecs::PackedId id;
  ecs::PackedId GetId() const override { return id; }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
};

TEST_F(ThrownKinds, AStickingObjectIgnoresCharactersSomeKindsAndOtherLayersAndSticksAtTheRawContact) {
  LiveAt(1);
  auto* sticky = Make<StickyObjectWrapper>(37);
  ASSERT_NE(sticky, nullptr);
  sticky->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
  auto relay = sticky->GetPhysicsBody()->GetComponent<battle::CollisionRelay>();
  ASSERT_TRUE(relay);
  FakeCharacter character;
  FakeObject device;
  device.id = Id(7);
  // Makes a box that may belong to a battle object; null means plain scenery without an owner. The
  // boxes sit at y = -5, out of reach of the rays, so the contact handed in decides where the
  // object sticks.
  auto owned = [&](battle::IBattleObject* object, int layer) {
    engine::Ref<engine::BoxCollider> box = Box("Other", {0, -5, 0}, {1, 1, 1}, layer);
    if (object) box->gameObject()->AddComponent<battle::ObjectOwner>()->SetObject(object);
    return box;
  };
  // The contact's own collider is the flight sphere; it is kept out of the stick rays.
  engine::Ref<engine::Collider> flight = sticky->GetPhysicsBody()->GetFlightCollider();
  // Three refusals, each for a different reason: a character, an object of kind 7, and scenery on
  // layer 2. The object must go on listening after each of them, or the valid contact below would
  // be lost.
  for (const auto& other : {owned(&character, 0), owned(&device, 0), owned(nullptr, 2)}) {
    relay->OnCollisionEnter(Contact(other, {0, 0, 0}, {0, 1, 0}, flight));
    EXPECT_FALSE(sticky->IsStuck());
    EXPECT_TRUE(sticky->IsListening());
  }
  // The offset lifts the body off the surface along the normal: the contact at y = 0.5 with an
  // upward normal puts it at 0.5 + 0.05 = 0.55.
  sticky->GetPhysicsBody()->surfaceOffset = 0.05f;
  relay->OnCollisionEnter(Contact(owned(nullptr, 0), {0, 0.5f, 0}, {0, 1, 0}, flight));
  EXPECT_TRUE(flight->enabled()) << "the own collider is switched back after the rays";
  ASSERT_TRUE(sticky->IsStuck()) << "kind 37 sticks without a reporter";
  EXPECT_FALSE(sticky->IsHitByRay()) << "nothing under the rays";
  EXPECT_EQ(sticky->GetContactPoint(), (engine::Vector3{0, 0.5f, 0}));
  EXPECT_NEAR(sticky->GetPhysicsBody()->transform()->position().y, 0.55f, 1e-5f);
  EXPECT_TRUE(sticky->GetRigidbody()->isKinematic());
  EXPECT_FALSE(sticky->IsListening()) << "only the first contact counts";
  // Being stuck also takes the handler off the relay, so later contacts of the body no longer
  // reach this object.
  EXPECT_EQ(relay->HandlerCount(), 0u);
}

TEST_F(ThrownKinds, AStickingObjectOnASurfaceTurnsItsUpAxisToTheNormalAndListensOnlyOnce) {
  LiveAt(1);
  auto* sticky = Make<StickyObjectWrapper>(37);
  ASSERT_NE(sticky, nullptr);
  sticky->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
  auto relay = sticky->GetPhysicsBody()->GetComponent<battle::CollisionRelay>();
  kestrel::testing::LogCapture log;
  // The launch has already subscribed the object, so this second call must replace that handler.
  // Two handlers would process one contact twice.
  sticky->StartListening();
  EXPECT_TRUE(log.Contains("the relay is replaced"));
  EXPECT_EQ(relay->HandlerCount(), 1u) << "replaced, never doubled";

  // The box is 1 wide around x = 1.5, so its near face lies at x = 1, the contact point used
  // below. The body at 0.9 is 0.1 in front of it, close enough for the rays to hit.
  engine::Ref<engine::BoxCollider> wall = Box("Wall", {1.5f, 1, 0}, {1, 4, 4});
  // The new box has not been through a physics step yet. The sync makes its pose known to the
  // queries, so that the rays can find it.
  engine::Physics::SyncTransforms();
  sticky->GetPhysicsBody()->transform()->SetPosition({0.9f, 1, 0});
  relay->OnCollisionEnter(Contact(wall, {1.0f, 1, 0}, {-1, 0, 0}, sticky->GetPhysicsBody()->GetFlightCollider()));
  ASSERT_TRUE(sticky->IsStuck());
  EXPECT_TRUE(sticky->IsHitByRay());
  EXPECT_NEAR(sticky->GetSurfaceNormal().x, -1, 1e-4f);
  const engine::Vector3 up = sticky->GetPhysicsBody()->transform()->up();
  EXPECT_NEAR(up.x, -1, 1e-4f) << "its up axis ends on the normal";

  // The editor's gizmo pass marks the contact that made it stick.
  engine::Gizmos::RunPass();
  bool marked = false;
  for (const engine::GizmoSphere& s : engine::Gizmos::Spheres()) {
    // One matching sphere is enough; the pass may draw others as well.
    marked = marked || s.centre == engine::Vector3(1.0f, 1, 0);
  }
  EXPECT_TRUE(marked);
  EXPECT_EQ(engine::Gizmos::color(), engine::Color::white()) << "the colour is put back";
}

// The sticking kinds (the helper 18, the linked charge 31 and 37 itself) are what their owner takes back:
// the reach test measures the body, which is where the object stuck, and once taken up it hides; another thrown
// kind is not retrievable.
TEST_F(ThrownKinds, TheStickingKindsOfferTheirBodyToTheRetrieveSearch) {
  LiveAt(1);
  for (const uint32_t kind : {18u, 31u, 37u}) {
    // The kind doubles as the value, which gives the objects of this loop ids of their own.
    auto* sticky = Make<StickyObjectWrapper>(kind, kind);
    ASSERT_NE(sticky, nullptr) << kind;
    sticky->Launch({0, 1, 0}, engine::Quaternion::identity(), {0, 0, 1});
    // The object is looked up through the context and cast from there, as a search that knows
    // nothing of the wrapper class would do it.
    const auto* retrievable = dynamic_cast<const character::IRetrievable*>(Context().FindWorldObject(sticky->GetId()));
    ASSERT_NE(retrievable, nullptr) << kind;
    // The body is moved after the launch, so the transform handed out must be the body's own, with
    // its current place, and not a pose remembered from the throw.
    sticky->GetPhysicsBody()->transform()->SetPosition({0.5f, 1.2f, 2});
    const engine::Ref<engine::Transform> at = retrievable->GetRetrieveTransform();
    ASSERT_TRUE(at) << kind;
    EXPECT_EQ(at->position(), engine::Vector3(0.5f, 1.2f, 2)) << kind;

    // Told it is being taken back: it sticks to nothing more and its model hides once the commands run.
    auto* handler = dynamic_cast<character::IRetrieveHandler*>(sticky);
    ASSERT_NE(handler, nullptr) << kind;
    ASSERT_TRUE(sticky->GetStickyModel()->IsActive());
    handler->OnRetrieved();
    EXPECT_FALSE(sticky->IsListening()) << kind;
    Frames(1);
    EXPECT_FALSE(sticky->GetStickyModel()->IsActive()) << kind;
  }
  // The counter-example: a thrown object that does not have the interface, so the cast gives null.
  auto* held = Make<HeldThrowable>(17, 17);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(dynamic_cast<const character::IRetrievable*>(held), nullptr);
}

TEST_F(ThrownKinds, AnAlignedObjectKeepsOnlyItsFirstContactAndOnlyItsOwnerReports) {
  LiveAt(1);
  // Player 5 is not the local player 3, so the contact is kept for the rotation while the report
  // count stays at 0.
  auto* aligned = Make<AlignedThrowableWrapper>(33, 1, 5);  // another player's
  ASSERT_NE(aligned, nullptr);
  EXPECT_EQ(aligned->GetSurfaceRotation(), engine::Quaternion::identity()) << "no contact yet: no rotation";
  auto relay = aligned->GetPhysicsBody()->GetComponent<battle::CollisionRelay>();
  engine::Ref<engine::BoxCollider> floor = Box("Floor", {0, -0.5f, 0}, {4, 1, 4});
  // The normal points along x and not up, so a rotation that was never set would show: it has to
  // carry the up axis onto x. The next contact offers z, which must be ignored.
  relay->OnCollisionEnter(Contact(floor, {0, 0, 0}, {1, 0, 0}));
  const engine::Quaternion first = aligned->GetSurfaceRotation();
  EXPECT_NEAR((first * engine::Vector3::up()).x, 1, 1e-5f);
  relay->OnCollisionEnter(Contact(floor, {0, 0, 0}, {0, 0, 1}));
  EXPECT_EQ(aligned->GetSurfaceRotation(), first) << "a second contact changes nothing";
  EXPECT_EQ(aligned->GetReportCount(), 0) << "not owned here: nothing is sent";

  struct Case {
    std::optional<ecs::PackedId> id;
    bool relevant;
  };
  // No id and the empty id are both irrelevant. Among real ids the kind decides: 7 and 25 count,
  // 37 does not.
  for (const Case& c : {Case{std::nullopt, false}, Case{ecs::PackedId(), false}, Case{Id(7), true},
                        Case{Id(25), true}, Case{Id(37), false}}) {
    EXPECT_EQ(AlignedThrowableWrapper::IsRelevantTarget(c.id), c.relevant);
  }
}

TEST_F(ThrownKinds, TheVelocityScalerScalesEachAxis) {
  engine::Ref<engine::GameObject> go = Object("Scaled", {0, 0, 0});
  engine::Ref<engine::Rigidbody> rigid = go->AddComponent<engine::Rigidbody>();
  engine::Ref<RigidbodyVelocityScaler> scaler = go->AddComponent<RigidbodyVelocityScaler>();
  rigid->SetVelocity({1, 2, 3});
  scaler->ApplyScale();
  // The scale has not been set yet, and the velocity stays the same, so the default is 1 on each
  // axis. The scale then multiplies per axis: (1, 2, 3) by (1, 0, 1) gives (1, 0, 3).
  EXPECT_EQ(rigid->velocity(), (engine::Vector3{1, 2, 3}));
  scaler->velocityScale = {1, 0, 1};
  scaler->ApplyScale();
  EXPECT_EQ(rigid->velocity(), (engine::Vector3{1, 0, 3}));
}

}  // namespace
}  // namespace kestrel::world::testing
