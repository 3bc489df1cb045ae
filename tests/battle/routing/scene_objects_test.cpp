// The battle's scene objects under server messages: steered states, impacts,
// objects carried, owned, picked up, removed and released, the listeners of an
// object's entity, and the undo of the recorded ones over a replay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/SceneObjectControl.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/routing/RelayAgents.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/GameObject.h"
#include "battle/requests/NetConvert.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "render/pool/PrefabRegistry.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SpawnedPhysicsObject.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;
using engine::Quaternion;
using engine::Vector3;

// Remembers the last value set through the property, so a test can read which state a command
// wrote to the controlled object.
struct Stage : IProperty<prop::SetIntC> {
  int32_t Get(prop::SetIntC) const override { return value; }
  void Set(prop::SetIntC, const int32_t& v) override { value = v; }
  int32_t value = 0;
};

/// A controllable object that also takes impacts and has a typed removal.
struct Steered final : IWorldObject, IControllableObject, IImpactObject, IRemovableObject {
  explicit Steered(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  // Hands out the member itself, so what a command sets is still readable in stage after the
  // message.
  IProperty<prop::SetIntC>* GetControlTarget() override { return &stage; }
  void ApplyReportedPose() override { calls.push_back("reported pose"); }
  void MoveTo(const Vector3& p) override { calls.push_back("move " + Fmt(p)); }
  void ApplyStateC() override { calls.push_back("state C"); }
  void ApplyStateD() override { calls.push_back("state D"); }
  void RemoveControlled() override { calls.push_back("controlled removal"); }
  // The two points are printed with nothing between them, the entity's first: "impact
  // (4,0,0)(5,1,0)".
  void ApplyImpact(const Vector3& entity, const Vector3& hit) override {
    calls.push_back("impact " + Fmt(entity) + Fmt(hit));
  }
  void NotifyLocalTake() override { calls.push_back("local take"); }
  void Remove() override { calls.push_back("remove"); }
  ecs::PackedId id;
  Stage stage;
  Calls calls;
};

struct Carrier;

// The callbacks only record: SetHeld and Release leave holder as the test set it. The position is
// real state, so a move and its undo can be told apart.
struct Carried final : IItemObject, ICarriedObject {
  explicit Carried(ecs::PackedId id) : id(id) {}
  ISourceItem* GetSourceItem() const override { return nullptr; }
  ecs::PackedId GetId() const override { return id; }
  ICarrier* GetHolder() const override { return holder; }
  void SetHeld(bool h) override { calls.push_back(h ? "held" : "free"); }
  void OnPicked(bool feedback) override { calls.push_back(feedback ? "picked with feedback" : "picked"); }
  void Release(ecs::PackedId) override { calls.push_back("released"); }
  Vector3 GetPosition() const override { return position; }
  Quaternion GetRotation() const override { return Quaternion::identity(); }
  // Only the position is kept; GetRotation answers identity whatever was set.
  void SetPose(const Vector3& p, const Quaternion&) override { position = p; }
  ecs::PackedId id;
  ICarrier* holder = nullptr;
  Vector3 position;
  Calls calls;
};

/// An item that lets its objects go and can be switched off.
struct ReleasingItem final : IProperty<prop::SetItemCount>, IProperty<prop::SetActive>, ISourceItem {
  // The count is fixed at 1 and writes to it are dropped, so only the active flag and the releases
  // can change.
  int32_t Get(prop::SetItemCount) const override { return 1; }
  void Set(prop::SetItemCount, const int32_t&) override {}
  bool Get(prop::SetActive) const override { return active; }
  void Set(prop::SetActive, const bool& a) override { active = a; }
  void Release(IItemObject* o, int32_t reason) override {
    // The low 16 bits of an id are its item number, so item 3 let go with reason 5 reads "release
    // 3 5".
    calls.push_back("release " + std::to_string(o->GetId().value & 0xFFFF) + " " + std::to_string(reason));
  }
  bool active = true;
  Calls calls;
};

// One double serves as the player's character, the holder of carried objects and the thrower.
// These roles share the character's call list, so their order can be compared; item3 keeps a list
// of its own.
struct Carrier final : RecordingCharacter, ICarrier, IThrower {
  using RecordingCharacter::RecordingCharacter;
  // Item 3 is the one this character has. Any other number gives null, which is how a test asks
  // for an item the owner lacks.
  IProperty<prop::SetItemCount>* GetItemCounter(uint16_t item) override { return item == 3 ? &item3 : nullptr; }
  // The carrier keeps ownership and returns a raw pointer. Another throw destroys the object made
  // before it, so a pointer must not be kept from one throw to the next.
  IWorldObject* CreateThrown(ecs::PackedId id, const Vector3& p, const Quaternion&) override {
    calls.push_back("thrown " + Fmt(p));
    thrown = std::make_unique<Steered>(id);
    return thrown.get();
  }
  void StartThrow() override { calls.push_back("throw"); }
  ReleasingItem item3;
  std::unique_ptr<Steered> thrown;
  // Only records the request and does not file the object in the context; a test that needs it
  // filed adds it there itself.
  void AttachCarried(ecs::PackedId, uint32_t value, std::optional<ecs::IdIndexPair> link, const Vector3& p,
                     const Vector3& angles) override {
    calls.push_back("attach " + std::to_string(value) + (link ? " linked" : "") + " " + Fmt(p) + Fmt(angles));
  }
  // Compares just the low 16 bits, the item number, so kind and owner do not matter here. Null
  // when nothing is carried or the number differs.
  ICarriedObject* FindCarried(ecs::PackedId id) override {
    return carried && (carried->id.value & 0xFFFF) == (id.value & 0xFFFF) ? carried : nullptr;
  }
  void DetachCarried(IItemObject* o) override { calls.push_back("detach " + std::to_string(o->GetId().value)); }
  // Moves the carried object to a place no message names, so that a later return to its old
  // position can only come from the undo.
  void ReleaseCarried(IItemObject*, int32_t mode) override {
    calls.push_back("let go " + std::to_string(mode));
    if (carried) carried->position = {9, 9, 9};  // dropped elsewhere
  }
  // Recorded so that the exact list comparisons fail if a command hands the character a held
  // object unexpectedly.
  void SetHeldObject(IWorldObject*) override { calls.push_back("held object"); }
  Carried* carried = nullptr;
};

/// The remote agent keeps what its character picked up and hands it back for a replay.
struct TakingAgent final : RecordingRemoteAgent {
  using RecordingRemoteAgent::RecordingRemoteAgent;
  // The request is recorded before the id is compared, so even a failed one shows, and an empty
  // list means the agent was not asked at all. Unlike FindCarried, the whole id has to match.
  IItemObject* TakeObject(ecs::PackedId id, int32_t mode) override {
    Add("take back " + I(mode));
    return kept && kept->GetId() == id ? kept : nullptr;
  }
  IItemObject* kept = nullptr;
};

struct Listener final : IEntityEventListener {
  void OnEventA() override { calls.push_back("A"); }
  void OnEventB() override { calls.push_back("B"); }
  Calls calls;
};

class SceneObjectsTest : public RoutedBattle {
 protected:
  // The remote player's entry now leads to takingAgent and through it to carrier, so both the
  // commands on the character and the requests of an undo can be observed.
  SceneObjectsTest() : carrier(kRemote, 2), takingAgent(&carrier) {
    Context().GetPlayers()[kRemote] = &takingAgent;
  }
  ~SceneObjectsTest() override {
    // Takes out only what is still filed under its id as the same object, since a message may have
    // removed it already. This has to happen before kept frees the objects the context points to.
    for (IWorldObject* o : added)
      if (Context().FindWorldObject(o->GetId()) == o) Context().RemoveWorldObject(o->GetId());
    // Drops the recorded commands while the objects of the fixture still exist.
    Session().ClearTimeline();
    // The maker is static and may hold a lambda that refers to a test's local variables, so it is
    // cleared before the next test.
    SceneObjectFactory::SetMaker({});
  }
  static ecs::PackedId IdOf(uint32_t kind, int owner, uint16_t item = 3) {
    return ecs::PackedId(PackedIdUtil::Compose(kind, static_cast<uint32_t>(owner), 0, item));
  }
  static net::NetU64 U(ecs::PackedId id) { return net::NetU64(id.value); }
  // The vector owns the object and the context gets a plain pointer. Each object has its own
  // allocation, so the returned reference stays valid when the vector grows.
  Steered& AddSteered(ecs::PackedId id) {
    kept.push_back(std::make_unique<Steered>(id));
    Context().AddWorldObject(kept.back().get());
    added.push_back(kept.back().get());
    return *kept.back();
  }
  // Field3 is the player who takes for most removals here, but the test of an object's listeners
  // passes an entity index in the same place.
  static net::BattleMessage368 Removal(ecs::PackedId id, int mode, uint8_t player = 0, int reason = 0) {
    net::BattleMessage368 m;
    m.Data.Field1 = U(id);
    m.Data.Field2 = mode;
    m.Data.Field3.value = player;
    m.Data.Field4 = reason;
    return m;
  }
  // Asks the world's object lookup rather than the context, so a removal counts only once the
  // world no longer finds the object.
  bool Has(ecs::PackedId id) { return world::GameMain::GetInstance().FindObject(id) != nullptr; }

  Carrier carrier;
  TakingAgent takingAgent;
  std::vector<std::unique_ptr<Steered>> kept;
  std::vector<IWorldObject*> added;
};

TEST_F(SceneObjectsTest, AControllableObjectTakesStatesOneToFourAndDropsAnyOther) {
  Steered& door = AddSteered(IdOf(5, 0));
  kestrel::testing::LogCapture log;
  // The two bad states come last on purpose. If either were written, stage would end at 5 or 0
  // instead of 4.
  for (int state : {1, 2, 3, 4, 5, 0}) {
    net::BattleMessage130 m;
    m.Data.Field1 = U(door.id);
    // Sent with every state, but only state 2 passes it on, as "move (1,2,3)".
    m.Data.Field2.Position = N(1, 2, 3);
    m.Data.Field3 = state;
    Send(m);
  }
  EXPECT_EQ(door.calls, (Calls{"reported pose", "move (1,2,3)", "state C", "state D"}));
  EXPECT_EQ(door.stage.value, 4) << "the last accepted state";
  EXPECT_TRUE(log.Contains("no state 5")) << log.Dump();
  EXPECT_TRUE(log.Contains("no state 0")) << log.Dump();

  net::BattleMessage130 other;  // an object that is not controllable, and no object at all
  // Nothing is filed under item 9, so the message finds no object and the door's four calls stay
  // as they are.
  other.Data.Field1 = U(IdOf(5, 0, 9));
  other.Data.Field3 = 2;
  Send(other);
  EXPECT_EQ(door.calls.size(), 4u);
}

TEST_F(SceneObjectsTest, AnImpactNeedsTheObjectAndALiveEntityAndUsesTheEntitysPosition) {
  Steered& prop = AddSteered(IdOf(5, 0));
  engine::Ref<engine::GameObject> body = engine::GameObject::Create("body");
  // Differs from the position in the message, so the result shows the source of each point:
  // (4,0,0) from the entity, (5,1,0) from the message.
  body->transform()->SetPosition({4, 0, 0});
  auto behaviour = body->AddComponent<ecs::EntityBehaviour>();
  const ecs::PackedId entityId = IdOf(10, kRemote, 0);
  // The message carries only the id, and the entity is found under index 0 of that id.
  Context().AddPartEntity(ecs::IdIndexPair(entityId, 0), behaviour);

  net::BattleMessage690 m;
  m.Data.Field1 = U(entityId);
  m.Data.Field2 = U(prop.id);
  m.Data.Field3.Position = N(5, 1, 0);
  Send(m);
  EXPECT_EQ(prop.calls, (Calls{"impact (4,0,0)(5,1,0)"}));

  // The struck object still exists, so the lack of a second call comes from the missing entity
  // alone.
  m.Data.Field1 = U(IdOf(10, 9, 0));  // no entity under the pair
  Send(m);
  EXPECT_EQ(prop.calls.size(), 1u);
  // The entity belongs to a local game object, so its entry is taken out before that object goes.
  Context().RemovePartEntity(ecs::IdIndexPair(entityId, 0));
}

TEST_F(SceneObjectsTest, TheLocalPlayersOwnObjectIsNotMadeTwiceAndAClearedFlagRemoves) {
  int made = 0;
  // Counts the requests and makes nothing. A count of 0 means the factory was not asked, not
  // merely that its result was ignored.
  SceneObjectFactory::SetMaker([&](ecs::PackedId, const Vector3&, const Quaternion&, int32_t, int32_t) {
    ++made;
    return nullptr;
  });
  // Filed before the message arrives, as the local player's object would be when the client has
  // made it already.
  Steered& mine = AddSteered(IdOf(9, kLocal));
  net::BattleMessage363 m;
  m.Data.Field1.value = kLocal;
  m.Data.ObjectId = U(mine.id);
  m.Data.Field5.value = true;
  Send(m);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(world::GameMain::GetInstance().FindObject(mine.id), &mine) << "the same object kept";

  // The same message with the flag cleared is the removal; the id alone then decides which object
  // goes.
  m.Data.Field5.value = false;
  Send(m);
  EXPECT_FALSE(Has(mine.id));
}

/// The local player's placing item: told where the server put what it placed.
struct PlacingItem final : IProperty<prop::SetItemCount>, IPlacedObjectNotice {
  // The counter lookup is the one way to this object, so the notice must be found on the item
  // returned for number 3.
  int32_t Get(prop::SetItemCount) const override { return 1; }
  void Set(prop::SetItemCount, const int32_t&) override {}
  void OnObjectPlaced(ecs::PackedId id, const Vector3& p, const Quaternion& r) override {
    // The yaw is rounded because an angle that went through a quaternion need not come back as
    // exactly 90.
    calls.push_back("placed " + std::to_string(id.value & 0xFFFF) + " " + Fmt(p) + " yaw " +
                    std::to_string(std::lround(r.eulerAngles().y)));
  }
  Calls calls;
};

struct PlacingCharacter final : RecordingCharacter {
  using RecordingCharacter::RecordingCharacter;
  IProperty<prop::SetItemCount>* GetItemCounter(uint16_t item) override { return item == 3 ? &device : nullptr; }
  PlacingItem device;
};

TEST_F(SceneObjectsTest, TheLocalPlayersPlacingItemLearnsWhereTheServerPutItsObject) {
  PlacingCharacter placer(kLocal);
  // The agent belongs to the fixture while placer is a local, so the last line of the test has to
  // put the usual character back before placer is gone.
  localAgent.character = &placer;
  kestrel::testing::LogCapture quiet;  // no world object is made for the stand-in characters
  net::BattleMessage363 m;
  m.Data.Field1.value = kLocal;
  m.Data.ObjectId = U(IdOf(24, kLocal));
  m.Data.Field5.value = true;
  // Within Field6 the angles come first and the position second: yaw 90 here, then (2,0,5).
  m.Data.Field6.Field1 = N(0, 90, 0);
  m.Data.Field6.Field2 = N(2, 0, 5);
  Send(m);
  EXPECT_EQ(placer.device.calls, (Calls{"placed 3 (2,0,5) yaw 90"}));
  m.Data.ObjectId = U(IdOf(24, kRemote));  // another player's object: its item is not told
  m.Data.Field1.value = kRemote;
  Send(m);
  EXPECT_EQ(placer.device.calls.size(), 1u);
  localAgent.character = &local;
}

TEST_F(SceneObjectsTest, APickedUpObjectIsGivenBackWhereItWasOverAReplay) {
  Carried box(IdOf(16, kRemote));
  // The pick-up and its undo need all of this: holder to be let go by, carried so that the release
  // moves the box, kept so that the agent can return it, and the key so that the message finds it.
  box.holder = &carrier;
  box.position = {1, 2, 3};
  carrier.carried = &box;
  takingAgent.kept = &box;
  Context().AddItemObject(&box);

  // The local player with reason 29 is what makes it "picked with feedback"; the 1 in "let go 1"
  // is the mode of the message.
  Send(Removal(box.id, 1, kLocal, 29));
  EXPECT_EQ(box.calls, (Calls{"picked with feedback"}));
  EXPECT_EQ(carrier.calls, (Calls{"let go 1"}));
  EXPECT_EQ(Context().FindItemObject(box.id), nullptr) << "its key is gone";
  EXPECT_EQ(Fmt(box.position), "(9,9,9)");
  // Takes the freed id, so the undo meets an occupied key. It must put box there without the error
  // for an id registered twice.
  Carried stale(box.id);  // keyed under the id since: the replay's object takes its key
  Context().AddItemObject(&stale);

  kestrel::testing::LogCapture log;
  LiveAt(11);
  // Going back to 9 undoes the pick-up: the agent returns the object, its key and position are
  // restored, and it is marked as held again.
  Rewind(9);
  EXPECT_EQ(takingAgent.calls.back(), "take back 1");
  EXPECT_EQ(Context().FindItemObject(box.id), &box);
  EXPECT_FALSE(log.Contains("registered already")) << log.Dump();
  EXPECT_EQ(Fmt(box.position), "(1,2,3)") << "back where it was before the pick-up";
  EXPECT_EQ(box.calls.back(), "held");
  // Playing forward executes the recorded pick-up a second time, hence the second "let go 1".
  PlayTo(11);
  EXPECT_EQ(carrier.calls, (Calls{"let go 1", "let go 1"})) << "the pick-up ran again";
  Context().RemoveItemObject(box.id);
}

TEST_F(SceneObjectsTest, AMissingPickedUpObjectIsLoggedAndItsReplayDoesNothing) {
  kestrel::testing::LogCapture log;
  // No object is filed under this id. The log must name it in parts: kind 25, owner 7 (kRemote), a
  // 0 and item 6 as b.
  const ecs::PackedId id = IdOf(25, kRemote, 6);
  Send(Removal(id, 2));
  EXPECT_TRUE(log.Contains("object given back: no object")) << log.Dump();
  EXPECT_TRUE(log.Contains("kind 25, owner 7, a 0, b 6")) << log.Dump();
  LiveAt(11);
  Rewind(9);
  // The command found nothing when it first ran, so its undo has nothing to ask the agent for.
  EXPECT_TRUE(takingAgent.calls.empty());
}

TEST_F(SceneObjectsTest, TheListOfCarriedObjectsAttachesEachToItsOwnersCharacterAndSkipsAnOwnerWithNone) {
  // Builds one list entry. A link of 0 means no link: the entry for item 5 is attached without
  // "linked", the one for item 4 with it.
  const auto entry = [](ecs::PackedId id, uint64_t link, const net::NetVector3& at) {
    net::BattleData31 e;
    e.ObjectId = U(id);
    e.Pose.Position = at;
    NetConvert::FillNetQuaternion(e.Pose.Rotation, Quaternion::Euler(0, 90, 0));
    e.Field3.value = link;
    return e;
  };
  net::BattleMessage1121 list;
  list.Data.Field1.Add(entry(IdOf(16, kRemote, 4), IdOf(10, kRemote, 0).value, N(1, 0, 0)));
  // Placed between two good entries to show that a skipped owner neither ends the list nor logs an
  // error.
  list.Data.Field1.Add(entry(IdOf(16, 99, 4), 0, N(5, 5, 5)));  // nobody plays as owner 99
  list.Data.Field1.Add(entry(IdOf(16, kRemote, 5), 0, N(2, 0, 0)));
  kestrel::testing::LogCapture log;
  Send(list);
  // The list sends a quaternion, so the expected text is made by the same conversion instead of
  // being written as (0,90,0), which might not match after rounding.
  const std::string angles = Fmt(Quaternion::Euler(0, 90, 0).eulerAngles());  // the sent rotation as angles
  EXPECT_EQ(carrier.calls, (Calls{"attach 0 linked (1,0,0)" + angles, "attach 0 (2,0,0)" + angles}));
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(SceneObjectsTest, ACarriedObjectIsAttachedReleasedAndDetachedBeforeAReplay) {
  Carried box(IdOf(16, kRemote, 4));
  // FindCarried answers with this box. The release at the end relies on it, because by then the
  // box is no longer filed in the context.
  carrier.carried = &box;
  net::BattleMessage363 m;
  m.Data.Field1.value = kRemote;
  m.Data.ObjectId = U(box.id);
  // The single element is the value handed to the character, and the next field is the link:
  // together they give "attach 12 linked".
  m.Data.Field3 = net::NetArray<net::NetU64>(std::vector<net::NetU64>{net::NetU64(12)});
  m.Data.Field4 = net::NetU64(IdOf(10, kRemote, 0).value);
  m.Data.Field5.value = true;
  m.Data.Field6.Field1 = N(0, 90, 0);
  m.Data.Field6.Field2 = N(1, 0, 0);
  Send(m);
  EXPECT_EQ(carrier.calls, (Calls{"attach 12 linked (1,0,0)(0,90,0)"}));

  Context().AddItemObject(&box);  // what a real carrier's attach files
  LiveAt(11);
  Rewind(9);
  // The undo of an attach is a detach, here shown with the full id and not just its item number.
  EXPECT_EQ(carrier.calls.back(), "detach " + std::to_string(box.id.value));
  Context().RemoveItemObject(box.id);

  kestrel::testing::LogCapture log;
  // The attach runs again, but the recording carrier does not file the box. The second rewind
  // therefore finds no object to detach and logs that.
  PlayTo(11);
  Rewind(9);
  EXPECT_TRUE(log.Contains("carried object before a replay: no object")) << log.Dump();

  PlayTo(11);
  LiveAt(12);
  // The same message with the flag cleared lets the object go. The exact list below also shows
  // that the attaches and their undo called nothing on the box itself.
  m.Data.Field5.value = false;
  m.Data.Field3.reset();
  Send(m);
  EXPECT_EQ(box.calls, (Calls{"released"}));
}

TEST_F(SceneObjectsTest, AThrownObjectIsMadeByItsThrowerButTheLocalPlayersOnlyOnce) {
  net::BattleMessage129 m;
  m.Data.Field1.value = kRemote;
  m.Data.Field2 = U(IdOf(18, kRemote));
  m.Data.Field3.Field1 = N(1, 1, 0);
  m.Data.Field4.value = false;
  Send(m);
  EXPECT_TRUE(carrier.calls.empty()) << "no spawn flag";
  // The object is made before the throw starts, and the exact list fixes that order.
  m.Data.Field4.value = true;
  Send(m);
  EXPECT_EQ(carrier.calls, (Calls{"thrown (1,1,0)", "throw"}));

  // The local player's object that exists already is not thrown again.
  Context().GetPlayers()[kLocal] = &takingAgent;  // the same carrier answers for the local id
  // Carries the local player's id and exists before the message. The carrier could throw for this
  // player too, so the unchanged count of 2 comes from the object being there.
  Steered& mine = AddSteered(IdOf(18, kLocal));
  m.Data.Field1.value = kLocal;
  m.Data.Field2 = U(mine.id);
  Send(m);
  EXPECT_EQ(carrier.calls.size(), 2u);
  // Takes out the entry this test added, which leads to the remote player's agent.
  Context().GetPlayers().erase(kLocal);
}

TEST_F(SceneObjectsTest, APhysicsObjectOfARowIsFiledAndTakenAwayBeforeAReplay) {
  // The row alone names what is made, whatever the id's kind: its prefab's physics body.
  auto saved = config::ConfigTables::GetPhysicsObjectTable();
  // The table is shared by the whole program, so this one replaces it for the test and the saved
  // one is put back at the end.
  auto objects = std::make_shared<config::PhysicsObjectTable>();
  config::PhysicsObjectRow row, bare;
  row.SetId(41);
  row.SetAssetPath("objects/row_test");
  // Row 42 exists but has no prefab path, which is a different failure from row 43, which does not
  // exist at all.
  bare.SetId(42);
  objects->SetRows({row, bare});
  config::ConfigTables::SetPhysicsObjectTable(objects);
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("RowTest");
  // The prefab is switched off, so an active body further down shows that the copy was switched on
  // when it was made.
  prefab->SetActive(false);
  prefab->AddComponent<world::PhysicsObjectBody>();
  // Its entity carries the id the interaction steps read (its owner takes it back by it).
  ecs::RegisterAuthoredComponents();  // the copy of the body clones them by their registered types
  prefab->AddComponent<ecs::EcsValueBehaviour<ecs::ObjectId>>();
  prefab->AddComponent<ecs::EntityBehaviour>();
  // A part with an entity of its own that has no local move to make.
  engine::Ref<engine::GameObject> still = engine::GameObject::Create("Still");
  still->transform()->SetParent(prefab->transform(), false);
  still->AddComponent<ecs::EntityBehaviour>();
  // The key is the prefab folder followed by the row's asset path; with any other key the row
  // would not find its prefab.
  render::PrefabRegistry::Register(std::string(world::PhysicsObjectUtil::kPrefabFolder) + "objects/row_test", prefab, 0);

  net::BattleMessage620 m;
  m.Data.ObjectId = U(IdOf(30, 0));
  m.Data.Field2.value = 41;
  // The position within the pose; the body must end up at x = 2.
  m.Data.Field3.Field2.X = 2.0f;
  Send(m);
  auto* made = dynamic_cast<world::SpawnedPhysicsObject*>(world::GameMain::GetInstance().FindObject(IdOf(30, 0)));
  // Stops here on null, since the checks after it use the pointer.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRowId(), 41u);
  ASSERT_NE(made->GetBody(), nullptr);
  EXPECT_TRUE(made->GetBody()->gameObject()->activeSelf());
  EXPECT_NEAR(made->GetBody()->transform()->position().x, 2.0f, 1e-4f);
  {
    engine::Ref<ecs::EntityBehaviour> entity = made->GetBody()->gameObject()->GetComponent<ecs::EntityBehaviour>();
    ASSERT_TRUE(entity && ecs::EntityWorldHost::HasComponent<ecs::ObjectId>(entity->GetEntityRef()));
    EXPECT_EQ(ecs::EntityWorldHost::GetComponentValue<ecs::ObjectId>(entity->GetEntityRef()).Id, IdOf(30, 0))
        << "the body's entity answers for the object it was made as";
    EXPECT_EQ(Context().FindPartEntity(ecs::IdIndexPair(IdOf(30, 0), 0)), entity->GetEntityRef())
        << "filed under the id, where the server's removal and entity events look";
  }
  // A laid wire (kind 28) goes by every removal mode: each reaches it through its entity.
  for (int mode : {1, 2, 3, 5}) {
    // The mode is part of the item number (51, 52, 53 and 55), so each round makes a wire with its
    // own id and none depends on the one before.
    const ecs::PackedId wire = IdOf(28, 0, static_cast<uint16_t>(50 + mode));
    m.Data.ObjectId = U(wire);
    m.Data.Field2.value = 41;
    Send(m);
    ASSERT_TRUE(Has(wire)) << mode;
    auto* laid = dynamic_cast<world::SpawnedPhysicsObject*>(world::GameMain::GetInstance().FindObject(wire));
    ASSERT_NE(laid, nullptr);
    // The part with its own entity has to be alive before the removal; otherwise the unchanged
    // count below would prove nothing.
    engine::Ref<engine::Transform> part = laid->GetBody()->transform()->Find("Still");
    ASSERT_TRUE(part && ecs::EntityWorldHost::IsAlive(
                            part->gameObject()->GetComponent<ecs::EntityBehaviour>()->GetEntityRef()));
    // The count is static and shared by all spawned objects, so it is compared with its value just
    // before the removal and not with zero.
    const int settled = world::SpawnedPhysicsObject::SettledPartCount();
    Send(Removal(wire, mode));
    EXPECT_EQ(world::SpawnedPhysicsObject::SettledPartCount(), settled)
        << "mode " << mode << ": a part that never moved has not come to rest from its moves";
    EXPECT_FALSE(Has(wire)) << "mode " << mode;
    // A default entity id is the answer for a pair with no entry, so the entity's entry must go
    // along with the object.
    EXPECT_EQ(Context().FindPartEntity(ecs::IdIndexPair(wire, 0)), ecs::EntityId{}) << mode;
  }
  EXPECT_TRUE(Has(IdOf(30, 0))) << "another object stays";
  {
    kestrel::testing::LogCapture log;
    // The number serves as both item and row, so each failed spawn has its own id, and each logs
    // one error.
    for (uint32_t missing : {42u, 43u}) {  // a row without a prefab path, no row
      m.Data.ObjectId = U(IdOf(28, 0, static_cast<uint16_t>(missing)));
      m.Data.Field2.value = missing;
      Send(m);
      EXPECT_FALSE(Has(IdOf(28, 0, static_cast<uint16_t>(missing)))) << missing;
    }
    EXPECT_EQ(log.Errors(), 2u);
  }
  LiveAt(11);
  // The rewind takes back the spawn and its entity's entry; playing to 11 brings both back. The
  // checks look the object up by id, because made points to the one from before the rewind.
  Rewind(9);
  EXPECT_FALSE(Has(IdOf(30, 0)));
  EXPECT_EQ(Context().FindPartEntity(ecs::IdIndexPair(IdOf(30, 0), 0)), ecs::EntityId{}) << "taken back with it";
  PlayTo(11);
  EXPECT_TRUE(Has(IdOf(30, 0)));
  EXPECT_NE(Context().FindPartEntity(ecs::IdIndexPair(IdOf(30, 0), 0)), ecs::EntityId{});


  // Puts back the shared table before the prefab is destroyed, so later tests do not see these
  // rows.
  config::ConfigTables::SetPhysicsObjectTable(saved);
  engine::Object::DestroyImmediate(prefab.get());
}

TEST_F(SceneObjectsTest, TheOwnersItemLetsItsObjectGoAndIsSwitchedOff) {
  // Item 3 in the id leads to item3 of the owner's character, which releases the object with
  // reason 5 and is then inactive.
  Carried charge(IdOf(20, kRemote));
  Context().AddItemObject(&charge);
  net::BattleMessage367 m;
  m.Data.Field2 = U(charge.id);
  Send(m);
  EXPECT_EQ(carrier.item3.calls, (Calls{"release 3 5"}));
  EXPECT_FALSE(carrier.item3.active);
  // The carrier has no counter for item 8, so nothing more is released.
  m.Data.Field2 = U(IdOf(20, kRemote, 8));  // an item the owner does not have
  Send(m);
  EXPECT_EQ(carrier.item3.calls.size(), 1u);
  Context().RemoveItemObject(charge.id);
}

TEST_F(SceneObjectsTest, RemovalsByKindAndMode) {
  // Kind 7 is removed in two ways: mode 1 calls Remove, while mode 3 further down calls
  // RemoveControlled. In both cases the object leaves the world.
  Steered& placed = AddSteered(IdOf(7, kRemote));
  Send(Removal(placed.id, 1));
  EXPECT_EQ(placed.calls, (Calls{"remove"}));
  EXPECT_FALSE(Has(placed.id));

  // An object with no typed removal of its own (a zone device taken back) just leaves the world.
  struct Plain final : IWorldObject {
    explicit Plain(ecs::PackedId id) : id(id) {}
    ecs::PackedId GetId() const override { return id; }
    ecs::PackedId id;
  } zone(IdOf(29, kRemote));
  Context().AddWorldObject(&zone);
  {
    kestrel::testing::LogCapture log;
    Send(Removal(zone.id, 2));
    EXPECT_FALSE(Has(zone.id));
    // Lacking a typed removal is a normal case and must not be logged as an error.
    EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  }

  Steered& device = AddSteered(IdOf(7, kRemote, 5));
  Send(Removal(device.id, 3));
  EXPECT_EQ(device.calls, (Calls{"controlled removal"}));
  EXPECT_FALSE(Has(device.id));

  // Mode 5 of kind 15: the launch result goes to the owner's agent.
  Send(Removal(ecs::PackedId(PackedIdUtil::Compose(15, kRemote, 2, 3)), 5));
  // The first and last numbers are the a and b parts of the id composed above, 2 and 3.
  EXPECT_EQ(takingAgent.calls.back(), "item result 2 1 3");

  // A carried object dropped (mode 5): its holder lets it go, nobody picked it.
  Carried box(IdOf(16, kRemote));
  box.holder = &carrier;
  Context().AddItemObject(&box);
  // The player and reason are those that gave "picked with feedback" in mode 1. In mode 5 they
  // must not count as a pick-up.
  Send(Removal(box.id, 5, kLocal, 29));
  EXPECT_EQ(carrier.calls.back(), "let go 5");
  EXPECT_TRUE(box.calls.empty());
}

TEST_F(SceneObjectsTest, TheListenersOfAnObjectsEntityHearTheFirstOrSecondEvent) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("listened");
  auto behaviour = object->AddComponent<ecs::EntityBehaviour>();
  const ecs::PackedId id = IdOf(28, 0);
  // Filed under index 2, which the removal below passes in the place of the player. The same id
  // with index 3 finds no entity.
  Context().AddPartEntity(ecs::IdIndexPair(id, 2), behaviour);
  Listener listener;
  // The component is shared, but it holds a plain pointer to the listener, a local that has to
  // outlive the events sent.
  auto listeners = std::make_shared<EntityEventListeners>();
  listeners->listeners.push_back(&listener);
  ecs::EntityWorldHost::AddComponent(behaviour->GetEntityRef(), listeners);

  auto removal = Removal(id, 1, 2);
  Send(removal);
  // Mode 1 gives the first event and mode 2 the second, hence "A" and then "B".
  removal.Data.Field2 = 2;
  Send(removal);
  removal.Data.Field3.value = 3;  // no entity under that index
  Send(removal);
  EXPECT_EQ(listener.calls, (Calls{"A", "B"}));
  Context().RemovePartEntity(ecs::IdIndexPair(id, 2));
}

}  // namespace
}  // namespace kestrel::battle::testing

namespace kestrel::battle::testing {
namespace {

// The server's event for an object's entity (index 0) reaches its listeners through the session,
// and only there: another id, or a client between battles, tells nobody.
TEST_F(SceneObjectsTest, AnEntityEventFromTheServerTellsTheListenersOfTheObjectsFirstEntity) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("listened");
  auto behaviour = object->AddComponent<ecs::EntityBehaviour>();
  const ecs::PackedId id = IdOf(28, 0);
  // This event carries an id and no index, so the entity has to be filed under index 0 to be
  // found.
  Context().AddPartEntity(ecs::IdIndexPair(id, 0), behaviour);
  Listener listener;
  auto listeners = std::make_shared<EntityEventListeners>();
  listeners->listeners.push_back(&listener);
  ecs::EntityWorldHost::AddComponent(behaviour->GetEntityRef(), listeners);

  net::BattleMessage666 event;
  event.Data.Field1.value = id.value;
  kestrel::testing::LogCapture log;
  Send(event);
  EXPECT_EQ(listener.calls, (Calls{"A"}));
  // Only the owner part differs, and that is enough to make it another object.
  event.Data.Field1.value = IdOf(28, 1).value;
  Send(event);
  EXPECT_EQ(listener.calls, (Calls{"A"}));
  // Without a session the same valid id reaches nobody, and nothing is logged either.
  client.SetSession(nullptr);
  event.Data.Field1.value = id.value;
  Send(event);
  EXPECT_EQ(listener.calls, (Calls{"A"})) << "no battle, no event";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Context().RemovePartEntity(ecs::IdIndexPair(id, 0));
}

}  // namespace
}  // namespace kestrel::battle::testing

namespace kestrel::battle::testing {
namespace {

// 611 is the second entity event, submitted as a local command: it reaches the listeners before the
// battle is live (where 666, a remote one, is dropped) and a replay drops it.
TEST_F(SceneObjectsTest, TheSecondEntityEventIsALocalCommandHeardBeforeTheBattleIsLiveAndDroppedByAReplay) {
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("listened");
  auto behaviour = object->AddComponent<ecs::EntityBehaviour>();
  const ecs::PackedId id = IdOf(28, 0);
  Context().AddPartEntity(ecs::IdIndexPair(id, 0), behaviour);
  Listener listener;
  auto listeners = std::make_shared<EntityEventListeners>();
  listeners->listeners.push_back(&listener);
  ecs::EntityWorldHost::AddComponent(behaviour->GetEntityRef(), listeners);
  net::BattleMessage611 second;
  second.Data.Field1.value = id.value;
  second.Data.Field2 = net::NetVector3{};  // not read
  net::BattleMessage666 first;
  first.Data.Field1.value = id.value;
  kestrel::testing::LogCapture log;

  Send(second);
  EXPECT_EQ(listener.calls, (Calls{"B"})) << "live";
  // The session is in its created state at 10, not live. The second event is still heard there,
  // while the first adds no "A".
  At(BattleSession::kCreated, 10);
  Send(second);
  Send(first);
  EXPECT_EQ(listener.calls, (Calls{"B", "B"})) << "before the battle is live only the local command runs";
  // The event is sent while the session is behind. Playing on to 10 shows that it was dropped and
  // not just held back until the replay caught up.
  Rewind(5);
  Send(second);
  PlayTo(10);
  EXPECT_EQ(listener.calls, (Calls{"B", "B"})) << "a replay drops a local command";
  // Live again, so the silence that follows comes from the other object's id and not from a
  // replay.
  LiveAt(12);
  second.Data.Field1.value = IdOf(28, 1).value;
  Send(second);
  EXPECT_EQ(listener.calls, (Calls{"B", "B"})) << "another object's entity hears nothing";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Context().RemovePartEntity(ecs::IdIndexPair(id, 0));
}

}  // namespace
}  // namespace kestrel::battle::testing
