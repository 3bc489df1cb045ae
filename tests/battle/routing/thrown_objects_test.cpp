// Thrown and physics objects relayed by the server: the thrower's own
// objects are skipped or handed to its controller, the others' are moved,
// timed, ended and removed, and missing objects are logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/context/ZoneObjects.h"
#include "battle/routing/RelayAgents.h"
#include "core/PackedIdUtil.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

/// A thrown object with every relay interface; its calls are recorded.
struct Thrown final : IWorldObject,
                      IPhysicsObjectSync,
                      IThrownObjectSync,
                      IMovingObject,
                      IFinishable,
                      IRemovableObject,
                      IDiscardableObject,
                      IPickupNotice,
                      IProperty<prop::SetActive> {
  explicit Thrown(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  // Leaves the rotation out; position and velocity are written one after the other, so a sync
  // reads like sync (1,2,3)(0,0,9).
  void ApplyMotion(const engine::Vector3& p, const engine::Quaternion&, const engine::Vector3& v) override {
    calls.push_back("sync " + Fmt(p) + Fmt(v));
  }
  bool IgnoresRemoteMotion() const override { return ignores; }
  void SetMotion(engine::Vector3 p, engine::Quaternion, engine::Vector3) override { calls.push_back("move " + Fmt(p)); }
  void Finish() override { calls.push_back("finish"); }
  void Remove() override { calls.push_back("remove"); }
  void Discard() override { calls.push_back("discard"); }
  void Notify() override { calls.push_back("pickup"); }
  bool Get(prop::SetActive) const override { return active; }
  void Set(prop::SetActive, const bool& on) override {
    active = on;
    calls.push_back(on ? "on" : "off");
  }
  ecs::PackedId id;
  bool ignores = false;
  bool active = true;
  Calls calls;
};

// Has a timer and none of the sync or finish interfaces, so a launch can only start its timer;
// Thrown is the opposite and has no timer.
struct Timed final : IWorldObject, ITimedObject {
  explicit Timed(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  void StartTimer(float seconds) override { timers.push_back(seconds); }
  ecs::PackedId id;
  std::vector<float> timers;
};

/// A thrower's controller hearing every notice.
struct Thrower final : IItemController,
                       IItemUseSender,
                       IThrownObjectOwner,
                       IThrownObjectOwnerB,
                       IThrowUseNotice,
                       IThrowRemovedNotice,
                       IRemoteThrowNotice,
                       IThrowStateNotice {
  void SendUse(int32_t v) override { calls.push_back("use " + std::to_string(v)); }
  void OnObjectGone(ecs::PackedId) override { calls.push_back("gone"); }
  void OnObjectDiscarded() override { calls.push_back("discarded"); }
  void OnThrowUsed(uint32_t v) override { calls.push_back("used " + std::to_string(v)); }
  void OnThrowRemoved() override { calls.push_back("removed"); }
  void OnRemoteThrow() override { calls.push_back("remote throw"); }
  void SetThrowState(bool s) override { calls.push_back(std::string("state ") + (s ? "1" : "0")); }
  Calls calls;
};

// Gives the local and the remote player a controller each, own and theirs, so a notice that goes
// to the wrong thrower shows in the other's list.
class ThrownObjectsTest : public RoutedBattle {
 protected:
  ThrownObjectsTest() {
    localAgent.controller = &own;
    remoteAgent.controller = &theirs;
  }
  ~ThrownObjectsTest() override {
    // A message may already have removed an object, so it is removed only if the context still
    // finds that same object under its id. The pointers are valid here because kept, the owner, is
    // destroyed after this body.
    for (IWorldObject* o : added)
      if (Context().FindWorldObject(o->GetId()) == o) Context().RemoveWorldObject(o->GetId());
  }
  // Composes kind 18, the owner, 1 and the item number. Two objects of one owner need different
  // item numbers to have different ids; the default 3 is also the held item in the refused throw
  // test.
  static ecs::PackedId IdOf(int owner, uint16_t item = 3) {
    return ecs::PackedId(PackedIdUtil::Compose(18, static_cast<uint32_t>(owner), 1, item));
  }
  template <class T>
  T& Add(std::unique_ptr<T> object) {
    // Taken before the move empties the pointer. It refers to the object and not to a vector slot,
    // so it stays valid when kept grows.
    T& ref = *object;
    kept.push_back(std::move(object));
    Context().AddWorldObject(&ref);
    added.push_back(&ref);
    return ref;
  }
  // Asks GameMain and not the context, so an object counts as removed once the world no longer
  // finds it.
  bool Has(ecs::PackedId id) { return world::GameMain::GetInstance().FindObject(id) != nullptr; }
  static net::NetU64 U(ecs::PackedId id) {
    net::NetU64 v;
    v.value = id.value;
    return v;
  }

  Thrower own, theirs;
  std::vector<std::unique_ptr<IWorldObject>> kept;
  std::vector<IWorldObject*> added;
};

TEST_F(ThrownObjectsTest, TheOwnThrowReportsItsUseAndIsNeverCreatedNorTakenWhenAccepted) {
  const int before = Context().WorldObjectCount();
  // Field1 is the acceptance: the first send leaves it unset and the second sets it. Just one use
  // 5 is recorded, so the refused spawn reports nothing.
  net::BattleMessage201 spawn;
  spawn.Data.Field2 = U(IdOf(kLocal));
  spawn.Data.Field4.value = 5;
  Send(spawn);  // refused
  spawn.Data.Field1.value = true;
  Send(spawn);
  EXPECT_EQ(own.calls, Calls{"use 5"});
  EXPECT_EQ(Context().WorldObjectCount(), before) << "the own throw is simulated here, never created";

  Thrown& mine = Add(std::make_unique<Thrown>(IdOf(kLocal)));
  net::BattleMessage432 relay;
  relay.Data.Field2.value = true;
  relay.Data.Field3.ObjectId = U(mine.id);
  Send(relay);
  EXPECT_TRUE(Has(mine.id)) << "accepted: nothing to do";
  kestrel::testing::LogCapture log;
  relay.Data.Field2.value = false;
  Send(relay);
  EXPECT_FALSE(Has(mine.id));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(ThrownObjectsTest, ARefusedThrowGivesTheItemBackAndAnAcceptedOneIsNotMadeTwice) {
  remote.heldItem = 3;
  // The count starts at 1 and the refusal adds the thrown item back, giving 2.
  remote.heldCount.value = 1;
  Thrown& object = Add(std::make_unique<Thrown>(IdOf(kRemote)));
  net::BattleMessage341 answer;
  answer.Data.Field3 = U(object.id);
  answer.Data.Field2.value = true;
  Send(answer);
  EXPECT_TRUE(Has(object.id));
  EXPECT_TRUE(object.calls.empty()) << "already there: not created again";
  answer.Data.Field2.value = false;
  Send(answer);
  EXPECT_EQ(remote.heldCount.value, 2);
  EXPECT_FALSE(Has(object.id));
}

TEST_F(ThrownObjectsTest, ALaunchStartsTheTimerInSecondsOrEndsAnUntimedFlight) {
  Timed& timed = Add(std::make_unique<Timed>(IdOf(kRemote, 4)));
  Thrown& thrown = Add(std::make_unique<Thrown>(IdOf(kRemote)));
  net::BattleMessage437 launch;
  // Milliseconds: 1500 / 1000 = 1.5, which a float holds exactly, so the vectors can be compared
  // directly.
  launch.Data.Field1.value = 1500;
  launch.Data.Field2.ObjectId = U(timed.id);
  Send(launch);
  EXPECT_EQ(timed.timers, std::vector<float>{1.5f});

  // Thrown has no timer, so the same message moves it and then finishes its flight. The 1500 is
  // still set in the message and starts nothing.
  launch.Data.Field2.ObjectId = U(thrown.id);
  launch.Data.Field2.Field2.Field2 = N(1, 2, 3);
  launch.Data.Field2.Field3 = N(0, 0, 9);
  Send(launch);
  EXPECT_EQ(thrown.calls, (Calls{"sync (1,2,3)(0,0,9)", "finish"})) << "the position is the pair's second vector";

  kestrel::testing::LogCapture log;
  launch.Data.Field2.ObjectId = U(IdOf(30));
  Send(launch);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(ThrownObjectsTest, ALandingHandsTheUseToTheThrowerAndEndsTheFlightOrLogsTheMissingId) {
  Thrown& object = Add(std::make_unique<Thrown>(IdOf(kRemote)));
  net::BattleMessage184 land;
  land.Data.Field1 = U(object.id);
  // The 2 reaches the remote player's controller as used 2. The object is moved first, then
  // finished, then switched off; no velocity is set here, hence the zeros.
  land.Data.Field2.value = 2;
  land.Data.Field3 = N(4, 0, 0);
  Send(land);
  EXPECT_EQ(theirs.calls, Calls{"used 2"});
  EXPECT_EQ(object.calls, (Calls{"sync (4,0,0)(0,0,0)", "finish", "off"}));

  kestrel::testing::LogCapture log;
  // The four parts all differ, so a log line that swapped two of them would not match.
  const ecs::PackedId missing(PackedIdUtil::Compose(18, 9, 2, 5));
  land.Data.Field1 = U(missing);
  Send(land);
  ASSERT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("kind 18, owner 9, a 2, b 5"));
}

TEST_F(ThrownObjectsTest, MotionReachesEveryOwnersObjectsOnlyWhereTheMessageSaysSo) {
  Thrown& mine = Add(std::make_unique<Thrown>(IdOf(kLocal)));
  Thrown& theirsObject = Add(std::make_unique<Thrown>(IdOf(kRemote)));
  net::BattleMessage183 sync;
  sync.Data.Field3.Field2 = N(1, 0, 0);
  for (Thrown* o : {&mine, &theirsObject}) {
    sync.Data.ObjectId = U(o->id);
    Send(sync);
  }
  // The message still carries the id of theirsObject from the last pass of the loop, so the next
  // send goes to it and both counts stay at 1.
  theirsObject.ignores = true;
  Send(sync);
  EXPECT_EQ(mine.calls.size(), 1u) << "the local player's own object too";
  EXPECT_EQ(theirsObject.calls.size(), 1u) << "not once it ignores remote motion";

  // The ignores flag is still set on theirsObject, yet this motion is applied to it: the message
  // goes by the owner and not by that flag.
  net::BattleMessage203 other;
  other.Data.Field2.Field1 = N(2, 0, 0);
  for (Thrown* o : {&mine, &theirsObject}) {
    other.Data.Field1 = U(o->id);
    Send(other);
  }
  EXPECT_EQ(mine.calls.size(), 1u) << "this one skips the local owner";
  EXPECT_EQ(theirsObject.calls.back(), "sync (2,0,0)(0,0,0)");

  net::BattleMessage216 move;
  move.Data.Field2 = U(theirsObject.id);
  move.Data.Field3.Field2 = N(5, 0, 0);
  kestrel::testing::LogCapture log;
  Send(move);  // refused
  EXPECT_EQ(log.Errors(), 1u);
  move.Data.Field1.value = true;
  Send(move);
  EXPECT_EQ(theirsObject.calls.back(), "move (5,0,0)");
}

TEST_F(ThrownObjectsTest, TheEndAndTheRemovalsTellTheObjectAndTheThrowerInOrder) {
  Thrown& mine = Add(std::make_unique<Thrown>(IdOf(kLocal)));
  net::BattleMessage181 end;
  end.Data.Field1 = U(mine.id);
  Send(end);
  EXPECT_EQ(mine.calls, (Calls{"pickup", "off"}));
  EXPECT_EQ(own.calls, Calls{"gone"});

  // Each mode leads to one call on the object and, for the local player's objects, one notice to
  // own. Mode 1 uses a remote object, and its nullptr says that own must hear nothing.
  struct Case {
    int mode;
    int owner;
    const char* object;
    const char* controller;
  } cases[] = {{1, kRemote, "remove", nullptr}, {2, kLocal, "discard", "discarded"}, {3, kLocal, "finish", "gone"}};
  for (const Case& c : cases) {
    own.calls.clear();
    // 10 + mode gives the items 11, 12 and 13, clear of the 3 and 20 used elsewhere in this test.
    Thrown& o = Add(std::make_unique<Thrown>(IdOf(c.owner, static_cast<uint16_t>(10 + c.mode))));
    net::BattleMessage368 removal;
    removal.Data.Field1 = U(o.id);
    removal.Data.Field2 = c.mode;
    Send(removal);
    EXPECT_EQ(o.calls, Calls{c.object}) << c.mode;
    // A std::string must not be built from a null pointer, so the empty list is chosen separately.
    EXPECT_EQ(own.calls, c.controller ? Calls{c.controller} : Calls{}) << c.mode;
    EXPECT_FALSE(Has(o.id)) << c.mode;
  }

  Thrown& gone = Add(std::make_unique<Thrown>(IdOf(kRemote, 20)));
  net::BattleMessage186 removed;
  removed.Data.Field2 = U(gone.id);
  kestrel::testing::LogCapture log;
  Send(removed);
  EXPECT_EQ(log.Errors(), 1u) << "refused";
  EXPECT_TRUE(Has(gone.id));
  removed.Data.Field1.value = true;
  Send(removed);
  EXPECT_FALSE(Has(gone.id));
  // The list of theirs was not cleared in between, so the single entry also shows that the mode 1
  // removal of a remote object told its thrower nothing.
  EXPECT_EQ(theirs.calls, Calls{"removed"});
}

}  // namespace
}  // namespace kestrel::battle::testing
