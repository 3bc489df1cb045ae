// Another player in a live battle, driven by what a loopback battle peer
// sends: the player joins through the battle start's step (a real character
// and remote agent in the battle's player table), and its movement, pose,
// stance, item, shot and kill relays travel the real channel, the router and
// the session's commands into that agent, which the session ticks each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/Properties.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/KillReplayStats.h"
#include "battle/session/RemoteShotTally.h"
#include "character/CharacterFixture.h"
#include "character/core/CharacterComponents.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/BattleSessionInfo.h"
#include "core/StepSequence.h"
#include "engine/physics/Collider.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "peers/ObjectPlacements.h"
#include "peers/PeerCharge.h"
#include "peers/PeerPlayers.h"
#include "peers/PeerMateDowned.h"
#include "peers/PeerSupplyPack.h"
#include "peers/PeerScope.h"
#include "character/core/WeaponItem.h"
#include "battle/DelayedCall.h"
#include "character/remote/DeviceRemoteModules.h"
#include "settings/PlacedToolConfigs.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteDeviceModule.h"
#include "presentation/views/CharacterViewBase.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "config/tables/physics_tables.gen.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "core/PackedIdUtil.h"
#include "battle/context/SceneObjectFactory.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/Projectiles.h"
#include "world/scene_objects/CarriedObjects.h"
#include "peers/CarriedItems.h"
#include "battle/util/LevelActivity.h"
#include "peers/PeerCarShot.h"
#include "settings/ToolAssets.h"
#include "world/objects/RemoteCarTally.h"
#include "world/objects/SceneItem.h"
#include "world/objects/SceneItemToolItem.h"

namespace kestrel::battle {
namespace {

using character::Character;
using character::Equipment;
using character::RemoteCharacterAgent;
using engine::Vector3;
using peers::BattlePeer;

constexpr uint8_t kLocal = 3;
constexpr uint8_t kOther = 7;
// A queued report plays this long after it arrives.
constexpr float kDelay = RemoteCharacterAgent::kEntryDelayA + RemoteCharacterAgent::kEntryDelayB;

net::NetVector3 N(Vector3 v) {
  net::NetVector3 n;
  n.X.value = v.x, n.Y.value = v.y, n.Z.value = v.z;
  return n;
}

std::shared_ptr<net::BattleMessage2> Pose(Vector3 p, std::optional<float> yaw = std::nullopt) {
  auto m = std::make_shared<net::BattleMessage2>();
  m->Data.PlayerId.value = kOther;
  m->Data.PoseComponents.Field1 = net::NetF32(p.x);
  m->Data.PoseComponents.Field2 = net::NetF32(p.y);
  m->Data.PoseComponents.Field3 = net::NetF32(p.z);
  if (yaw) m->Data.PoseComponents.Field4 = net::NetF32(*yaw);
  return m;
}

// A loadout entry's descriptor served under its path while in scope, as the sample data has it.
struct KitAsset {
  explicit KitAsset(const std::string& path) {
    assets->assets[path] = engine::Ref<engine::Object>(&kit);
    session::AssetProvider::GetInstance().SetSource(assets);
  }
  ~KitAsset() { session::AssetProvider::GetInstance().SetSource(nullptr); }
  KitAsset(const KitAsset&) = delete;
  KitAsset& operator=(const KitAsset&) = delete;
  character::TraitAsset5 kit;
  std::shared_ptr<kestrel::testing::AssetTableSource> assets = std::make_shared<kestrel::testing::AssetTableSource>();
};

class RemotePlayersTest : public character::testing::CharacterWorld {
 protected:
  void SetUp() override {
    hooks_ = BattleSession::GetCharacterHooks();
    character::InstallCharacterHooks();
    routing::DirectHandlers::SetRemoteStateApplier(&character::ApplyRemoteCharacterState);
    Session().SetLocalPlayerId(kLocal);
    Live(now_);
    // The battle start's step for a player other than the local one.
    StepSequence steps;
    {
      kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
      Session().AddRemoteCharacterStep(Spawn(kOther), steps);
      Session().RunSequence(steps);
    }
    agent_ = dynamic_cast<RemoteCharacterAgent*>(Session().GetAgentById(kOther));
    ASSERT_NE(agent_, nullptr) << "the battle start made no remote agent";
    c_ = agent_->GetCharacterRef();
    ASSERT_NE(c_, nullptr);

    net::ConnectionHolder::GetInstance().SetStage(2);
    channels_.SetLoginAcceptedSource([] { return true; });
    channels_.RegisterHandlers(2, nullptr, nullptr, Callback<>([this] { ++channelErrors_; }), nullptr);
    info_.SetPlayerId(kLocal);
    routing::BattleRouter::Install(client_);
    client_.SetSession(&Session());
    sender_ = std::make_shared<RequestSender>(&channels_);
    net::NetworkManager::GetInstance().SetSender(sender_);
    peer_.Start(BattlePeer::Mode::Plain);
    channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
    ASSERT_TRUE(peer_.WaitForHandshake());
  }
  void TearDown() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    client_.SetSession(nullptr);
    channels_.CloseAll();
    peer_.Stop();
    net::ConnectionHolder::GetInstance().SetStage(0);
    routing::DirectHandlers::SetRemoteStateApplier(nullptr);
    Context().GetPlayers().clear();
    BattleSession::SetCharacterHooks(hooks_);
  }

  /// The peer sends the messages; returns once the client has read them all.
  void Deliver(const std::vector<std::shared_ptr<net::IBattleMessage>>& messages) {
    for (const auto& m : messages) peer_.Send(*m);
    // A message nothing routes marks the end: TCP keeps the order.
    const int marks = client_.ReceivedCount(1118);
    peer_.Send(net::BattleMessage1118());
    ASSERT_TRUE(kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); },
                                            [&] { return client_.ReceivedCount(1118) > marks; }));
  }
  /// Battle and engine time move on together; the session ticks its players.
  void Step(float seconds) {
    now_ += seconds;
    Session().GetClock().SetTime(now_);
    AdvanceEngineTime(seconds);
    Session().Update();
  }
  // Another player of the match, with one loadout entry (whose descriptor a `KitAsset` serves).
  void SpawnWithEntry(uint8_t id, int32_t entry) {
    StepSequence steps;
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    Session().AddRemoteCharacterStep(Spawn(id, 1001, 1002, {entry}), steps);
    Session().RunSequence(steps);
  }
  // A player whose loadout holds the sample parcel entry, as the match's players' do, with the world's scene
  // object factory installed while it lives.
  struct ParcelHolder {
    struct Uninstall {
      ~Uninstall() {
        SceneObjectFactory::SetMaker({});
        SceneObjectFactory::SetUnplacedMaker({});
      }
    } uninstall;
    KitAsset kit{"Characters/Entries/parcel_kit"};
    Character* character = nullptr;
    ~ParcelHolder() {
      if (character) character->Destroy();
    }
  };
  std::unique_ptr<ParcelHolder> HoldParcel(uint8_t id) {
    world::ObjectFactory::Install();
    auto holder = std::make_unique<ParcelHolder>();
    SpawnWithEntry(id, 65);
    holder->character = dynamic_cast<Character*>(Session().FindCharacter(id));
    return holder;
  }
  size_t Requests(uint32_t id) {
    channels_.UpdateAll();
    size_t n = 0;
    for (const auto& m : peer_.Messages()) n += m.id == id;
    return n;
  }

  CharacterHooks hooks_;
  float now_ = 10;
  RemoteCharacterAgent* agent_ = nullptr;
  Character* c_ = nullptr;
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  std::shared_ptr<RequestSender> sender_;
  BattlePeer peer_;
  int channelErrors_ = 0;
  // Items a test adds to a character; they outlive the agent's modules, which the fixture tears down.
  std::vector<std::unique_ptr<Equipment>> addedItems_;
};

TEST_F(RemotePlayersTest, PoseReportsMoveTheCharacterAlongThePathAndItsAimFollows) {
  // Reports every 0.1 s along x at 2 m/s, turning to a yaw of 90; frames of 1/30 s.
  auto path = [](float t) { return Vector3(2.0f * std::max(0.0f, t), 0, 1); };
  float worst = 0;
  float sent = -1;
  for (int frame = 0; frame < 45; ++frame) {
    const float t = frame / 30.0f;
    if (t >= sent + 0.1f - 1e-4f && t <= 1.0f) {
      Deliver({Pose(path(t), 90.0f * t)});
      sent = t;
    }
    Step(1.0f / 30);
    // The character plays the path the queue's delay behind, never further from it than one report's step.
    if (t > kDelay + 0.1f && t < 1.0f) worst = std::max(worst, (c_->GetPosition() - path(t - kDelay)).magnitude());
  }
  EXPECT_LE(worst, 0.2f + 0.05f) << "one report is 0.2 m of path";
  for (int i = 0; i < 15; ++i) Step(1.0f / 30);
  EXPECT_NEAR((c_->GetPosition() - path(1.0f)).magnitude(), 0.0f, 1e-3f) << "it comes to rest at the last report";
  EXPECT_NEAR(c_->GetAimAngles().y, 90.0f, 0.5f);
  EXPECT_EQ(Requests(159), 0u) << "a player that follows its reports needs no full state";
  EXPECT_EQ(channelErrors_, 0);
}

TEST_F(RemotePlayersTest, AFarPoseAsksForTheFullStateOncePerDriftAndTheStateSettlesIt) {
  Deliver({Pose({0, 0, 0})});
  Step(0.3f);
  // A jump of 30 m: one request, however many far reports follow while it waits.
  Deliver({Pose({30, 0, 0}), Pose({30.5f, 0, 0}), Pose({31, 0, 0})});
  ASSERT_TRUE(kestrel::testing::PumpUntil([] {}, [&] { return Requests(159) >= 1; }));
  EXPECT_TRUE(agent_->IsResyncPending());
  auto request = std::dynamic_pointer_cast<net::BattleMessage159>(peer_.Messages().back().message);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->Data.Field1.value, kOther);

  // The server's answer: the player's full state at the far point.
  auto state = std::make_shared<net::BattleMessage1130>();
  state->Data.Field1.value = kOther;
  state->Data.Field2.Field6.Field1 = N({31, 0, 0});
  state->Data.Field2.Field17.Field1.value = c_->GetLoadoutEquipment1()->GetSlotId();
  state->Data.Field2.Field22.value = 1;
  {
    kestrel::testing::LogCapture log;
    Deliver({state});
    EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  }
  EXPECT_FALSE(agent_->IsResyncPending());
  Step(0.5f);
  EXPECT_NEAR((c_->GetPosition() - Vector3(31, 0, 0)).magnitude(), 0.0f, 1e-3f);
  Deliver({Pose({31.5f, 0, 0})});
  EXPECT_EQ(Requests(159), 1u);

  // A second drift asks again, once.
  Deliver({Pose({80, 0, 0}), Pose({80, 0, 0})});
  ASSERT_TRUE(kestrel::testing::PumpUntil([] {}, [&] { return Requests(159) >= 2; }));
  Deliver({Pose({81, 0, 0})});
  EXPECT_EQ(Requests(159), 2u);
}

// A kill replay rewinds 3.2 s while the player walks on; the reports that
// arrive meanwhile run in the catch-up, which must bring the character to the
// newest one whether the replay plays out or ends early, and also when the
// player was killed and revived by the server inside the rewound span.
TEST_F(RemotePlayersTest, AfterTheReplaysCatchUpAWalkingPlayerStandsAtItsNewestReport) {
  struct Case {
    const char* name;
    float replaySeconds;  // real time spent replaying before the replay ends
    bool downAndUp;       // killed, then back up by the server's full state, inside the rewound span
  };
  for (const Case& k : {Case{"played out", 3.4f, false}, Case{"ended early", 1.0f, false},
                        Case{"killed and revived", 1.0f, true}}) {
    SCOPED_TRACE(k.name);
    const float start = now_;
    Session().GetClock().Reset(start);
    const Vector3 from = c_->GetPosition();  // the second case walks on from where the first ended
    auto path = [start, from](float t) { return from + Vector3(1.3f * (t - start), 0, 0); };
    float newest = start;
    auto frame = [&](bool report) {
      const float t = Session().GetElapsed();
      if (report && t >= newest + 0.1f - 1e-4f) {
        Deliver({Pose(path(t))});
        newest = t;
      }
      AdvanceEngineTime(1.0 / 30);
      Session().TickClock();
      Session().Update();
    };
    Deliver({Pose(path(start))});
    for (int i = 0; i < 120; ++i) {  // 4 s of live walking
      if (k.downAndUp && i == 45) {
        auto kill = std::make_shared<net::BattleMessage51>();
        kill->Data.Field1.value = kOther;
        kill->Data.Field3.value = kLocal;
        kill->Data.Field5 = N({0, 0, -1});
        Deliver({kill});
        ASSERT_TRUE(c_->IsBlocked());
      }
      if (k.downAndUp && i == 75) {
        auto state = std::make_shared<net::BattleMessage1130>();
        state->Data.Field1.value = kOther;
        state->Data.Field2.Field6.Field1 = N(path(Session().GetElapsed()));
        state->Data.Field2.Field17.Field1.value = c_->GetLoadoutEquipment1()->GetSlotId();
        state->Data.Field2.Field22.value = 1;
        state->Data.Field2.Field21.value = 0;  // alive
        Deliver({state});
        ASSERT_FALSE(c_->IsBlocked());
      }
      frame(true);
    }
    Session().StartReplay(nullptr, nullptr, 3.2f);
    ASSERT_EQ(Session().GetState(), BattleSession::kReplaying);
    for (float spent = 0; spent < k.replaySeconds; spent += 1.0f / 30) frame(true);
    Session().EndReplay();
    EXPECT_EQ(Session().GetState(), BattleSession::kLive);
    EXPECT_NEAR(Session().GetNow(), Session().GetElapsed(), 1e-4f);
    for (int i = 0; i < 10; ++i) frame(false);  // the queue's delay plays out
    EXPECT_FALSE(c_->IsBlocked()) << "the replay leaves a revived player up";
    EXPECT_NEAR((c_->GetPosition() - path(newest)).magnitude(), 0.0f, 1e-3f);
    EXPECT_EQ(Requests(159), 0u) << "the catch-up leaves no drift to resync";
    now_ = Session().GetElapsed() + 1;
  }
}

TEST_F(RemotePlayersTest, StanceItemShotAndKillReachTheCharacter) {
  // Stance: a state report of pose kind 3 takes motion state 3 once it falls due.
  auto stance = std::make_shared<net::BattleMessage4>();
  stance->Data.PlayerId.value = kOther;
  stance->Data.ReportKind = 3;
  Deliver({stance});
  Step(kDelay + 0.05f);
  EXPECT_EQ(c_->GetMotionState(), 3);

  // Held item: the reported active item is selected.
  Equipment* rifle = c_->GetLoadoutEquipment1();
  ASSERT_NE(rifle, nullptr);
  auto item = std::make_shared<net::BattleMessage509>();
  item->Data.Field1.value = kOther;
  item->Data.Field2.value = rifle->GetSlotId();
  Deliver({item});
  ASSERT_EQ(c_->GetSelectedEquipment(), rifle);

  // Shot: the ray finds the wall 5 m ahead and the impact plays where it struck.
  auto wall = engine::GameObject::Create("wall");
  wall->transform()->SetPosition({0, 1, 5});
  wall->AddComponent<engine::BoxCollider>();
  auto shot = std::make_shared<net::BattleMessage20>();
  shot->Data.Field1.value = kOther;
  net::BattleMessage20Data ray;
  ray.Ray.Field1 = N({0, 1, 0});
  ray.Ray.Field2 = N({0, 0, 1});
  ray.Distance.value = 50;
  shot->Data.Field3.Add(ray);
  Deliver({shot});
  BattleManager* manager = BattleManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetImpactAnchor(), nullptr) << "the shot played no impact";
  EXPECT_NEAR(manager->GetImpactAnchor()->transform()->position().z, 4.5f, 1e-3f);

  // Kill: the victim goes down, its collider off and its hands on the fourth fixed item.
  auto kill = std::make_shared<net::BattleMessage51>();
  kill->Data.Field1.value = kOther;
  kill->Data.Field3.value = kLocal;
  kill->Data.Field5 = N({0, 0, -1});
  Deliver({kill});
  EXPECT_EQ(c_->GetBlockedState(), 1) << "down";
  auto* view = dynamic_cast<presentation::CharacterViewBase*>(c_->GetView());
  ASSERT_NE(view, nullptr) << "the body view shows the character";
  EXPECT_EQ(view->Count("OnDownStarted"), 1) << "the view plays the death";
  if (c_->GetFixedEquipment4()) {
    EXPECT_EQ(c_->GetSelectedEquipment(), c_->GetFixedEquipment4());
  }
  for (int i = 0; i < 40; ++i) Step(0.1f);
  EXPECT_EQ(c_->GetBlockedState(), 3) << "the down sequence ran to its end";
  EXPECT_EQ(channelErrors_, 0);
}


// A replay shows another player's recorded shot and its hit again; the run's tally counts them once.
TEST_F(RemotePlayersTest, AReplayShowsARecordedShotAndHitAgainWithoutCountingThemTwice) {
  constexpr uint8_t kVictim = 8;
  {
    StepSequence steps;
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    Session().AddRemoteCharacterStep(Spawn(kVictim), steps);
    Session().RunSequence(steps);
  }
  ASSERT_NE(Session().FindCharacter(kVictim), nullptr);
  auto shot = std::make_shared<net::BattleMessage20>();
  shot->Data.Field1.value = kOther;
  net::BattleMessage20Data ray;
  ray.Ray.Field1 = N({0, 1, 0});
  ray.Ray.Field2 = N({0, 0, 1});
  ray.Distance.value = 3;
  ray.Hit.emplace();
  ray.Hit->Field1.value = kVictim;
  shot->Data.Field3.Add(ray);
  const RemoteShotTally before = GetRemoteShotTally();
  Deliver({shot});
  const RemoteShotTally live = GetRemoteShotTally();
  ASSERT_EQ(live.relays - before.relays, 1);
  ASSERT_EQ(live.hitsShown - before.hitsShown, 1) << "the hit shown on the struck character";
  for (int replay = 0; replay < 2; ++replay) {
    const int prepared = GetKillReplayStats().prepared["ShotHitsCommand"];
    Step(0.1f);
    Session().StartReplay(nullptr, nullptr, 3);
    EXPECT_EQ(GetKillReplayStats().prepared["ShotHitsCommand"], prepared + 1) << "the shot is replayed";
    Step(0.1f);
    Session().EndReplay();
    const RemoteShotTally& after = GetRemoteShotTally();
    EXPECT_EQ(after.relays, live.relays);
    EXPECT_EQ(after.rays, live.rays);
    EXPECT_EQ(after.hitsShown, live.hitsShown);
  }
  EXPECT_EQ(channelErrors_, 0);
}

// A replay sets a character's recent fire mark again, as its shots come again; the run counts the live marks only.
TEST_F(RemotePlayersTest, AReplaySetsTheRecentFireMarkAgainWithoutCountingIt) {
  constexpr uint8_t kShooter = 8;
  {
    StepSequence steps;
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    Session().AddRemoteCharacterStep(Spawn(kShooter), steps);
    Session().RunSequence(steps);
  }
  auto* shooter = dynamic_cast<Character*>(Session().FindCharacter(kShooter));
  ASSERT_NE(shooter, nullptr);
  const int before = Character::GetRecentFireMarksSet();
  shooter->SetRecentFireMark(1);
  EXPECT_EQ(Character::GetRecentFireMarksSet(), before + 1) << "a live mark counts";
  Step(0.1f);
  Session().StartReplay(nullptr, nullptr, 3);
  ASSERT_TRUE(Session().IsRerunningRecorded());
  shooter->SetRecentFireMark(2);
  EXPECT_TRUE(shooter->HasRecentFireMark()) << "the replay still shows the mark";
  EXPECT_EQ(Character::GetRecentFireMarksSet(), before + 1) << "a replayed mark does not count again";
  Session().EndReplay();
  shooter->SetRecentFireMark(3);
  EXPECT_EQ(Character::GetRecentFireMarksSet(), before + 2) << "live again after the replay";
  EXPECT_EQ(channelErrors_, 0);
}

// The scoped mate's relayed sight switches, as the peer sends them, reach its linked rifle's module: the item's
// mode follows them, and an item action that is no sight switch leaves the mode alone.
TEST_F(RemotePlayersTest, ARelayedSightSwitchSetsTheLinkedRiflesMode) {
  constexpr uint8_t kAimer = 6;
  {
    StepSequence steps;
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    Session().AddRemoteCharacterStep(Spawn(kAimer, peers::PeerScope::kEquipment, 1002), steps);
    Session().RunSequence(steps);
  }
  auto* aimer = dynamic_cast<Character*>(Session().FindCharacter(kAimer));
  ASSERT_NE(aimer, nullptr);
  struct Gone {
    Character* c;
    character::CharacterAgent* agent;
    ~Gone() {
      if (agent) agent->Release();
      c->Destroy();
    }
  } gone{aimer, dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(kAimer))};
  auto* rifle = dynamic_cast<character::LinkedWeaponItem*>(aimer->GetLoadoutEquipment1());
  ASSERT_NE(rifle, nullptr) << "the linked rifle in the first slot";
  auto held = std::make_shared<net::BattleMessage509>();
  held->Data.Field1.value = kAimer;
  held->Data.Field2.value = rifle->GetSlotId();
  Deliver({held});
  ASSERT_EQ(aimer->GetSelectedEquipment(), rifle);
  const auto action = [&](int32_t code) {
    auto m = std::make_shared<net::BattleMessage192>();
    m->Data.PlayerId = kAimer;
    m->Data.Field2.value = rifle->GetSlotId();
    m->Data.Field3 = code;
    return m;
  };
  kestrel::testing::LogCapture log;
  const int before = character::GetRemoteActionStats().sightSwitches;
  Deliver({action(peers::PeerScope::kScopeOn)});
  EXPECT_EQ(rifle->GetMode(), 1);
  Deliver({action(4)});
  EXPECT_EQ(rifle->GetMode(), 1) << "a use stage is no sight switch";
  Deliver({action(peers::PeerScope::kScopeOff)});
  EXPECT_EQ(rifle->GetMode(), 0);
  EXPECT_EQ(character::GetRemoteActionStats().sightSwitches - before, 2);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The server's downed notices for another player and the relays of its own downed-form reports, as the peer's
// act sends them over the loopback link, take its character down out of its stance, into the main downed form,
// the second, back into the main one and up crouching; a code the agent does not know changes nothing.
TEST_F(RemotePlayersTest, TheServersDownedNoticesTakeAnotherPlayerThroughTheDownedFormsAndUp) {
  peers::PeerPlayers players(1, 7, 8, 1001);
  for (uint8_t seat = 1; seat < kOther; ++seat) players.Find(seat)->alive = false;  // the first living mate is ours
  peers::PeerMateDowned act;
  act.Plan(0);
  CommandCenter::SetMotionState(c_, 1);
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  const struct {
    int32_t motion;
    bool downed;
  } forms[] = {{42, true}, {46, true}, {47, true}, {46, true}, {3, false}};
  double now = peers::PeerMateDowned::kDownAfter;
  for (const auto& f : forms) {
    SCOPED_TRACE(f.motion);
    const peers::PeerPlayers::Messages sent = act.Step(now, players);
    ASSERT_FALSE(sent.empty());
    Deliver(sent);
    Step(kDelay + 0.05f);  // a relayed report plays once due
    EXPECT_EQ(c_->GetMotionState(), f.motion);
    EXPECT_EQ(c_->Get(prop::SetFlagB{}), f.downed);
    now += peers::PeerMateDowned::kGap;
  }
  EXPECT_EQ(act.Mate(), kOther);
  const character::RemoteActionStats& after = character::GetRemoteActionStats();
  EXPECT_EQ(after.downed - before.downed, 1);
  EXPECT_EQ(after.downedSecondForms - before.downedSecondForms, 1);
  EXPECT_EQ(after.downedMainForms - before.downedMainForms, 1);
  EXPECT_EQ(after.downedUp - before.downedUp, 1);

  kestrel::testing::LogCapture log;
  auto odd = std::make_shared<net::BattleMessage113>();
  odd->Data.Field1.value = kOther;
  odd->Data.Field2 = 9;
  Deliver({odd});
  EXPECT_EQ(c_->GetMotionState(), 3);
  EXPECT_TRUE(log.Contains("agent state 9")) << "warned";
  EXPECT_EQ(log.Errors(), 0u);
  EXPECT_EQ(channelErrors_, 0);
}

// The item relays every agent takes reach the remote agent's item modules: a weapon state of the rifle lands on
// its rounds, a use stage at a point and an item set on an object make that item the one in use, and the
// item's release is heard by the held item's module.
TEST_F(RemotePlayersTest, ItemRelaysReachTheAgentsItemModules) {
  Equipment* rifle = c_->GetLoadoutEquipment1();
  Equipment* second = c_->GetLoadoutEquipment2();
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(second, nullptr);
  auto* weapon = dynamic_cast<character::WeaponItem*>(rifle);
  ASSERT_NE(weapon, nullptr);
  ASSERT_NE(agent_->FindModule(rifle->GetSlotId()), nullptr);
  auto weaponEvent = [&](int32_t kind, int32_t phase) {
    auto m = std::make_shared<net::BattleMessage412>();
    m->Data.Field1.value = kOther;
    m->Data.Field2 = kind;
    m->Data.Field3.value = 0x10000u | rifle->GetSlotId();  // only the low 16 bits name the slot
    m->Data.Field4 = phase;
    return m;
  };
  auto target = [&](uint16_t slot, bool taken) {
    auto m = std::make_shared<net::BattleMessage401>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = (uint64_t{20} << 54) | (uint64_t{kOther} << 32) | 1;
    m->Data.Field3.value = slot;
    m->Data.Field4.value = taken;
    return m;
  };
  kestrel::testing::LogCapture log;
  // The test world has no effect or trajectory prefabs; what the relays log themselves counts.
  auto errors = [&] {
    return log.Count(engine::LogType::Error) - log.Count(engine::LogType::Error, "has no asset source");
  };

  const int32_t loaded = weapon->GetLoaded();
  ASSERT_GT(loaded, 0);
  Deliver({weaponEvent(8, 4)});  // a round fired
  Step(0.05f);
  EXPECT_EQ(weapon->GetLoaded(), loaded - 1);
  Deliver({weaponEvent(0, 3)});  // a reload that has not landed yet
  Step(0.05f);
  EXPECT_EQ(weapon->GetLoaded(), loaded - 1);
  Deliver({weaponEvent(0, 4)});
  Step(0.05f);
  EXPECT_EQ(weapon->GetLoaded(), loaded) << "the reload filled the magazine";

  Deliver({target(second->GetSlotId(), true)});
  Step(0.05f);
  EXPECT_EQ(c_->GetActiveEquipment(), second) << "the item set on the object is the one in use";

  auto stage = std::make_shared<net::BattleMessage381>();
  stage->Data.Field1.value = kOther;
  stage->Data.Field2.value = rifle->GetSlotId();
  stage->Data.Field5 = 1;
  net::NetVectorPairA at;
  at.Field1 = N({1, 0, 2});
  stage->Data.Field6 = at;
  Deliver({stage});
  Step(0.05f);
  EXPECT_EQ(c_->GetActiveEquipment(), rifle) << "use stage 1 takes the item in hand";

  auto release = std::make_shared<net::BattleMessage403>();
  release->Data.Field1.value = kOther;
  release->Data.Field2.value = 1;
  Deliver({release});
  Step(0.05f);
  EXPECT_EQ(errors(), 0u) << log.Dump();

  // A slot the player holds nothing in is bad input: logged, nothing changes.
  Deliver({target(99, false), weaponEvent(0, 4)});
  EXPECT_EQ(c_->GetActiveEquipment(), rifle);
  EXPECT_EQ(errors(), 1u) << log.Dump();
  EXPECT_EQ(channelErrors_, 0);
}

// Every relay kind once against the real agent and character: each reaches the agent without a fault, and
// the ones with a plain outcome show it.
TEST_F(RemotePlayersTest, EveryRelayKindActsOnTheRealAgent) {
  using Check = std::function<void()>;
  struct Case {
    std::string name;
    std::unique_ptr<net::IBattleMessage> message;
    Check check;
  };
  const uint16_t rifle = c_->GetLoadoutEquipment1()->GetSlotId();
  std::vector<Case> cases;
  {
    auto m = std::make_unique<net::BattleMessage16>();
    m->Data.PlayerId.value = kOther;
    m->Data.MotionState = 3;
    cases.push_back({"16 reported motion state", std::move(m), [&] { EXPECT_EQ(c_->GetMotionState(), 3); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage28>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = 3;
    cases.push_back({"28 lean", std::move(m), [&] { EXPECT_EQ(c_->GetRequestedLeanSide(), 3); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage196>();
    m->Data.PlayerId.value = kOther;
    m->Data.ItemIds.Field1.value = 5;
    m->Data.ItemIds.Field2.value = 6;
    cases.push_back({"196 display items", std::move(m),
                     [&] { EXPECT_EQ(c_->GetDisplayPair(), character::IdPair(5, 6)); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage194>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = 12;
    m->Data.Field3.value = 0.5f;
    m->Data.Field4.value = 1.0f;
    cases.push_back({"194 action", std::move(m), [&] { EXPECT_EQ(c_->GetActionId(), 12); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage461>();
    m->Data.Field1.value = kOther;
    m->Data.Field2 = 2;
    cases.push_back({"461 value", std::move(m), [&] { EXPECT_EQ(c_->Get(prop::SetValueE{}), 2u); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage6>();
    m->Data.PlayerId.value = kOther;
    m->Data.CharacterPositions.Field1 = N({1, 0, 1});
    m->Data.Field3.Field1 = N({1, 1, 2});
    cases.push_back({"6 climb", std::move(m), [&] { EXPECT_EQ(c_->GetMotionState(), 7); }});
  }
  {
    auto m = std::make_unique<net::BattleMessage8>();
    m->Data.PlayerId.value = kOther;
    m->Data.CharacterPositions.Field1 = N({1, 1, 2});
    m->Data.Field3.Field1 = N({1, 1, 3});
    m->Data.Field3.Field2 = N({1, 1, 4});
    m->Data.Field3.Field3 = N({1, 0, 5});
    cases.push_back({"8 leap", std::move(m), [&] { EXPECT_EQ(c_->GetMotionState(), 8); }});
  }
  // The rest: each reaches its operation; what it plays depends on items and anchors the test world lacks.
  auto plain = [&](std::string name, std::unique_ptr<net::IBattleMessage> m) {
    cases.push_back({std::move(name), std::move(m), [] {}});
  };
  {
    auto m = std::make_unique<net::BattleMessage24>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = 2;
    plain("24 byte state", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage64>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = true;
    plain("64 raised", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage158>();
    m->Data.PlayerId.value = kOther;
    plain("158", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage192>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = rifle;
    plain("192 item action", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage511>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = rifle;
    plain("511 item switch", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage116>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = 77;
    plain("116 anchor entry", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage118>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = 77;
    plain("118 anchor exit", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage30>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field4.value = 1;
    plain("30 linked device", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage32>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.value = rifle;
    plain("32 activate", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage349>();
    m->Data.Field1.value = kOther;
    plain("349 auxiliary", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage26>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2 = 3;
    plain("26 blend set", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage12>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field2.Field1 = 9;
    plain("12 rope grab", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage14>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field3.Field1 = 12;
    plain("14 rope leave", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage18>();
    m->Data.PlayerId.value = kOther;
    plain("18 rope window", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage10>();
    m->Data.PlayerId.value = kOther;
    m->Data.Field4.Field5.value = 1;
    plain("10 rope throw", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage4>();
    m->Data.PlayerId.value = kOther;
    m->Data.CharacterPositions.Field1 = N({1, 0, 1});
    m->Data.ReportKind = 1;
    plain("4 state report", std::move(m));
  }
  const uint64_t owned = PackedIdUtil::Compose(20, kOther, 1, rifle);
  {
    auto m = std::make_unique<net::BattleMessage405>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = owned;
    m->Data.Field3.value = 2;
    plain("405 id value", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage163>();
    m->Data.Field1.value = owned;
    m->Data.Field3 = N({1, 1, 1});
    m->Data.Field4.W.value = 1;
    plain("163 item launch", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage161>();
    m->Data.ObjectId.value = owned;
    m->Data.Position = N({1, 1, 1});
    m->Data.Rotation.W.value = 1;
    plain("161 item pose", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage165>();
    m->Data.Field1.value = owned;
    plain("165 id bytes", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage168>();
    m->Data.Field1.value = owned;
    m->Data.Field2 = 1;
    plain("168 id parts", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage361>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = rifle;
    m->Data.Field6 = 2;
    plain("361 placement value", std::move(m));
  }
  {
    auto m = std::make_unique<net::BattleMessage365>();
    m->Data.Field1.value = kOther;
    m->Data.Field2.value = owned;
    m->Data.Field3 = 2;
    plain("365 key", std::move(m));
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      kestrel::testing::LogCapture quiet;  // the test world has no anchors, ropes or linked devices
      client_.Dispatch(std::move(c.message));
      for (int i = 0; i < 8; ++i) Step(0.05f);
    }
    c.check();
  }
}

// The item view and item target relays on the real remote agent: the view keeps the relayed state until its use,
// and a revive on a teammate shows as the timed-use action until it is abandoned or a replay undoes it.
TEST_F(RemotePlayersTest, ItemViewAndItemTargetRelaysActOnTheRealAgent) {
  constexpr uint8_t kMate = 9;
  StepSequence steps;
  {
    kestrel::testing::LogCapture quiet;  // no agent prefab in the test's resources
    Session().AddRemoteCharacterStep(Spawn(kMate), steps);
    Session().RunSequence(steps);
  }
  auto* mate = dynamic_cast<RemoteCharacterAgent*>(Session().GetAgentById(kMate));
  ASSERT_NE(mate, nullptr);
  auto Settle = [this] {
    for (int i = 0; i < 4; ++i) Step(0.05f);
  };

  auto view = std::make_unique<net::BattleMessage236>();
  view->Data.Field1 = kOther;
  view->Data.Field3 = 4u;
  view->Data.Field4 = 5u;
  view->Data.Field5.value = 0.5f, view->Data.Field6.value = 2.0f;
  client_.Dispatch(std::move(view));
  Settle();
  const RemoteCharacterAgent::ItemViewState* state = &agent_->GetRelayedItemView();
  EXPECT_EQ(agent_->GetItemView(), static_cast<const void*>(state));
  ASSERT_TRUE(state->IsSet());
  EXPECT_EQ(state->a, 4);
  EXPECT_EQ(state->b, 5);
  EXPECT_FLOAT_EQ(state->c, 0.5f);
  EXPECT_FLOAT_EQ(state->d, 2.0f);
  auto use = std::make_unique<net::BattleMessage237>();
  use->Data.Field1 = kOther;
  client_.Dispatch(std::move(use));
  Settle();
  EXPECT_FALSE(agent_->GetRelayedItemView().IsSet()) << "the use takes the state";

  auto revive = [&](int32_t code) {
    auto m = std::make_unique<net::BattleMessage227>();
    m->Data.Field1 = kOther;
    m->Data.Field2 = 0x10003u;
    m->Data.Field4 = kMate;
    m->Data.Field5 = code;
    client_.Dispatch(std::move(m));
    Settle();
  };
  revive(1);
  EXPECT_EQ(agent_->GetItemTarget().target, mate);
  EXPECT_EQ(agent_->GetItemTarget().slot, 3) << "the low 16 bits";
  EXPECT_EQ(c_->GetActionId(), RemoteCharacterAgent::kTargetUseAction);
  EXPECT_EQ(mate->GetItemTarget().target, nullptr) << "the target itself holds none";
  revive(2);
  EXPECT_EQ(agent_->GetItemTarget().target, nullptr);
  EXPECT_NE(c_->GetActionId(), RemoteCharacterAgent::kTargetUseAction);

  // A replay first lets go of the target the relay set; an older relay's undo leaves a newer target alone.
  revive(1);
  agent_->DetachTarget(1, nullptr);
  EXPECT_EQ(agent_->GetItemTarget().target, mate);
  agent_->DetachTarget(1, mate);
  EXPECT_EQ(agent_->GetItemTarget().target, nullptr);
  EXPECT_NE(c_->GetActionId(), RemoteCharacterAgent::kTargetUseAction);
}

}  // namespace
}  // namespace kestrel::battle

namespace kestrel::battle {
namespace {

// Another player's straight projectile: made from its second item when the server
// tells of it, then steered by the server's states into flight, to a stop at a
// point, and out of the world; a state outside the four leaves it where it is.
TEST_F(RemotePlayersTest, TheServerSteersAnotherPlayersProjectileThroughItsStates) {
  world::ObjectFactory::Install();
  struct Uninstall {
    ~Uninstall() { SceneObjectFactory::SetMaker({}); }
  } uninstall;
  const ecs::PackedId id(PackedIdUtil::Compose(23, kOther, 1, 2));
  auto made = std::make_shared<net::BattleMessage363>();
  made->Data.Field1 = kOther;
  made->Data.ObjectId = id.value;
  made->Data.Field5.value = true;
  made->Data.Field6.Field2 = N({1, 1.5f, 1});
  Deliver({made});
  auto* projectile = dynamic_cast<world::LinearProjectile*>(Context().FindWorldObject(id));
  ASSERT_NE(projectile, nullptr) << "the owned-object notice made no projectile";
  world::LinearProjectileModel* model = projectile->GetProjectileModel();
  ASSERT_NE(model, nullptr);

  auto steer = [&](int state, Vector3 at) {
    auto m = std::make_shared<net::BattleMessage130>();
    m->Data.Field1 = id.value;
    m->Data.Field2.Position = N(at);
    m->Data.Field3 = state;
    Deliver({m});
  };
  steer(1, {});
  EXPECT_EQ(model->GetState(), world::LinearProjectileModel::kFlying);
  steer(2, {4, 1.5f, 5});
  EXPECT_EQ(model->GetState(), world::LinearProjectileModel::kStopped);
  EXPECT_EQ(projectile->GetPosition(), Vector3(4, 1.5f, 5));
  {
    kestrel::testing::LogCapture log;
    steer(6, {9, 9, 9});
    EXPECT_TRUE(log.Contains("no state 6")) << log.Dump();
  }
  EXPECT_EQ(model->GetState(), world::LinearProjectileModel::kStopped);
  EXPECT_EQ(projectile->GetPosition(), Vector3(4, 1.5f, 5));
  steer(3, {});
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the final state takes it out";
}

}  // namespace
}  // namespace kestrel::battle

namespace kestrel::battle {
namespace {

// Another player's item makes an object on it to carry and the player lets it
// go: the peer's take and release, through the router, make the carried object
// under its holder and leave it free in the world; a release of an object the
// player no longer holds changes nothing.
TEST_F(RemotePlayersTest, AnotherPlayerCarriesAnObjectAndLetsItGoWhereItStands) {
  constexpr uint8_t kHolder = 5;
  const auto parcel = HoldParcel(kHolder);
  Character* holder = parcel->character;
  ASSERT_NE(holder, nullptr);
  auto* carrier = dynamic_cast<ICarrier*>(holder);
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(holder->GetItem(peers::CarriedItems::kCarrierSlot), nullptr) << "the parcel entry's item";
  peers::PeerPlayers::Player actor;
  actor.seat = kHolder;
  actor.position = {3, 0, 4};
  actor.yaw = 90;
  const peers::PeerPlayers::Messages sent = peers::CarriedItems::TakeAndLetGo(actor, 2);
  ASSERT_EQ(sent.size(), 2u);
  const ecs::PackedId id(peers::CarriedItems::ObjectId(kHolder, 2));
  ASSERT_EQ(PackedIdUtil::GetKind(id.value), 16u);
  const LevelActivity before = LevelActivity::Current();

  Deliver({sent[0]});
  auto* object = dynamic_cast<world::CarriedObject*>(Context().FindWorldObject(id));
  ASSERT_NE(object, nullptr) << "the take made no carried object";
  ASSERT_NE(object->GetViewedModel(), nullptr);
  ASSERT_NE(object->GetViewedModel()->GetData(), nullptr);
  EXPECT_EQ(object->GetViewedModel()->GetData()->GetId(), 305) << "the parcel's own physics row";
  EXPECT_EQ(carrier->FindCarried(id), object);
  EXPECT_EQ(object->GetHolder(), carrier);
  EXPECT_EQ(Context().FindItemObject(id), object) << "keyed for the pick-up and removal commands";
  EXPECT_EQ(object->GetPosition(), Vector3(3, 1.2f, 4));
  EXPECT_EQ(LevelActivity::Current().carriedObjects, before.carriedObjects + 1);

  // A replay undoes the take and runs it again: the object under the id is taken again, not made twice.
  const int objects = Context().WorldObjectCount();
  {
    kestrel::testing::LogCapture log;
    carrier->DetachCarried(object);
    EXPECT_EQ(object->GetHolder(), nullptr);
    Deliver({sent[0]});
    Deliver({sent[0]});
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  }
  EXPECT_EQ(Context().WorldObjectCount(), objects);
  EXPECT_EQ(Context().FindWorldObject(id), object);
  EXPECT_EQ(Context().FindItemObject(id), object);
  EXPECT_EQ(carrier->FindCarried(id), object);
  EXPECT_EQ(object->GetHolder(), carrier);

  Deliver({sent[1]});
  EXPECT_EQ(carrier->FindCarried(id), nullptr);
  EXPECT_EQ(object->GetHolder(), nullptr);
  EXPECT_EQ(Context().FindWorldObject(id), object) << "let go, it stays where it is";
  EXPECT_EQ(object->GetPosition(), Vector3(3, 1.2f, 4));
  EXPECT_EQ(LevelActivity::Current().carriedLetGo, before.carriedLetGo + 1);

  Deliver({sent[1]});
  EXPECT_EQ(LevelActivity::Current().carriedLetGo, before.carriedLetGo + 1) << "nothing held, nothing let go";
}

// The server has the carrier pick its object up: the pick-up takes it off the holder and out of the
// battle's keyed objects, and nothing is counted as let go.
TEST_F(RemotePlayersTest, AnotherPlayersCarriedObjectPickedUpLeavesItsHolderAndTheKeyedObjects) {
  constexpr uint8_t kHolder = 5;
  const auto parcel = HoldParcel(kHolder);
  auto* carrier = dynamic_cast<ICarrier*>(parcel->character);
  ASSERT_NE(carrier, nullptr);
  peers::PeerPlayers::Player actor;
  actor.seat = kHolder;
  actor.position = {3, 0, 4};
  const peers::PeerPlayers::Messages sent = peers::CarriedItems::TakeAndPickUp(actor, 4);
  ASSERT_EQ(sent.size(), 2u);
  const ecs::PackedId id(peers::CarriedItems::ObjectId(kHolder, 4));
  const LevelActivity before = LevelActivity::Current();
  Deliver({sent[0]});
  auto* object = dynamic_cast<world::CarriedObject*>(Context().FindWorldObject(id));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(carrier->FindCarried(id), object);
  kestrel::testing::LogCapture log;
  Deliver({sent[1]});
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
  EXPECT_EQ(carrier->FindCarried(id), nullptr);
  EXPECT_EQ(object->GetHolder(), nullptr);
  EXPECT_EQ(Context().FindItemObject(id), nullptr) << "a picked-up object is no longer keyed";
  EXPECT_EQ(LevelActivity::Current().carriedLetGo, before.carriedLetGo);
}

// A kill replay rewinds past another player's take and plays it again: the object is held again, and
// the level counted the take and the let-go once each, when they happened.
TEST_F(RemotePlayersTest, AReplayedTakeIsCountedOnlyWhenItHappened) {
  constexpr uint8_t kHolder = 5;
  const auto parcel = HoldParcel(kHolder);
  Character* holder = parcel->character;
  ASSERT_NE(holder, nullptr);
  auto* carrier = dynamic_cast<ICarrier*>(holder);
  ASSERT_NE(carrier, nullptr);
  peers::PeerPlayers::Player actor;
  actor.seat = kHolder;
  actor.position = {3, 0, 4};
  const peers::PeerPlayers::Messages sent = peers::CarriedItems::TakeAndLetGo(actor, 3);
  ASSERT_EQ(sent.size(), 2u);
  const ecs::PackedId id(peers::CarriedItems::ObjectId(kHolder, 3));

  Session().GetClock().Reset(now_);
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      AdvanceEngineTime(1.0 / 30);
      Session().TickClock();
      Session().Update();
    }
  };
  const LevelActivity before = LevelActivity::Current();
  frames(15);
  Deliver({sent[0]});
  auto* object = dynamic_cast<world::CarriedObject*>(Context().FindWorldObject(id));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(LevelActivity::Current().carriedObjects, before.carriedObjects + 1);
  frames(15);
  Deliver({sent[1]});
  EXPECT_EQ(object->GetHolder(), nullptr);
  frames(15);

  Session().StartReplay(nullptr, nullptr, 3.2f);
  ASSERT_EQ(Session().GetState(), BattleSession::kReplaying);
  frames(110);
  Session().EndReplay();
  frames(10);
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_EQ(Context().FindWorldObject(id), object) << "one object under the id";
  EXPECT_EQ(object->GetHolder(), nullptr) << "let go again, as it was live";
  EXPECT_EQ(LevelActivity::Current().carriedObjects, before.carriedObjects + 1);
  EXPECT_EQ(LevelActivity::Current().carriedLetGo, before.carriedLetGo + 1);
  now_ = Session().GetElapsed() + 1;
}

// Another player's charge as the match server tells the others of it: the peer's own placement
// and take-back, through the router into the scene; the object is there between the two and
// gone after, and a second take-back is the server's refusal with nothing sent.
TEST_F(RemotePlayersTest, AnotherPlayersChargeIsDeployedAndInTheSceneFromItsPlacementToItsTakeBack) {
  world::ObjectFactory::Install();
  struct Uninstall {
    ~Uninstall() { SceneObjectFactory::SetMaker({}); }
  } uninstall;
  // A player whose loadout holds the sample charge entry, as the match's players' do.
  constexpr uint8_t kPlacer = 6;
  const KitAsset kit("Characters/Entries/charge_kit");
  SpawnWithEntry(kPlacer, 63);
  auto* placer = dynamic_cast<Character*>(Session().FindCharacter(kPlacer));
  ASSERT_NE(placer, nullptr);
  // Its items go with the test: the made characters' list outlives the placeable items' registry.
  // Its agent goes first, as the modules it built for the items hold them.
  struct Gone {
    Character* c;
    character::CharacterAgent* agent;
    ~Gone() {
      if (agent) agent->Release();
      c->Destroy();
    }
  } gone{placer, dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(kPlacer))};
  ASSERT_NE(placer->GetItem(peers::PeerCharge::kChargeItem), nullptr) << "the charge entry's item";
  peers::ObjectPlacements placements;
  const ecs::PackedId id(peers::PeerCharge::ObjectId(kPlacer));
  kestrel::testing::LogCapture log;
  // The charge is a placeable device: its deploy start, relayed, plays the deploy on the placer.
  Deliver({std::make_shared<net::BattleMessage361>(peers::PeerCharge::DeployRelay(kPlacer, {2, 0, 5}, 90))});
  EXPECT_EQ(placer->GetActionId(), character::PlaceableDeviceRemoteModule::kDeployAction);
  // Its phase halfway through the deploy reaches the charge's module and leaves the deploy playing.
  const character::RemoteActionStats statsBefore = character::GetRemoteActionStats();
  Deliver({std::make_shared<net::BattleMessage192>(peers::PeerCharge::DeployPhaseRelay(kPlacer))});
  EXPECT_EQ(character::GetRemoteActionStats().devicePhases - statsBefore.devicePhases, 1);
  EXPECT_EQ(character::GetRemoteActionStats().useStages, statsBefore.useStages) << "a device phase is no use stage";
  EXPECT_EQ(placer->GetActionId(), character::PlaceableDeviceRemoteModule::kDeployAction);
  peers::ObjectPlacements::Answer placed =
      placements.Place(peers::PeerCharge::Placement(kPlacer, {2, 0, 5}, 90), kPlacer);
  ASSERT_TRUE(placed.error.empty()) << placed.error;
  Deliver(placed.messages);
  EXPECT_NE(Context().FindWorldObject(id), nullptr) << "the owned-object notice made no charge";
  // Its recalled report plays the recall and puts the item away, ahead of the removal.
  Deliver({std::make_shared<net::BattleMessage385>(peers::PeerCharge::RecalledReport(kPlacer))});
  EXPECT_EQ(placer->GetActionId(), character::PlaceableDeviceRemoteModule::kRecallAction);
  peers::ObjectPlacements::Answer back = placements.Recall(peers::PeerCharge::Recall(kPlacer), kPlacer);
  ASSERT_TRUE(back.error.empty()) << back.error;
  Deliver(back.messages);
  EXPECT_EQ(Context().FindWorldObject(id), nullptr) << "the removal left it in the scene";
  // The test's resources hold no view prefab for the charge; nothing else may fail.
  EXPECT_EQ(log.Errors(), log.Count(engine::LogType::Error, "no prefab could be loaded")) << log.Dump();
  EXPECT_FALSE(placements.Recall(peers::PeerCharge::Recall(kPlacer), kPlacer).error.empty());
}

// A device another player holds: its item's three phases relayed by the server (192) reach the device's
// module through the real agent, which sets off the device's effects; a code past them sets off nothing.
namespace {
class RecordingDeviceController final : public character::IDeviceController {
 public:
  std::vector<std::string> calls;
  float amount = -1;
  void BeginDeploy(const world::PoseRecord&) override { calls.push_back("begin"); }
  void EndDeploy(const world::PoseRecord&) override { calls.push_back("end"); }
  void ApplyPrimary(float a) override { calls.push_back("primary"), amount = a; }
  void ReachTarget(character::IRemoteDeviceTarget*) override { calls.push_back("reach"); }
  void ApplyTertiary() override { calls.push_back("tertiary"); }
  void MoveTo(character::IRemoteDeviceTarget*, float) override { calls.push_back("move"); }
  void Stop() override { calls.push_back("stop"); }
  int32_t GetState() const override { return 0; }
  void ApplySecondary(float a) override { calls.push_back("secondary"), amount = a; }
};
// No sample item deploys a device of its own; this one stands for one.
class HeldDevice final : public Equipment, public character::IDeviceItem {
 public:
  using Equipment::Equipment;
  RecordingDeviceController controller;
  character::DeviceSettings settings{0.5f, 2.0f, 0.25f};
  character::DeviceSecondarySettings secondary{4.0f, 0.5f};
  bool primary = true;
  void SetPose(const engine::Vector3&, const engine::Quaternion&) override {}
  void Reset() override {}
  character::IDeviceController* GetController() override { return &controller; }
  const character::DeviceSettings* GetSettings() const override { return &settings; }
  const character::DeviceSecondarySettings* GetSecondarySettings() const override { return &secondary; }
  character::IDeviceBody* GetBody() override { return nullptr; }
  bool IsPrimaryEnabled() const override { return primary; }
};
}  // namespace

TEST_F(RemotePlayersTest, RelayedDevicePhasesSetOffTheHeldDevicesEffects) {
  // The device is made from the sample charge's row (its slot, which the other player's kit leaves free),
  // read off a player whose kit holds the charge.
  constexpr uint16_t kSlot = peers::PeerCharge::kChargeItem;
  ASSERT_EQ(c_->GetItem(kSlot), nullptr);
  int32_t chargeConfig = 0;
  {
    constexpr uint8_t kHolder = 6;
    const KitAsset kit("Characters/Entries/charge_kit");
    SpawnWithEntry(kHolder, 63);
    auto* holder = dynamic_cast<Character*>(Session().FindCharacter(kHolder));
    ASSERT_NE(holder, nullptr);
    if (auto* agent = dynamic_cast<character::CharacterAgent*>(Session().GetAgentById(kHolder))) agent->Release();
    ASSERT_NE(holder->GetItem(kSlot), nullptr) << "the charge entry's item";
    chargeConfig = holder->GetItem(kSlot)->GetItemConfigId();
    holder->Destroy();
  }
  auto owned = std::make_unique<HeldDevice>(chargeConfig, c_);
  HeldDevice* device = owned.get();
  addedItems_.push_back(std::move(owned));
  ASSERT_EQ(c_->GetItem(kSlot), device) << "the device registers on its owner";
  ASSERT_EQ(device->GetSlotId(), kSlot);
  auto* module = agent_->MakeModule<character::RemoteDeviceModule>(*device);
  ASSERT_EQ(agent_->FindModule(kSlot), module);
  // The held-item report puts the device in the player's hands.
  auto held = std::make_shared<net::BattleMessage509>();
  held->Data.Field1.value = kOther;
  held->Data.Field2.value = kSlot;
  Deliver({held});
  ASSERT_EQ(agent_->GetActiveModule(), module);
  const auto phase = [&](int32_t code) {
    auto m = std::make_shared<net::BattleMessage192>();
    m->Data.PlayerId = kOther;
    m->Data.Field2.value = kSlot;
    m->Data.Field3 = code;
    return m;
  };
  kestrel::testing::LogCapture log;
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  struct Case {
    int32_t code;
    bool primary;
    std::vector<std::string> calls;
    float amount;
  };
  const Case cases[] = {
      {701, false, {}, -1},                         // the primary effect switched off
      {701, true, {"primary"}, 2.0f * 0.75f},       // active time x (1 - reduction)
      {702, true, {"secondary"}, 4.0f * 0.5f},      // amount x (1 - reduction)
      {703, true, {"tertiary"}, -1},
      {704, true, {}, -1},                          // no phase of a device
  };
  for (const Case& k : cases) {
    device->controller.calls.clear();
    device->controller.amount = -1;
    device->primary = k.primary;
    Deliver({phase(k.code)});
    EXPECT_EQ(device->controller.calls, k.calls) << k.code;
    EXPECT_FLOAT_EQ(device->controller.amount, k.amount) << k.code;
  }
  EXPECT_EQ(character::GetRemoteActionStats().devicePhases - before.devicePhases, 4);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The peer's players handle their guns as other clients do: one of them reloads after a few shots, crouches
// at its waypoints and takes its second slot in hand for a moment; the client applies each relay on the
// real agent, and its counts match what the peer sent.
TEST_F(RemotePlayersTest, ThePeersPlayersReloadCrouchAndSwitchAndTheClientAppliesEach) {
  peers::PeerPlayers players(5, 1, kLocal, 1000);
  players.SetHandling(true);
  players.SpareLastOpponent(true);  // seat 2, the only one of the other side, keeps shooting
  players.SpareClientUntil(1e9);
  players.Respawn(now_);
  constexpr uint8_t kShooter = 2;
  Equipment* rifle = c_->GetLoadoutEquipment1();
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(rifle->GetSlotId(), 1) << "the peer's gun slot";
  auto* weapon = dynamic_cast<character::WeaponItem*>(rifle);
  ASSERT_NE(weapon, nullptr);
  const int32_t full = weapon->GetLoaded();
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  kestrel::testing::LogCapture log;

  // The shooter's relays, as the server forwards them for the agent's player.
  auto own = [&](const std::shared_ptr<net::IBattleMessage>& m) -> bool {
    if (auto* moved = dynamic_cast<net::BattleMessage16*>(m.get()); moved && moved->Data.PlayerId.value == kShooter) {
      moved->Data.PlayerId.value = kOther;
      return true;
    }
    if (auto* event = dynamic_cast<net::BattleMessage412*>(m.get()); event && event->Data.Field1.value == kShooter) {
      event->Data.Field1.value = kOther;
      return true;
    }
    if (auto* use = dynamic_cast<net::BattleMessage511*>(m.get()); use && use->Data.Field1.value == kShooter) {
      use->Data.Field1.value = kOther;
      return true;
    }
    return false;
  };
  bool crouched = false;
  bool secondInHand = false;
  for (int frame = 0; frame < 250; ++frame) {
    std::vector<std::shared_ptr<net::IBattleMessage>> relayed;
    for (auto& m : players.Step(now_, 0.1, true)) {
      if (own(m)) relayed.push_back(m);
    }
    // A shot spends a round, as the shooter's own weapon event would say.
    if (frame % 10 == 0) relayed.push_back([&] {
      auto fired = std::make_shared<net::BattleMessage412>();
      fired->Data.Field1.value = kOther;
      fired->Data.Field2 = 8;
      fired->Data.Field3.value = rifle->GetSlotId();
      fired->Data.Field4 = 4;
      return fired;
    }());
    Deliver(relayed);
    Step(0.1f);
    crouched = crouched || c_->GetMotionState() == 3;
    const Equipment* held = c_->GetSelectedEquipment();
    secondInHand = secondInHand || (held && held->GetSlotId() == 2);
  }
  const peers::PeerPlayers::Counts& sent = players.GetCounts();
  const character::RemoteActionStats& applied = character::GetRemoteActionStats();
  ASSERT_GE(sent.reloads, 1);
  ASSERT_GE(sent.crouches, 1);
  ASSERT_GE(sent.switches, 1);  // of both players; the shooter switches once a round
  EXPECT_EQ(applied.reloads - before.reloads, sent.reloads);
  EXPECT_TRUE(crouched) << "a crouch report took the character to motion state 3";
  EXPECT_GE(applied.crouches - before.crouches, 1);
  EXPECT_LE(applied.crouches - before.crouches, sent.crouches);
  EXPECT_GE(applied.standUps - before.standUps, applied.crouches - before.crouches - 1);
  EXPECT_TRUE(secondInHand) << "the switch took the second slot in hand";
  EXPECT_EQ(applied.switches - before.switches, 2) << "the switch and the one back both finished";
  EXPECT_EQ(c_->GetSelectedEquipment(), rifle) << "the gun is back in hand";
  EXPECT_LT(weapon->GetLoaded(), full) << "rounds were spent since the last reload";
  EXPECT_EQ(log.Count(engine::LogType::Error) - log.Count(engine::LogType::Error, "has no asset source"), 0u)
      << log.Dump();
  EXPECT_EQ(channelErrors_, 0);
}

// A thrower of the peer's: its switch to the grenade, the hold and the throw its client reports and the gun back,
// each relayed as it comes, reach the character in that order.
TEST_F(RemotePlayersTest, APeerThrowersHoldAndThrowPlayOnTheCharacterWithTheGrenadeInHand) {
  peers::PeerPlayers players(5, 1, kLocal, 1000);
  players.SetThrowing(true);
  players.SpareLastOpponent(true);
  players.SpareClientUntil(1e9);
  players.Respawn(now_);
  constexpr uint8_t kThrower = 2;
  const character::RemoteActionStats before = character::GetRemoteActionStats();
  kestrel::testing::LogCapture log;
  // The action each relayed action state left on the character, with the slot then in hand.
  std::vector<std::pair<int, int>> played;
  int relayedActions = 0;
  bool gunBack = false;
  for (int frame = 0; frame < 80 && !gunBack; ++frame) {
    for (auto& m : players.Step(now_, 0.1, true)) {
      if (auto* use = dynamic_cast<net::BattleMessage511*>(m.get()); use && use->Data.Field1.value == kThrower) {
        use->Data.Field1.value = kOther;
        Deliver({m});
        gunBack = !played.empty() && use->Data.Field2.value == 1;
      } else if (auto* action = dynamic_cast<net::BattleMessage194*>(m.get());
                 action && action->Data.Field1.value == kThrower) {
        action->Data.Field1.value = kOther;
        Deliver({m});
        ++relayedActions;
        const Equipment* held = c_->GetSelectedEquipment();
        played.emplace_back(c_->GetActionId(), held ? held->GetSlotId() : 0);
      }
    }
    Step(0.1f);
  }
  ASSERT_TRUE(gunBack) << "the thrower threw within the round's first seconds";
  const std::vector<std::pair<int, int>> expected{{peers::PeerPlayers::kHoldAction, peers::PeerPlayers::kGrenadeSlot},
                                                  {peers::PeerPlayers::kThrowAction, peers::PeerPlayers::kGrenadeSlot}};
  EXPECT_EQ(played, expected) << "the hold and the throw played with the grenade in hand";
  EXPECT_EQ(character::GetRemoteActionStats().actionStates - before.actionStates, relayedActions);
  // The gun comes back once the grenade's put-away has run.
  for (int i = 0; i < 20; ++i) Step(0.1f);
  ASSERT_NE(c_->GetSelectedEquipment(), nullptr);
  EXPECT_EQ(c_->GetSelectedEquipment()->GetSlotId(), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error) - log.Count(engine::LogType::Error, "has no asset source"), 0u)
      << log.Dump();
  EXPECT_EQ(channelErrors_, 0);
}

// A shooter of the peer's that misses: its ray, relayed as its client reports it, is presented on its character.
TEST_F(RemotePlayersTest, APeerShootersMissedRayIsPresentedOnItsCharacter) {
  peers::PeerPlayers players(5, 1, kLocal, 1000);
  players.SpareLastOpponent(true);
  players.SpareClientUntil(1e9);
  players.Respawn(now_);
  constexpr uint8_t kShooter = 2;
  const RemoteShotTally before = GetRemoteShotTally();
  kestrel::testing::LogCapture log;
  int relayed = 0;
  for (int frame = 0; frame < 200 && relayed == 0; ++frame) {
    for (auto& m : players.Step(now_, 0.1, true)) {
      auto* rays = dynamic_cast<net::BattleMessage20*>(m.get());
      if (!rays || rays->Data.Field1.value != kShooter) continue;
      rays->Data.Field1.value = kOther;
      Deliver({m});
      ++relayed;
    }
    Step(0.1f);
  }
  ASSERT_EQ(relayed, 1) << "the shooter missed within 20 s";
  const RemoteShotTally& after = GetRemoteShotTally();
  EXPECT_EQ(after.relays - before.relays, 1) << "the shot was presented on the shooter's character";
  EXPECT_EQ(after.rays - before.rays, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error) - log.Count(engine::LogType::Error, "has no asset source"), 0u)
      << log.Dump();
  EXPECT_EQ(channelErrors_, 0);
}


// A player of the peer's whose kit carries the supply pack sets it down as a placing client does: the pack in
// hand, its place action, its box's notice and the gun back, each relayed. The pack's module (built for the
// carried item at the agent's set-up) shows the release marker at the pack's check box from the action's start
// until the box is made, and the pack leaves the hands once the action is over.
TEST_F(RemotePlayersTest, APeerCarriersSupplyPackShowsItsReleaseMarkerFromThePlaceActionToTheBox) {
  world::ObjectFactory::Install();
  struct Uninstall {
    ~Uninstall() { SceneObjectFactory::SetMaker({}); }
  } uninstall;
  KitAsset kit("Characters/Entries/supply_kit");
  settings::SupplyPackConfig config;
  config.PlaceTime = peers::PeerSupplyPack::kPlaceSeconds;
  config.ObjectFactor = peers::PeerSupplyPack::kObjectShare;
  config.CheckBox = {{0, 0.3f, 1.0f}, {0.7f, 0.5f, 0.5f}, 1};
  kit.assets->assets["ToolConfigs/tools/supply"] = engine::Ref<engine::Object>(&config);
  engine::Ref<engine::GameObject> markerPrefab = engine::GameObject::Create("ReleaseMarker");
  kit.assets->assets["Battle/ReleaseMarker"] = engine::Ref<engine::Object>(markerPrefab.get());

  peers::PeerPlayers players(5, 2, kLocal, 1000);
  players.Respawn(now_);
  const uint8_t seat = peers::PeerSupplyPack::Carrier(players);
  ASSERT_NE(seat, 0) << "the second of the client's two mates carries it";
  SpawnWithEntry(seat, peers::PeerSupplyPack::kPackSlot);
  auto* carrier = dynamic_cast<Character*>(Session().FindCharacter(seat));
  auto* agent = dynamic_cast<RemoteCharacterAgent*>(Session().GetAgentById(seat));
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(agent, nullptr);
  struct Gone {
    Character* c;
    character::CharacterAgent* agent;
    ~Gone() {
      agent->Release();
      c->Destroy();
    }
  } gone{carrier, agent};
  Equipment* packItem = carrier->GetItem(peers::PeerSupplyPack::kPackSlot);
  ASSERT_NE(packItem, nullptr) << "the kit's pack";
  auto* module = dynamic_cast<character::SupplyPackRemoteModule*>(agent->FindModule(packItem->GetSlotId()));
  ASSERT_NE(module, nullptr) << "the agent built the carried pack's module";

  kestrel::testing::LogCapture log;
  const int markersBefore = character::GetRemoteActionStats().releaseMarkers;
  peers::PeerSupplyPack pack;
  peers::ObjectPlacements placements;
  pack.Plan(now_);
  bool markerShown = false, markerHiddenAtTheBox = false, boxMade = false, gunBack = false;
  for (int frame = 0; frame < 80 && !gunBack; ++frame) {
    const peers::ObjectPlacements::Answer due = pack.Step(now_, players, placements);
    ASSERT_TRUE(due.error.empty()) << due.error;
    if (!due.messages.empty()) Deliver(due.messages);
    if (!markerShown && carrier->GetActionId() == peers::PeerSupplyPack::kPlaceAction) {
      EXPECT_EQ(carrier->GetSelectedEquipment(), packItem) << "the pack is in hand";
      ASSERT_NE(module->GetMarker(), nullptr);
      EXPECT_TRUE(module->GetMarker()->activeSelf());
      const Vector3 expected = carrier->GetPosition() + carrier->GetRotation() * config.CheckBox.Centre;
      const Vector3 at = module->GetMarker()->transform()->position();
      EXPECT_NEAR(at.x, expected.x, 1e-3f);
      EXPECT_NEAR(at.z, expected.z, 1e-3f);
      markerShown = true;
    }
    if (!boxMade && Context().FindWorldObject(ecs::PackedId(peers::PeerSupplyPack::ObjectId(seat)))) {
      boxMade = true;
      markerHiddenAtTheBox = module->GetMarker() && !module->GetMarker()->activeSelf();
    }
    gunBack = pack.GetCounts().put == 1;
    Step(0.1f);
    battle::DelayedCall::Tick();
  }
  ASSERT_TRUE(gunBack) << "the carrier's place ended";
  EXPECT_TRUE(markerShown) << "the place action showed no marker";
  EXPECT_TRUE(boxMade) << "the pack's notice made no box";
  EXPECT_TRUE(markerHiddenAtTheBox) << "the marker goes once the object is made";
  EXPECT_EQ(character::GetRemoteActionStats().releaseMarkers - markersBefore, 1);
  ASSERT_NE(carrier->GetSelectedEquipment(), nullptr);
  EXPECT_EQ(carrier->GetSelectedEquipment()->GetSlotId(), peers::PeerSupplyPack::kGunSlot) << "the gun is back in hand";
  EXPECT_FALSE(packItem->Get(prop::SetActive{})) << "the pack left the hands after its action";
  EXPECT_EQ(pack.GetCounts().placed, 1);
  EXPECT_EQ(placements.PlacedBy(seat, peers::PeerSupplyPack::kObjectKind), 1);
  EXPECT_EQ(log.Errors(), log.Count(engine::LogType::Error, "no prefab could be loaded")) << log.Dump();
  EXPECT_EQ(channelErrors_, 0);
  engine::Object::DestroyImmediate(markerPrefab.get());
}

// The carrier waits for its hands: not while its grenade or second slot is out, and none without two mates.
TEST(PeerSupplyPack, TheSecondMateCarriesItAndWaitsForItsHandsAndALostCarrierLetsItGo) {
  peers::PeerPlayers alone(5, 1, kLocal, 1000);
  EXPECT_EQ(peers::PeerSupplyPack::Carrier(alone), 0) << "one mate: no carrier";
  peers::PeerPlayers players(5, 3, kLocal, 1000);
  players.Respawn(0);
  const uint8_t seat = peers::PeerSupplyPack::Carrier(players);
  ASSERT_NE(seat, 0);
  peers::PeerPlayers::Player* carrier = players.Find(seat);
  ASSERT_NE(carrier, nullptr);
  EXPECT_EQ(carrier->side, players.ClientSide());

  peers::ObjectPlacements placements;
  peers::PeerSupplyPack pack;
  pack.Plan(0);
  carrier->throwPhase = 1;  // the grenade in hand
  EXPECT_TRUE(pack.Step(peers::PeerSupplyPack::kPlaceAfter + 1, players, placements).messages.empty());
  carrier->throwPhase = 0;
  const auto begun = pack.Step(peers::PeerSupplyPack::kPlaceAfter + 1.1, players, placements);
  ASSERT_EQ(begun.messages.size(), 2u) << "the pack in use and its place action";
  EXPECT_TRUE(carrier->held) << "it stands still while placing";
  // It falls before its pack is down: the placing is let go, nothing placed.
  carrier->alive = false;
  EXPECT_TRUE(pack.Step(peers::PeerSupplyPack::kPlaceAfter + 3, players, placements).messages.empty());
  EXPECT_EQ(pack.GetCounts().skipped, 1);
  EXPECT_EQ(pack.GetCounts().placed, 0);
  EXPECT_EQ(placements.Count(), 0u);
  // Once a match.
  pack.Plan(10);
  EXPECT_TRUE(pack.Step(10 + peers::PeerSupplyPack::kPlaceAfter + 1, players, placements).messages.empty());
}

// The server's relay of another player's toxin removal: its character plays the removal's action with its
// auxiliary item in hand, and puts the item away once the action is over.
TEST_F(RemotePlayersTest, ARelayedSignalPlaysTheAuxiliaryItemsUseAndPutsTheItemAwayAfterIt) {
  Equipment* auxiliary = c_->GetFixedEquipment4();
  ASSERT_NE(auxiliary, nullptr) << "the sample character carries an auxiliary item";
  const int before = character::GetRemoteActionStats().auxiliaryUses;
  auto signal = std::make_shared<net::BattleMessage349>();
  signal->Data.Field1.value = kOther;
  kestrel::testing::LogCapture log;
  Deliver({signal});
  Step(0.05f);
  EXPECT_EQ(c_->GetActionId(), 16) << "the removal's action";
  EXPECT_EQ(c_->GetSelectedEquipment(), auxiliary) << "the auxiliary item in hand";
  EXPECT_EQ(character::GetRemoteActionStats().auxiliaryUses, before + 1);
  for (int i = 0; i < 30; ++i) Step(0.05f);
  EXPECT_FALSE(auxiliary->Get(prop::SetActive{})) << "put away after 1.27 s";
  EXPECT_EQ(log.Count(engine::LogType::Error, "auxiliary"), 0u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "CommandTimeline"), 0u) << log.Dump();
}

// Another player's drone car out in the world, taken by the server (shot down): the local player's own take
// plays the extra sound, the car breaks (no view, not usable) through the timeline, and a take of a car
// the battle does not know changes nothing.
TEST_F(RemotePlayersTest, AServersTakeOfACarOutInTheWorldBreaksItWithItsSounds) {
  settings::ScoutDroneSettings tool;
  std::unique_ptr<world::SceneItemToolItem> drone;
  {
    kestrel::testing::LogCapture quiet;  // the sample item has no model files
    drone = std::make_unique<world::SceneItemToolItem>(10020, c_);
    drone->SetAsset(engine::Ref<engine::Object>(&tool));
    drone->SetCount(1);
    drone->Prepare();
  }
  ASSERT_EQ(drone->GetSceneItems().size(), 1u);
  world::SceneItem& car = *drone->GetSceneItems()[0];
  auto placed = std::make_shared<net::BattleMessage91>();
  placed->Data.Field1.value = car.GetId().value;
  placed->Data.Field2.Field1 = N({2, 0, 3});
  {
    kestrel::testing::LogCapture quiet;  // no view prefab in the sample data
    Deliver({placed});
    Step(0.05f);
  }
  ASSERT_TRUE(car.IsInteractable()) << "the server put the car out";
  EXPECT_TRUE(Session().IsSceneItemUsable(car.GetId()));
  const world::RemoteCarTally before = world::GetRemoteCarTally();

  kestrel::testing::LogCapture log;
  Deliver({peers::PeerCarShot::Take(car.GetId().value + 1, kLocal, 68),  // no such car
           peers::PeerCarShot::Take(car.GetId().value, kLocal, 68)});
  Step(0.05f);
  EXPECT_TRUE(car.IsDestroyed());
  EXPECT_EQ(car.GetViewComponent(), nullptr) << "the broken car's view went";
  EXPECT_FALSE(Session().IsSceneItemUsable(car.GetId()));
  const world::RemoteCarTally& after = world::GetRemoteCarTally();
  EXPECT_EQ(after.broken, before.broken + 1);
  EXPECT_EQ(after.takeSounds, before.takeSounds + 2) << "the local take's own sound and the take's";
  EXPECT_EQ(log.Count(engine::LogType::Error, "CommandTimeline"), 0u) << log.Dump();
  drone->ReleaseItem();
}

}  // namespace
}  // namespace kestrel::battle
