// The battle's loading steps, characters and agents made through the
// character layer's hooks, the battle and round starts, joins and leaves, the
// piece pool, and the focus with its camera target.

#include <gtest/gtest.h>

#include "battle/ParticipantInfo.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/DelayedCall.h"
#include "battle/RecordingCommand.h"
#include "battle/commands/ValueCommands.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattlePlayerList.h"
#include "battle/session/CameraRig.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/Focus.h"
#include "battle/session/InputState.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SpectatorRoster.h"
#include "battle/util/CharacterRegistry.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/StepSequence.h"
#include "engine/Object.h"
#include "net/lobby/ConnectionHolder.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "session/AppHooks.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;

// A bare value target for SetIntBCommand. It starts at 0, so a test can tell an undone command (0)
// from one that has run.
struct FakeItem final : IProperty<prop::SetIntB> {
  int32_t Get(prop::SetIntB) const override { return value; }
  void Set(prop::SetIntB, const int32_t& v) override { value = v; }
  int32_t value = 0;
};

// Stands in for a character the session asks for through its hooks. It owns the spawn info it was
// made from and only records the calls that reach it, so a test can still read what the session
// did after Release has run.
struct FakeCharacter final : IBattleCharacter, RegistryMember, IProperty<prop::SetIntB> {
  explicit FakeCharacter(std::unique_ptr<CharacterSpawnInfo> i, bool r) : info(std::move(i)), remote(r) {}
  uint64_t GetPackedId() const override { return info->ObjectId.value; }
  int GetTeamId() const override { return info->GetTeamId(); }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return info->GetCharacterId(); }
  const CharacterSpawnInfo* GetSpawnInfo() const override { return info.get(); }
  void SetItemsEnabled(bool on) override { itemsEnabled = on; }
  void ClearAgent() override { agentCleared = true; }
  // Only sets a flag: the fixture's characters vector owns the object, and a test decides when it
  // is really freed.
  void Release() override { released = true; }
  bool IsBlocked() const override { return blocked; }
  engine::Vector3 GetMarkerPoint() const override { return {1, 1.7f, 2}; }
  // The embedded item counts as part of the character, so a command aimed at &item is recognised
  // as this player's although its target is not the character itself.
  bool OwnsObject(const void* object) const override {
    return IBattleCharacter::OwnsObject(object) || object == static_cast<const void*>(&item);
  }
  int32_t Get(prop::SetIntB) const override { return intB; }
  void Set(prop::SetIntB, const int32_t& v) override { intB = v; }
  std::unique_ptr<CharacterSpawnInfo> info;
  FakeItem item;
  // Kept apart from item.value, so that a command on the character and one on its item can be
  // checked separately.
  int32_t intB = 0;
  bool remote;
  bool blocked = false;
  bool itemsEnabled = false;
  bool agentCleared = false;
  bool released = false;
};

/// An agent that is its own focus and camera target (a character view).
struct FakeAgent final : IBattleAgent, IParticipantQueries, IFocusTarget, ICameraTarget {
  // The parameter n has been moved from by the time object is initialised. Create(name) reads the
  // member instead, which works because name is declared before object; swapping those two
  // declarations would hand it an uninitialised string.
  FakeAgent(CharacterHooks::AgentKind k, IBattleCharacter* c, std::string n)
      : kind(k), character(c), name(std::move(n)), object(engine::GameObject::Create(name)) {}
  // The agent made its game object, so it destroys it too. A test that erases an agent therefore
  // takes the object with it.
  ~FakeAgent() override { engine::Object::DestroyImmediate(object.get()); }
  void Initialise() override { ++initialised; }
  void OnBattleStart() override { ++started; }
  void Tick() override {}
  // Notes the order of the removal rather than just the fact: the flag becomes true only if the
  // character exists and has not been released yet. A teardown that comes after the release leaves
  // it false.
  void Teardown() override {
    auto* own = dynamic_cast<FakeCharacter*>(character);
    tornDownBeforeRelease = own && !own->released;
  }
  IBattleCharacter* GetCharacter() override { return character; }
  engine::Ref<engine::GameObject> GetGameObject() const override { return object; }
  void DestroyView() override { viewDestroyed = true; }
  // Without an override the agent is its own camera target. Setting target lets two agents share
  // one, which is how the focus test checks that the camera is not attached again.
  ICameraTarget* GetCameraTarget() override { return target ? target : this; }
  void OnFocusEnter() override { ++enters; }
  void OnFocusExit() override { ++exits; }
  void Attach(CameraPose&) override { ++attaches; }
  void Detach(CameraPose&) override { ++detaches; }
  int GetViewKind() const override { return viewKind; }
  // An agent may have no character, as the device in the focus test does; it then answers 0.
  int32_t GetViewCharacterId() const override { return character ? character->GetCharacterId() : 0; }
  // A fixed id that a test can recognise in the camera target record when a device is focused.
  ecs::PackedId GetViewObjectId() const override { return ecs::PackedId(77); }
  int GetFocusKind() const override { return focusKind; }

  CharacterHooks::AgentKind kind;
  IBattleCharacter* character;
  std::string name;
  engine::Ref<engine::GameObject> object;
  ICameraTarget* target = nullptr;
  int viewKind = kCharacterView;
  int focusKind = 0;
  int initialised = 0, started = 0, enters = 0, exits = 0, attaches = 0, detaches = 0;
  bool viewDestroyed = false;
  bool tornDownBeforeRelease = false;
};

// Builds a server player record. Field1 carries the uid, Field3 the character id and Field5 the
// team. Two calls with the same arguments give interchangeable records: a leave can be sent with a
// freshly built one and still finds the player who was loaded from another.
PlayerBattleRecord Record(uint32_t uid, uint8_t characterId, int team) {
  PlayerBattleRecord r;
  net::NetU32 u;
  u.SetValue(uid);
  r.Field1 = u;
  r.Field3.SetValue(characterId);
  r.Field5 = static_cast<net::BattleMessage67Enum>(team);
  r.Field8.SetValue(1);
  return r;
}

// Sets up a session whose characters and agents are the fakes above. The session gets raw pointers
// while the two vectors here keep ownership, so the fakes outlive their removal from the battle
// and can be inspected afterwards.
class BattleStartTest : public BattleFixture {
 protected:
  BattleStartTest() {
    auto table = std::make_shared<config::CharacterTable>();
    config::CharacterRow row;
    row.SetColumn0(1);
    table->SetRows({row});
    config::ConfigTables::SetCharacterTable(table);
    auto& holder = net::ConnectionHolder::GetInstance();
    // The connection holder is a singleton that outlives a single test, so it is initialised only
    // when an earlier test has not done so already.
    if (!holder.GetSessionInfo()) holder.Init();
    // Uid 100 on team 1 makes the player built by Record(100, 1, 1) the local one; the other uids
    // become remote players.
    holder.GetSessionInfo()->SetPlayerId(100);
    holder.GetSessionInfo()->SetTeamId(1);
    Context().SetSession(&Session());
    DelayedCall::Clear();
    // Both hooks capture this, so they may not outlive the fixture. The destructor replaces them
    // with empty ones.
    BattleSession::SetCharacterHooks(
        {[this](std::unique_ptr<CharacterSpawnInfo> info, bool remote) -> IBattleCharacter* {
           // A refused character is not stored, and its spawn info is destroyed with the
           // parameter. This is how a test makes one player's creation fail.
           if (info->GetCharacterId() == failing) return nullptr;
           // The vector holds pointers, so the raw pointer given to the session stays valid when
           // the vector grows.
           characters.push_back(std::make_unique<FakeCharacter>(std::move(info), remote));
           return characters.back().get();
         },
         [this](CharacterHooks::AgentKind kind, IBattleCharacter* c, const engine::Ref<engine::GameObject>&,
                const std::string& name) -> IBattleAgent* {
           agents.push_back(std::make_unique<FakeAgent>(kind, c, name));
           return agents.back().get();
         }});
  }
  // The body of the destructor runs before the members are destroyed, so the timeline and the
  // session let go of the fakes while those still exist. Hooks and config tables are static and
  // are reset so that the next test starts without them.
  ~BattleStartTest() override {
    Session().ClearTimeline();
    Session().Release();
    BattleSession::SetCharacterHooks({});
    DelayedCall::Clear();
    config::ConfigTables::Clear();
  }
  // Searches in creation order, so the earliest character with the id wins, and gives null when
  // none was made. Removed players are still found, since the vector keeps them until a test
  // erases them.
  FakeCharacter* CharacterOf(int id) {
    for (auto& c : characters) {
      if (c->GetCharacterId() == id) return c.get();
    }
    return nullptr;
  }
  /// Loads a battle of local 1 (uid 100) and 2 on team 1 against 3 on team 2.
  std::vector<std::string> Load() {
    net::BattleMessage1006Fields start;
    start.Field6 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(100, 1, 1), Record(101, 2, 1)});
    start.Field7 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(200, 3, 2)});
    std::vector<std::string> steps;
    // The listener refers to a local of this method, so the sequence must not start further steps
    // once Load has returned.
    sequence.AddStepStarted(Callback<std::string>([&steps](std::string name) { steps.push_back(name); }));
    Context().Begin(start, nullptr, sequence);
    // The bound of 20 updates keeps a sequence that never finishes from hanging the test; a full
    // load here has seven steps.
    for (int i = 0; i < 20 && !sequence.IsFinished(); ++i) sequence.Update();
    return steps;
  }
  // Gives null while the battle has no local agent.
  FakeAgent* LocalAgent() { return dynamic_cast<FakeAgent*>(Context().GetLocalAgent()); }

  StepSequence sequence;
  // Filled by a RecordingCommand when it runs; an empty log therefore proves that a held command
  // was never executed.
  std::vector<std::string> commandLog;
  // Record takes the character id as a uint8_t, so -1 matches no player and by default every
  // creation succeeds.
  int failing = -1;
  // Declared before agents and so destroyed after them, because agents hold raw pointers to these
  // characters.
  std::vector<std::unique_ptr<FakeCharacter>> characters;
  std::vector<std::unique_ptr<FakeAgent>> agents;
};

TEST_F(BattleStartTest, LoadingRunsTheCommonStepsThenOneStepPerPlayerAndAFailedCharacterGetsNoAgent) {
  // Must be set before Load, since the hook reads it while the character steps run.
  failing = 2;
  const std::vector<std::string> steps = Load();
  // Four common steps and three players make seven. The failing player still has its step, so a
  // failure does not shorten or stop the sequence.
  EXPECT_EQ(steps, (std::vector<std::string>{"SceneContent", "SoundBanks", "HiddenPrefab", "ModeContent",
                                             "LocalCharacter", "RemoteCharacter", "RemoteCharacter"}));
  EXPECT_TRUE(sequence.IsFinished());
  // The local player id is the character id 1, not the uid 100.
  EXPECT_EQ(Session().GetLocalPlayerId(), 1);
  ASSERT_NE(LocalAgent(), nullptr);
  EXPECT_EQ(LocalAgent()->name, BattleSession::kLocalAgentName);
  EXPECT_EQ(LocalAgent()->initialised, 1);
  // The local player has a second agent, the proxy, next to the one that plays.
  auto* proxy = dynamic_cast<FakeAgent*>(Context().GetLocalProxy());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->kind, CharacterHooks::AgentKind::kLocalProxy);
  EXPECT_FALSE(proxy->object->activeSelf()) << "the proxy is parked";
  // The players map leaves out the local agent: of players 1, 2 and 3 only 3 remains, as 2 has no
  // character.
  ASSERT_EQ(Context().GetPlayers().size(), 1u) << "character 2 failed: no agent";
  EXPECT_EQ(Context().GetPlayers().count(3), 1u);
  EXPECT_EQ(Session().GetCharacters().Count(), 2);
  EXPECT_FALSE(CharacterOf(1)->remote);
  EXPECT_TRUE(CharacterOf(3)->remote);
  EXPECT_TRUE(CharacterOf(3)->info->IsEnemy);
  ASSERT_NE(Session().GetCameraPose(), nullptr);
  EXPECT_FLOAT_EQ(Session().GetCameraPose()->nearClipPlane,
                  settings::BattleSettings::GetInstance().BattleStart.CameraNearClip);
  EXPECT_EQ(BattleManager::GetInstance()->GetSession(), &Session());
}

// The sequences are not updated here: Begin alone has to set or clear the value, before any
// loading step runs.
TEST_F(BattleStartTest, TheStartsModeValueBecomesTheContextsAndAStartWithoutOneClearsIt) {
  net::BattleMessage1006Fields start;
  start.Field6 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(100, 1, 1)});
  start.Field5 = net::NetU32();
  start.Field5->SetValue(1);
  Context().Begin(start, nullptr, sequence);
  EXPECT_EQ(Context().GetOptionalInt(), std::optional<int32_t>(1));
  // Each Begin gets a sequence of its own, so the second start does not add its steps to the first
  // one's.
  StepSequence again;
  start.Field5.reset();
  Context().Begin(start, nullptr, again);
  EXPECT_FALSE(Context().GetOptionalInt().has_value()) << "no value from an earlier start survives";
}

TEST_F(BattleStartTest, TheStartsBattleModeIsKeptInTheTeamRegistryForTheResultScreens) {
  auto modes = std::make_shared<config::BattleModeTable>();
  config::BattleModeRow row;
  row.SetColumn0(7);
  modes->SetRows({row});
  config::ConfigTables::SetBattleModeTable(modes);
  util::TeamRegistry teams;
  session::AppHooks::MatchFlowHooks hooks;
  // The hook hands out the address of a local, which is why the hooks are emptied again at the end
  // of the test, before teams goes out of scope.
  hooks.teamRegistry = [&teams] { return &teams; };
  session::AppHooks::SetMatchFlowHooks(hooks);
  net::BattleMessage1006Fields start;
  start.Field6 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(100, 1, 1)});
  start.Field3.SetValue(7);
  Context().Begin(start, nullptr, sequence);
  EXPECT_EQ(teams.GetMode(), 7) << "readable after the session is gone";
  start.Field3.SetValue(99);  // no such mode: none, not the last battle's
  StepSequence again;
  // Mode 99 has no row in the table, so the registry falls back to 0 rather than keeping 7.
  Context().Begin(start, nullptr, again);
  EXPECT_EQ(teams.GetMode(), 0);
  session::AppHooks::SetMatchFlowHooks({});
}

TEST_F(BattleStartTest, APlayerWithADoubledCharacterIdGetsNoSecondCharacter) {
  net::BattleMessage1006Fields start;
  start.Field6 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(100, 1, 1), Record(101, 2, 1)});
  // Uid 200 asks for character id 2, which uid 101 already holds. The clash is across teams, so
  // ids have to be unique in the whole battle and not just within a side.
  start.Field7 = net::NetArray<PlayerBattleRecord>(std::vector<PlayerBattleRecord>{Record(200, 2, 2)});
  kestrel::testing::LogCapture log;
  Context().Begin(start, nullptr, sequence);
  for (int i = 0; i < 20 && !sequence.IsFinished(); ++i) sequence.Update();
  // Three records give two characters: ids 1 and 2. The third player is skipped with one logged
  // error and loading goes on.
  EXPECT_EQ(Session().GetCharacters().Count(), 2);
  ASSERT_NE(CharacterOf(2), nullptr);
  EXPECT_EQ(CharacterOf(2)->info->GetPlayerUid(), 101u) << "the first player with the id keeps it";
  EXPECT_EQ(log.Count(engine::LogType::Error, "doubled"), 1u) << log.Dump();
}

TEST_F(BattleStartTest, TheFirstStartMessageStartsTheBattleAndLaterOnesStartRoundsWithoutCatchUp) {
  Load();
  int started = 0;
  Context().BattleStarted.Add([&started] { ++started; });
  // The application hears of the start with the manager in place (it gives it its round-end presenter).
  int installs = 0;
  BattleAppHooks app;
  // The check sits inside the hook because only there can the order be seen: the hook has to run
  // while started is still 0, before the BattleStarted listener has counted.
  app.battleStarted = [&] {
    ++installs;
    EXPECT_EQ(started, 0) << "before the manager announces the start";
  };
  BattleSession::SetAppHooks(app);
  // Clears the hooks on every way out of the test, including an ASSERT that returns early. The
  // lambda refers to locals and must not be called after them.
  struct ResetHooks {
    ~ResetHooks() { BattleSession::SetAppHooks({}); }
  } resetHooks;
  // The message carries milliseconds while the session's clock runs in seconds, so 5000 becomes
  // 5.0.
  Session().OnStartMessage(5000);
  EXPECT_EQ(installs, 1);
  EXPECT_TRUE(Session().IsStarted());
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_FLOAT_EQ(Session().GetNow(), 5.0f);
  EXPECT_EQ(Session().GetFocusTarget(), LocalAgent());
  EXPECT_EQ(LocalAgent()->enters, 1);
  // The first pair of parentheses fetches the provider, the second calls it.
  EXPECT_EQ(Context().GetFocusProvider()(), LocalAgent());
  EXPECT_EQ(started, 1);
  ASSERT_EQ(Context().GetPublishedParticipants().size(), 3u);
  EXPECT_EQ(Context().GetPublishedParticipants().back()->GetObjectId(), CharacterOf(1)->info->ObjectId.value)
      << "the local player's record last";
  EXPECT_EQ(Context().GetPublishedParticipants().back()->GetAgent(), static_cast<IParticipantQueries*>(LocalAgent()));
  {
    // The record follows the battle's local agent: once that one is gone it answers none, never the freed one.
    ParticipantInfo& own = *Context().GetPublishedParticipants().back();
    // Kept so that it can be put back below; the later checks and the end of the battle need the
    // local agent in place.
    IBattleAgent* local = Context().GetLocalAgent();
    Context().SetLocalAgent(nullptr);
    EXPECT_EQ(own.GetAgent(), nullptr);
    // Forwarding calls need an agent behind the record, and without one they throw instead of
    // returning a default.
    EXPECT_THROW(own.Forward1(), std::logic_error);
    Context().SetLocalAgent(local);
    EXPECT_EQ(own.GetAgent(), static_cast<IParticipantQueries*>(LocalAgent()));
  }
  ASSERT_EQ(Session().GetPlayerEntries().size(), 3u);
  EXPECT_EQ(Session().GetPlayerEntries().back().id, CharacterOf(1)->info->ObjectId) << "the local player last";
  for (auto& agent : agents) {
    // Restricted to remote agents, since the vector also holds the local agent and its proxy.
    if (agent->kind == CharacterHooks::AgentKind::kRemote) EXPECT_EQ(agent->started, 1);
  }
  ASSERT_NE(Context().GetCameraTargetRecord(), nullptr);
  EXPECT_EQ(Context().GetCameraTargetRecord()->kind, 1);
  EXPECT_EQ(Context().GetCameraTargetRecord()->characterId, 1);
  EXPECT_FALSE(Context().GetCameraTargetRecord()->remote);

  // 39 frames of 0.1 s come to 3.9 s, just short of the 4 s delay. The next frame of 0.2 s takes
  // it to 4.1 s, so neither check rests on a sum that lands exactly on the limit.
  for (int i = 0; i < 39; ++i) {
    driver.Frame(0.1);
    // The delayed calls are ticked by hand after each frame, because advancing the driver is a
    // separate step in this test.
    DelayedCall::Tick();
  }
  EXPECT_FALSE(Session().GetSequenceDone());
  driver.Frame(0.2);
  DelayedCall::Tick();
  EXPECT_TRUE(Session().GetSequenceDone()) << "4 s for team 1";

  // A final-kill replay holds a received command for its catch-up; the round start drops the replay.
  Session().SetState(BattleSession::kReplaying);
  // In the replaying state the command is held instead of run, so it would reach commandLog only
  // through a catch-up.
  Session().SubmitRemote(testing::RecordingCommand::Make(&commandLog, "c"));
  InputState::GetInstance().AutoMoveLock = 1;
  // The second start message in the same battle. The clock is set from it again, 9000 to 9.0 s,
  // but neither BattleStarted nor the application hook fires a second time.
  Session().OnStartMessage(9000);
  EXPECT_EQ(InputState::GetInstance().AutoMoveLock, 0) << "the last round's locked run ends with it";
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_FLOAT_EQ(Session().GetNow(), 9.0f);
  EXPECT_FLOAT_EQ(Session().GetBattleStartElapsed(), 9.0f);
  EXPECT_EQ(started, 1) << "a round start is not a battle start";
  EXPECT_EQ(installs, 1);
  EXPECT_TRUE(commandLog.empty()) << "no catch-up";
  EXPECT_EQ(net::ConnectionHolder::GetInstance().GetStage(), 3);
}

TEST_F(BattleStartTest, JoiningPlayersAreRemoteAndLeavingOnesLoseAgentAndRegistration) {
  Load();
  // Three characters are loaded; the two joins make five and the one leave brings it down to four,
  // hence before + 2 and then before + 1.
  const int before = Session().GetCharacters().Count();
  const PlayerBattleRecord ally = Record(300, 4, 1), enemy = Record(301, 5, 2);
  // The local agent is on team 1, so character 4 of team 1 is no enemy and character 5 of team 2
  // is one.
  Session().AddJoinedPlayers({&ally, &enemy});
  ASSERT_NE(CharacterOf(4), nullptr);
  EXPECT_TRUE(CharacterOf(4)->remote);
  EXPECT_FALSE(CharacterOf(4)->info->IsEnemy) << "same team as the local agent";
  EXPECT_TRUE(CharacterOf(5)->info->IsEnemy);
  EXPECT_TRUE(CharacterOf(4)->itemsEnabled);
  EXPECT_EQ(Context().GetPlayers().count(5), 1u);
  EXPECT_EQ(Session().GetCharacters().Count(), before + 2);

  // Fetched before the removal, since the map has no entry for the player afterwards. The object
  // itself stays alive in the fixture's vector.
  auto* agent4 = dynamic_cast<FakeAgent*>(Context().GetPlayers()[4]);
  const PlayerBattleRecord unknown = Record(900, 9, 2);
  kestrel::testing::LogCapture capture;
  // One call with a known and an unknown player: the unknown one logs a single error and does not
  // keep the other from being removed.
  Session().RemoveLeftPlayers({&ally, &unknown});
  EXPECT_EQ(capture.Errors(), 1u) << "the player without a character is logged";
  EXPECT_EQ(Context().GetPlayers().count(4), 0u);
  // The agent lets go of the character before its registration releases it (its items with it).
  EXPECT_TRUE(agent4->tornDownBeforeRelease);
  EXPECT_TRUE(CharacterOf(4)->released);
  EXPECT_TRUE(agent4->viewDestroyed) << "an agent still live after its teardown has its view destroyed";
  EXPECT_TRUE(CharacterOf(4)->agentCleared);
  EXPECT_EQ(Session().GetCharacters().Count(), before + 1);
}

/// A recorded join whose undo removes the joined players, as the replayed join does.
class JoinUndoCommand final : public PooledCommand<JoinUndoCommand> {
 public:
  // Returns this, so that a pooled command can be fetched, filled and handed on in one expression.
  // The record is kept by pointer and has to outlive the command's use.
  JoinUndoCommand* Init(BattleSession* session, const PlayerBattleRecord* record) {
    session_ = session;
    record_ = record;
    return this;
  }
  // Does nothing, because the test adds the player itself before it records this command. Only the
  // undo matters here.
  void Execute() override {}
  void PrepareReplay() override { session_->RemoveLeftPlayers({record_}); }

 private:
  BattleSession* session_ = nullptr;
  const PlayerBattleRecord* record_ = nullptr;
};

TEST_F(BattleStartTest, ARemovedPlayersRecordedAndQueuedCommandsAreDroppedBeforeItsItemsAreFreed) {
  Load();
  const PlayerBattleRecord joined = Record(300, 4, 1);
  Session().AddJoinedPlayers({&joined});
  FakeCharacter* character = CharacterOf(4);
  ASSERT_NE(character, nullptr);
  FakeItem other;
  CommandTimeline& timeline = Session().GetTimeline();
  // The time is set before the command is recorded, as the rewind below picks commands by it.
  auto record = [&](ITimelineCommand* command, float time) {
    command->SetTime(time);
    timeline.ExecuteAndRecord(command);
  };
  record(JoinUndoCommand::Get()->Init(&Session(), &joined), 1);
  record(SetIntBCommand::Get()->Init(&character->item, 5), 2);
  record(SetIntBCommand::Get()->Init(character, 6), 2);
  record(SetIntBCommand::Get()->Init(&other, 7), 3);
  // Scheduled for time 50 and not run, so the item still holds 5 when it is checked below.
  auto* queued = SetIntBCommand::Get()->Init(&character->item, 8);
  queued->SetTime(50);
  timeline.Schedule(queued);
  ASSERT_EQ(character->item.value, 5);

  // The rewind undoes newest first: the join's undo removes the player while its commands are still listed.
  kestrel::testing::LogCapture capture;
  // Rewinding to 0 undoes everything: the command on other at 3, the two of player 4 at 2, then
  // the join at 1, whose undo removes the player. Three commands are dropped with it: the recorded
  // ones on the item and on the character, and the queued one on the item.
  timeline.BeginReplay([](ITimelineCommand&) {}, 0);
  EXPECT_EQ(capture.Count("dropped 3 commands of the removed player 4"), 1u) << capture.Dump();
  EXPECT_EQ(capture.Errors(), 0u);
  EXPECT_EQ(other.value, 0) << "the other object's command was undone";
  // Really frees the character and the item inside it. From here on a command that still pointed
  // at either would touch freed memory.
  std::erase_if(characters, [](const auto& c) { return c->GetCharacterId() == 4; });

  // Replaying and a later rewind never reach the freed item; the rest of the history replays as before.
  timeline.PlayReplayUntil(10);
  EXPECT_EQ(other.value, 7);
  EXPECT_EQ(timeline.ReplayCount(), 0);
  // Five commands were made: four recorded and one queued. With three dropped, the join and the
  // one on other remain.
  EXPECT_EQ(timeline.HistoryCount(), 2) << "the join and the other object's command";
  EXPECT_EQ(timeline.PendingCount(), 0);
  // Rewinds only to 2, so the command at 3 is undone but the join at 1 is not, and the removal
  // does not run a second time on a character that is gone.
  timeline.BeginReplay([](ITimelineCommand&) {}, 2);
  EXPECT_EQ(other.value, 0);
  timeline.EndReplay([](ITimelineCommand&) {});
  EXPECT_EQ(other.value, 7);
}

/// A recorded join as the server's message runs it: adds the players, and its undo takes them out again.
class JoinCommand final : public PooledCommand<JoinCommand> {
 public:
  JoinCommand* Init(BattleSession* session, const PlayerBattleRecord* record) {
    session_ = session;
    record_ = record;
    return this;
  }
  // Runs once when the command is recorded and again in every catch-up. On those later runs the
  // session must bring back the player it held out instead of making a new one.
  void Execute() override { session_->AddJoinedPlayers({record_}); }
  void PrepareReplay() override { session_->RemoveLeftPlayers({record_}); }

 private:
  BattleSession* session_ = nullptr;
  const PlayerBattleRecord* record_ = nullptr;
};

// Unlike the test before, the rewind goes through the session's StartReplay. The join's undo then
// holds the player out instead of removing it for good, so its character, agent and commands
// survive.
TEST_F(BattleStartTest, ReplaysOverAJoinHoldThePlayerOutAndEachReplaysItsCommandsOnTheSameCharacter) {
  Load();
  Session().OnStartMessage(5000);
  const PlayerBattleRecord joined = Record(300, 4, 1);
  CommandTimeline& timeline = Session().GetTimeline();
  auto record = [&](ITimelineCommand* command) {
    // The clock does not move between the calls, so all three commands carry the same time. Only
    // the recording order puts the join first: it is undone last and replayed first.
    command->SetTime(Session().GetNow());
    timeline.ExecuteAndRecord(command);
  };
  record(JoinCommand::Get()->Init(&Session(), &joined));
  FakeCharacter* character = CharacterOf(4);
  ASSERT_NE(character, nullptr);
  // Kept to compare by address later: the replay has to return this very agent, not an equal one.
  IBattleAgent* agent = Context().GetPlayers()[4];
  ASSERT_NE(agent, nullptr);
  record(SetIntBCommand::Get()->Init(&character->item, 5));
  record(SetIntBCommand::Get()->Init(character, 6));
  const int characterCount = Session().GetCharacters().Count();

  kestrel::testing::LogCapture capture;
  // The second pass shows that the first left the history whole; a command dropped in the first
  // replay would be missing in the second.
  for (int replay = 1; replay <= 2; ++replay) {
    SCOPED_TRACE("replay " + std::to_string(replay));
    Session().StartReplay(nullptr, nullptr, 5);
    EXPECT_EQ(character->item.value, 0) << "undone before the join";
    EXPECT_EQ(Context().GetPlayers().count(4), 0u) << "out of the battle before its join";
    EXPECT_EQ(Session().HeldJoinerCount(), 1);
    // Being held out is not leaving: the character is neither released nor cut off from its agent,
    // so the same pair can go back in.
    EXPECT_FALSE(character->released);
    EXPECT_FALSE(character->agentCleared);
    Session().EndReplay();
    EXPECT_EQ(Session().HeldJoinerCount(), 0);
    EXPECT_EQ(character->item.value, 5) << "the player's commands replayed";
    EXPECT_EQ(character->intB, 6);
    EXPECT_EQ(Context().GetPlayers()[4], agent) << "the same agent is back";
    EXPECT_EQ(Session().GetCharacters().Count(), characterCount) << "no second character";
    EXPECT_EQ(timeline.HistoryCount(), 3) << "nothing dropped";
  }
  // Counts what the creation hook made. One entry with id 4 means that the hook ran once for the
  // player, however often the join was replayed.
  EXPECT_EQ(std::count_if(characters.begin(), characters.end(), [](const auto& c) { return c->GetCharacterId() == 4; }),
            1);

  // A round start that cuts the replay off before the join replays still has the player in the battle.
  Session().StartReplay(nullptr, nullptr, 5);
  ASSERT_EQ(Session().HeldJoinerCount(), 1);
  // The start message ends the replay without EndReplay. A joiner still held out at that point has
  // to be put back, or the new round would begin without the player.
  Session().OnStartMessage(9000);
  EXPECT_EQ(Session().HeldJoinerCount(), 0);
  EXPECT_EQ(Context().GetPlayers()[4], agent);
  EXPECT_EQ(capture.Errors(), 0u) << capture.Dump();
}

TEST_F(BattleStartTest, TheStartListsEveryParticipantAndALeaverGoesGoneWithoutReachingItsFreedCharacter) {
  Load();
  // Set before the start message so that the state code below, 3 for a blocked character, can be
  // told from the 0 of one in play.
  CharacterOf(2)->blocked = true;
  Session().OnStartMessage(5000);
  // A copy, not a reference: the list shrinks and grows again below and is then compared with this
  // original order.
  const std::vector<IBattleParticipant*> players = Context().GetListenerList();
  const auto& records = Context().GetPublishedParticipants();
  ASSERT_EQ(players.size(), records.size());
  ASSERT_EQ(players.size(), 3u);
  for (size_t i = 0; i < players.size(); ++i) {
    EXPECT_EQ(players[i]->GetPackedId().value, records[i]->GetObjectId()) << "the records' order";
    EXPECT_EQ(players[i]->GetSide(), records[i]->GetTeamId());
    EXPECT_EQ(players[i]->GetUid(), records[i]->GetPlayerUid());
    EXPECT_FALSE(players[i]->IsGone());
  }
  IBattleParticipant* enemy = nullptr;
  for (IBattleParticipant* p : players) {
    if (p->GetPackedId().value == CharacterOf(3)->info->ObjectId.value) enemy = p;
    if (p->GetPackedId().value == CharacterOf(2)->info->ObjectId.value) EXPECT_EQ(p->GetStateCode(), 3) << "down";
  }
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->GetSide(), 2);
  EXPECT_EQ(enemy->GetStateCode(), 0);
  EXPECT_EQ(enemy->GetPosition(), engine::Vector3(1, 1.7f, 2)) << "the markers stand at the character's marker point";

  // The enemy leaves; its character and agent are then freed while views may still hold its entry.
  const PlayerBattleRecord left = Record(200, 3, 2);
  // The record was built anew with the values of the loaded player, so the match is made by its
  // contents and not by its address.
  Session().RemoveLeftPlayers({&left});
  EXPECT_EQ(Context().GetListenerList().size(), 2u);
  EXPECT_EQ(std::count(Context().GetListenerList().begin(), Context().GetListenerList().end(), enemy), 0);
  // The entry was taken out of the list but still exists, which is the point: a view that kept the
  // pointer may go on asking it.
  const auto& record = static_cast<ParticipantEntry*>(enemy)->GetRecord();
  EXPECT_EQ(record->GetCharacter(), nullptr);
  EXPECT_EQ(record->GetAgent(), nullptr);
  // Agents go first because the condition reads the id through the agent's character. Freeing the
  // characters before this line would make it follow a dangling pointer.
  std::erase_if(agents, [](const auto& a) { return a->character && a->character->GetCharacterId() == 3; });
  std::erase_if(characters, [](const auto& c) { return c->GetCharacterId() == 3; });
  EXPECT_TRUE(enemy->IsGone());
  // With its character freed, the entry answers from defaults, state 0 and the zero position,
  // instead of following the old pointer.
  EXPECT_EQ(enemy->GetStateCode(), 0);
  EXPECT_EQ(enemy->GetPosition(), engine::Vector3());
  EXPECT_FALSE(record->IsDead());
  EXPECT_FALSE(BattlePlayerList::Leave(Context(), nullptr));

  // A replay's catch-up adds the player again: the same entry follows the new character, in its place.
  Session().AddJoinedPlayers({&left});
  ASSERT_EQ(Context().GetListenerList().size(), 3u);
  // Compares pointers, so both the position and the identity of the entries must match: the
  // returning player gets its old entry back instead of a new one at the end.
  EXPECT_EQ(Context().GetListenerList(), players) << "the start's order";
  EXPECT_FALSE(enemy->IsGone());
  EXPECT_EQ(record->GetCharacter(), CharacterOf(3));
  EXPECT_EQ(record->GetAgent(), static_cast<IParticipantQueries*>(dynamic_cast<FakeAgent*>(Context().GetPlayers()[3])));
  EXPECT_EQ(BattlePlayerList::LastLeft(), 0);
  // Character 6 was not there at the start. It joins the battle but is not added to the list,
  // which stays at three.
  const PlayerBattleRecord late = Record(202, 6, 2);
  Session().AddJoinedPlayers({&late});
  EXPECT_EQ(Context().GetListenerList().size(), 3u) << "the list is the start's players";

  // A second fill in the same battle lists the records again and keeps the old entries sound.
  BattlePlayerList::Fill(Context());
  EXPECT_EQ(Context().GetListenerList().size(), Context().GetPublishedParticipants().size());
  // Fill makes new entries, so the old pointer is no longer listed, yet it has to stay valid
  // within the battle.
  EXPECT_EQ(std::count(Context().GetListenerList().begin(), Context().GetListenerList().end(), enemy), 0);
  EXPECT_EQ(enemy->GetSide(), 2) << "an earlier entry still answers";
}

TEST_F(BattleStartTest, ThePiecePoolHoldsExactlyFiftyAfterEachPrewarm) {
  Session().PrewarmPool();
  // Called twice on purpose: the pool must end at 50 and not at 100.
  Session().PrewarmPool();
  EXPECT_EQ(BattleManager::GetInstance()->piecePool.size(), 50u);
  for (auto& piece : BattleManager::GetInstance()->piecePool) EXPECT_FALSE(piece->activeSelf());
}

TEST_F(BattleStartTest, TheRosterWatchesTheLocalAgentFirstAndIsKept) {
  EXPECT_EQ(BattleSession::GetOrCreateRoster(), nullptr) << "no local agent yet";
  Load();
  auto roster = BattleSession::GetOrCreateRoster();
  ASSERT_NE(roster, nullptr);
  // The roster starts on the local player, character 1, and Advance moves on to its mate, 2.
  // Character 3 is on the other side and is not in the list.
  EXPECT_EQ(roster->GetWatchedId(), 1);
  EXPECT_EQ(roster->GetPlayers().size(), 2u) << "the local player and its mate, not the other side's player";
  EXPECT_EQ(roster->Advance(), 2);
  // Compares the same object: a second call must not build a new roster and lose the watched
  // player.
  EXPECT_EQ(BattleSession::GetOrCreateRoster(), roster);
}

// The number only serves to make a separate type of each view, because views are bound and
// registered by type.
template <int Id>
class NumberedView : public ui::BaseView {
 public:
  // Swallows messages, since these tests look at visibility only.
  void OnMessage(ui::BaseView*, const ui::ViewArgs&) override {}
};

TEST_F(BattleStartTest, WatchingTheRosterSwitchesTheSpectateViewOnAndOff) {
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  // The type map is global, so bindings left by other tests are removed before this one adds its
  // own.
  ui::ViewTypeMap::Clear();
  // The spectate view is entry 20 of the view table; entries 6, 13, 17 and 26 are refreshed or hidden.
  constexpr int kSpectateView = 19;
  ui::ViewTypeMap::Bind<NumberedView<kSpectateView>>(kSpectateView);
  views.RegisterView<NumberedView<kSpectateView>>("Spectate");
  // Ids count from zero while the entries named above count from one: entry 6 is id 5, 13 is 12,
  // 17 is 16 and 26 is 25.
  ui::ViewTypeMap::Bind<NumberedView<5>>(5);
  ui::ViewTypeMap::Bind<NumberedView<12>>(12);
  ui::ViewTypeMap::Bind<NumberedView<16>>(16);
  ui::ViewTypeMap::Bind<NumberedView<25>>(25);
  views.RegisterView<NumberedView<5>>("Mode");
  views.RegisterView<NumberedView<12>>("Hidden12");
  views.RegisterView<NumberedView<16>>("Hidden16");
  views.RegisterView<NumberedView<25>>("Hidden25");
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  Load();
  // Gives the session a focus to leave, so that the switch to the roster is a real change, and the
  // same call further down leads back to it.
  Session().FocusLocalAgent();
  Session().WatchSpectatorRoster();
  EXPECT_TRUE(Context().IsObserving());
  EXPECT_TRUE(ui::ViewCommands::IsVisible(kSpectateView));
  Session().FocusLocalAgent();
  EXPECT_FALSE(ui::ViewCommands::IsVisible(kSpectateView)) << "leaving the roster hides the view";
  // Views are closed while the command target and the type map are still in place; after that the
  // global state is emptied for the next test.
  views.CloseAll(nullptr);
  ui::ViewCommands::SetTarget(nullptr);
  ui::ViewTypeMap::Clear();
}

TEST_F(BattleStartTest, WithEveryoneOutOfPlayTheRosterShowsTheSessionsDeathCamera) {
  Load();
  // The roster holds only players 1 and 2. Player 3 is blocked as well, so that nobody in the
  // battle is left in play.
  for (int id : {1, 2, 3}) CharacterOf(id)->blocked = true;
  Session().WatchSpectatorRoster();
  auto roster = BattleManager::GetInstance()->GetSpectatorRoster();
  ASSERT_NE(roster, nullptr);
  DeathCamera& camera = BattleManager::GetInstance()->GetDeathCamera();
  EXPECT_TRUE(camera.IsRunning());
  EXPECT_EQ(roster->GetCameraTarget(), &camera);
  // The roster decides its target anew on each request, so bringing player 1 back is enough to end
  // the death camera's turn, with no further focus change.
  CharacterOf(1)->blocked = false;
  EXPECT_NE(roster->GetCameraTarget(), &camera) << "a watched player in play shows its own view";
  Session().SetFocus(nullptr);
}

TEST_F(BattleStartTest, FocusChangesEnterExitAndReattachOnlyOnRealChanges) {
  platform::testing::ScopedSoundStandIn sound;
  Load();
  FakeAgent& a = *LocalAgent();
  // These extra agents are locals of the test and are not owned by the fixture, so the session
  // must not be left focused on them when it ends.
  FakeAgent b(CharacterHooks::AgentKind::kRemote, CharacterOf(3), "b");
  b.target = &a;  // the same camera target
  int changes = 0;
  Context().FocusChanged.Add([&changes](IFocusTarget*, IFocusTarget*) { ++changes; });

  Session().SetFocus(&a);
  // Repeats the current focus: it may neither enter again nor be announced, so both counters stay
  // at 1.
  Session().SetFocus(&a);
  EXPECT_EQ(a.enters, 1);
  EXPECT_EQ(changes, 1);
  Session().SetFocus(&b);
  EXPECT_EQ(a.exits, 1);
  EXPECT_EQ(Session().GetPreviousFocus(), &a);
  // The focus moved from a to b, but both answer a as camera target. The single attach is the one
  // from the first SetFocus.
  EXPECT_EQ(a.attaches, 1) << "same target: no re-attach";
  EXPECT_EQ(a.detaches, 0);
  EXPECT_TRUE(Context().GetCameraTargetRecord()->remote) << "the focus is not the local agent";

  FakeAgent device(CharacterHooks::AgentKind::kRemote, nullptr, "device");
  // The view kind describes the camera target and the focus kind the focus. Both are set to the
  // device value because the record's kind and its remote flag are checked separately.
  device.viewKind = ICameraTarget::kDeviceView;
  device.focusKind = ICameraTarget::kDeviceView;
  Session().SetFocus(&device);
  EXPECT_EQ(Context().GetCameraTargetRecord()->kind, 2);
  EXPECT_EQ(Context().GetCameraTargetRecord()->packedId, ecs::PackedId(77));
  EXPECT_FALSE(Context().GetCameraTargetRecord()->remote) << "the focus is of the device's view kind";
  Session().SetFocus(&a);
  // The sounds belong to entering and leaving a device focus. The test goes into one once and out
  // of it once, so each is expected a single time; the moves between a and b add none.
  const uint32_t leave = platform::SoundEventIds::Get(701), enter = platform::SoundEventIds::Get(700);
  // Taken after the last focus change that is counted; the SetFocus(nullptr) at the end lies
  // outside it.
  const auto posted = sound.standIn->posted();
  auto count = [&posted](uint32_t id) {
    return std::count_if(posted.begin(), posted.end(), [id](const auto& p) { return p.eventId == id; });
  };
  EXPECT_EQ(count(enter), 1);
  EXPECT_EQ(count(leave), 1);
  EXPECT_EQ(Context().GetCameraTargetRecord()->kind, 1);
  // Moves the session's focus off before b and device are destroyed at the end of this scope,
  // ahead of the fixture's own cleanup.
  Session().SetFocus(nullptr);
}

}  // namespace
}  // namespace kestrel::battle

namespace kestrel::battle {
namespace {

// Has a type of its own so that it can be bound to the scene view's id.
class SceneView : public ui::BaseView {};

// A device with a fixed pose and view value. The session holds it by pointer while it is focused,
// so it has to outlive that focus.
struct Drone final : IFocusDevice {
  Drone(engine::Vector3 p, engine::Quaternion r, int v) : position(p), rotation(r), view(v) {}
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  int view = 0;
  engine::Vector3 GetFocusPosition() const override { return position; }
  engine::Quaternion GetFocusRotation() const override { return rotation; }
  int GetFocusViewValue() const override { return view; }
};

TEST_F(BattleStartTest, ADeviceFocusFollowsTheDeviceAndEndsWhenTheFocusMovesOn) {
  platform::testing::ScopedSoundStandIn sound;
  Load();
  ASSERT_NE(Session().GetCameraPose(), nullptr);
  // A turn of 90 degrees about y takes the forward direction from +z to +x, which is why the x of
  // GetForward is expected near 1 below. The tolerance there covers the rounding of the rotation.
  Drone first({1, 2, 3}, engine::Quaternion::Euler(0, 90, 0), 4);
  Session().FocusDevice(&first);
  DeviceFocus* focus = Session().GetDeviceFocus();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(Session().GetFocusTarget(), focus);
  EXPECT_TRUE(focus->IsDeviceFocus());
  EXPECT_EQ(focus->GetViewValue(), 4);
  EXPECT_EQ(Context().GetCameraTargetRecord()->kind, ICameraTarget::kDeviceView);
  EXPECT_FLOAT_EQ(Session().GetCameraPose()->position.y, 2) << "the camera takes the device's pose";
  EXPECT_NEAR(focus->GetForward()->x, 1, 1e-5);

  Drone second({5, 0, 0}, engine::Quaternion::identity(), 1);
  // Replacing the device ends the first DeviceFocus, so the pointer taken above is not used any
  // more and the session is asked again.
  Session().FocusDevice(&second);
  ASSERT_NE(Session().GetDeviceFocus(), nullptr);
  EXPECT_EQ(Session().GetDeviceFocus()->GetViewValue(), 1) << "a second device replaces the first";
  // The ended focus would otherwise be kept as a pointer to something that no longer exists, so
  // none is reported.
  EXPECT_EQ(Session().GetPreviousFocus(), nullptr) << "the ended focus is not kept as the previous one";

  Session().SetFocus(LocalAgent());
  EXPECT_EQ(Session().GetDeviceFocus(), nullptr) << "the device focus ended with the focus change";
  EXPECT_EQ(Session().GetFocusTarget(), LocalAgent());

  kestrel::testing::LogCapture capture;
  // A null device is refused with one error, and the current focus stays as it was.
  Session().FocusDevice(nullptr);
  EXPECT_EQ(capture.Count(engine::LogType::Error, "no device"), 1u);
  EXPECT_EQ(Session().GetFocusTarget(), LocalAgent());
  Session().SetFocus(nullptr);
}

TEST_F(BattleStartTest, TheSceneIsAnnouncedByItsSoundAndViewOrByTheSceneRowsText) {
  platform::testing::ScopedSoundStandIn sound;
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  ui::ViewTypeMap::Clear();
  ui::ViewTypeMap::Bind<SceneView>(BattleSession::kSceneView);
  views.RegisterView<SceneView>("Scene");
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));

  Session().AnnounceScene();
  EXPECT_EQ(sound.standIn->banks(), (std::vector<std::string>{BattleSession::kSceneSoundBank}));
  EXPECT_TRUE(ui::ViewCommands::IsVisible(BattleSession::kSceneView));

  std::vector<std::string> texts;
  // Kept in a variable because the same callback has to be given to RemoveListener at the end. It
  // refers to the local texts, so it must not stay registered after the test.
  const Callback<std::string> listener([&](const std::string& text) { texts.push_back(text); });
  EventMessenger::AddListener(BattleSession::kSceneTextEvent, listener);
  config::ConfigRow88 row;
  row.SetColumn3("Night raid");
  // The session keeps a pointer to this local row, which is why it is set back to null before the
  // row goes out of scope.
  Session().SetRow88(&row);
  Session().AnnounceScene();
  EXPECT_EQ(texts, (std::vector<std::string>{"Night raid"}));
  // The one load is from the first announcement; with a row set, no second load was made.
  EXPECT_EQ(sound.standIn->bankLoads().size(), 1u) << "a scene row is announced by its text alone";
  Session().SetRow88(nullptr);

  // The session's release closes the views it opened and unloads the battle's banks; the next battle loads
  // its bank again rather than taking the unloaded one as loaded.
  Session().Release();
  EXPECT_FALSE(ui::ViewCommands::IsVisible(BattleSession::kSceneView));
  EXPECT_EQ(sound.standIn->bankUnloads().size(), 1u);
  Session().AnnounceScene();
  // One load before the release and one after it. If the session still took the bank as loaded,
  // the count would stay at 1.
  EXPECT_EQ(sound.standIn->bankLoads().size(), 2u);
  Session().Release();
  EventMessenger::RemoveListener(BattleSession::kSceneTextEvent, listener);
  views.CloseAll(nullptr);
  ui::ViewCommands::SetTarget(nullptr);
  ui::ViewTypeMap::Clear();
}

}  // namespace
}  // namespace kestrel::battle
