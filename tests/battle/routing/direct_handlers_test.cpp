// Messages the battle acts on at once: what each changes, and the lookups that find nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "battle/BattleReactions.h"
#include "battle/context/ChargeNotices.h"
#include "battle/context/ZoneObjects.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/RelayAgents.h"
#include "character/core/RemoteStationModule.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "battle/BattleManager.h"
#include "engine/Camera.h"
#include "engine/DateTime.h"
#include "engine/GameObject.h"
#include "engine/Lighting.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/scene/SceneLights.h"
#include "session/BattleLinkTiming.h"
#include "session/ValueHolders.h"
#include "support/LogCapture.h"
#include "ui/LanguageManager.h"
#include "world/GameMain.h"
#include "world/game/SceneValueService.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Sends single messages into a running battle with one local and one remote player, and checks the
// effect on agents, characters, scene objects or installed callbacks. The recording agents note
// their calls as strings, so one comparison covers both the call and its arguments. Lookups that
// must fail use ids that nobody holds, and a log capture or an unchanged value shows the result.
// Callbacks, clock and tables are process-wide and often refer to a test's locals, so the
// fixture's destructor takes them back.
struct Operable final : ITrackedObject, character::IOperableObject {
  // Compose takes kind, owner, a and b in that order, so this id is kind 12 of owner 3 with parts
  // 1 and 2.
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(12, 3, 1, 2)); }
  engine::Vector3 GetOperatePosition() const override { return {}; }
  engine::Quaternion GetOperateRotation() const override { return engine::Quaternion::identity(); }
  // With no handler, the object is found by its id but no weapon operates it, which is the second
  // failure the ammo message can meet.
  character::Equipment* GetOperationHandler() const override { return nullptr; }
};

// A world object that can be timed; seconds begins at -1 so that a timer never started differs
// from any time a test sends.
struct Timed final : IWorldObject, ITimedObject {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(9, 7, 0, 1)); }
  void StartTimer(float s) override { seconds = s; }
  float seconds = -1;
};

// Shares kind and owner with Timed but has no timer interface, so a timer message finds it and
// still cannot use it.
struct Plain final : IWorldObject {
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(9, 7, 0, 2)); }
};

// The teardown matters as much as the setup, since the forwards, hooks and clock source set by the
// tests are static and would outlive the locals they capture.
class DirectHandlersTest : public RoutedBattle {
 protected:
  ~DirectHandlersTest() override {
    routing::DirectHandlers::SetTeamMessageView({});
    routing::DirectHandlers::SetPanelForward({});
    routing::DirectHandlers::SetSceneHelperForward({});
    routing::DirectHandlers::SetLocalStateApplier(nullptr);
    BattleContext::SetTeamEntryHook({});
    session::IdValueTable::GetInstance().Clear();
    engine::DateTime::SetUtcNowSource(nullptr);
    // A latency of 1 and a default heartbeat time are the starting state that the latency tests
    // count on.
    session::BattleLinkTiming::GetInstance().SetLatency(1);
    session::BattleLinkTiming::GetInstance().SetLastHeartbeatSent(engine::DateTime());
    world::GameMain::GetInstance().GetSlotOwners().Release();
  }
};

TEST_F(DirectHandlersTest, ItemLaunchResultsGoToTheLocalOrTheOwnersAgent) {
  // Only the low byte of each part is passed on: 0x1203 gives 3 and 0x0405 gives 5, with the
  // result's 77 between them.
  routing::DirectHandlers::ReleaseKind15Object(&Session(), ecs::PackedId(PackedIdUtil::Compose(15, kLocal, 0x1203, 0x0405)),
                                               77);
  routing::DirectHandlers::ReleaseKind15Object(&Session(), ecs::PackedId(PackedIdUtil::Compose(15, kRemote, 1, 2)), 5);
  // No player has id 9, so neither agent gets a call and both lists below hold a single entry.
  routing::DirectHandlers::ReleaseKind15Object(&Session(), ecs::PackedId(PackedIdUtil::Compose(15, 9, 1, 2)), 5);
  EXPECT_EQ(localAgent.calls, Calls{"item result 3 77 5"}) << "the low bytes of the a and b parts";
  EXPECT_EQ(remoteAgent.calls, Calls{"item result 1 5 2"});
}

TEST_F(DirectHandlersTest, PlayerValuesStatesAndSlotOwners) {
  net::BattleMessage1012 value;
  value.Data.Field1.value = kRemote;
  value.Data.Field2.value = 0.5f;
  Send(value);
  // The same message with the local player's id: its 9 must not reach the table, which still
  // answers 0.
  value.Data.Field1.value = kLocal;
  value.Data.Field2.value = 9;
  Send(value);
  EXPECT_FLOAT_EQ(session::IdValueTable::GetInstance().GetValue(kRemote), 0.5f);
  EXPECT_FLOAT_EQ(session::IdValueTable::GetInstance().GetValue(kLocal), 0.0f) << "the local player's is not stored";

  net::BattleMessage492 state;
  state.Data.Field1.value = kRemote;
  // Beyond the signed 32-bit maximum of 2147483647, so a pass through a signed int would show up
  // as a negative number in the recorded call.
  state.Data.Field2.value = 4000000000u;
  Send(state);
  // An id without a player is skipped, and the remote agent's single call shows that it was not
  // redirected.
  state.Data.Field1.value = 30;  // nobody
  Send(state);
  EXPECT_EQ(remoteAgent.calls, Calls{"player value 4000000000"});

  net::BattleMessage379 owners;
  // One message can hand several slots to one owner; slot 3 is left out to show the fallback to
  // the slot's own number.
  owners.Data.Field1.Add(net::NetU8(2));
  owners.Data.Field1.Add(net::NetU8(5));
  owners.Data.Field2.value = kRemote;
  Send(owners);
  const world::SlotOwnerMap& map = world::GameMain::GetInstance().GetSlotOwners();
  EXPECT_EQ(map.GetOwner(2), kRemote);
  EXPECT_EQ(map.GetOwner(5), kRemote);
  EXPECT_EQ(map.GetOwner(3), 3) << "a slot never set is its own";
}

TEST_F(DirectHandlersTest, TheLatencyIsHalfTheTimeSinceTheHeartbeatWasSent) {
  session::BattleLinkTiming& timing = session::BattleLinkTiming::GetInstance();
  const engine::DateTime sent(2030, 1, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc);
  timing.SetLastHeartbeatSent(sent);
  engine::DateTime now = sent;
  // The source captures now by reference, so assigning to it moves the clock for the handler
  // without any real waiting.
  engine::DateTime::SetUtcNowSource([&] { return now; });
  Send(net::BattleMessage84());
  EXPECT_EQ(timing.GetLatency(), 1) << "no time has passed since the send: kept";
  // Half of 181 is 90.5, and the fraction is dropped to give 90.
  now = sent.AddMilliseconds(181);
  Send(net::BattleMessage84());
  EXPECT_EQ(timing.GetLatency(), 90);

  // A heartbeat sent long ago: half the wait is beyond an int's milliseconds.
  timing.SetLastHeartbeatSent(engine::DateTime(2000, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc));
  // About 30 years have passed, some 947 billion ms, and half of that is far above 2147483647, so
  // the result is held at the int maximum instead of wrapping.
  Send(net::BattleMessage84());
  EXPECT_EQ(timing.GetLatency(), std::numeric_limits<int>::max());
}

TEST_F(DirectHandlersTest, ALatencyReplyBeforeAnyHeartbeatKeepsTheLatency) {
  const engine::DateTime now(2030, 1, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc);
  engine::DateTime::SetUtcNowSource([now] { return now; });
  // The heartbeat time is still the default value, which counts as none sent. Unlike the long wait
  // in the test above, it must not end at the int maximum.
  Send(net::BattleMessage84());
  EXPECT_EQ(session::BattleLinkTiming::GetInstance().GetLatency(), 1);
}

TEST_F(DirectHandlersTest, TeamMessagesShowForTeammatesOnly) {
  ui::LanguageManager& texts = ui::LanguageManager::GetInstance();
  texts.SetExpectedFileCount(1);
  // The text id is 15000 plus the message's value: 3 finds this entry, while 4 asks for 15004,
  // which is absent and shows as its number.
  ASSERT_TRUE(texts.ParseLanguageFile(R"({"t": {"1": "English", "15003": "{0}: follow me"}})"));
  texts.SelectInitialLanguage(1);
  Calls shown;
  routing::DirectHandlers::SetTeamMessageView(
      [&](const std::string& line, int32_t, int32_t) { shown.push_back(line); });
  RecordingCharacter mate(8, 1);
  RecordingLocalAgent mateAgent(&mate);
  // The teammate is put into the player map by hand, and the map keeps a plain pointer to a local.
  Context().GetPlayers()[8] = &mateAgent;
  net::BattleMessage671 m;
  m.Data.Field1.value = kRemote;  // the other side
  m.Data.Field2.value = 3;
  Send(m);
  m.Data.Field1.value = 8;
  Send(m);
  m.Data.Field1.value = 40;  // nobody
  Send(m);
  m.Data.Field1.value = 8;
  m.Data.Field2.value = 4;  // a text the language lacks
  Send(m);
  // Must be erased before mateAgent goes out of scope, or the context would keep a dangling
  // pointer.
  Context().GetPlayers().erase(8);
  texts.Reset();
  // Two of the four messages show a line: the other side's and the unknown sender's are dropped.
  // The {0} comes out empty here, leaving the text to begin with the colon.
  EXPECT_EQ(shown, (Calls{": follow me", "#15004"}));
}

TEST_F(DirectHandlersTest, ListedObjectsAreMadeForTheirOwnersButNotTwice) {
  Plain plain;
  // Filing the object first makes its id already present when the spawn list arrives.
  world::GameMain::GetInstance().AddObject(&plain);
  kestrel::testing::LogCapture log;
  net::BattleMessage1119 spawns;
  net::SceneObjectSpawnData known, unowned;
  known.ObjectId.value = plain.GetId().value;
  // Names item 12 of the remote player, who does not hold it, so making this object fails and is
  // logged.
  unowned.ObjectId.value = PackedIdUtil::Compose(7, kRemote, 0, 12);
  spawns.Data.Objects.Add(known);
  spawns.Data.Objects.Add(unowned);
  Send(spawns);
  EXPECT_EQ(world::GameMain::GetInstance().FindObject(plain.GetId()), &plain) << "the filed object stays";
  EXPECT_TRUE(log.Contains("holds no item 12")) << log.Dump();
  EXPECT_EQ(log.Errors(), 1u) << "only the one without its owner's item";
  // The object is a local, so it has to leave the game's registry before the test returns.
  world::GameMain::GetInstance().RemoveObject(plain.GetId());
}

TEST_F(DirectHandlersTest, MissingObjectsAndWrongKindsAreLogged) {
  Operable operable;
  // Operable objects are looked up among the context's tracked objects and timed ones among the
  // game's world objects, so the two kinds are registered in different places.
  Context().AddTrackedObject(&operable);
  Timed timed;
  Plain plain;
  world::GameMain::GetInstance().AddObject(&timed);
  world::GameMain::GetInstance().AddObject(&plain);
  kestrel::testing::LogCapture log;

  net::BattleMessage413 ammo;
  // Differs from the operable's id only in the last part, 9 in place of 2, so the lookup fails and
  // the log spells the id out by its parts.
  ammo.Data.Field1.value = PackedIdUtil::Compose(12, 3, 1, 9);
  Send(ammo);
  EXPECT_TRUE(log.Contains("kind 12, owner 3, a 1, b 9")) << log.Dump();
  ammo.Data.Field1.value = operable.GetId().value;
  Send(ammo);
  EXPECT_TRUE(log.Contains("not operated by a weapon")) << log.Dump();

  net::BattleMessage1128 timer;
  timer.Data.Field1.value = timed.GetId().value;
  // Sent in milliseconds and handed to the object in seconds: 1500 becomes 1.5.
  timer.Data.Field2.value = 1500;
  Send(timer);
  EXPECT_FLOAT_EQ(timed.seconds, 1.5f);
  // Cleared so that the count below covers just the two failures that follow, a found object
  // without a timer and an id that nothing holds.
  log.Clear();
  timer.Data.Field1.value = plain.GetId().value;
  Send(timer);
  timer.Data.Field1.value = PackedIdUtil::Compose(9, 7, 0, 3);
  Send(timer);
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();

  world::GameMain::GetInstance().RemoveObject(timed.GetId());
  world::GameMain::GetInstance().RemoveObject(plain.GetId());
  Context().RemoveTrackedObject(operable.GetId());
}

TEST_F(DirectHandlersTest, RemovedEntitiesLeaveTheBattleAndTheirObjectsAreDeactivated) {
  auto object = engine::GameObject::Create("part");
  const ecs::IdIndexPair key(ecs::PackedId{42}, 0);
  Context().AddPartEntity(key, object->AddComponent<ecs::EntityBehaviour>());
  net::BattleMessage1129 removal;
  // The unknown id goes first, so removing 42 afterwards shows that a failed lookup does not end
  // the loop.
  removal.Data.Field1.Add(net::NetU32(43));
  removal.Data.Field1.Add(net::NetU32(42));
  kestrel::testing::LogCapture log;
  Send(removal);
  // A default EntityId is the answer for a key that is no longer filed.
  EXPECT_EQ(Context().FindPartEntity(key), ecs::EntityId{});
  // The object is only switched off, not destroyed, which is why the test still reads it here and
  // destroys it itself.
  EXPECT_FALSE(object->activeSelf());
  EXPECT_TRUE(log.Contains("no entity 43")) << log.Dump();
  EXPECT_EQ(log.Errors(), 1u) << "the named one still removed";
  engine::Object::Destroy(object);
}

TEST_F(DirectHandlersTest, TheSceneLightsSwitchTogetherAndTakeAFiniteColour) {
  // The On value is left at its default, so this message switches the lights off.
  net::BattleMessage2047 off;
  Send(off);  // no lights in the scene: nothing
  auto holder = engine::GameObject::Create("lights");
  auto lights = holder->AddComponent<render::SceneLights>();
  lights->mainLight = holder->AddComponent<engine::Light>();
  lights->secondary = holder->AddComponent<engine::Light>();
  Send(off);
  EXPECT_FALSE(lights->mainLight->enabled());
  EXPECT_FALSE(lights->secondary->enabled());
  net::BattleMessage2047 on;
  on.Data.On.value = true;
  Send(on);
  EXPECT_TRUE(lights->mainLight->enabled() && lights->secondary->enabled());

  net::BattleMessage2048 colour;
  colour.Data.Red.value = 0.5f, colour.Data.Green.value = 0.25f, colour.Data.Blue.value = 1, colour.Data.Alpha.value = 1;
  Send(colour);
  EXPECT_FLOAT_EQ(lights->mainLight->color.r, 0.5f);
  EXPECT_FLOAT_EQ(lights->mainLight->color.g, 0.25f);
  kestrel::testing::LogCapture log;
  // NaN is the one change from the accepted colour, so the error logged and the kept green of 0.25
  // both come from it.
  colour.Data.Green.value = std::nanf("");
  Send(colour);
  EXPECT_FLOAT_EQ(lights->mainLight->color.g, 0.25f) << "kept";
  EXPECT_EQ(log.Errors(), 1u);
  engine::Object::Destroy(holder);
}

TEST_F(DirectHandlersTest, TheBattleCameraTakesItsLayerCullDistances) {
  net::BattleMessage1000040 cull;
  // Each layer gets a different distance, 10 times its index, so a shifted or swapped entry would
  // show: layer 1 reads 10 and layer 31 reads 310.
  for (size_t i = 0; i < 32; ++i) cull.Data.LayerCullDistances.items[i].value = 10.0f * static_cast<float>(i);
  cull.Data.LayerCullDistances.items[3].value = std::nanf("");
  cull.Data.LayerCullDistances.items[4].value = -1;
  // Sent too early on purpose; the distances are not kept for later, so the same message goes out
  // again once there is a camera.
  Send(cull);  // no battle camera yet: nothing
  auto holder = engine::GameObject::Create("battle camera");
  auto camera = holder->AddComponent<engine::Camera>();
  BattleManager::GetInstance()->SetCameraTransform(holder->transform());
  Send(cull);
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[1], 10);
  EXPECT_FLOAT_EQ(camera->layerCullDistances()[31], 310) << "entry i for layer i";
  EXPECT_EQ(camera->layerCullDistances()[3], 0) << "a NaN distance is none";
  EXPECT_EQ(camera->layerCullDistances()[4], 0) << "so is a negative one";
  // The manager outlives this object, so its transform is cleared before the object is destroyed.
  BattleManager::GetInstance()->SetCameraTransform(nullptr);
  engine::Object::Destroy(holder);
}

TEST_F(DirectHandlersTest, SlotsDiagnosticsAndSceneValues) {
  net::BattleMessage85 slot;
  slot.Data.Field1.value = 2;
  Send(slot);
  EXPECT_EQ(localAgent.calls, Calls{"slot equipment 2"});

  kestrel::testing::LogCapture log;
  net::BattleMessage612 fault;
  // The log is expected to name the id's four parts, kind 9, owner 7, a 0 and b 1, not the packed
  // number.
  fault.Data.Field1.value = PackedIdUtil::Compose(9, 7, 0, 1);
  Send(fault);
  EXPECT_TRUE(log.Contains("kind 9, owner 7, a 0, b 1) at frame")) << log.Dump();

  net::BattleMessage106 value;
  value.Data.Field1.value = 4000000000u;
  // The value is dropped and not queued: the listener added later hears a single value, from the
  // second send.
  Send(value);  // no service: dropped
  auto holder = engine::GameObject::Create("service");
  auto service = holder->AddComponent<world::SceneValueService>();
  std::vector<uint32_t> heard;
  service->AddListener([&](uint32_t v) { heard.push_back(v); });
  Send(value);
  EXPECT_EQ(service->GetValue(), 4000000000u);
  EXPECT_EQ(heard, std::vector<uint32_t>{4000000000u});
  engine::Object::Destroy(holder);
}

// The local player's death reaches the application's reaction with the message and the side it scores for.
TEST_F(DirectHandlersTest, TheLocalPlayersDeathRaisesTheApplicationsReaction) {
  std::vector<std::pair<const net::IBattleMessage*, bool>> heard;
  // The first of the three reactions is the one for the death; the other two stay null and are not
  // needed for this message.
  BattleReactions::Install({[&](const LocalPlayerKilledReport& r) { heard.push_back({r.message, r.ownSideScores}); },
                            nullptr, nullptr});
  net::BattleMessage123 death;
  death.Data.Field1.value = 4;
  death.Data.Field2.value = true;
  Send(death);
  death.Data.Field2.value = false;
  Send(death);
  // An empty set removes the reaction, so the third death adds nothing to the two entries and the
  // lambda no longer refers to this test's list.
  BattleReactions::Install({});
  Send(death);  // no reactions: nothing
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].second);
  EXPECT_FALSE(heard[1].second);
  // Only compared with null, because the pointer was valid for the length of the call and the
  // message may be gone by now.
  EXPECT_NE(heard[0].first, nullptr);
}

TEST_F(DirectHandlersTest, CharacterStatesGiveTheListedItemsTheirCounts) {
  // The remote character holds item 6 alone, so an entry for item 8 has nothing to change.
  remote.heldItem = 6;
  net::CharacterStateData state;
  net::BattleData18 counted, unvalued, missing;
  counted.Field1.value = 6;
  counted.Field2 = net::NetU32(9);
  unvalued.Field1.value = 6;
  missing.Field1.value = 8;
  missing.Field2 = net::NetU32(1);
  // The entry for the item not held comes first and the one without a count last, so 9 remains
  // only if the first does not stop the loop and the last does not reset the count.
  state.Field34.Add(missing);
  state.Field34.Add(counted);
  state.Field34.Add(unvalued);
  net::BattleMessage1130 one;
  one.Data.Field1.value = kRemote;
  one.Data.Field2 = state;
  Send(one);
  EXPECT_EQ(remote.heldCount.value, 9) << "an entry without a value, or for an item not held, changes nothing";
  one.Data.Field1.value = 30;  // nobody
  Send(one);

  net::BattleMessage1113 list;
  // Records in a list carry no separate player id; the owner part of this packed id names the
  // player, here the remote one.
  state.Field2.value = PackedIdUtil::Compose(10, kRemote, 0, 0);
  // The old entries are emptied so that the count of 4 can only come from the one added next.
  state.Field34 = {};
  counted.Field2 = net::NetU32(4);
  state.Field34.Add(counted);
  list.Data.Field1.Add(state);
  Send(list);
  EXPECT_EQ(remote.heldCount.value, 4) << "by the owner of the record's id";
}

// What the installed applier was handed: the agent and the record's first item id.
std::vector<std::pair<IBattleAgent*, uint32_t>> applied;
// The applier is set as a plain function and cannot capture, so it writes to the list above, which
// a test must clear first.
void RecordApplied(IBattleAgent& agent, const net::CharacterStateData& state) {
  applied.emplace_back(&agent, state.Field7.value);
}

TEST_F(DirectHandlersTest, TheLocalPlayersStateRecordAlsoGoesToTheLocalAgentsApplier) {
  applied.clear();
  net::BattleMessage1130 mine, theirs;
  mine.Data.Field1.value = kLocal;
  mine.Data.Field2.Field7.value = 1001;
  theirs.Data.Field1.value = kRemote;
  theirs.Data.Field2.Field7.value = 1002;
  {
    kestrel::testing::LogCapture log;
    // The local record arrives before an applier is set; the single log line shows that it is
    // reported once and not kept for later.
    Send(mine);
    EXPECT_EQ(log.Count("nothing installed applies"), 1u) << "no applier: logged and dropped";
  }
  routing::DirectHandlers::SetLocalStateApplier(&RecordApplied);
  // Of these two records only the local player's reaches the applier, with item 1001; the remote
  // one's 1002 must not appear.
  Send(mine);
  Send(theirs);
  ASSERT_EQ(applied.size(), 1u) << "another player's record is not the local agent's";
  EXPECT_EQ(applied[0], std::make_pair(static_cast<IBattleAgent*>(&localAgent), 1001u));

  // The item counts still apply to the others as before.
  remote.heldItem = 6;
  net::BattleData18 counted;
  counted.Field1.value = 6;
  counted.Field2 = net::NetU32(3);
  theirs.Data.Field2.Field34.Add(counted);
  // The remote record now has an item entry and updates the held count to 3, while the applier's
  // list stays at one.
  Send(theirs);
  EXPECT_EQ(remote.heldCount.value, 3);
  EXPECT_EQ(applied.size(), 1u);
}

TEST_F(DirectHandlersTest, AChargeNoticeRaisesTheContextsChargeEvent) {
  std::vector<ChargeNotice> heard;
  auto notices = ChargeNotices::Of(Context());
  // The listener is added before the message goes out, since the notice is an event and the test
  // reads only what was heard.
  notices->Noticed.Add([&](const ChargeNotice& n) { heard.push_back(n); });
  net::BattleMessage1138 m;
  m.Data.Skip.value = true;
  m.Data.FirstCharacter.value = 3;
  m.Data.SecondCharacter.value = 9;
  m.Data.Milliseconds.value = 1500;
  m.Data.Count.value = 2;
  m.Data.Kind.value = 1;
  Send(m);
  ASSERT_EQ(heard.size(), 1u);
  const ChargeNotice& n = heard[0];
  EXPECT_TRUE(n.skip);
  // The time stays in whole milliseconds here, unlike the object timer, which is handed seconds.
  EXPECT_EQ(std::tuple(n.firstCharacterId, n.secondCharacterId, n.milliseconds, n.count, n.kind),
            std::tuple(uint8_t{3}, uint8_t{9}, 1500u, uint8_t{2}, 1));
  // Asking again for the same context must return the same object, or listeners and the handler
  // would work on different events.
  EXPECT_EQ(ChargeNotices::Of(Context()), notices) << "one event per context";
}

TEST_F(DirectHandlersTest, WholeMessagesGoToTheirReceivers) {
  std::vector<uint32_t> panel, helper, context, teams, scripts;
  routing::DirectHandlers::SetPanelForward([&](const net::IBattleMessage& m) { panel.push_back(m.Id()); });
  routing::DirectHandlers::SetSceneHelperForward([&](const net::IBattleMessage& m) { helper.push_back(m.Id()); });
  BattleContext::SetTeamEntryHook([&](BattleContext::Message m) { teams.push_back(m->Id()); });
  Context().RelayedMessageB.Add([&](const net::IBattleMessage* m) { context.push_back(m->Id()); });
  client.SetHandler(2031, [&](net::IBattleMessage& m) { scripts.push_back(m.Id()); });
  // Panel messages are filtered by the local player, so the session info needs a seat that matches
  // the id in mine.
  info.SetSeat(kLocal);

  net::BattleMessage1126 mine, other;
  mine.Data.Field1.value = kLocal;
  other.Data.Field1.value = kRemote;
  // Sent first, so a missing filter would leave two entries in the panel list.
  Send(other);  // another player's: not the local panel's
  Send(mine);
  Send(net::BattleMessage1123{});
  Send(net::BattleMessage1127{});
  Send(net::BattleMessage2031{});
  EXPECT_EQ(panel, std::vector<uint32_t>{1126});
  EXPECT_EQ(context, std::vector<uint32_t>{1123});
  EXPECT_EQ(helper, std::vector<uint32_t>{1127});
  // The team entries have no handler of the client's own: the scripts hand them to the registry.
  EXPECT_EQ(teams, std::vector<uint32_t>{});
  // The handler set on the client receives 2031, while the team entry hook, though installed, is
  // not called for it.
  EXPECT_EQ(scripts, std::vector<uint32_t>{2031});

}

}  // namespace
}  // namespace kestrel::battle::testing
