// Received battle messages that become commands: dropped between battles
// without touching a command pool, and the command class each message's
// content selects (seen as the pool the disposed command returns to).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleInfo.h"
#include "battle/context/BattleObjects.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoutingFixture.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/NoActionMessages.h"
#include "battle/routing/ReceivedCommands.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/EngineFixture.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/lobby/ConnectionHolder.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"

namespace kestrel::battle::routing {
namespace {

// The kind sits in the top 10 bits of a 64-bit id, above 54 bits of low part: kind 16 gives
// 0x0400000000001234. The cast comes first because shifting a 32-bit value by 54 is undefined. A
// kind of 1024 or more would lose its upper bits, and a low part of 2^54 or more would change the
// kind.
uint64_t IdOfKind(uint32_t kind, uint64_t low = 0x1234) { return (static_cast<uint64_t>(kind) << 54) | low; }

// Hides the command class behind two functions, so pools of unrelated classes can stand in one
// list and be walked in a loop.
struct Pool {
  const char* name;
  std::function<size_t()> count;
  std::function<void()> drain;
};
template <class C>
Pool P(const char* name) {
  // Draining takes the pooled commands out one by one and deletes them, so they are freed and do
  // not go back to the pool. The count is tested before each Get, so the loop ends as soon as the
  // pool is empty.
  return {name, [] { return C::PooledCount(); }, [] {
            while (C::PooledCount() > 0) delete C::Get();
          }};
}

// Route sees just the classes listed here. A command of another class would go back to its own
// pool unnoticed and the result would read as if no command had been made, so a new command class
// needs an entry before a test can expect it. The order here is also the order of the names Route
// returns.
const std::vector<Pool>& Pools() {
  static const std::vector<Pool> pools = {
      P<PlacementRelayCommand>("PlacementRelay"),       P<KindEightObjectCommand>("KindEight"),
      P<CarriedObjectCommand>("Carried"),               P<OwnedObjectCommand>("Owned"),
      P<PhysicsObjectSpawnCommand>("PhysicsSpawn"),     P<IgnoredCommandE>("IgnoredE"),
      P<AttachKeyObjectCommand>("AttachKey"),           P<LocalItemReleaseCommand>("LocalItemRelease"),
      P<EquipmentReleaseCommand>("EquipmentRelease"),   P<ObjectPickupCommand>("Pickup"),
      P<KindObjectRemoveCommand>("KindRemove"),         P<ObjectRemoveCommand>("Remove"),
      P<EntityTakenCommand>("Taken"),                   P<ThrownObjectDisposeCommand>("ThrownDispose"),
      P<ThrownObjectDiscardCommand>("ThrownDiscard"),   P<ThrownObjectReleaseCommand>("ThrownRelease"),
      P<EntityListenerCommandA>("PairA"),               P<EntityListenerCommandB>("PairB"),
      P<RemoteIdPartsCommand>("RemoteIdParts"),         P<ItemLaunchResultCommand>("LaunchResult"),
      P<KeyedObjectLinkCommand>("KeyedLink"),           P<KeyedObjectResultCommand>("KeyedResult"),
      P<VolumeValueCommand>("VolumeValue"),             P<ThrownObjectDisableCommand>("Disable"),
      P<PlayerKilledCommand>("Killed"),                 P<PlayerNameHintCommandB>("NameHint"),
      P<FeedbackValueCommand>("Feedback"),              P<StaticObjectInteractCommand>("StaticInteract"),
      P<SceneItemInteractCommand>("SceneItemInteract"),
  };
  return pools;
}

class MessageRoutesTest : public engine::testing::EngineTest {
 protected:
  BattleSessionInfo info_;
  BattleClient client_{nullptr, &info_};

  MessageRoutesTest() {
    testing::PrepareBattleMode();
    BattleRouter::Install(client_);
  }
  ~MessageRoutesTest() override {
    // The source set by the volume test refers to a local vector of that test, so it has to be
    // gone before another test dispatches. The battle, start data, battle info and config tables
    // are likewise shared by the whole process and would carry over into the next test.
    MessageRoutes::SetRegionValueSource(nullptr);
    world::GameMain::GetInstance().EndBattle();
    world::GameMain::GetInstance().SetStartData(nullptr);
    BattleInfo::GetInstance().Clear();
    config::ConfigTables::Clear();
  }
  // StartBattle takes no arguments, so the start data has to be set before it. The returned
  // session belongs to the game, and the destructor ends its battle. The check is an EXPECT
  // because a fatal gtest assertion cannot be used in a function that returns a value.
  BattleSession* StartSession() {
    auto& game = world::GameMain::GetInstance();
    auto data = std::make_shared<world::BattleStartData>();
    data->info.Field3.SetValue(3);
    game.SetStartData(data);
    EXPECT_TRUE(game.StartBattle());
    client_.SetSession(game.GetSession());
    return game.GetSession();
  }
  /// The names of the pools a command went back to while the message was dispatched (the pools
  /// start empty, so the disposed command is the only one in its pool).
  std::vector<std::string> Route(std::unique_ptr<net::IBattleMessage> message) {
    // The pools are static per class and still hold commands from earlier calls and tests. Without
    // draining them first, an old command would be reported as the result of this message.
    for (const Pool& p : Pools()) p.drain();
    client_.Dispatch(std::move(message));
    std::vector<std::string> used;
    for (const Pool& p : Pools()) {
      if (p.count() > 0) used.push_back(p.name);
    }
    return used;
  }
};

using Names = std::vector<std::string>;

// The kind travels inside the object id and has no field of its own, so the route has to take it
// out of the id's top bits.
std::unique_ptr<net::BattleMessage368> Removal(uint32_t kind, int mode) {
  auto m = std::make_unique<net::BattleMessage368>();
  m->Data.Field1 = net::NetU64(IdOfKind(kind));
  m->Data.Field2 = mode;
  m->Data.Field3.SetValue(2);
  return m;
}

TEST_F(MessageRoutesTest, MessagesBetweenBattlesTakeNoCommand) {
  EXPECT_EQ(Route(Removal(16, 1)), Names{});
  EXPECT_EQ(Route(std::make_unique<net::BattleMessage51>()), Names{});
  StartSession();
  // The same message as two steps above, now with a session, which shows that the empty result
  // came from the missing battle and not from the message.
  EXPECT_EQ(Route(Removal(16, 1)), Names{"Pickup"});
  client_.SetSession(nullptr);
  // After a battle each id is warned about once, however many of it come; every one is counted.
  const int droppedBefore = MessageRoutes::DroppedOutsideBattle();
  kestrel::testing::LogCapture log;
  EXPECT_EQ(Route(Removal(16, 1)), Names{});
  EXPECT_EQ(Route(Removal(16, 1)), Names{});
  EXPECT_EQ(Route(std::make_unique<net::BattleMessage51>()), Names{});
  EXPECT_EQ(MessageRoutes::DroppedOutsideBattle(), droppedBefore + 3);
  EXPECT_EQ(log.Count("battle message 368 came with no battle running"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("battle message 51 came with no battle running"), 1u) << log.Dump();
}

TEST_F(MessageRoutesTest, KindsTheClientTakesNoActionOnAreCountedApartAndAScriptsHandlerStillTakesThem) {
  // Each is a server message of the catalogue that no route of the client takes.
  for (uint32_t id : NoActionMessages::Ids()) {
    const net::BattleMessageInfo* info = net::FindBattleMessage(id);
    ASSERT_NE(info, nullptr) << id;
    EXPECT_NE(info->direction, net::BattleDirection::ClientToServer) << id;
    EXPECT_FALSE(client_.HasRoute(id)) << id << " is routed and filed as taking no action";
  }
  StartSession();
  // Creates a message with default content from the catalogue entry. The lookup's result is used
  // unchecked, so the ids passed here must be in the catalogue.
  auto send = [&](uint32_t id) { client_.Dispatch(net::FindBattleMessage(id)->create()); };
  const int droppedBefore = client_.DroppedCount();
  send(1104);
  send(1104);
  send(1000060);
  EXPECT_EQ(client_.NoActionById(), (std::map<uint32_t, int>{{1104, 2}, {1000060, 1}}));
  // Read and dropped all the same; only the unhandled are listed by id among the dropped.
  EXPECT_EQ(client_.DroppedCount(), droppedBefore + 3);
  EXPECT_EQ(client_.DroppedById().count(1104), 0u);
  // An id the protocol gives a use is unhandled once no route takes it.
  EXPECT_TRUE(client_.HasRoute(1000031));
  // Takes away the route just shown to exist, so the next message falls through as unhandled: it
  // adds one to the three drops above and is listed by id, which 1104 was not.
  client_.ClearRoutes();
  send(1000031);
  EXPECT_EQ(client_.DroppedCount(), droppedBefore + 4);
  EXPECT_EQ(client_.LastDroppedId(), 1000031u);
  EXPECT_EQ(client_.DroppedById().at(1000031), 1);
  // A scripts' handler of such an id gets its messages; they are then no longer counted as unused.
  int taken = 0;
  client_.SetHandler(1104, [&](net::IBattleMessage& m) { taken += m.Id() == 1104; });
  send(1104);
  EXPECT_EQ(taken, 1);
  // Still the 2 from before the handler was set, so the third 1104 went to the handler alone.
  EXPECT_EQ(client_.NoActionById().at(1104), 2);
}

TEST_F(MessageRoutesTest, TheObjectRemovalChoosesByKindAndMode) {
  StartSession();
  struct Case {
    uint32_t kind;
    int mode;
    Names expected;
  };
  // Neither value decides alone. Kind 7 gives KindRemove in mode 5 but Remove in mode 1, and kind
  // 34 gives PairB in mode 5, PairA in mode 1 and nothing in mode 2. Kind 18 has a command of its
  // own for each of the modes 1 to 3. The unknown kind 99 is dropped quietly.
  const Case cases[] = {
      {16, 5, {"Pickup"}},  {28, 5, {"PairB"}},         {34, 5, {"PairB"}},         {7, 5, {"KindRemove"}},
      {7, 1, {"Remove"}},   {37, 3, {"Remove"}},        {25, 2, {"Pickup"}},        {30, 1, {"Taken"}},
      {18, 1, {"ThrownDispose"}}, {18, 2, {"ThrownDiscard"}}, {18, 3, {"ThrownRelease"}}, {18, 4, {}},
      {28, 1, {"PairA"}},   {38, 2, {"PairB"}},         {34, 1, {"PairA"}},         {34, 2, {}},
      {99, 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Route(Removal(c.kind, c.mode)), c.expected) << "kind " << c.kind << " mode " << c.mode;
  }
  kestrel::testing::LogCapture log;
  EXPECT_EQ(Route(Removal(18, 6)), Names{});
  EXPECT_EQ(log.Errors(), 1u) << "a thrown object's unknown mode is an argument error of that call only";
  EXPECT_TRUE(log.Contains("battle message 368: its handler failed: removal of thrown object " +
                           std::to_string(IdOfKind(18)) + " in unknown mode 6; nothing removed"));
  // An ordinary removal right after the failed one still works, so the error in a handler neither
  // stops the client nor leaves the session unusable.
  EXPECT_EQ(Route(Removal(16, 1)), Names{"Pickup"});
}

TEST_F(MessageRoutesTest, AnObjectNoticeOfAPhysicsKindBecomesASpawnOrNothing) {
  StartSession();
  // A negative ids leaves the sub-record unset, 0 sets an empty array, and 2 sets an array of two
  // default ids. This lets the unset and the empty case be told apart below.
  auto notice = [](uint32_t kind, int ids, bool present = true) {
    auto m = std::make_unique<net::BattleMessage363>();
    m->Data.ObjectId = net::NetU64(IdOfKind(kind));
    if (ids >= 0) {
      m->Data.Field3 = net::NetArray<net::NetU64>(ids);
    }
    m->Data.Field5.value = present;
    m->Data.Field6.Field1.X = 4.0f;
    return m;
  };
  EXPECT_EQ(Route(notice(16, -1)), Names{"Carried"});
  EXPECT_EQ(Route(notice(9, -1)), Names{"Owned"});
  // Only the notice's object flag drops it: a gone object with ids must not become a spawn.
  EXPECT_EQ(Route(notice(28, 2, false)), Names{}) << "the object is gone";
  EXPECT_EQ(Route(notice(38, -1, false)), Names{}) << "the object is gone";
  EXPECT_EQ(Route(notice(28, -1)), Names{"PhysicsSpawn"}) << "no sub-record";
  EXPECT_EQ(Route(notice(38, 0)), Names{"PhysicsSpawn"}) << "an empty sub-record";

  // During a replay received commands wait in the queue, where the built message can be read.
  BattleSession* session = client_.GetSession();
  session->SetState(BattleSession::kReplaying);
  for (uint32_t kind : {28u, 38u}) {
    // New commands are appended, so the count before the dispatch is also the index of the command
    // it adds: with 0 waiting, the new one is at 0. The assertion after the dispatch guards that
    // index.
    const int before = session->GetTimeline().PendingCount();
    client_.Dispatch(notice(kind, 2));
    ASSERT_EQ(session->GetTimeline().PendingCount(), before + 1);
    auto* spawn = dynamic_cast<PhysicsObjectSpawnCommand*>(session->GetTimeline().GetPending()[before]);
    ASSERT_NE(spawn, nullptr);
    ASSERT_NE(spawn->GetMessage(), nullptr);
    EXPECT_EQ(spawn->GetMessage()->Data.ObjectId.value, IdOfKind(kind));
    // This value is chosen by kind, 195 for 28 and 118 for 38, while the object id and the X of 4
    // are carried over from the notice.
    EXPECT_EQ(spawn->GetMessage()->Data.Field2.Value(), kind == 28 ? 195 : 118);
    EXPECT_EQ(spawn->GetMessage()->Data.Field3.Field1.X.value, 4.0f);
  }
}

// The same kind means something different in each message: kind 8 selects KindEight in 361,
// IgnoredE in 365 and KeyedResult in 375. The second expectation of each pair shows where the
// route goes when its special value is not met.
TEST_F(MessageRoutesTest, ChoicesByKindOrCode) {
  StartSession();
  auto placement = [](std::optional<uint32_t> kind) {
    auto m = std::make_unique<net::BattleMessage361>();
    // Without a kind the id field stays unset, and the route must cope with that and take the same
    // way as for an ordinary kind such as 9.
    if (kind) m->Data.Field4 = net::NetU64(IdOfKind(*kind));
    return m;
  };
  EXPECT_EQ(Route(placement(8)), Names{"KindEight"});
  EXPECT_EQ(Route(placement(9)), Names{"PlacementRelay"});
  EXPECT_EQ(Route(placement(std::nullopt)), Names{"PlacementRelay"});
  auto attach = [](uint32_t kind) {
    auto m = std::make_unique<net::BattleMessage365>();
    m->Data.Field2 = net::NetU64(IdOfKind(kind));
    return m;
  };
  EXPECT_EQ(Route(attach(8)), Names{"IgnoredE"});
  EXPECT_EQ(Route(attach(7)), Names{"AttachKey"});
  auto release = [](uint32_t kind) {
    auto m = std::make_unique<net::BattleMessage367>();
    m->Data.Field2 = net::NetU64(IdOfKind(kind));
    return m;
  };
  EXPECT_EQ(Route(release(29)), Names{"LocalItemRelease"});
  EXPECT_EQ(Route(release(16)), Names{"EquipmentRelease"});
  auto launch = [](int code) {
    auto m = std::make_unique<net::BattleMessage168>();
    m->Data.Field2 = code;
    return m;
  };
  EXPECT_EQ(Route(launch(1)), Names{"RemoteIdParts"});
  EXPECT_EQ(Route(launch(2)), Names{"LaunchResult"});
  auto keyed = [](uint32_t kind) {
    auto m = std::make_unique<net::BattleMessage375>();
    m->Data.Field3 = net::NetU64(IdOfKind(kind));
    return m;
  };
  EXPECT_EQ(Route(keyed(25)), Names{"KeyedLink"});
  EXPECT_EQ(Route(keyed(8)), Names{"KeyedResult"});
}

TEST_F(MessageRoutesTest, NameHintsAreHeldBackInState5AndFeedbackGoesToTheMainGamesBattle) {
  BattleSession* session = StartSession();
  EXPECT_EQ(Route(std::make_unique<net::BattleMessage1196>()), Names{"NameHint"});
  net::BattleMessage1006Fields start;
  start.Field2.SetValue(5);
  // Puts the battle info into state 5. The identical message gave a NameHint command just before,
  // so the state alone makes the difference.
  BattleInfo::GetInstance().Take(start);
  EXPECT_EQ(Route(std::make_unique<net::BattleMessage1196>()), Names{});

  // The client's own battle is not the main game's: the feedback still reaches the latter.
  BattleSession other(nullptr);
  client_.SetSession(&other);
  EXPECT_EQ(Route(std::make_unique<net::BattleMessage655>()), Names{"Feedback"});
  // The client holds a plain pointer to the local session, so it is pointed back at the game's own
  // before that local is destroyed.
  client_.SetSession(session);
}

TEST_F(MessageRoutesTest, AnInteractionOfTheLocalPlayerEndsTheReplayItWaitsFor) {
  BattleSession* session = StartSession();
  session->SetLocalPlayerId(3);
  session->SetState(BattleSession::kReplaying);
  // The replay now waits for player 3. An interaction of player 4 is queued and the state stays as
  // it is, while one of player 3 makes the session live and clears the awaited player.
  session->WaitForReplayEnd(3);
  auto interact = [](uint8_t player) {
    auto m = std::make_unique<net::BattleMessage107>();
    m->Data.Field1.SetValue(player);
    return m;
  };
  EXPECT_EQ(Route(interact(4)), Names{}) << "queued for the catch-up, not disposed";
  EXPECT_EQ(session->GetState(), BattleSession::kReplaying);
  Route(interact(3));
  EXPECT_EQ(session->GetState(), BattleSession::kLive);
  EXPECT_FALSE(session->GetReplayEndPlayer());
}

TEST_F(MessageRoutesTest, TheVolumeValueReadsItsRegionVolumeWhenThereIsOne) {
  StartSession();
  std::vector<std::pair<uint32_t, uint32_t>> asked;
  // Answers for volume 7 alone and notes each question, so the test can check both the value used
  // and whether the source was asked at all.
  MessageRoutes::SetRegionValueSource([&](uint32_t id, uint32_t key) -> std::optional<float> {
    asked.emplace_back(id, key);
    if (id == 7) return 42.5f;
    return std::nullopt;
  });
  auto value = [](int mode, bool both, uint32_t volume) {
    auto m = std::make_unique<net::BattleMessage376>();
    m->Data.Field1 = mode;
    m->Data.Field2 = net::NetU32();
    m->Data.Field2->SetValue(volume);
    if (both) {
      m->Data.Field3 = net::NetU32();
      m->Data.Field3->SetValue(3);
    }
    return m;
  };
  // Queued during a replay, where each command's value can be read.
  BattleSession* session = client_.GetSession();
  session->SetState(BattleSession::kReplaying);
  const std::pair<std::unique_ptr<net::BattleMessage376>, std::optional<float>> cases[] = {
      {value(1, true, 7), 42.5f},
      {value(1, true, 8), std::nullopt},  // no region volume: no value
      {value(2, true, 7), std::nullopt},
      {value(1, false, 7), std::nullopt},
  };
  for (const auto& [message, expected] : cases) {
    const int at = session->GetTimeline().PendingCount();
    // The cases are const and own their messages, so a copy is dispatched.
    client_.Dispatch(std::make_unique<net::BattleMessage376>(*message));
    ASSERT_EQ(session->GetTimeline().PendingCount(), at + 1);
    auto* command = dynamic_cast<VolumeValueCommand*>(session->GetTimeline().GetPending()[at]);
    ASSERT_NE(command, nullptr);
    // Comparing floats for equality is sound here: 42.5 has an exact binary form and is passed on
    // without arithmetic.
    EXPECT_EQ(command->GetExtra(), expected);
  }
  // Four messages lead to two questions. Mode 2 and the message without its second number must be
  // settled without asking the source, while volume 8 is asked for and has no value.
  EXPECT_EQ(asked, (std::vector<std::pair<uint32_t, uint32_t>>{{7, 3}, {8, 3}}));
}

std::unique_ptr<net::BattleMessage480> Attributes(uint64_t id, std::vector<std::pair<uint32_t, uint32_t>> pairs) {
  auto m = std::make_unique<net::BattleMessage480>();
  m->Data.Field1 = net::NetU64(id);
  for (auto [key, value] : pairs) {
    net::BattleData27 pair;
    pair.Key = net::NetU32(key);
    pair.Value = net::NetU32(value);
    m->Data.Field2.Add(pair);
  }
  return m;
}

// Attribute messages need no session: they merge into the main game module's
// table, keys added or replaced, never removed; the battle's end empties it.
TEST_F(MessageRoutesTest, AttributeMessagesMergeIntoTheTableUntilTheBattleEnds) {
  battle::ObjectAttributeTable& table = world::GameMain::GetInstance().GetAttributeTable();
  // The table belongs to the game singleton, so entries of an earlier test could spoil the object
  // count below.
  table.Clear();
  client_.Dispatch(Attributes(7, {{1, 5}, {2, 1}}));
  // After the first message object 7 holds 1=5 and 2=1. This one sets 2 to 0 and adds 3=7, and key
  // 1 keeps its 5 although it is not mentioned.
  client_.Dispatch(Attributes(7, {{2, 0}, {3, 7}}));
  client_.Dispatch(Attributes(9, {}));
  EXPECT_EQ(table.Get(7, 1), 5u);
  EXPECT_EQ(table.Get(7, 2), 0u);
  // Get gives 0 both for a stored zero and for a missing key, so Has is needed to tell that key 2
  // is present with the value 0.
  EXPECT_TRUE(table.Has(7, 2));
  EXPECT_EQ(table.Get(7, 3), 7u);
  EXPECT_FALSE(table.Has(7, 4));
  EXPECT_FALSE(table.Has(9, 1)) << "an empty list makes no entry";
  EXPECT_EQ(table.ObjectCount(), 1u);
  EXPECT_EQ(table.Get(8, 1), 0u);
  const net::NetU64 wireId(7);
  EXPECT_EQ(table.Get(&wireId, 3), 7u);
  // A null id counts as an object without attributes, so callers may pass an optional wire id on
  // without testing it first.
  EXPECT_FALSE(table.Has(nullptr, 3));
  EXPECT_EQ(table.Get(nullptr, 3), 0u);
  // No battle was started in this test, so ending one must empty the table even when none is
  // running. The reference taken at the top stays valid, as the table is emptied and not replaced.
  world::GameMain::GetInstance().EndBattle();
  EXPECT_FALSE(table.Has(7, 1));
  EXPECT_EQ(table.Get(7, 3), 0u);
}

}  // namespace
}  // namespace kestrel::battle::routing
