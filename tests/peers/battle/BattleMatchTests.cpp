// The loopback battle match against a real battle socket client: the login,
// the battle start of two sides, the rounds and the end, the order checks,
// and the peer's own players' rules (shots checked against their positions,
// seeded routes).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <thread>

#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/battle/runtime/BattleMessageRegistry.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "core/PackedIdUtil.h"
#include "net/battle/runtime/NetReader.h"
#include "peers/HostileVolley.h"
#include "peers/MapWalls.h"
#include "peers/MatchScript.h"
#include "peers/MatchTuning.h"
#include "peers/ObjectPlacements.h"
#include "peers/ClientBoards.h"
#include "peers/PeerBarricade.h"
#include "peers/PeerBuffs.h"
#include "peers/PeerSupplyPack.h"
#include "peers/PeerCharge.h"
#include "peers/PeerCarShot.h"
#include "peers/PeerDrone.h"
#include "peers/PeerPlayers.h"
#include "peers/VariantPoints.h"
#include "peers/WorldScript.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <fstream>

namespace kestrel::peers {
namespace {

using namespace std::chrono_literals;

// Counts every server message by id and keeps the last of each.
struct Inbox {
  std::map<uint32_t, int> counts;
  std::map<uint32_t, std::unique_ptr<net::IBattleMessage>> last;
};

class CountingHandler final : public net::IMessageHandler {
 public:
  CountingHandler(const net::BattleMessageInfo& info, Inbox& inbox) : info_(info), inbox_(inbox) {}
  std::unique_ptr<net::IBattleMessage> CreateMessage() const override { return info_.create(); }
  void Invoke(net::BattleSocketClient&, net::IBattleMessage&) const override { ++inbox_.counts[info_.id]; }
  void InvokeOwned(net::BattleSocketClient&, std::unique_ptr<net::IBattleMessage>& message) const override {
    ++inbox_.counts[info_.id];
    inbox_.last[info_.id] = std::move(message);
  }

 private:
  const net::BattleMessageInfo& info_;
  Inbox& inbox_;
};

class MatchTest : public ::testing::Test {
 protected:
  std::shared_ptr<net::BattleMessageRegistry> registry_ = std::make_shared<net::BattleMessageRegistry>();
  Inbox inbox_;
  std::unique_ptr<net::BattleSocketClient> client_;
  std::unique_ptr<BattleMatch> match_;

  void Open(BattleMatch::Settings settings) {
    for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
      if (info.direction == net::BattleDirection::ClientToServer) continue;
      registry_->Add(info.id, nullptr, std::make_shared<CountingHandler>(info, inbox_));
    }
    match_ = std::make_unique<BattleMatch>(settings);
    const int port = match_->Start(0, BattlePeer::Mode::Plain);
    client_ = std::make_unique<net::BattleSocketClient>(registry_);
    bool ready = false;
    client_->OnReady = [&] { ready = true; };
    client_->Connect("127.0.0.1", port);
    ASSERT_TRUE(Pump([&] { return ready; }));
  }
  void TearDown() override {
    if (client_) client_->Close();
    if (match_) match_->Stop();
  }
  template <class P>
  bool Pump(P pred, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      client_->Update();
      if (pred()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
  int Count(uint32_t id) { return inbox_.counts[id]; }
  bool PumpFor(uint32_t id, int count = 1) {
    return Pump([&] { return Count(id) >= count; });
  }
  /// The client's scout drone car, and a request of its on that car (90 puts it down, 86 looks through it).
  static uint64_t ClientCar() { return PackedIdUtil::Compose(9, BattleMatch::kClientSeat, 0, 30); }
  template <class Request>
  void SendOnCar(uint64_t car) {
    Request request;
    request.Data.ObjectId = net::NetU64(car);
    client_->SendMessage(request);
  }
  void Login(uint32_t playerId) {
    net::BattleMessage1005 login;
    login.Data.Field2 = playerId;
    client_->SendMessage(login);
  }
  /// The opponents' kits in the battle start of a fresh one-round match with these settings (none when it
  /// did not start); the match is closed again.
  std::vector<uint32_t> OpponentKits(BattleMatch::Settings settings) {
    settings.rounds = 1;
    settings.roundSeconds = 1;
    inbox_ = {};
    registry_ = std::make_shared<net::BattleMessageRegistry>();
    std::vector<uint32_t> kits;
    Open(settings);
    if (!HasFatalFailure()) {
      Login(1001);
      if (PumpFor(net::BattleMessage1006::MessageId)) {
        const auto& start =
            static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
        for (int i = 0; i < start.Data.Field7.GetCount(); ++i) kits.push_back(start.Data.Field7.GetItem(i).Field8.value);
      } else {
        ADD_FAILURE() << "no battle start";
      }
    }
    TearDown();
    client_.reset();
    match_.reset();
    return kits;
  }
};

TEST_F(MatchTest, ALoggedInClientGetsBothSidesThenTheRoundsAndTheEnd) {
  BattleMatch::Settings settings;
  settings.seed = 7;
  settings.rounds = 2;
  settings.roundSeconds = 1.5;
  settings.peerPlayers = 2;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const auto& start = static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
  ASSERT_EQ(start.Data.Field6.GetCount(), 3);  // the client and two of the peer's
  ASSERT_EQ(start.Data.Field7.GetCount(), 2);
  const net::BattleData11& own = start.Data.Field6.GetItem(0);
  EXPECT_EQ(own.Field1->Value(), 1001);
  EXPECT_EQ(own.Field3.value, BattleMatch::kClientSeat);
  EXPECT_EQ(own.Field10.Field1.Value(), 1001);  // the sample loadout
  // Each entry carries its side as its team, which the client tells friend from foe by.
  int team = 1;
  for (const auto* side : {&start.Data.Field6, &start.Data.Field7}) {
    for (const net::BattleData11& e : *side) {
      EXPECT_EQ(e.Field11.Field2.Value(), 10020);
      EXPECT_EQ(static_cast<int>(e.Field5), team);
      // Each is a person with a name of its own (the lobby's name for it), not a bot.
      EXPECT_FALSE(e.Field2.has_value());
      EXPECT_EQ(e.Field6.value, "player-" + std::to_string(e.Field1->Value()));
    }
    ++team;
  }
  // Nothing runs before the client has loaded.
  std::this_thread::sleep_for(200ms);
  client_->Update();
  EXPECT_EQ(Count(net::BattleMessage1008::MessageId), 0);

  // Nor the mode's tuning, which the client's battle begin would put back.
  EXPECT_EQ(Count(net::BattleMessage1000025::MessageId), 0);
  EXPECT_EQ(Count(net::BattleMessage1000027::MessageId), 0);

  client_->SendMessage(net::BattleBuildCheck::Make());
  ASSERT_TRUE(PumpFor(net::BattleMessage1014::MessageId));
  client_->SendMessage(net::BattleMessage1007());
  // Once the client has loaded: the gun's row and the mode's settings, then the notice.
  ASSERT_TRUE(PumpFor(net::BattleMessage1000017::MessageId));
  EXPECT_EQ(Count(net::BattleMessage1000025::MessageId), 1);
  for (const auto& push : MatchTuning::AtStart()) EXPECT_EQ(Count(push->Id()), 1) << push->Id();
  EXPECT_EQ(Count(net::BattleMessage1000017::MessageId), 1);
  // And the rows of the timed effects it gives carry the length it gives them, both rows.
  EXPECT_EQ(Count(net::BattleMessage1000027::MessageId), 2);
  const auto& effectRow =
      static_cast<const net::BattleMessage1000027&>(*inbox_.last[net::BattleMessage1000027::MessageId]).Data;
  EXPECT_EQ(effectRow.Field1.value, PeerBuffs::kSwapRow);
  ASSERT_TRUE(effectRow.Field4.has_value());
  EXPECT_FLOAT_EQ(effectRow.Field4->value, static_cast<float>(PeerBuffs::kLasts));
  EXPECT_FALSE(effectRow.Field2 || effectRow.Field3 || effectRow.Field5 || effectRow.Field6 || effectRow.Field7);

  // A state event of the client's player comes back to it as everyone's relay: its seat in front, the kind
  // and both lists as sent.
  net::BattleMessage463 event;
  event.Data.Field1 = 1;
  event.Data.Field2.IntArgs.emplace().Add(net::NetU64(1));
  event.Data.Field2.FloatArgs.emplace().Add(net::NetF32(0.25f));
  client_->SendMessage(event);
  ASSERT_TRUE(PumpFor(net::BattleMessage464::MessageId));
  const auto& relay = static_cast<const net::BattleMessage464&>(*inbox_.last[net::BattleMessage464::MessageId]).Data;
  EXPECT_EQ(relay.Field1.value, BattleMatch::kClientSeat);
  EXPECT_EQ(relay.Field2.value, 1u);
  EXPECT_EQ(relay.Field3, event.Data.Field2);
  // An item report of the client's player is answered with its result.
  net::BattleMessage139 item;
  item.Data.SlotId = 2;
  client_->SendMessage(item);
  ASSERT_TRUE(PumpFor(net::BattleMessage140::MessageId));
  const auto& answer = static_cast<const net::BattleMessage140&>(*inbox_.last[net::BattleMessage140::MessageId]);
  EXPECT_EQ(answer.Data.PlayerId.value, 0);  // accepted
  EXPECT_EQ(answer.Data.SlotId.value, 2);
  // Its thrown object is taken.
  net::BattleMessage175 thrown;
  thrown.Data.ObjectId = PackedIdUtil::Compose(PeerPlayers::kGrenadeKind, BattleMatch::kClientSeat, 1, 2);
  client_->SendMessage(thrown);
  ASSERT_TRUE(PumpFor(net::BattleMessage176::MessageId));
  EXPECT_EQ(static_cast<const net::BattleMessage176&>(*inbox_.last[net::BattleMessage176::MessageId]).Data.Field2.value,
            thrown.Data.ObjectId.value);
  EXPECT_EQ(Count(net::BattleMessage138::MessageId), 0);
  // A window entry from the client's rope waits for the server's word: back onto the rope before the
  // round plays, through once it does.
  const auto windowAnswer = [&](int n) {
    client_->SendMessage(net::BattleMessage17());
    EXPECT_TRUE(PumpFor(net::BattleMessage1144::MessageId, n));
    return static_cast<const net::BattleMessage1144&>(*inbox_.last[net::BattleMessage1144::MessageId]).Data.Value.value;
  };
  EXPECT_EQ(windowAnswer(1), 0);
  ASSERT_TRUE(PumpFor(net::BattleMessage1017::MessageId, 2));  // the play, then its first second
  EXPECT_NE(windowAnswer(2), 0);
  // A player the client lost track of: its full state.
  // The first round's start has placed the peer's four with their states first.
  ASSERT_TRUE(Pump([&] { return Count(net::BattleMessage1130::MessageId) >= 4; }));
  const uint8_t peerSeat = start.Data.Field7.GetItem(0).Field3.value;
  net::BattleMessage159 ask;
  ask.Data.Field1 = peerSeat;
  client_->SendMessage(ask);
  ASSERT_TRUE(Pump([&] { return Count(net::BattleMessage1130::MessageId) >= 5; }));
  const auto& state = static_cast<const net::BattleMessage1130&>(*inbox_.last[net::BattleMessage1130::MessageId]);
  EXPECT_EQ(state.Data.Field1.value, peerSeat);
  EXPECT_GT(std::abs(state.Data.Field2.Field6.Field1.Z.value), 1.0f);  // at its side's end, not the origin
  EXPECT_EQ(state.Data.Field2.Field17.Field1.value, 1);               // the gun in hand
  ASSERT_TRUE(PumpFor(net::BattleMessage2002::MessageId));

  EXPECT_EQ(Count(net::BattleMessage1008::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage1016::MessageId), 2);  // one start per round
  EXPECT_GE(Count(net::BattleMessage1017::MessageId), 4);  // play, each second, the end
  EXPECT_EQ(Count(net::BattleMessage1018::MessageId), 2);
  // Every player's standing at each round's end.
  EXPECT_EQ(Count(net::BattleMessage2031::MessageId), 2);
  const auto& standings = static_cast<const net::BattleMessage2031&>(*inbox_.last[net::BattleMessage2031::MessageId]);
  EXPECT_EQ(standings.Data.Field1.Items().size(), start.Data.Field6.Items().size() + start.Data.Field7.Items().size());
  EXPECT_EQ(Count(net::BattleMessage1009::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage655::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage386::MessageId), 5);  // a name hint per player
  EXPECT_GT(Count(net::BattleMessage16::MessageId), 10);  // the peer's players walk and report
  EXPECT_GT(Count(net::BattleMessage2::MessageId), 10);
  const auto& round = static_cast<const net::BattleMessage1016&>(*inbox_.last[net::BattleMessage1016::MessageId]);
  EXPECT_EQ(round.Data.Round.Number.Value(), 2);
  EXPECT_EQ(round.Data.Round.Phase.value, 1);

  // The tuning ends with the battle and the peer's players leave before the link closes.
  EXPECT_EQ(Count(net::BattleMessage1000065::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage1000026::MessageId), 1);  // the gun's row given back
  EXPECT_EQ(Count(net::BattleMessage1000028::MessageId), 2);  // and the effects' rows
  EXPECT_EQ(Count(net::BattleMessage1013::MessageId), 4);

  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.stage, BattleMatch::Stage::Ended);
  EXPECT_EQ(summary.roundsPlayed, 2);
  EXPECT_EQ(summary.sideSwitches, 1);  // the second round
  EXPECT_EQ(summary.itemUsesAnswered, 1);
  EXPECT_EQ(summary.windowEntriesAnswered, 2);
  EXPECT_EQ(summary.clientObjectsTaken, 1);
  EXPECT_EQ(summary.stateEventsRelayed, 1);
  EXPECT_EQ(summary.effectRowsTuned, 2);
  EXPECT_EQ(summary.effectRowsBack, 2);
  EXPECT_EQ(summary.statesSent, 1);
  // Each round start places the peer's players with their states, besides the one asked for.
  EXPECT_EQ(summary.spawnStatesSent, 2 * 4);
  EXPECT_EQ(summary.sentById.at(net::BattleMessage1130::MessageId), 1 + 2 * 4);
  EXPECT_EQ(summary.sentById.at(net::BattleMessage1016::MessageId), 2);
  EXPECT_EQ(summary.decodeErrors, 0);
  EXPECT_EQ(summary.outOfOrder, 0);
  const auto& end = static_cast<const net::BattleMessage1009&>(*inbox_.last[net::BattleMessage1009::MessageId]);
  EXPECT_EQ(end.Data.Field1.value, summary.winner);
}

// The volley fakes none of the match's own flow: every message the ordinary match sent is left out,
// it goes out before the battle start and again in the first round,
// and every one it does send decodes whole on the client's codec; the oversized message at the close
// is a format error that closes the client's link.
TEST_F(MatchTest, AServerBotIsTheLastOpponentAndOnlyItsEntryNamesTheBotRow) {
  BattleMatch::Settings settings;
  settings.rounds = 1;
  settings.roundSeconds = 1;
  settings.peerPlayers = 3;
  settings.serverBot = 2;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const auto& start = static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
  for (const net::BattleData11& e : start.Data.Field6) EXPECT_FALSE(e.Field2.has_value()) << "the client's side";
  const auto& opponents = start.Data.Field7;
  ASSERT_EQ(opponents.GetCount(), 3);
  for (int i = 0; i < opponents.GetCount(); ++i) {
    const net::BattleData11& e = opponents.GetItem(i);
    EXPECT_EQ(e.Field2.has_value(), i == opponents.GetCount() - 1) << i;
    EXPECT_EQ(e.Field6.value, "player-" + std::to_string(e.Field1->Value())) << "the name stays beside the row";
  }
  EXPECT_EQ(opponents.GetItem(2).Field2->Value(), 2);
}

// The variant tool's carrier is the second opponent, never the gunner: with two opponents there is
// none to spare, and without the gunner (the client plays the operate kit) the second one carries it.
TEST_F(MatchTest, TheVariantToolsCarrierIsTheSecondOpponentButNeverTheGunner) {
  constexpr uint32_t kToolKit = 9600, kGunnerKit = 7650;
  struct Case {
    int opponents;
    uint32_t clientCharacter;
    std::vector<uint32_t> kits;  // the opponents' kits, in the entry's order (0: the sample kit)
  };
  for (const Case& c : {Case{3, 9600, {0, kToolKit, kGunnerKit}}, Case{2, 9600, {0, kGunnerKit}},
                        Case{2, 7630, {0, kToolKit}}}) {
    SCOPED_TRACE(::testing::Message() << c.opponents << " opponents, client character " << c.clientCharacter);
    BattleMatch::Settings settings;
    settings.peerPlayers = c.opponents;
    settings.peerVariantTool = true;
    settings.clientCharacter = c.clientCharacter;
    const std::vector<uint32_t> kits = OpponentKits(settings);
    ASSERT_EQ(kits.size(), c.kits.size());
    for (size_t i = 0; i < kits.size(); ++i) {
      if (c.kits[i] == 0) {
        EXPECT_NE(kits[i], kToolKit) << i;
        EXPECT_NE(kits[i], kGunnerKit) << i;
      } else {
        EXPECT_EQ(kits[i], c.kits[i]) << i;
      }
    }
  }
}

// The kit item's holder plays the client's own kit in the variant tool carrier's seat; without the
// setting every opponent keeps its kit.
TEST_F(MatchTest, TheKitItemsHolderIsTheSecondOpponentPlayingTheClientsKit) {
  constexpr uint32_t kBraceKit = 2500, kGunnerKit = 7650;
  for (const uint16_t item : {uint16_t{2502}, uint16_t{0}}) {
    SCOPED_TRACE(::testing::Message() << "kit item " << item);
    BattleMatch::Settings settings;
    settings.peerPlayers = 3;
    settings.peerKitItem = item;
    settings.clientCharacter = kBraceKit;
    const std::vector<uint32_t> kits = OpponentKits(settings);
    ASSERT_EQ(kits.size(), 3u);
    EXPECT_NE(kits[0], kBraceKit);
    EXPECT_EQ(kits[1] == kBraceKit, item != 0);
    EXPECT_EQ(kits[2], kGunnerKit);
  }
}

TEST_F(MatchTest, AHostileMatchSendsWhatItNeverSendsItselfMidRoundAndAnOversizedTextAtItsClose) {
  BattleMatch::Settings settings;
  settings.seed = 3;
  settings.rounds = 1;
  settings.roundSeconds = 2.5;
  settings.peerPlayers = 1;
  settings.hostile = true;
  Open(settings);
  bool closed = false;
  client_->OnClosed = [&] { closed = true; };
  testing::LogCapture log;
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  client_->SendMessage(net::BattleBuildCheck::Make());
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().hostileMessages > 0; }));
  ASSERT_TRUE(Pump([&] { return closed; }));

  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.stage, BattleMatch::Stage::Ended);
  EXPECT_TRUE(summary.hostileOversized);
  const std::set<uint32_t> own(HostileVolley::MatchIds().begin(), HostileVolley::MatchIds().end());
  for (const auto& [id, count] : summary.sentById) EXPECT_TRUE(own.count(id)) << id << " is missing from MatchIds";
  // Every message of the volley reached the client as itself, the battle's end among the ordinary ones.
  const size_t volley = HostileVolley::Messages().size();
  EXPECT_EQ(static_cast<size_t>(summary.hostileEarlyMessages), volley);
  EXPECT_EQ(static_cast<size_t>(summary.hostileMessages), volley);
  // In the round the volley also aims reports at the peer's player and its gun, by id.
  std::map<uint32_t, int> aimed;
  const std::vector<std::vector<uint8_t>> aimedBytes = HostileVolley::AimedAt(2, BattleMatch::kAimedSlot);
  const std::vector<std::vector<uint8_t>> ownBytes =
      HostileVolley::AimedAtClient(BattleMatch::kClientSeat, BattleMatch::kAimedSlot);
  std::vector<std::vector<uint8_t>> all = aimedBytes;
  all.insert(all.end(), ownBytes.begin(), ownBytes.end());
  for (const std::vector<uint8_t>& bytes : all) {
    net::DirectReader r(bytes);
    uint64_t id = 0;
    ASSERT_TRUE(r.ReadVarUInt(id));
    ++aimed[static_cast<uint32_t>(id)];
  }
  EXPECT_EQ(static_cast<size_t>(summary.hostileAimedMessages), aimedBytes.size());
  EXPECT_EQ(summary.hostileAimedSeat, 2);
  EXPECT_EQ(static_cast<size_t>(summary.hostileOwnMessages), ownBytes.size());
  size_t foreign = 0;
  for (const auto& [id, count] : inbox_.counts) {
    if (own.count(id)) continue;
    ++foreign;
    EXPECT_EQ(count, 2 + aimed[id]) << id;  // before the start and in the round, and any aimed copies
  }
  EXPECT_EQ(foreign, volley);
  EXPECT_EQ(Count(net::BattleMessage1009::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage2002::MessageId), 0);  // the goodbye came after the oversized text
  EXPECT_TRUE(log.Contains("above the limit")) << log.Dump();
}

TEST_F(MatchTest, RequestsOutOfTheirOrderAreErrorsOfThePeer) {
  testing::LogCapture log;
  Open(BattleMatch::Settings{});
  client_->SendMessage(net::BattleMessage1007());  // ready before the login
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  Login(1001);  // a second login
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(PumpFor(net::BattleMessage1008::MessageId));
  client_->SendMessage(net::BattleMessage1007());  // loaded twice
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().outOfOrder >= 3; }, 10s));
  EXPECT_EQ(match_->GetSummary().outOfOrder, 3);
  EXPECT_EQ(log.Count(engine::LogType::Error, "before the battle login"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "a second battle login"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "loaded twice"), 1u);
}

// The server closes the client's connection once mid-round with no notice; the client's login on its
// next connection is its return: answered with the battle as it stands (the late joiner in it too) and
// the round's state, and the match plays on to its end. A further login is an error again.
TEST_F(MatchTest, ADroppedClientLogsInAgainAndTheRunningBattleGoesOn) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.rounds = 1;
  settings.roundSeconds = 2;
  settings.peerPlayers = 2;
  settings.lateJoiner = true;
  settings.dropClientAt = 0.3;
  Open(settings);
  bool closed = false;
  client_->OnClosed = [&] { closed = true; };
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(Pump([&] { return closed; }, 10s));
  EXPECT_EQ(match_->GetSummary().clientDrops, 1);
  EXPECT_EQ(match_->GetSummary().stage, BattleMatch::Stage::Playing);

  const int statesBefore = Count(net::BattleMessage1017::MessageId);
  bool ready = false;
  client_->OnReady = [&] { ready = true; };
  client_->Connect("127.0.0.1", match_->Port());
  ASSERT_TRUE(Pump([&] { return ready; }));
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId, 2));
  const auto& again = static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
  EXPECT_EQ(again.Data.Field6.GetCount() + again.Data.Field7.GetCount(), 5);  // the late joiner is in it now
  ASSERT_TRUE(PumpFor(net::BattleMessage1017::MessageId, statesBefore + 1));
  EXPECT_EQ(match_->GetSummary().clientReturns, 1);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1009::MessageId));
  EXPECT_EQ(match_->GetSummary().clientDrops, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "a second battle login"), 1u);
  EXPECT_EQ(match_->GetSummary().outOfOrder, 1);
}

// The client's gun strikes (23): kept by their mode, 1 at nothing in reach and 2 at a target; any other byte is
// refused with a warning.
TEST_F(MatchTest, TheClientsGunStrikesAreKeptByTheirModeAndAnyOtherByteIsRefused) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.rounds = 1;
  settings.roundSeconds = 2;
  settings.peerPlayers = 2;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  for (const uint8_t mode : {1, 2, 0, 7, 1}) {
    net::BattleMessage23 strike;
    strike.Data.Field1 = mode;
    client_->SendMessage(strike);
  }
  ASSERT_TRUE(Pump([&] {
    const BattleMatch::Summary s = match_->GetSummary();
    return s.clientStrikes + s.clientStrikesRefused >= 5;
  }));
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.clientStrikes, 3);
  EXPECT_EQ(summary.clientStrikesOnTarget, 1);
  EXPECT_EQ(summary.clientStrikesRefused, 2);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "is no strike"), 2u);
}

TEST_F(MatchTest, APlacedObjectIsShownToEveryoneAndOnlyItsPlacerTakesItBack) {
  testing::LogCapture log;
  Open(BattleMatch::Settings{});
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const uint64_t own = PackedIdUtil::Compose(24, BattleMatch::kClientSeat, 0, 7);
  net::BattleMessage362 place;
  place.Data.Field1 = own;
  place.Data.Field2 = net::NetArray<net::NetU64>{net::NetU64(PackedIdUtil::Compose(5, 0, 3, 0))};
  place.Data.Field4.Field1 = {net::NetF32(0), net::NetF32(90), net::NetF32(0)};
  place.Data.Field4.Field2 = {net::NetF32(1), net::NetF32(0), net::NetF32(-2)};
  client_->SendMessage(place);
  ASSERT_TRUE(PumpFor(net::BattleMessage363::MessageId));
  const auto& shown = static_cast<const net::BattleMessage363&>(*inbox_.last[net::BattleMessage363::MessageId]);
  EXPECT_EQ(shown.Data.Field1.value, BattleMatch::kClientSeat);
  EXPECT_EQ(shown.Data.ObjectId.value, own);
  EXPECT_TRUE(shown.Data.Field5.value) << "present";
  EXPECT_EQ(shown.Data.Field6, place.Data.Field4) << "at the reported pose";
  ASSERT_TRUE(shown.Data.Field3.has_value());
  EXPECT_EQ(shown.Data.Field3->GetCount(), 1);

  // Refused, each an error and nothing sent: another's object, the same object again, a recall of
  // an object not in the world.
  net::BattleMessage362 foreign = place;
  foreign.Data.Field1 = PackedIdUtil::Compose(24, 3, 0, 7);
  client_->SendMessage(foreign);
  client_->SendMessage(place);
  net::BattleMessage366 unknown;
  unknown.Data.Field1 = PackedIdUtil::Compose(24, BattleMatch::kClientSeat, 1, 7);
  client_->SendMessage(unknown);
  net::BattleMessage366 recall;
  recall.Data.Field1 = own;
  client_->SendMessage(recall);
  ASSERT_TRUE(PumpFor(net::BattleMessage368::MessageId));
  const auto& removed = static_cast<const net::BattleMessage368&>(*inbox_.last[net::BattleMessage368::MessageId]);
  EXPECT_EQ(removed.Data.Field1.value, own);
  EXPECT_EQ(static_cast<int32_t>(removed.Data.Field2), 2) << "given back";
  // The take-back is relayed first, with the taker's number in front.
  ASSERT_EQ(Count(net::BattleMessage367::MessageId), 1);
  const auto& relayed = static_cast<const net::BattleMessage367&>(*inbox_.last[net::BattleMessage367::MessageId]);
  EXPECT_EQ(relayed.Data.Field1.value, BattleMatch::kClientSeat);
  EXPECT_EQ(relayed.Data.Field2.value, own);
  client_->SendMessage(recall);  // taken back already
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().outOfOrder >= 4; }, 10s));
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.outOfOrder, 4);
  EXPECT_EQ(summary.clientObjectsPlaced, 1);
  EXPECT_EQ(summary.clientObjectsRecalled, 1);
  EXPECT_EQ(Count(net::BattleMessage363::MessageId), 1);
  EXPECT_EQ(Count(net::BattleMessage368::MessageId), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "which is not its own"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "placed twice"), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "which is not in the world"), 2u);
}

// The surface device's match: no device is out when the play begins, and the server keeps the objective
// values the client sets, its device placed, its drop at its feet and its pick-up.
TEST_F(MatchTest, TheSurfaceDevicesMatchBeginsWithNoDeviceOutAndKeepsTheClientsObjectiveValues) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.objectiveStart = 0;
  settings.roundSeconds = 2;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  client_->SendMessage(net::BattleBuildCheck::Make());
  ASSERT_TRUE(PumpFor(net::BattleMessage1014::MessageId));
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(PumpFor(net::BattleMessage655::MessageId));
  const auto& start = static_cast<const net::BattleMessage655&>(*inbox_.last[net::BattleMessage655::MessageId]);
  EXPECT_EQ(static_cast<int>(start.Data.Field1), 0) << "nothing out";

  for (int value : {1, 3, 5, 0}) {
    net::BattleMessage653 objective;
    objective.Data.Field1 = static_cast<net::BattleMessage653Enum>(value);
    client_->SendMessage(objective);
  }
  net::BattleMessage362 place;
  place.Data.Field1 = PackedIdUtil::Compose(35, BattleMatch::kClientSeat, 1, 5220);
  place.Data.Field4.Field2 = {net::NetF32(0), net::NetF32(0), net::NetF32(1)};
  client_->SendMessage(place);
  client_->SendMessage(net::BattleMessage660());
  client_->SendMessage(net::BattleMessage659());
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().clientPickUps >= 1; }, 10s));
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.clientObjectiveValues, 4);
  EXPECT_EQ(summary.clientObjectiveLast, 0);
  EXPECT_EQ(summary.clientSurfaceDevices, 1);
  EXPECT_EQ(summary.clientQuickDrops, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The client's scout drone: a view is given only through a car it put down, once, and a leave ends it
// released so the client goes back to its own eyes.
TEST_F(MatchTest, TheClientLooksThroughItsOwnPlacedCarUntilItLeaves) {
  testing::LogCapture log;
  Open(BattleMatch::Settings{});
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const uint64_t car = ClientCar();
  SendOnCar<net::BattleMessage86>(car);  // not put down yet
  net::BattleMessage97 leave;
  client_->SendMessage(leave);  // looking through nothing
  SendOnCar<net::BattleMessage90>(car);
  SendOnCar<net::BattleMessage86>(car);
  ASSERT_TRUE(PumpFor(net::BattleMessage87::MessageId));
  {
    const auto& given = static_cast<const net::BattleMessage87&>(*inbox_.last[net::BattleMessage87::MessageId]);
    EXPECT_EQ(given.Data.Field1.value, BattleMatch::kClientSeat);
    EXPECT_EQ(given.Data.Field2.value, car);
    ASSERT_TRUE(given.Data.Field3.has_value());
    EXPECT_EQ(static_cast<int32_t>(*given.Data.Field3), PeerDrone::kControlled);
    EXPECT_FALSE(given.Data.Field4.value);
  }
  SendOnCar<net::BattleMessage86>(car);  // the car it looks through already: nothing
  net::BattleMessage92 pose;
  pose.Data.ObjectId = net::NetU64(car);
  pose.Data.Field2 = net::NetF32(1.5f);
  client_->SendMessage(pose);
  client_->SendMessage(leave);
  ASSERT_TRUE(PumpFor(net::BattleMessage87::MessageId, 2));
  const auto& ended = static_cast<const net::BattleMessage87&>(*inbox_.last[net::BattleMessage87::MessageId]);
  EXPECT_EQ(ended.Data.Field2.value, car);
  ASSERT_TRUE(ended.Data.Field3.has_value());
  EXPECT_EQ(static_cast<int32_t>(*ended.Data.Field3), PeerDrone::kEnded);
  EXPECT_TRUE(ended.Data.Field4.value) << "released: the client returns to its own view";
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().droneLeaves >= 1; }, 10s));
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.droneCarsPlaced, 1);
  EXPECT_EQ(summary.droneViews, 1);
  EXPECT_EQ(summary.dronePoses, 1);
  EXPECT_EQ(summary.droneLeaves, 1);
  EXPECT_EQ(Count(net::BattleMessage87::MessageId), 2);
  EXPECT_EQ(summary.outOfOrder, 0);
}

// A kind-7 state event is a drone jump only from a car the client drives. With the disabling setting the
// server puts the disabling status on the driving player a second in; only the blocked-action reports under
// it count, and the leave ends it.
TEST_F(MatchTest, TheDrivenCarsJumpsAndTheDisablingEffectWhileDriving) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.roundSeconds = 20;
  settings.droneDisabled = true;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  client_->SendMessage(net::BattleBuildCheck::Make());
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().stage == BattleMatch::Stage::Playing; }));

  net::BattleMessage463 jump;
  jump.Data.Field1 = net::NetU32(7);
  client_->SendMessage(jump);  // no car driven: another sender's kind 7
  net::BattleMessage142 blocked;
  client_->SendMessage(blocked);  // no effect on yet
  const uint64_t car = ClientCar();
  SendOnCar<net::BattleMessage90>(car);
  SendOnCar<net::BattleMessage86>(car);
  ASSERT_TRUE(PumpFor(net::BattleMessage87::MessageId));
  client_->SendMessage(jump);
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().droneDisablings == 1; }, 10s));
  client_->SendMessage(blocked);  // a blocked-action report of another kind, on no object: not the drive's
  blocked.Data.ObjectId = net::NetU64(car);
  blocked.Data.RequestKind = 2;
  client_->SendMessage(blocked);
  net::BattleMessage97 leave;
  client_->SendMessage(leave);
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().droneDisabledLeaves == 1; }, 10s));
  SendOnCar<net::BattleMessage86>(car);  // driven again: the effect comes once a match
  ASSERT_TRUE(PumpFor(net::BattleMessage87::MessageId, 3));
  (void)Pump([] { return false; }, 1500ms);  // time for a second effect, were one due
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.droneJumps, 1);
  EXPECT_EQ(summary.droneDisablings, 1);
  EXPECT_EQ(summary.droneBlockedReports, 1);
  EXPECT_EQ(summary.droneDisabledLeaves, 1);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u) << log.Dump();
}

// The remote-view drone's match: a car the client leaves out readies the remote view of its item's slot;
// a use of it is answered and starts the countdown, a use before the view is ready is refused as out of
// order, and the car left out stays for the client to take back.
TEST_F(MatchTest, TheCarLeftOutReadiesTheRemoteViewWhoseUseStartsTheCountdown) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.droneRemoteView = true;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  constexpr uint16_t kSlot = 30;
  const uint64_t car = PackedIdUtil::Compose(9, BattleMatch::kClientSeat, 0, kSlot);
  net::BattleMessage139 use;
  use.Data.SlotId.value = kSlot;
  client_->SendMessage(use);  // not reported ready yet
  ASSERT_TRUE(PumpFor(net::BattleMessage140::MessageId));
  EXPECT_EQ(static_cast<const net::BattleMessage140&>(*inbox_.last[net::BattleMessage140::MessageId]).Data.PlayerId.value,
            1)
      << "refused";
  EXPECT_EQ(Count(net::BattleMessage98::MessageId), 0);

  SendOnCar<net::BattleMessage90>(car);
  SendOnCar<net::BattleMessage86>(car);
  client_->SendMessage(net::BattleMessage97());
  ASSERT_TRUE(PumpFor(net::BattleMessage98::MessageId));
  {
    const auto& ready = static_cast<const net::BattleMessage98&>(*inbox_.last[net::BattleMessage98::MessageId]);
    EXPECT_EQ(ready.Data.SlotId.value, kSlot) << "the slot of the car's item";
    EXPECT_EQ(ready.Data.Notice.value, 1) << "the remote view is ready";
  }
  client_->SendMessage(use);
  ASSERT_TRUE(PumpFor(net::BattleMessage140::MessageId, 2));
  ASSERT_TRUE(PumpFor(net::BattleMessage98::MessageId, 2));
  EXPECT_EQ(static_cast<const net::BattleMessage140&>(*inbox_.last[net::BattleMessage140::MessageId]).Data.PlayerId.value,
            0)
      << "accepted and shown";
  {
    const auto& countdown = static_cast<const net::BattleMessage98&>(*inbox_.last[net::BattleMessage98::MessageId]);
    EXPECT_EQ(countdown.Data.SlotId.value, kSlot);
    EXPECT_EQ(countdown.Data.Notice.value, 3);
    EXPECT_TRUE(countdown.Data.Start.value);
    EXPECT_TRUE(countdown.Data.Quiet.value) << "the answer shows its hint already";
  }
  net::BattleMessage94 back;
  back.Data.ObjectId = net::NetU64(car);
  client_->SendMessage(back);
  client_->SendMessage(back);  // taken back already: not counted again
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().droneTakenBack >= 1; }, 10s));
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.droneReadyNotices, 1);
  EXPECT_EQ(summary.droneRemoteUses, 1);
  EXPECT_EQ(summary.droneRemoteRefused, 1);
  EXPECT_EQ(summary.droneTakenBack, 1);
  EXPECT_EQ(summary.outOfOrder, 1) << "the use before the view was ready";
  EXPECT_EQ(log.Count(engine::LogType::Error, "had not reported ready"), 1u) << log.Dump();
}

// In the remote-view drone's match the second round's play, and only it, begins with a car of the client's
// drone put out at the map's anchor.
TEST_F(MatchTest, TheRemoteViewDronesSecondRoundBeginsWithItsCarAtTheMapsAnchor) {
  BattleMatch::Settings settings;
  settings.droneRemoteView = true;
  settings.rounds = 2;
  settings.roundSeconds = 1;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  client_->SendMessage(net::BattleBuildCheck::Make());
  ASSERT_TRUE(PumpFor(net::BattleMessage1014::MessageId));
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(PumpFor(net::BattleMessage119::MessageId));
  EXPECT_EQ(static_cast<const net::BattleMessage119&>(*inbox_.last[net::BattleMessage119::MessageId]).Data.AnchorId.value,
            PeerTraversal::kAnchor);
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().stage == BattleMatch::Stage::Ended; }));
  EXPECT_EQ(Count(net::BattleMessage119::MessageId), 1);
  EXPECT_EQ(match_->GetSummary().droneAnchorPlacements, 1);
}

// In play, the client's drone gun is answered with the shot told to every client, reaching only the living
// players of the other side it named; the car the client then leaves is shot down by an opponent.
TEST_F(MatchTest, TheDronesGunShotReachesOnlyOpponentsAndTheLeftCarIsShotDown) {
  testing::LogCapture log;
  BattleMatch::Settings settings;
  settings.roundSeconds = 20;
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const auto& start = static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
  uint8_t mate = 0, opponent = 0;
  for (const auto& e : start.Data.Field6.Items())
    if (e.Field3.value != BattleMatch::kClientSeat) mate = e.Field3.value;
  for (const auto& e : start.Data.Field7.Items()) opponent = e.Field3.value;
  ASSERT_NE(mate, 0);
  ASSERT_NE(opponent, 0);
  client_->SendMessage(net::BattleBuildCheck::Make());
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(Pump([&] { return match_->GetSummary().stage == BattleMatch::Stage::Playing; }));

  net::BattleMessage136 shot;
  shot.Data.Origin.X.value = 1;
  for (uint8_t seat : {mate, opponent}) {
    net::NetVector3 bone;
    bone.Y.value = static_cast<float>(seat);
    shot.Data.BonePositions.Add(bone);
    shot.Data.CharacterIds.Add(net::NetU8(seat));
  }
  client_->SendMessage(shot);
  ASSERT_TRUE(PumpFor(net::BattleMessage137::MessageId));
  const auto& told = static_cast<const net::BattleMessage137&>(*inbox_.last[net::BattleMessage137::MessageId]);
  EXPECT_EQ(told.Data.Field1.value, BattleMatch::kClientSeat);
  EXPECT_EQ(told.Data.Field2.X.value, 1.0f);
  ASSERT_EQ(told.Data.Field4.Items().size(), 1u) << "the mate is not reached";
  EXPECT_EQ(told.Data.Field4.Items()[0].value, opponent);
  EXPECT_EQ(told.Data.Field3.Items()[0].Y.value, static_cast<float>(opponent)) << "where the client saw it";

  const uint64_t car = ClientCar();
  SendOnCar<net::BattleMessage90>(car);
  SendOnCar<net::BattleMessage86>(car);
  client_->SendMessage(net::BattleMessage97());
  ASSERT_TRUE(PumpFor(net::BattleMessage96::MessageId));
  const auto& taken = static_cast<const net::BattleMessage96&>(*inbox_.last[net::BattleMessage96::MessageId]);
  EXPECT_EQ(taken.Data.Field1.value, car);
  EXPECT_EQ(taken.Data.Field3.value, PeerCarShot::kShotReason);
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.droneGunShots, 1);
  EXPECT_EQ(summary.droneGunHits, 1);
  EXPECT_EQ(summary.carShot.shot, 1);
  EXPECT_EQ(summary.outOfOrder, 0);
}

// ---- a battle of objective points

std::string VariantPrefab() {
  return (kestrel::testing::SourceDir() / "data/bundles/battle/Scenes/Scene_variant_depot.prefab").string();
}

TEST_F(MatchTest, TheClientStandingAtTheSelectedPointTakesItAndSteppingAwayBreaksTheCaptureOff) {
  BattleMatch::Settings settings;
  settings.rounds = 1;
  settings.roundSeconds = 10;
  settings.peerPlayers = 0;
  settings.variantSelected = 1;
  settings.variantPrefab = VariantPrefab();
  Open(settings);
  Login(1001);
  ASSERT_TRUE(PumpFor(net::BattleMessage1006::MessageId));
  const auto& start = static_cast<const net::BattleMessage1006&>(*inbox_.last[net::BattleMessage1006::MessageId]);
  ASSERT_TRUE(start.Data.Field5.has_value());
  EXPECT_EQ(start.Data.Field5->Value(), 1u) << "the selected point as the mode value";
  client_->SendMessage(net::BattleMessage1007());
  ASSERT_TRUE(PumpFor(net::BattleMessage110::MessageId));  // the play opens the point
  const auto progress = [&] {
    return static_cast<const net::BattleMessage110&>(*inbox_.last[net::BattleMessage110::MessageId]).Data;
  };
  const auto state = [&] {
    return static_cast<int>(static_cast<const net::BattleMessage120&>(*inbox_.last[net::BattleMessage120::MessageId]).Data.Field1);
  };
  EXPECT_EQ(progress().Field1.value, 0.0f);
  EXPECT_EQ(state(), VariantPoints::kStateOpen);
  // The client's pose report; it leaves out the height, which has not changed.
  const auto stand = [&](float x, float z) {
    net::BattleMessage1 pose;
    pose.Data.PoseComponents.Field1 = net::NetF32(x);
    pose.Data.PoseComponents.Field3 = net::NetF32(z);
    client_->SendMessage(pose);
  };
  // The selected point of the sample prefab stands at (-4, -3); the other one is no goal.
  stand(4, 3);
  stand(-4.5f, -2);
  ASSERT_TRUE(PumpFor(net::BattleMessage110::MessageId, 2));
  EXPECT_EQ(progress().Field1.value, VariantPoints::kCaptureRate);
  EXPECT_EQ(state(), VariantPoints::kStateTaking);
  std::this_thread::sleep_for(300ms);
  stand(0, -14);
  ASSERT_TRUE(PumpFor(net::BattleMessage110::MessageId, 3));
  EXPECT_EQ(progress().Field1.value, 0.0f) << "broken off";
  const int reached = progress().Field2.value;
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, 100);
  EXPECT_EQ(state(), VariantPoints::kStateOpen);
  stand(-4, -3);
  ASSERT_TRUE(PumpFor(net::BattleMessage112::MessageId));
  const auto& owner = static_cast<const net::BattleMessage112&>(*inbox_.last[net::BattleMessage112::MessageId]).Data;
  EXPECT_EQ(owner.Field1.value, BattleMatch::kClientSeat);
  EXPECT_EQ(owner.Field2.value, 1u);
  EXPECT_TRUE(owner.Field3.value);
  ASSERT_TRUE(Pump([&] { return state() == VariantPoints::kStateTaken; }));
  EXPECT_EQ(progress().Field2.value, 100);
  // Taken is taken: standing there again sends nothing more.
  stand(0, -14);
  stand(-4, -3);
  ASSERT_TRUE(PumpFor(net::BattleMessage2002::MessageId));
  EXPECT_EQ(Count(net::BattleMessage112::MessageId), 1);
  const BattleMatch::Summary summary = match_->GetSummary();
  EXPECT_EQ(summary.variantPoints, 2u);
  EXPECT_EQ(summary.variant.captureStarts, 2);
  EXPECT_EQ(summary.variant.captureStops, 1);
  EXPECT_EQ(summary.variant.taken, 1);
  EXPECT_EQ(summary.variant.owner, BattleMatch::kClientSeat);
  EXPECT_EQ(summary.outOfOrder, 0);
}

TEST(VariantPoints, TheSamplePrefabsSwitcherNamesItsPointsWhereTheyStand) {
  std::string error;
  const std::vector<VariantPoints::Point> points = VariantPoints::FromPrefabFile(VariantPrefab(), error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].id, 1u);
  EXPECT_EQ(points[0].position.x, -4);
  EXPECT_EQ(points[0].position.z, -3);
  EXPECT_EQ(points[1].id, 2u);
  EXPECT_EQ(points[1].position.z, 3);
}

TEST(VariantPoints, AFileItCannotReadGivesNoPointsAndSaysWhy) {
  kestrel::testing::TempDir dir;
  const auto prefab = [](const std::string& root) { return R"({"kind": "prefab", "root": )" + root + "}"; };
  const std::string entries = R"("components": [{"type": "VariantSwitcher", "fields": {"Entries": [{"Id": 1, "Object": "A/P"}]}}])";
  const std::pair<const char*, std::string> files[] = {
      {"not JSON", "{\"root\": {"},
      {"no root", R"({"kind": "prefab"})"},
      {"no switcher", prefab(R"({"name": "r"})")},
      {"an entry naming nothing", prefab(R"({"name": "r", )" + entries + "}")},
      {"a parent that turns its point",
       prefab(R"({"name": "r", )" + entries + R"(, "children": [{"name": "A", "rotation": [0, 90, 0], "children": [{"name": "P"}]}]})")},
      {"an id of 0", prefab(R"({"name": "r", "components": [{"type": "VariantSwitcher", "fields": {"Entries": [{"Id": 0, "Object": "."}]}}]})")},
      {"a position of two numbers",
       prefab(R"({"name": "r", )" + entries + R"(, "children": [{"name": "A", "position": [1, 2], "children": [{"name": "P"}]}]})")},
  };
  for (const auto& [what, text] : files) {
    const std::string path = (dir.path() / "bad.prefab").string();
    std::ofstream(path, std::ios::trunc) << text;
    std::string error;
    EXPECT_TRUE(VariantPoints::FromPrefabFile(path, error).empty()) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // A nested point adds up its parents' positions.
  const std::string path = (dir.path() / "good.prefab").string();
  std::ofstream(path, std::ios::trunc)
      << prefab(R"({"name": "r", "position": [1, 0, 1], )" + entries +
                R"(, "children": [{"name": "A", "position": [2, 0, 3], "children": [{"name": "P", "position": [0, 0, 1]}]}]})");
  std::string error;
  const auto points = VariantPoints::FromPrefabFile(path, error);
  ASSERT_EQ(points.size(), 1u) << error;
  EXPECT_EQ(points[0].position.x, 3);
  EXPECT_EQ(points[0].position.z, 5);
  EXPECT_TRUE(VariantPoints::FromPrefabFile((dir.path() / "absent.prefab").string(), error).empty());
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// ---- the peer's own players

Point3 ChestOf(const PeerPlayers::Player& p) { return {p.position.x, p.position.y + 1.2f, p.position.z}; }

Point3 Towards(const Point3& from, const Point3& to) { return {to.x - from.x, to.y - from.y, to.z - from.z}; }

TEST(PeerPlayers, EachPlayerHasTheIdTheLobbyGivesItsSidesMembersAndNoIdRepeats) {
  // The result pages find a mate's voice state by the lobby's member id, so both servers must agree.
  PeerPlayers players(3, 3, 4, 1001);
  const std::vector<int64_t> mates = PeerPlayers::SideIds(1001, 3, 1);
  const std::vector<int64_t> others = PeerPlayers::SideIds(1001, 3, 2);
  EXPECT_EQ(mates, (std::vector<int64_t>{1002, 1003, 1004}));
  EXPECT_EQ(others, (std::vector<int64_t>{2001, 2002, 2003}));
  std::vector<int64_t> seen[3];
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) {
      EXPECT_EQ(p.playerId, 1001u);
      continue;
    }
    seen[p.side].push_back(p.playerId);
  }
  EXPECT_EQ(seen[1], mates);
  EXPECT_EQ(seen[2], others);
  // The most players a side holds still give two sides of distinct ids.
  std::set<int64_t> all;
  for (int side = 1; side <= 2; ++side)
    for (int64_t id : PeerPlayers::SideIds(1001, 1000, side)) all.insert(id);
  EXPECT_EQ(all.size(), 60u);
  EXPECT_EQ(all.count(1001), 0u);
}

TEST(PeerPlayers, TheClientsShotHitsOnlyALivingEnemyNearItsRayAndTheThirdHitKills) {
  PeerPlayers players(3, 1, 1, 1001);
  ASSERT_EQ(players.All().size(), 3u);
  players.MoveClient({0, 0, 0});
  const Point3 eye{0, 1.2f, 0};
  const PeerPlayers::Player* mate = nullptr;
  const PeerPlayers::Player* enemy = nullptr;
  for (const auto& p : players.All()) {
    if (p.simulated && p.side == 1) mate = &p;
    if (p.side == 2) enemy = &p;
  }
  ASSERT_TRUE(mate && enemy);
  EXPECT_TRUE(players.ClientShot(eye, Towards(eye, ChestOf(*mate))).empty());  // no hit on the own side
  const Point3 away = Towards(ChestOf(*enemy), eye);
  EXPECT_TRUE(players.ClientShot(eye, away).empty());  // a ray away from everyone
  for (int hit = 1; hit <= PeerPlayers::kHitsToKill; ++hit) {
    const PeerPlayers::Messages out = players.ClientShot(eye, Towards(eye, ChestOf(*enemy)));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front()->Id(), net::BattleMessage137::MessageId);
    const auto& hits = static_cast<const net::BattleMessage137&>(*out.front());
    EXPECT_EQ(hits.Data.Field1.value, 1);
    ASSERT_EQ(hits.Data.Field4.GetCount(), 1);
    EXPECT_EQ(hits.Data.Field4.GetItem(0).value, enemy->seat);
    EXPECT_EQ(out.size(), hit == PeerPlayers::kHitsToKill ? 2u : 1u) << "hit " << hit;
    if (hit == PeerPlayers::kHitsToKill) {
      const auto& kill = static_cast<const net::BattleMessage51&>(*out.back());
      EXPECT_EQ(kill.Data.Field1.value, enemy->seat);
      EXPECT_EQ(kill.Data.Field3.value, 1);
      // What killed is the shooter's character by its object id (kind 10), which the client follows.
      EXPECT_EQ(kill.Data.Field2.value, PackedIdUtil::ComposeKindOwner(10, 1));
    }
  }
  EXPECT_FALSE(enemy->alive);
  EXPECT_TRUE(players.ClientShot(eye, Towards(eye, ChestOf(*enemy))).empty());  // the dead take no hits
  players.Respawn(0);
  EXPECT_TRUE(enemy->alive);
  EXPECT_EQ(enemy->health, PeerPlayers::kFullHealth);
}

// While the server still means to strike the client, the client's shots leave the other side's last
// player standing (wounded); the one before it falls as always, and so does the last once it is off.
// (The client's mates' fire goes through the same hit rule.)
TEST(PeerPlayers, WhileSparingTheLastOpponentTheClientsShotsWoundButDoNotKillIt) {
  PeerPlayers players(3, 2, 1, 1001);
  players.MoveClient({0, 0, 0});
  const Point3 eye{0, 1.2f, 0};
  std::vector<const PeerPlayers::Player*> enemies;
  for (const auto& p : players.All())
    if (p.side == 2) enemies.push_back(&p);
  ASSERT_EQ(enemies.size(), 2u);
  auto shoot = [&](const PeerPlayers::Player& at, int times) {
    for (int i = 0; i < times; ++i) players.ClientShot(eye, Towards(eye, ChestOf(at)));
  };
  players.SpareLastOpponent(true);
  shoot(*enemies[0], PeerPlayers::kHitsToKill);
  EXPECT_FALSE(enemies[0]->alive) << "another of its side still stands";
  shoot(*enemies[1], 2 * PeerPlayers::kHitsToKill);
  EXPECT_TRUE(enemies[1]->alive);
  EXPECT_EQ(enemies[1]->health, 1);
  players.SpareLastOpponent(false);
  shoot(*enemies[1], 1);
  EXPECT_FALSE(enemies[1]->alive);
}

TEST(PeerPlayers, RoutesAndShotsFollowTheSeed) {
  auto run = [](uint64_t seed) {
    PeerPlayers players(seed, 3, 1, 1001);
    size_t messages = 0;
    for (int i = 1; i <= 200; ++i) messages += players.Step(i * 0.05, 0.05, true).size();
    std::vector<float> at;
    for (const auto& p : players.All()) {
      at.push_back(p.position.x);
      at.push_back(p.position.z);
    }
    return std::make_pair(at, messages);
  };
  EXPECT_EQ(run(11), run(11));
  EXPECT_NE(run(11).first, run(12).first);
  // Ten seconds of walking without shots: every player reports its position at the client's rate.
  PeerPlayers players(11, 3, 1, 1001);
  for (int i = 1; i <= 200; ++i) players.Step(i * 0.05, 0.05, false);
  EXPECT_GE(players.GetCounts().positionReports, 6 * 95);
  EXPECT_EQ(players.GetCounts().shots, 0);
}

// With the handling on, a stop at a waypoint is reported crouched (3); with lying on too, every second
// stop is reported lying (4) instead, and without handling neither is.
TEST(PeerPlayers, StopsAreCrouchedOrEverySecondOneLyingAsTheHandlingAsks) {
  struct Case {
    bool handling, lying;
    bool crouched, lay;
  };
  for (const Case c : {Case{false, false, false, false}, Case{true, false, true, false}, Case{true, true, true, true},
                       Case{false, true, false, false}}) {
    PeerPlayers players(11, 3, 1, 1001);
    players.SetHandling(c.handling);
    players.SetLying(c.lying);
    std::set<int> stances;
    for (int i = 1; i <= 600; ++i) {
      for (const auto& m : players.Step(i * 0.05, 0.05, false))
        if (const auto* moved = dynamic_cast<const net::BattleMessage16*>(m.get())) stances.insert(moved->Data.MotionState.value);
    }
    const PeerPlayers::Counts& counts = players.GetCounts();
    SCOPED_TRACE(::testing::Message() << "handling " << c.handling << ", lying " << c.lying);
    EXPECT_EQ(stances.count(3) > 0, c.crouched);
    EXPECT_EQ(stances.count(4) > 0, c.lay);
    if (c.lay) {
      EXPECT_GT(counts.lieDowns, 0);
      EXPECT_LE(counts.lieDowns, counts.crouches / 2 + 1) << "every second stop, not every one";
    } else {
      EXPECT_EQ(counts.lieDowns, 0);
    }
  }
}

TEST(PeerPlayers, EachThrowsItsGrenadeOnceARoundAndItLandsAndGoes) {
  PeerPlayers players(9, 3, 1, 1001);
  players.SetThrowing(true);
  std::map<uint32_t, std::vector<uint64_t>> ids;  // by message id, the objects named
  // By thrower, what its hands did as its client reports it, with the time: "switch N", "action N", "made".
  std::map<uint8_t, std::vector<std::pair<double, std::string>>> hands;
  auto play = [&](double from, double seconds) {
    for (double now = from; now < from + seconds; now += 0.05) {
      for (const auto& m : players.Step(now, 0.05, true)) {
        if (m->Id() == net::BattleMessage511::MessageId) {
          const auto& d = static_cast<const net::BattleMessage511&>(*m).Data;
          hands[d.Field1.value].emplace_back(now, "switch " + std::to_string(d.Field2.value));
        }
        if (m->Id() == net::BattleMessage194::MessageId) {
          const auto& d = static_cast<const net::BattleMessage194&>(*m).Data;
          hands[d.Field1.value].emplace_back(now, "action " + std::to_string(d.Field2.value));
        }
        if (m->Id() == net::BattleMessage176::MessageId) {
          const uint64_t id = static_cast<const net::BattleMessage176&>(*m).Data.Field2.value;
          ids[176].push_back(id);
          hands[static_cast<uint8_t>(PackedIdUtil::GetOwner(id))].emplace_back(now, "made");
        }
        if (m->Id() == net::BattleMessage180::MessageId) ids[180].push_back(static_cast<const net::BattleMessage180&>(*m).Data.Field2.value);
        if (m->Id() == net::BattleMessage184::MessageId) ids[184].push_back(static_cast<const net::BattleMessage184&>(*m).Data.Field1.value);
        if (m->Id() == net::BattleMessage186::MessageId) ids[186].push_back(static_cast<const net::BattleMessage186&>(*m).Data.Field2.value);
      }
    }
  };
  play(0, 10);
  // Everyone alive at the throw's time threw once: the object made, thrown, landed and removed.
  EXPECT_GE(players.GetCounts().throws, 3);
  EXPECT_LE(players.GetCounts().throws, 6);
  EXPECT_EQ(ids[176].size(), static_cast<size_t>(players.GetCounts().throws));
  EXPECT_EQ(ids[180], ids[176]);
  EXPECT_EQ(ids[184], ids[176]);
  EXPECT_EQ(ids[186], ids[176]);
  // Each thrower took the grenade in hand ahead of its throw, held it ready, threw it (the hold and
  // the throw as its client's action states) and took the gun back once the throw had run.
  const std::string grenade = "switch " + std::to_string(PeerPlayers::kGrenadeSlot);
  const std::string hold = "action " + std::to_string(PeerPlayers::kHoldAction);
  const std::string thrown = "action " + std::to_string(PeerPlayers::kThrowAction);
  int throwers = 0;
  for (const auto& [seat, done] : hands) {
    for (size_t made = 0; made < done.size(); ++made) {
      if (done[made].second != "made") continue;
      ++throwers;
      ASSERT_GE(made, 3u) << "thrower " << int(seat);
      ASSERT_LT(made + 1, done.size());
      EXPECT_EQ(done[made - 3].second, grenade);
      EXPECT_EQ(done[made - 2].second, hold);
      EXPECT_EQ(done[made - 1].second, thrown);
      EXPECT_EQ(done[made + 1].second, "switch 1");
      const double lead = done[made].first - done[made - 3].first;
      const double held = done[made].first - done[made - 2].first;
      EXPECT_NEAR(lead, PeerPlayers::kThrowLead, 0.06) << "the grenade came in hand in a step of its own";
      EXPECT_NEAR(held, PeerPlayers::kHoldLead, 0.06);
      EXPECT_EQ(done[made - 1].first, done[made].first) << "the throw's action goes with the object";
      EXPECT_NEAR(done[made + 1].first - done[made].first, PeerPlayers::kThrowSeconds, 0.06)
          << "the gun comes back once the throw has run, not over it";
    }
  }
  EXPECT_EQ(throwers, players.GetCounts().throws);
  EXPECT_EQ(players.GetCounts().throwActions, 2 * throwers);
  for (uint64_t id : ids[176]) {
    EXPECT_EQ(PackedIdUtil::GetKind(id), PeerPlayers::kGrenadeKind);
    EXPECT_EQ(PackedIdUtil::GetSlot(id), PeerPlayers::kGrenadeSlot);
    EXPECT_NE(players.Find(static_cast<uint8_t>(PackedIdUtil::GetOwner(id))), nullptr);
  }
  // A new round, a new grenade each.
  const int before = players.GetCounts().throws;
  players.Respawn(10);
  play(10, 10);
  EXPECT_GT(players.GetCounts().throws, before);
}

// A shot that misses still goes to the others as the shooter's ray, wide of every player of the other side;
// a hit's ray names whom it struck.
TEST(PeerPlayers, AMissGoesOutAsTheShootersRayPastEveryEnemy) {
  PeerPlayers players(9, 3, 1, 1001);
  players.SpareClientUntil(1e9);
  int rays = 0, closeToEyes = 0, hitRays = 0;
  for (double now = 0; now < 20; now += 0.05) {
    for (const auto& m : players.Step(now, 0.05, true)) {
      if (m->Id() != net::BattleMessage20::MessageId) continue;
      const auto& d = static_cast<const net::BattleMessage20&>(*m).Data;
      const PeerPlayers::Player* shooter = players.Find(d.Field1.value);
      ASSERT_TRUE(shooter && shooter->simulated);
      ASSERT_EQ(d.Field3.GetCount(), 1u);
      const net::BattleMessage20Data& ray = d.Field3.Items()[0];
      if (ray.Hit) {
        // A hit's ray goes out too, naming the player of the other side it struck.
        const PeerPlayers::Player* struck = players.Find(ray.Hit->Field1.value);
        ASSERT_NE(struck, nullptr);
        EXPECT_NE(struck->side, shooter->side);
        EXPECT_LT(ray.Distance.value, PeerPlayers::kShotRange);
        ++hitRays;
        continue;
      }
      const Point3 from = FromNet(ray.Ray.Field1), dir = FromNet(ray.Ray.Field2);
      EXPECT_NEAR(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z, 1.0f, 1e-4f);
      EXPECT_EQ(ray.Distance.value, PeerPlayers::kShotRange);
      for (const PeerPlayers::Player& p : players.All()) {
        if (!p.alive || p.side == shooter->side) continue;
        // The ray's closest approach to the chest stays outside the reach that counts as a hit.
        const Point3 to{p.position.x - from.x, p.position.y + 1.2f - from.y, p.position.z - from.z};
        const float along = to.x * dir.x + to.y * dir.y + to.z * dir.z;
        const Point3 off{to.x - dir.x * along, to.y - dir.y * along, to.z - dir.z * along};
        if (along > 0) {
          EXPECT_GT(std::sqrt(off.x * off.x + off.y * off.y + off.z * off.z), PeerPlayers::kHitRadius);
        }
        // A miss at the client's player may pass within a metre of its eyes, where the client hears it.
        if (!p.simulated && along > 0) {
          const Point3 eye{to.x, to.y + 0.4f, to.z};
          const float eyeAlong = eye.x * dir.x + eye.y * dir.y + eye.z * dir.z;
          const Point3 eyeOff{eye.x - dir.x * eyeAlong, eye.y - dir.y * eyeAlong, eye.z - dir.z * eyeAlong};
          if (std::sqrt(eyeOff.x * eyeOff.x + eyeOff.y * eyeOff.y + eyeOff.z * eyeOff.z) < 1.0f) ++closeToEyes;
        }
      }
      ++rays;
    }
  }
  EXPECT_GT(rays, 0);
  EXPECT_EQ(rays, players.GetCounts().misses);
  EXPECT_GT(hitRays, 0);
  // Only the close passes come that near the client's eyes; the others go a player's width wide.
  EXPECT_GT(players.GetCounts().nearPasses, 0);
  EXPECT_EQ(closeToEyes, players.GetCounts().nearPasses);
}

TEST(PeerPlayers, TheSidesTakeEachOthersEndsWhenSwitched) {
  PeerPlayers players(5, 2, 1, 1001);
  auto ends = [&] {
    std::map<int, float> z;
    for (const auto& p : players.All()) {
      if (p.simulated) z[p.side] = p.position.z;
    }
    return z;
  };
  const std::map<int, float> first = ends();
  EXPECT_LT(first.at(1), 0);
  EXPECT_GT(first.at(2), 0);
  players.Respawn(0, true);
  EXPECT_TRUE(players.SidesSwitched());
  EXPECT_EQ(ends().at(1), -first.at(1));
  EXPECT_EQ(ends().at(2), -first.at(2));
  // Their routes lead from the new end towards the middle; each pose report
  // carries the reporting player's position, then its aim.
  int poses = 0;
  for (int i = 1; i <= 20; ++i) {
    for (const auto& m : players.Step(i * 0.05, 0.05, false)) {
      if (m->Id() != net::BattleMessage2::MessageId) continue;
      const auto& pose = static_cast<const net::BattleMessage2&>(*m);
      const PeerPlayers::Player* p = players.Find(pose.Data.PlayerId.value);
      ASSERT_TRUE(p && pose.Data.PoseComponents.Field1 && pose.Data.PoseComponents.Field3);
      EXPECT_EQ(pose.Data.PoseComponents.Field1->value, p->position.x);
      EXPECT_EQ(pose.Data.PoseComponents.Field3->value, p->position.z);
      EXPECT_EQ(pose.Data.PoseComponents.Field4->value, p->yaw);
      ++poses;
    }
  }
  EXPECT_GT(poses, 0);
  for (const auto& p : players.All()) {
    if (p.simulated && p.side == 1) {
      EXPECT_GT(p.position.z, -2.0f);
    }
  }
}

// Between rounds they stand and report nothing; the next round's start gives each of them, and
// not the client's player, its full state at its new start.
TEST(PeerPlayers, BetweenRoundsTheyHoldAndARoundStartPlacesEachOfThem) {
  PeerPlayers players(5, 2, 1, 1001);
  for (int i = 1; i <= 10; ++i) players.Step(i * 0.05, 0.05, false);
  std::map<uint8_t, float> walked;
  for (const auto& p : players.All()) walked[p.seat] = p.position.z;
  for (int i = 11; i <= 30; ++i) EXPECT_TRUE(players.Hold(i * 0.05).empty());
  for (const auto& p : players.All()) EXPECT_EQ(p.position.z, walked[p.seat]);

  players.Respawn(2.0, true);
  const PeerPlayers::Messages states = players.SpawnStates();
  ASSERT_EQ(states.size(), 4u);
  for (const auto& m : states) {
    ASSERT_EQ(m->Id(), net::BattleMessage1130::MessageId);
    const auto& state = static_cast<const net::BattleMessage1130&>(*m);
    const PeerPlayers::Player* p = players.Find(state.Data.Field1.value);
    ASSERT_TRUE(p && p->simulated);
    EXPECT_EQ(state.Data.Field2.Field6.Field1.Z.value, p->position.z);
    EXPECT_EQ(state.Data.Field2.Field6.Field1.X.value, p->position.x);
    EXPECT_EQ(state.Data.Field2.Field21.value, 0);  // alive
  }
}

// With the aiming on, the placer's device reports its aim at the placement a moment before, once, and
// the aim's end ahead of the deploy.
TEST(PeerPlayers, TheChargesPlacerAimsBeforePlacingWhenAsked) {
  PeerPlayers players(3, 1, 1, 1001);
  ObjectPlacements placements;
  PeerCharge charge;
  charge.SetAiming(true);
  charge.Plan(10);
  const double placeAt = 10 + PeerCharge::kPlaceAfter;
  EXPECT_TRUE(charge.Step(placeAt - PeerCharge::kAimLead - 0.1, players, placements).messages.empty());
  PeerCharge::Messages aim = charge.Step(placeAt - PeerCharge::kAimLead, players, placements).messages;
  ASSERT_EQ(aim.size(), 1u);
  ASSERT_EQ(aim[0]->Id(), net::BattleMessage385::MessageId);
  const auto& aiming = static_cast<const net::BattleMessage385&>(*aim[0]);
  EXPECT_EQ(aiming.Data.Field3.value, 1);
  ASSERT_TRUE(aiming.Data.Field5.has_value());
  const PeerPlayers::Player* aimer = players.Find(aiming.Data.Field1.value);
  ASSERT_TRUE(aimer && aimer->simulated);
  EXPECT_EQ(aiming.Data.Field5->Field2.Z.value, aimer->position.z) << "the preview where it will go";
  EXPECT_TRUE(charge.Step(placeAt - 0.1, players, placements).messages.empty()) << "one aim report";
  PeerCharge::Messages placed = charge.Step(placeAt, players, placements).messages;
  ASSERT_EQ(placed.size(), 4u);
  ASSERT_EQ(placed[0]->Id(), net::BattleMessage385::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage385&>(*placed[0]).Data.Field3.value, 2) << "the aim ended";
  EXPECT_EQ(placed[1]->Id(), net::BattleMessage361::MessageId);
  EXPECT_EQ(charge.DeviceReports(), 4);
}

// A living peer player of the client's side places its charge where it stands a little into the
// first round's play, once a match, and takes it back later or at the round's end.
TEST(PeerPlayers, OneOfTheClientsMatesPlacesItsChargeOnceAndTakesItBack) {
  PeerPlayers players(3, 1, 1, 1001);
  ObjectPlacements placements;
  PeerCharge charge;
  EXPECT_TRUE(charge.Step(100, players, placements).messages.empty()) << "nothing before the play";
  charge.Plan(10);
  EXPECT_TRUE(charge.Step(10 + PeerCharge::kPlaceAfter - 0.1, players, placements).messages.empty());
  PeerCharge::Messages placed = charge.Step(10 + PeerCharge::kPlaceAfter, players, placements).messages;
  // The placer's deploy start and its phase are relayed ahead of the object's notice, as its device's reports.
  ASSERT_EQ(placed.size(), 3u);
  ASSERT_EQ(placed[0]->Id(), net::BattleMessage361::MessageId);
  ASSERT_EQ(placed[1]->Id(), net::BattleMessage192::MessageId);
  ASSERT_EQ(placed[2]->Id(), net::BattleMessage363::MessageId);
  const auto& notice = static_cast<const net::BattleMessage363&>(*placed[2]);
  const auto& phase = static_cast<const net::BattleMessage192&>(*placed[1]);
  EXPECT_EQ(phase.Data.PlayerId.value, notice.Data.Field1.value);
  EXPECT_EQ(phase.Data.Field2.value, PeerCharge::kChargeItem);
  EXPECT_EQ(static_cast<int32_t>(phase.Data.Field3), PeerCharge::kDeployPhaseCode);
  const auto& deploy = static_cast<const net::BattleMessage361&>(*placed[0]);
  EXPECT_EQ(deploy.Data.Field1.value, notice.Data.Field1.value);
  EXPECT_EQ(deploy.Data.Field2.value, PeerCharge::kChargeItem);
  EXPECT_EQ(deploy.Data.Field6, 1) << "the deploy mode";
  ASSERT_TRUE(deploy.Data.Field7.Field5.has_value());
  EXPECT_EQ(deploy.Data.Field7.Field5->Z.value, notice.Data.Field6.Field2.Z.value) << "deployed where it is placed";
  const PeerPlayers::Player* placer = players.Find(notice.Data.Field1.value);
  ASSERT_TRUE(placer && placer->simulated);
  EXPECT_EQ(placer->side, 1) << "the client sees its mate's charge";
  EXPECT_EQ(notice.Data.ObjectId.value, PeerCharge::ObjectId(placer->seat));
  EXPECT_EQ(notice.Data.Field6.Field2.Z.value, placer->position.z) << "where it stands";
  EXPECT_TRUE(notice.Data.Field5.value);

  const double backAt = 10 + PeerCharge::kPlaceAfter + PeerCharge::kHoldFor;
  EXPECT_TRUE(charge.Step(backAt - 0.1, players, placements).messages.empty());
  PeerCharge::Messages back = charge.Step(backAt, players, placements).messages;
  ASSERT_EQ(back.size(), 3u);
  ASSERT_EQ(back[0]->Id(), net::BattleMessage385::MessageId);
  const auto& recalled = static_cast<const net::BattleMessage385&>(*back[0]);
  EXPECT_EQ(recalled.Data.Field3.value, 3) << "the recalled report";
  ASSERT_TRUE(recalled.Data.Field4.has_value());
  EXPECT_EQ(recalled.Data.Field4->value, notice.Data.ObjectId.value);
  ASSERT_EQ(back[1]->Id(), net::BattleMessage367::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage367&>(*back[1]).Data.Field1.value, placer->seat);
  ASSERT_EQ(back[2]->Id(), net::BattleMessage368::MessageId);
  EXPECT_EQ(static_cast<const net::BattleMessage368&>(*back[2]).Data.Field1.value, notice.Data.ObjectId.value);
  EXPECT_EQ(placements.Count(), 0u);
  EXPECT_EQ(charge.Placed(), 1);
  EXPECT_EQ(charge.Recalled(), 1);
  // The world's counts by placer: the mate's charge is not the client's (seat 1).
  EXPECT_EQ(placements.PlacedBy(placer->seat), 1);
  EXPECT_EQ(placements.RecalledBy(placer->seat), 1);
  EXPECT_EQ(placements.PlacedBy(BattleMatch::kClientSeat), 0);
  EXPECT_EQ(placements.RecalledBy(BattleMatch::kClientSeat), 0);
  EXPECT_EQ(charge.DeviceReports(), 3);

  // Once a match: a later plan and the round's end's take-back send nothing.
  charge.Plan(50);
  EXPECT_TRUE(charge.Step(60, players, placements).messages.empty());
  EXPECT_TRUE(charge.TakeBack(placements).messages.empty());

  // A round that ends first takes it back then.
  PeerCharge early;
  early.Plan(0);
  ASSERT_EQ(early.Step(PeerCharge::kPlaceAfter, players, placements).messages.size(), 3u);
  ASSERT_EQ(early.TakeBack(placements).messages.size(), 3u);  // its recall report, the relay, the removal
  EXPECT_TRUE(early.Step(100, players, placements).messages.empty());
}

TEST(PeerPlayers, TheirFirePrefersThePeersAndSparesTheClientUntilItsTime) {
  PeerPlayers players(3, 1, 1, 1001);
  PeerPlayers::Player* mate = nullptr;
  PeerPlayers::Player* own = nullptr;
  PeerPlayers::Player* enemy = nullptr;
  for (const auto& p : players.All()) {
    PeerPlayers::Player* found = players.Find(p.seat);
    if (!p.simulated) own = found;
    else (p.side == 1 ? mate : enemy) = found;
  }
  ASSERT_TRUE(mate && own && enemy);
  players.SpareClientUntil(1000);
  double now = 0;
  int atMate = 0, atClient = 0, atClientWhileMateLived = 0, ownDeaths = 0, finishedNotices = 0;
  auto shootFor = [&](double seconds) {
    for (const double end = now + seconds; now < end; now += 0.05) {
      // The client stands right beside the enemy: still the peer is its target.
      players.MoveClient({enemy->position.x + 1, 0, enemy->position.z});
      enemy->alive = true;
      enemy->health = PeerPlayers::kFullHealth;
      for (const auto& m : players.Step(now, 0.05, true)) {
        if (m->Id() == net::BattleMessage51::MessageId) {
          ownDeaths += static_cast<const net::BattleMessage51&>(*m).Data.Field1.value == own->seat;
        }
        finishedNotices += m->Id() == net::BattleMessage123::MessageId;
        if (m->Id() != net::BattleMessage137::MessageId) continue;
        const auto& hits = static_cast<const net::BattleMessage137&>(*m);
        if (hits.Data.Field1.value != enemy->seat) continue;
        const bool client = hits.Data.Field4.GetItem(0).value == own->seat;
        ++(client ? atClient : atMate);
        if (client && mate->alive) ++atClientWhileMateLived;
      }
    }
  };
  shootFor(30);
  EXPECT_GT(atMate, 0);
  EXPECT_EQ(atClientWhileMateLived, 0);
  ASSERT_FALSE(mate->alive);
  // With the peer down the client is the target: wounded, not killed, while spared.
  shootFor(30);
  EXPECT_GT(atClient, 0);
  EXPECT_TRUE(own->alive);
  EXPECT_EQ(own->deaths, 0);
  EXPECT_LT(own->health, PeerPlayers::kFullHealth);
  players.SpareClientUntil(0);
  shootFor(30);
  EXPECT_FALSE(own->alive);
  EXPECT_EQ(own->deaths, 1);
  EXPECT_EQ(ownDeaths, 1) << "the client hears its own death once";
  EXPECT_EQ(finishedNotices, 0) << "a death in play does not finish the battle";
}

// The mates' wounds while the client's player is down: each standing mate takes one hit from an
// enemy, the client and the enemies none, and no wound kills, however often they come.
TEST(PeerPlayers, EachStandingMateIsWoundedByAnEnemyAndNeverKilled) {
  PeerPlayers players(2, 3, 1, 1001);
  const PeerPlayers::Player* own = nullptr;
  for (const auto& p : players.All()) {
    if (!p.simulated) own = &p;
  }
  ASSERT_TRUE(own);
  // One mate is already down: it takes no hit.
  uint8_t downMate = 0;
  for (const auto& p : players.All()) {
    if (p.simulated && p.side == own->side && !downMate) downMate = p.seat;
  }
  ASSERT_NE(downMate, 0);
  players.Find(downMate)->alive = false;
  for (int volley = 0; volley < PeerPlayers::kHitsToKill + 2; ++volley) {
    std::map<int, int> hitsOn;
    int kills = 0;
    for (const auto& m : players.WoundMatesOfClient()) {
      if (const auto* hits = dynamic_cast<const net::BattleMessage137*>(m.get())) {
        const PeerPlayers::Player* shooter = players.Find(hits->Data.Field1.value);
        ASSERT_TRUE(shooter && shooter->side != own->side && shooter->alive);
        for (const auto& seat : hits->Data.Field4) ++hitsOn[seat.value];
      }
      kills += dynamic_cast<const net::BattleMessage51*>(m.get()) ? 1 : 0;
    }
    EXPECT_EQ(kills, 0) << "volley " << volley;
    for (const auto& p : players.All()) {
      const bool standingMate = p.simulated && p.side == own->side && p.seat != downMate;
      EXPECT_EQ(hitsOn[p.seat], standingMate ? 1 : 0) << "seat " << int(p.seat) << ", volley " << volley;
      if (standingMate) EXPECT_TRUE(p.alive && p.health > 0);
    }
  }
  EXPECT_EQ(own->health, PeerPlayers::kFullHealth);
  // With no enemy standing nobody wounds.
  for (const auto& p : players.All()) {
    if (p.side != own->side) players.Find(p.seat)->alive = false;
  }
  EXPECT_TRUE(players.WoundMatesOfClient().empty());
}

// The scripted strike: the nearest enemy hits the client's player until it is down, each hit
// with the relayed shot, the hit and its health left, the last with the kill, which the battle's
// end names as its final kill; a player that is down is not struck again, and the next round has it up.
TEST(PeerPlayers, TheStrikeTakesTheClientDownInItsHitsAndTheNextRoundHasItUp) {
  PeerPlayers players(2, 2, 1, 1001);
  PeerPlayers::Player* own = nullptr;
  for (const auto& p : players.All()) {
    if (!p.simulated) own = players.Find(p.seat);
  }
  ASSERT_TRUE(own);
  std::vector<int> health;
  std::map<uint32_t, int> ids;
  for (int hit = 0; hit < PeerPlayers::kHitsToKill + 2; ++hit) {
    for (const auto& m : players.StrikeClient()) {
      ++ids[m->Id()];
      if (m->Id() == net::BattleMessage196::MessageId) {
        const auto& h = static_cast<const net::BattleMessage196&>(*m);
        EXPECT_EQ(h.Data.PlayerId.value, own->seat);
        ASSERT_TRUE(h.Data.Position);
        health.push_back(h.Data.ItemIds.Field1.value);
      }
      if (m->Id() == net::BattleMessage156::MessageId) {
        const auto& shot = static_cast<const net::BattleMessage156&>(*m);
        ASSERT_TRUE(shot.Data.Field4);
        EXPECT_EQ(shot.Data.Field4->Hit.Field1.value, own->seat);
        const PeerPlayers::Player* shooter = players.Find(shot.Data.PlayerId.value);
        ASSERT_TRUE(shooter && shooter->simulated);
        EXPECT_NE(shooter->side, own->side);
      }
      if (m->Id() == net::BattleMessage51::MessageId) {
        EXPECT_EQ(static_cast<const net::BattleMessage51&>(*m).Data.Field1.value, own->seat);
      }
    }
  }
  EXPECT_EQ(ids[net::BattleMessage156::MessageId], PeerPlayers::kHitsToKill);
  EXPECT_EQ(ids[net::BattleMessage137::MessageId], PeerPlayers::kHitsToKill);
  EXPECT_EQ(ids[net::BattleMessage51::MessageId], 1);
  EXPECT_EQ(ids[net::BattleMessage123::MessageId], 0);
  EXPECT_EQ(health, (std::vector<int>{66, 32, 0}));
  EXPECT_FALSE(own->alive);
  EXPECT_EQ(own->deaths, 1);
  // Were the battle to end now, that kill is its final kill: the striker, the client with the
  // kill's value and place, and whether the client's side won.
  const auto finished = players.BattleFinished(false);
  const PeerPlayers::Player* striker = players.Find(finished->Data.Field1.value);
  ASSERT_TRUE(striker && striker->simulated) << finished->Data.ToString();
  EXPECT_EQ(striker->kills, 1);
  EXPECT_FALSE(finished->Data.Field2.value);
  ASSERT_TRUE(finished->Data.Field5 && finished->Data.Field6 && finished->Data.Field7);
  EXPECT_EQ(finished->Data.Field5->value, own->seat);
  EXPECT_EQ(finished->Data.Field6->value, PackedIdUtil::ComposeKindOwner(10, striker->seat)) << "the kill's source";
  EXPECT_FLOAT_EQ(finished->Data.Field7->X.value, own->position.x);
  players.Respawn(10);
  EXPECT_TRUE(own->alive);
  EXPECT_EQ(own->health, PeerPlayers::kFullHealth);
  // A round without a kill ends the battle without a final kill.
  EXPECT_EQ(players.BattleFinished(true)->Data.Field1.value, 0);
  EXPECT_FALSE(players.BattleFinished(true)->Data.Field5);
  // With nobody of the other side standing there is nobody to strike.
  for (const auto& p : players.All()) {
    if (p.simulated && p.side != own->side) players.Find(p.seat)->alive = false;
  }
  EXPECT_TRUE(players.StrikeClient().empty());
}

// A round's play lights the scene, sends its value and places a supply box, and the actor reloads with its action state, leans
// out (upright again at the round's end), sets and uses its item view and starts a revive on a teammate when it has one; the rifle's counts follow the
// reload and the box's spot is marked.
TEST(WorldScript, ARoundsPlayLightsTheSceneAndRelaysTheActorsItemViewAndRevive) {
  PeerPlayers players(3, 1, 1, 1001);
  const PeerPlayers::Player* actor = nullptr;
  for (const auto& p : players.All()) {
    if (p.simulated && p.alive && !actor) actor = &p;
  }
  ASSERT_NE(actor, nullptr);
  std::map<uint32_t, int> ids;
  const net::BattleMessage227* revive = nullptr;
  const PeerPlayers::Messages out = WorldScript::RoundPlay(players, 2);
  for (const auto& m : out) {
    ++ids[m->Id()];
    if (m->Id() == net::BattleMessage227::MessageId) revive = static_cast<const net::BattleMessage227*>(m.get());
    if (m->Id() == net::BattleMessage106::MessageId) {
      EXPECT_EQ(static_cast<const net::BattleMessage106&>(*m).Data.Field1.value, 2u) << "the round";
    }
    if (m->Id() == net::BattleMessage1127::MessageId) {
      const auto& placed = static_cast<const net::BattleMessage1127&>(*m).Data.Field1.Items();
      ASSERT_EQ(placed.size(), 1u);
      const uint64_t id = placed[0].Field1.value;
      EXPECT_EQ(id >> 54, 14u) << "a supply box";
      EXPECT_EQ((id >> 32) & 0xFF, actor->seat) << "beside the actor";
      EXPECT_EQ((id >> 16) & 0xFFFF, 2u) << "a new one each round";
    }
    if (m->Id() == net::BattleMessage680::MessageId) {
      const auto& pack = static_cast<const net::BattleMessage680&>(*m).Data;
      EXPECT_EQ(pack.Field1.value, actor->seat);
      EXPECT_EQ(pack.Field2.value, 31u) << "the sample grenade pack";
      EXPECT_EQ(pack.Field3.value, 3u) << "its uses";
    }
    if (m->Id() == net::BattleMessage1126::MessageId) {
      const auto& own = static_cast<const net::BattleMessage1126&>(*m).Data;
      const PeerPlayers::Player* client = players.Find(own.Field1.value);
      ASSERT_NE(client, nullptr);
      EXPECT_FALSE(client->simulated) << "the form that names the receiver goes to the client's own player";
      EXPECT_EQ(own.Field3.value, WorldScript::kRifleSlot);
      EXPECT_EQ(own.Field4.value, 2u);
    }
    if (m->Id() == net::BattleMessage414::MessageId) {
      const auto& ammo = static_cast<const net::BattleMessage414&>(*m).Data;
      EXPECT_EQ(ammo.Field1.value, actor->seat);
      EXPECT_EQ(ammo.Field2.value, WorldScript::kRifleSlot);
      EXPECT_EQ(ammo.Field4.value, 30u) << "a full magazine of the sample rifle";
      EXPECT_EQ(ammo.Field5.value, 90u) << "its reserve: the 120 rounds less the magazine";
    }
    if (m->Id() == net::BattleMessage494::MessageId) {
      const auto& marker = static_cast<const net::BattleMessage494&>(*m).Data;
      EXPECT_EQ(marker.Field1.value, actor->seat) << "keyed by the box's placer";
      EXPECT_FLOAT_EQ(marker.Field2.X.value, actor->position.x + 2.0f) << "at the box";
      EXPECT_FLOAT_EQ(marker.Field2.Z.value, actor->position.z);
    }
    if (m->Id() == net::BattleMessage72::MessageId) {
      const auto& hit = static_cast<const net::BattleMessage72&>(*m).Data.Field3.Items();
      ASSERT_FALSE(hit.empty());
      if (hit[0].value >> 54 == 6u) {
        ASSERT_EQ(hit.size(), 1u);
        EXPECT_EQ((hit[0].value >> 32) & 0x3FFFFF, 602u) << "the second barrel in the second round";
      } else {
        EXPECT_EQ(hit[0].value >> 54, 5u) << "a piece of a piece wall";
        ASSERT_EQ(hit.size(), 1u) << "one piece in an even round";
        EXPECT_EQ((hit[0].value >> 32) & 0x3FFFFF, 401u) << "the partition";
        EXPECT_EQ((hit[0].value >> 16) & 0xFFFF, 2u) << "its upper row";
        EXPECT_EQ(hit[0].value & 0xFFFF, 2u);
      }
    }
    if (m->Id() == net::BattleMessage382::MessageId) {
      const auto& ids = static_cast<const net::BattleMessage382&>(*m).Data.Field1.Items();
      ASSERT_EQ(ids.size(), 2u);
      for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(ids[i].value >> 54, 21u + i) << "one id of each volume kind";
        EXPECT_EQ((ids[i].value >> 32) & 0x3FFFFF, 5501u) << "the upper south window's plate slot";
      }
    }
    if (m->Id() == net::BattleMessage376::MessageId) {
      const auto& keyed = static_cast<const net::BattleMessage376&>(*m).Data;
      EXPECT_EQ(keyed.Field1, 1) << "the mode that names a volume and a key";
      ASSERT_TRUE(keyed.Field2 && keyed.Field3);
      EXPECT_EQ(keyed.Field2->value, 5501u);
    }
    if (m->Id() == net::BattleMessage1101::MessageId) {
      const auto& states = static_cast<const net::BattleMessage1101&>(*m).Data.Field1.Items();
      ASSERT_EQ(states.size(), 1u);
      EXPECT_EQ(states[0].Field1.value, 501u) << "the breach wall";
      EXPECT_TRUE(states[0].Field2.Items().empty()) << "no values: the wall whole again";
      EXPECT_EQ(ids[43], 0) << "made whole before the round's block hit";
    }
  }
  EXPECT_EQ(ids[72], 2) << "a barrel's hit and the partition's";
  for (uint32_t id : {383u, 1109u, 382u, 376u, 52u, 2047u, 2048u, 106u, 236u, 237u, 1127u, 194u, 24u, 461u, 414u, 494u, 1126u, 680u, 1101u, 43u})
    EXPECT_EQ(ids[id], 1) << id;
  EXPECT_EQ(ids[28], 1) << "a lean out, upright again at the round's end";
  const PeerPlayers::Messages end = WorldScript::RoundEnd(players);
  ASSERT_FALSE(end.empty());
  for (const auto& m : end) {
    ASSERT_EQ(m->Id(), net::BattleMessage28::MessageId);
    const auto& upright = static_cast<const net::BattleMessage28&>(*m).Data;
    EXPECT_EQ(upright.Field2.value, WorldScript::kUpright);
    const PeerPlayers::Player* p = players.Find(upright.PlayerId.value);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->simulated);
  }
  ASSERT_NE(revive, nullptr) << "the actor has a teammate";
  EXPECT_EQ(revive->Data.Field1.value, actor->seat);
  const PeerPlayers::Player* target = players.Find(revive->Data.Field4.value);
  ASSERT_NE(target, nullptr);
  EXPECT_NE(target->seat, actor->seat);
  EXPECT_EQ(target->side, actor->side);
}


// ---- the map's walls

std::string DepotScene() { return (kestrel::testing::SourceDir() / "data/bundles/maps/Maps/depot/depot.scene").string(); }

TEST(MapWalls, TheSampleMapsWallsCoverAndFloorsBlockSightAndItsDoorwaysDoNot) {
  std::string error;
  const MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_GT(walls.Boxes().size(), 50u);
  struct Case {
    const char* what;
    Point3 a, b;
    bool blocked;
  };
  const Case cases[] = {
      {"through the warehouse's south wall", {-4.5f, 1.2f, -10}, {-4.5f, 1.2f, -2}, true},
      {"through its south doorway", {0, 1.2f, -10}, {0, 1.2f, -2}, false},
      {"across the open yard", {-15, 1.2f, -14}, {15, 1.2f, -14}, false},
      {"through a crate of cover", {-14, 0.6f, -9}, {-10, 0.6f, -9}, true},
      {"over the same crate", {-14, 1.6f, -9}, {-10, 1.6f, -9}, false},
      {"from the ground floor through the upper slab", {2, 1.2f, 0}, {2, 4.5f, 0}, true},
      {"from one end of the map to the other past the warehouse", {-14, 1.2f, -14}, {-14, 1.2f, 14}, false},
      {"from one end to the other through the warehouse", {0, 1.2f, -14}, {-4, 1.2f, 14}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(walls.Blocks(c.a, c.b), c.blocked) << c.what;
  // The first wall along a ray: the south wall's outer face, 3.85 m from z = -10.
  EXPECT_NEAR(walls.FirstWall({-4.5f, 1.2f, -10}, {0, 0, 1}, 80), 3.85f, 0.01f);
  EXPECT_LT(walls.FirstWall({-4.5f, 1.2f, -10}, {0, 0, 1}, 2), 0) << "beyond its range";
  EXPECT_LT(walls.FirstWall({0, 1.2f, -10}, {0, 0, -1}, 15), 0) << "the fence is further than that";
}

TEST(MapWalls, ChildrenFollowTheirParentsPositionAndTurn) {
  kestrel::testing::TempDir dir;
  const std::string path = (dir.path() / "turned.scene").string();
  std::ofstream(path) << R"({"objects": [{"name": "Root", "position": [10, 0, 0], "rotation": [0, 90, 0], "children": [
      {"name": "Wall", "layer": 14, "position": [0, 1, 5], "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 0.5]}}]},
      {"name": "Zone", "layer": 15, "position": [0, 1, 0], "components": [{"type": "BoxCollider", "fields": {"size": [9, 9, 9]}}]},
      {"name": "Trigger", "layer": 14, "position": [0, 1, -5], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}]})";
  std::string error;
  const MapWalls walls = MapWalls::FromSceneFile(path, error);
  ASSERT_TRUE(error.empty()) << error;
  // Only the wall blocks (the zone's layer does not, nor a trigger); turned a
  // quarter about the root, it stands at x 15, its length along z.
  ASSERT_EQ(walls.Boxes().size(), 1u);
  const MapWalls::Box& box = walls.Boxes()[0];
  EXPECT_NEAR(box.min.x, 14.75f, 1e-4f);
  EXPECT_NEAR(box.max.x, 15.25f, 1e-4f);
  EXPECT_NEAR(box.min.z, -2.0f, 1e-4f);
  EXPECT_NEAR(box.max.z, 2.0f, 1e-4f);
  EXPECT_TRUE(walls.Blocks({12, 1, 1}, {18, 1, 1}));
  EXPECT_FALSE(walls.Blocks({12, 1, 3}, {18, 1, 3}));
}

TEST(MapWalls, AFileItCannotReadLeavesNoWallsAndSaysWhy) {
  kestrel::testing::TempDir dir;
  std::string deep;
  for (int i = 0; i < 80; ++i) deep += R"({"name": "n", "children": [)";
  deep += "{}";
  for (int i = 0; i < 80; ++i) deep += "]}";
  const std::pair<const char*, std::string> files[] = {
      {"not JSON", "{\"objects\": [ {"},
      {"no objects", "{\"kind\": \"scene\"}"},
      {"a position of two numbers", R"({"objects": [{"position": [1, 2]}]})"},
      {"a position of texts", R"({"objects": [{"position": ["a", "b", "c"]}]})"},
      {"children that are no list", R"({"objects": [{"children": 3}]})"},
      {"objects nested beyond the bound", "{\"objects\": [" + deep + "]}"},
      {"a barricade slot without its id", R"({"objects": [{"components": [{"type": "BarricadeSlot", "fields": {}}]}]})"},
  };
  for (const auto& [what, text] : files) {
    const std::string path = (dir.path() / "bad.scene").string();
    std::ofstream(path, std::ios::trunc) << text;
    std::string error;
    EXPECT_TRUE(MapWalls::FromSceneFile(path, error).Empty()) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  std::string error;
  EXPECT_TRUE(MapWalls::FromSceneFile((dir.path() / "absent.scene").string(), error).Empty());
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// A player of each side placed by hand, with the warehouse between them or not.
struct Standoff {
  PeerPlayers players{3, 1, 1, 1001};
  PeerPlayers::Player* own = nullptr;
  PeerPlayers::Player* mate = nullptr;
  PeerPlayers::Player* enemy = nullptr;
  MapWalls walls;
  Standoff() {
    std::string error;
    walls = MapWalls::FromSceneFile(DepotScene(), error);
    players.SetWalls(&walls);
    for (const auto& p : players.All()) {
      PeerPlayers::Player* found = players.Find(p.seat);
      if (!p.simulated) own = found;
      else (p.side == 1 ? mate : enemy) = found;
    }
  }
  // Stand still: no routes to walk.
  void Place(PeerPlayers::Player& p, Point3 at) {
    p.position = at;
    p.route.clear();
  }
};

TEST(PeerPlayers, WallsStopTheirSightAndTheClientsShots) {
  Standoff s;
  ASSERT_TRUE(s.own && s.mate && s.enemy);
  // The warehouse between the two of the peer's: no shot at all; the client out in the yard is seen instead.
  s.Place(*s.mate, {-4.5f, 0, -10});
  s.Place(*s.enemy, {-4.5f, 0, 10});
  s.players.MoveClient({-15, 0, 0});
  s.players.SpareClientUntil(1000);
  int atMate = 0, atClient = 0;
  for (double now = 0; now < 20; now += 0.05) {
    for (const auto& m : s.players.Step(now, 0.05, true)) {
      if (m->Id() != net::BattleMessage137::MessageId) continue;
      const auto& hits = static_cast<const net::BattleMessage137&>(*m);
      const uint8_t struck = hits.Data.Field4.GetItem(0).value;
      if (struck == s.mate->seat) ++atMate;
      if (struck == s.own->seat) ++atClient;
    }
  }
  EXPECT_EQ(atMate, 0);
  EXPECT_GT(atClient, 0);
  EXPECT_GT(s.players.GetCounts().blockedByWalls, 0);
  // The client's shot at the enemy through the north wall stops there; through the doorway it hits.
  const Point3 eye{-4.5f, 1.6f, 2};
  EXPECT_TRUE(s.players.ClientShot(eye, Towards(eye, ChestOf(*s.enemy))).empty());
  s.Place(*s.enemy, {0, 0, 10});
  const Point3 door{0, 1.2f, 2};
  EXPECT_FALSE(s.players.ClientShot(door, Towards(door, ChestOf(*s.enemy))).empty());
}

TEST(PeerPlayers, AFallenPlayerIsRevivedOnceARoundWhileAMateStands) {
  PeerPlayers players(4, 2, 1, 1001);
  players.SetReviving(true);
  players.SpareClientUntil(1e9);
  std::vector<PeerPlayers::Player*> enemies;
  for (const auto& p : players.All()) {
    PeerPlayers::Player* found = players.Find(p.seat);
    // The client's own side of the peer's is out of the way: only the client fires at side 2.
    if (p.simulated && p.side == 1) found->alive = false;
    if (p.side == 2) enemies.push_back(found);
  }
  ASSERT_EQ(enemies.size(), 2u);
  players.MoveClient({0, 0, 0});
  const Point3 eye{0, 1.2f, 0};
  auto kill = [&](PeerPlayers::Player& p) {
    for (int i = 0; i < PeerPlayers::kHitsToKill; ++i) players.ClientShot(eye, Towards(eye, ChestOf(p)));
    ASSERT_FALSE(p.alive);
  };
  std::vector<uint8_t> revived;
  Point3 revivedAt;
  double now = 0;
  auto play = [&](double seconds, bool shooting = true) {
    for (const double end = now + seconds; now < end; now += 0.05) {
      for (const auto& m : players.Step(now, 0.05, shooting)) {
        if (m->Id() != net::BattleMessage1130::MessageId) continue;
        const auto& state = static_cast<const net::BattleMessage1130&>(*m);
        EXPECT_EQ(state.Data.Field2.Field21.value, 0) << "alive";
        revived.push_back(state.Data.Field1.value);
        const auto& at = state.Data.Field2.Field6.Field1;
        revivedAt = {at.X.value, at.Y.value, at.Z.value};
      }
    }
  };
  play(1);
  kill(*enemies[0]);
  const Point3 fell = enemies[0]->position;
  play(PeerPlayers::kReviveDelay - 0.5);
  EXPECT_TRUE(revived.empty()) << "not before its delay";
  play(1);
  ASSERT_EQ(revived, std::vector<uint8_t>{enemies[0]->seat});
  EXPECT_TRUE(enemies[0]->alive);
  EXPECT_EQ(enemies[0]->health, PeerPlayers::kReviveHealth);
  // Up at the spot where it fell (and walking on from there).
  EXPECT_EQ(revivedAt.x, fell.x);
  EXPECT_EQ(revivedAt.z, fell.z);
  EXPECT_EQ(players.GetCounts().revives, 1);
  // Once a round: the second fall this round stays down.
  kill(*enemies[0]);
  play(PeerPlayers::kReviveDelay + 1);
  EXPECT_EQ(revived.size(), 1u);
  // Nor between rounds' play.
  players.Respawn(now);
  for (const auto& p : players.All()) {
    if (p.simulated && p.side == 1) players.Find(p.seat)->alive = false;
  }
  kill(*enemies[1]);
  play(PeerPlayers::kReviveDelay + 1, false);
  EXPECT_EQ(revived.size(), 1u);
  // With nobody of its side standing, nobody helps it up.
  kill(*enemies[0]);
  play(PeerPlayers::kReviveDelay + 1);
  EXPECT_EQ(revived.size(), 1u);
  EXPECT_EQ(players.GetCounts().revives, 1);
}


// Whether a walk from a to b goes through a box of the walls at the height a leg is walked.
bool ThroughAWall(const MapWalls& walls, const Point3& a, const Point3& b) {
  return walls.Blocks({a.x, a.y + 0.5f, a.z}, {b.x, b.y + 0.5f, b.z});
}

TEST(PeerPlayers, TheyWalkRoundTheSampleMapsWallsWhereTheyWalkedThroughThemWithoutThem) {
  std::string error;
  const MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error);
  ASSERT_FALSE(walls.Empty()) << error;
  // Each step's way through a wall, with and without the walls given.
  const auto walk = [&](bool withWalls) {
    PeerPlayers players(7, 3, 1, 1001);
    if (withWalls) players.SetWalls(&walls);
    int through = 0;
    for (int round = 0; round < 4; ++round) {
      players.Respawn(round * 30.0, round % 2 == 1);
      std::map<uint8_t, Point3> last;
      for (const auto& p : players.All()) last[p.seat] = p.position;
      for (double now = round * 30.0; now < round * 30.0 + 20; now += 0.05) {
        players.Step(now, 0.05, false);
        for (const auto& p : players.All()) {
          if (!p.simulated) continue;
          if (ThroughAWall(walls, last[p.seat], p.position)) ++through;
          last[p.seat] = p.position;
        }
      }
    }
    return std::make_pair(through, players.GetCounts());
  };
  const auto [freely, unwalled] = walk(false);
  EXPECT_GT(freely, 0);  // the map's walls stand in the way of a straight walk
  const auto [round, counts] = walk(true);
  EXPECT_EQ(round, 0);
  EXPECT_GT(counts.routes, 0);
}

TEST(MatchTuning, ItPushesTheModesSettingsOnceEachAndGivesAReasonForEveryKindItNeverSends) {
  std::set<uint32_t> pushed;
  for (const auto& push : MatchTuning::AtStart()) {
    EXPECT_TRUE(pushed.insert(push->Id()).second) << push->Id();
    EXPECT_TRUE(MatchTuning::WhyNotSent(push->Id()).empty()) << push->Id();
  }
  EXPECT_GT(pushed.size(), 30u);
  EXPECT_EQ(MatchTuning::AtEnd(1001).front()->Id(), net::BattleMessage1000026::MessageId);
  // What it sends has no reason; what it cannot has one.
  for (uint32_t sent : {1006u, 16u, 156u, 123u, 196u, 1000025u, 1000026u, 43u, 1015u, 414u, 494u, 1126u, 680u, 1113u,
                        10u, 12u, 14u, 103u, 368u, 87u, 470u, 471u, 671u, 91u, 93u, 95u, 89u, 192u, 20u, 4u, 113u,
                        30u, 6u, 18u, 26u, 464u, 1000027u, 1000028u, 367u})
    EXPECT_TRUE(MatchTuning::WhyNotSent(sent).empty()) << sent;
  for (uint32_t unsent : {1000001u, 1000012u, 98u, 1145u}) EXPECT_FALSE(MatchTuning::WhyNotSent(unsent).empty()) << unsent;
  // The summary wraps each reason in parentheses and parts the groups with semicolons.
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    const std::string_view why = MatchTuning::WhyNotSent(info.id);
    EXPECT_EQ(why.find_first_of("();"), std::string_view::npos) << info.id << ": " << why;
  }
  // A rope's kinds, a window's and an anchor's are sent now: the peer's climbers make them.
  EXPECT_EQ(MatchTuning::WhyNotSent(10), MatchTuning::WhyNotSent(12));
  EXPECT_TRUE(MatchTuning::WhyNotSent(116).empty());
}

}  // namespace
}  // namespace kestrel::peers

namespace kestrel::peers {
namespace {

// The client's own board: its install request is answered with the slot's stage, the client's player the
// builder, only within reach of a slot the map has; a step on the board is granted as asked.
// The sample map's walls and the doorway slot 302 that both board tests stand at.
class ClientBoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const MapWalls::Slot& slot : s.walls.Slots()) {
      if (slot.id == 302) door = slot.position;
      found |= slot.id == 302;
    }
    ASSERT_TRUE(found) << "the sample map has the doorway slot 302";
  }
  Standoff s;
  Point3 door{};
  bool found = false;
};

TEST_F(ClientBoardsTest, TheClientsInstallIsAnsweredWithTheSlotsStageWithinReachAndTheEmptySlotOtherwise) {
  const Point3 near{door.x, door.y, door.z - 0.5f}, far{door.x, door.y, door.z - 6};
  struct Case {
    uint32_t slot;
    uint8_t asked;
    Point3 at;
    int32_t stage;
    bool refused;
  };
  ClientBoards boards;
  int refused = 0;
  for (const Case& c : {Case{302, ClientBoards::kFrontInstall, near, 1, false},
                        Case{302, ClientBoards::kBackInstall, near, 2, false},
                        Case{302, ClientBoards::kFrontInstall, far, 0, true},
                        Case{999, ClientBoards::kFrontInstall, near, 0, true}, Case{302, 3, far, 3, false},
                        Case{302, 0, far, 0, false}, Case{302, 9, near, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.slot) + " stage " + std::to_string(c.asked));
    net::BattleMessage49 request;
    request.Data.Field1 = c.slot;
    request.Data.Stage = c.asked;
    kestrel::testing::LogCapture log;
    const std::shared_ptr<net::IBattleMessage> answer = boards.Answer(request, 1, c.at, s.walls.Slots());
    ASSERT_EQ(answer->Id(), net::BattleMessage48::MessageId);
    const auto& stage = static_cast<const net::BattleMessage48&>(*answer);
    EXPECT_EQ(stage.Data.Field1.value, c.slot);
    EXPECT_EQ(stage.Data.Field3, c.stage);
    ASSERT_TRUE(stage.Data.Field2.has_value());
    EXPECT_EQ(stage.Data.Field2->value >> 32, 1u) << "the client's player is the builder";
    refused += c.refused;
    EXPECT_EQ(log.Count(engine::LogType::Warning, "is refused"), c.refused ? 1u : 0u);
  }
  EXPECT_EQ(boards.Installed(), 2);
  EXPECT_EQ(boards.Refused(), refused);
}

// The client's break of a board: sent down to every client with the breaker's position when it stands within
// reach of a slot the map has; refused (no answer, a warning) otherwise.
TEST_F(ClientBoardsTest, TheClientsBreakIsSentDownWithinReachOfASlotTheMapHasAndRefusedOtherwise) {
  const Point3 near{door.x, door.y, door.z - 0.6f}, far{door.x, door.y, door.z - 6};
  struct Case {
    uint32_t slot;
    Point3 at;
    bool down;
  };
  ClientBoards boards;
  for (const Case& c : {Case{302, near, true}, Case{302, far, false}, Case{999, near, false}}) {
    SCOPED_TRACE(std::to_string(c.slot) + " from z " + std::to_string(c.at.z));
    net::BattleMessage453 request;
    request.Data.Field1 = c.slot;
    request.Data.Field2 = ToNet(c.at);
    kestrel::testing::LogCapture log;
    const std::shared_ptr<net::IBattleMessage> answer = boards.Break(request, s.walls.Slots());
    EXPECT_EQ(log.Count(engine::LogType::Warning, "is refused"), c.down ? 0u : 1u);
    if (!c.down) {
      EXPECT_EQ(answer, nullptr);
      continue;
    }
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->Id(), net::BattleMessage454::MessageId);
    const auto& down = static_cast<const net::BattleMessage454&>(*answer);
    EXPECT_EQ(down.Data.Field1.value, c.slot);
    EXPECT_FLOAT_EQ(FromNet(down.Data.Field2).z, c.at.z);
  }
  EXPECT_EQ(boards.Broken(), 1);
  EXPECT_EQ(boards.BreaksRefused(), 2);
}

// The sample map's slots, read with its walls; a mate of the client boards up the one nearest to it,
// and the opponent nearest to that slot breaks the board: once a match, or at the round's end.
TEST(PeerPlayers, AMateOfTheClientBoardsUpTheSlotNearestToItAndAnOpponentBreaksItOnceAMatch) {
  Standoff s;
  ASSERT_TRUE(s.own && s.mate && s.enemy);
  std::map<int32_t, Point3> slots;
  for (const MapWalls::Slot& slot : s.walls.Slots()) slots[slot.id] = slot.position;
  ASSERT_EQ(slots.size(), 3u) << "the depot's two doors and its west window";
  ASSERT_TRUE(slots.count(302));
  const Point3 door = slots[302];
  for (const auto& p : s.players.All())
    if (p.simulated) s.Place(*s.players.Find(p.seat), {40, 0, 40});
  s.Place(*s.mate, {door.x + 0.5f, door.y, door.z + 1});
  s.Place(*s.enemy, {door.x + 1, door.y, door.z + 4});  // near, but clear of the opening

  PeerBarricade board;
  EXPECT_TRUE(board.Step(100, s.players, s.walls.Slots()).empty()) << "nothing before the play";
  board.Plan(10);
  const double upAt = 10 + PeerBarricade::kPutUpAfter;
  EXPECT_TRUE(board.Step(upAt - 0.1, s.players, s.walls.Slots()).empty());
  EXPECT_TRUE(board.Step(upAt, s.players, {}).empty()) << "a map without slots";
  const PeerBarricade::Messages up = board.Step(upAt, s.players, s.walls.Slots());
  ASSERT_EQ(up.size(), 2u);
  // The builder's own board action on the opening, relayed ahead of the slot's stage.
  ASSERT_EQ(up[0]->Id(), net::BattleMessage30::MessageId);
  const auto& report = static_cast<const net::BattleMessage30&>(*up[0]);
  EXPECT_EQ(report.Data.PlayerId.value, s.mate->seat);
  EXPECT_EQ(static_cast<uint32_t>(report.Data.Field3), 302u);
  EXPECT_EQ(report.Data.Field4.value, PeerBarricade::kPlaceReport);
  ASSERT_EQ(up[1]->Id(), net::BattleMessage48::MessageId);
  const auto& stage = static_cast<const net::BattleMessage48&>(*up[1]);
  EXPECT_EQ(stage.Data.Field1.value, 302u);
  EXPECT_EQ(stage.Data.Field3, PeerBarricade::kFrontBoard);
  ASSERT_TRUE(stage.Data.Field2.has_value());
  EXPECT_EQ(stage.Data.Field2->value >> 32, s.mate->seat) << "the builder";

  const double breakAt = upAt + PeerBarricade::kBreakAfter;
  EXPECT_TRUE(board.Step(breakAt - 0.1, s.players, s.walls.Slots()).empty());
  const PeerBarricade::Messages down = board.Step(breakAt, s.players, s.walls.Slots());
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(down[0]->Id(), net::BattleMessage454::MessageId);
  const auto& broken = static_cast<const net::BattleMessage454&>(*down[0]);
  EXPECT_EQ(broken.Data.Field1.value, 302u);
  EXPECT_EQ(broken.Data.Field2.Z.value, s.enemy->position.z) << "where the breaker stands";
  EXPECT_EQ(board.PutUp(), 1);
  EXPECT_EQ(board.Broken(), 1);

  board.Plan(50);
  EXPECT_TRUE(board.Step(60, s.players, s.walls.Slots()).empty()) << "once a match";
  EXPECT_TRUE(board.BreakNow(s.players).empty()) << "nothing left to break";

  PeerBarricade early;
  early.Plan(0);
  ASSERT_EQ(early.Step(PeerBarricade::kPutUpAfter, s.players, s.walls.Slots()).size(), 2u);
  ASSERT_EQ(early.BreakNow(s.players).size(), 1u) << "the round's end breaks it";
  EXPECT_TRUE(early.Step(100, s.players, s.walls.Slots()).empty());
}

// With the breaks reported, the breaker is the first opponent (which plays the board's kit): its break action
// on the opening goes out ahead of the board going down; with that opponent down the board breaks unreported.
TEST(PeerPlayers, AReportedBreakRelaysTheBreakersBoardActionAheadOfTheBoardGoingDown) {
  Standoff s;
  ASSERT_TRUE(s.own && s.mate && s.enemy);
  Point3 door;
  for (const MapWalls::Slot& slot : s.walls.Slots())
    if (slot.id == 302) door = slot.position;
  for (const auto& p : s.players.All())
    if (p.simulated) s.Place(*s.players.Find(p.seat), {40, 0, 40});
  s.Place(*s.mate, {door.x + 0.5f, door.y, door.z + 1});
  const uint8_t breakerSeat = PeerBarricade::Breaker(s.players);
  PeerPlayers::Player* breaker = s.players.Find(breakerSeat);
  ASSERT_NE(breaker, nullptr);
  EXPECT_NE(breaker->side, s.players.ClientSide());
  s.Place(*breaker, {door.x + 2, door.y, door.z + 6});

  for (const bool breakerDown : {false, true}) {
    SCOPED_TRACE(breakerDown ? "the breaker down" : "the breaker standing");
    breaker->alive = !breakerDown;
    PeerBarricade board;
    board.SetBreakReports(true);
    board.Plan(0);
    ASSERT_EQ(board.Step(PeerBarricade::kPutUpAfter, s.players, s.walls.Slots()).size(), 2u);
    const PeerBarricade::Messages down =
        board.Step(PeerBarricade::kPutUpAfter + PeerBarricade::kBreakAfter, s.players, s.walls.Slots());
    ASSERT_EQ(down.size(), breakerDown ? 1u : 2u);
    ASSERT_EQ(down.back()->Id(), net::BattleMessage454::MessageId);
    EXPECT_EQ(board.Broken(), 1);
    EXPECT_EQ(board.BreaksReported(), breakerDown ? 0 : 1);
    if (breakerDown) continue;
    ASSERT_EQ(down[0]->Id(), net::BattleMessage30::MessageId);
    const auto& report = static_cast<const net::BattleMessage30&>(*down[0]);
    EXPECT_EQ(report.Data.PlayerId.value, breakerSeat);
    EXPECT_EQ(static_cast<uint32_t>(report.Data.Field3), 302u);
    EXPECT_EQ(report.Data.Field4.value, PeerBarricade::kBreakReport);
    EXPECT_EQ(static_cast<const net::BattleMessage454&>(*down[1]).Data.Field2.Z.value, breaker->position.z)
        << "where the breaker stands";
  }
}

// A board never goes up in front of a player walking through the opening: it waits until the way is clear.
TEST(PeerPlayers, NoBoardGoesUpWhileAnotherPlayerStandsInTheOpening) {
  Standoff s;
  ASSERT_TRUE(s.own && s.mate && s.enemy);
  Point3 door;
  for (const MapWalls::Slot& slot : s.walls.Slots())
    if (slot.id == 302) door = slot.position;
  for (const auto& p : s.players.All())
    if (p.simulated) s.Place(*s.players.Find(p.seat), {40, 0, 40});
  s.Place(*s.mate, {door.x + 0.5f, door.y, door.z + 1});
  s.Place(*s.own, {door.x, door.y, door.z - 0.5f});  // the client's player in the doorway
  PeerBarricade board;
  board.Plan(0);
  EXPECT_TRUE(board.Step(PeerBarricade::kPutUpAfter, s.players, s.walls.Slots()).empty());
  EXPECT_EQ(board.PutUp(), 0);
  s.Place(*s.own, {door.x, door.y, door.z - 2});  // about to pass through: still too near
  EXPECT_TRUE(board.Step(PeerBarricade::kPutUpAfter + 0.05, s.players, s.walls.Slots()).empty());
  s.Place(*s.own, {door.x, door.y, door.z - 4});  // through and on
  EXPECT_EQ(board.Step(PeerBarricade::kPutUpAfter + 0.1, s.players, s.walls.Slots()).size(), 2u);
  EXPECT_EQ(board.PutUp(), 1);
}

// Only the client's mates that play the board's kit build: not the supply pack's carrier (its own kit),
// however near it stands, nor the client's player or an opponent.
TEST(PeerPlayers, TheSupplyPacksCarrierNeverBoardsASlotUpTheOtherMateDoes) {
  PeerPlayers players{5, 3, 1, 1001};
  std::string error;
  MapWalls walls = MapWalls::FromSceneFile(DepotScene(), error);
  players.SetWalls(&walls);
  const uint8_t carrier = PeerSupplyPack::Carrier(players);
  ASSERT_NE(carrier, 0);
  Point3 door;
  for (const MapWalls::Slot& slot : walls.Slots())
    if (slot.id == 302) door = slot.position;
  PeerPlayers::Player* builder = nullptr;
  for (const auto& p : players.All()) {
    PeerPlayers::Player& q = *players.Find(p.seat);
    q.route.clear();
    q.position = {40, 0, 40};
    const bool builds = PeerBarricade::Builds(players, q);
    EXPECT_EQ(builds, q.simulated && q.side == players.ClientSide() && q.seat != carrier) << int(q.seat);
    if (builds) builder = &q;
  }
  ASSERT_TRUE(builder);
  // The carrier nearer the door (clear of the opening), the builder out of reach: the builder is sent there.
  PeerPlayers::Player& pack = *players.Find(carrier);
  pack.position = {door.x, door.y, door.z + 3.2f};
  builder->position = {door.x, door.y, door.z + 6};
  PeerBarricade board;
  board.Plan(0);
  EXPECT_TRUE(board.Step(PeerBarricade::kPutUpAfter, players, walls.Slots()).empty());
  EXPECT_EQ(builder->route.size(), 1u);
  EXPECT_TRUE(pack.route.empty());
  builder->route.clear();
  builder->position = {door.x + 0.5f, door.y, door.z + 1};
  const PeerBarricade::Messages up = board.Step(PeerBarricade::kPutUpAfter + 0.1, players, walls.Slots());
  ASSERT_EQ(up.size(), 2u);
  EXPECT_EQ(static_cast<const net::BattleMessage30&>(*up[0]).Data.PlayerId.value, builder->seat);
}

// The server boards a slot up only for a builder within reach of its opening (across the ground, so a
// window's height does not count): one farther away is refused, walks up to the slot and boards it there.
TEST(PeerPlayers, AMateOutOfTheSlotsReachIsRefusedWalksUpToItAndBoardsItThere) {
  const MapWalls::Slot window{303, {-8, 1, 3}};
  const struct {
    Point3 at;
    bool reaches;
  } stands[] = {{{-8, 0, 3}, true}, {{-6.1f, 0, 3}, true}, {{-8, 0, 5.1f}, false}, {{-5, 0, 6}, false}};
  for (const auto& stand : stands)
    EXPECT_EQ(PeerBarricade::InReach(stand.at, window), stand.reaches) << stand.at.x << ", " << stand.at.z;

  Standoff s;
  ASSERT_TRUE(s.own && s.mate && s.enemy);
  Point3 door;
  for (const MapWalls::Slot& slot : s.walls.Slots())
    if (slot.id == 302) door = slot.position;
  s.Place(*s.enemy, {40, 0, 40});
  s.Place(*s.mate, {door.x, door.y, door.z + 8});  // out in the yard, north of the north door

  PeerBarricade board;
  board.Plan(0);
  EXPECT_TRUE(board.Step(PeerBarricade::kPutUpAfter, s.players, s.walls.Slots()).empty()) << "8 m away";
  EXPECT_EQ(board.OutOfReach(), 1);
  EXPECT_EQ(board.PutUp(), 0);
  ASSERT_EQ(s.mate->route.size(), 1u) << "sent towards the slot";

  PeerBarricade::Messages up;
  double now = PeerBarricade::kPutUpAfter;
  for (; now < 20 && up.empty(); now += 0.05) {
    s.players.Step(now, 0.05, false);
    up = board.Step(now, s.players, s.walls.Slots());
  }
  ASSERT_EQ(up.size(), 2u) << "it never reached the slot";
  const auto& stage = static_cast<const net::BattleMessage48&>(*up[1]);
  EXPECT_EQ(stage.Data.Field1.value, 302u);
  EXPECT_EQ(stage.Data.Field2->value >> 32, s.mate->seat);
  EXPECT_TRUE(PeerBarricade::InReach(s.mate->position, {302, door}));
  EXPECT_LT(now, PeerBarricade::kPutUpAfter + 8 / PeerPlayers::kWalkSpeed + 1) << "it walked straight there";
  EXPECT_EQ(board.OutOfReach(), 1) << "one walk, one refusal";
  EXPECT_EQ(board.PutUp(), 1);
}

}  // namespace
}  // namespace kestrel::peers
