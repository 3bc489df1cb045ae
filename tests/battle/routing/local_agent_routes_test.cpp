// The server's item and forward messages reach the real local character
// agent through the battle router: item events hand the item's controller
// input phase 23 (24 for the held item), the forwards reach the controller,
// the listeners and the server, and the local display pair keeps its mode
// and extra position.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "battle/routing/BattleRouter.h"
#include "character/CharacterFixture.h"
#include "character/RecordingChannels.h"
#include "character/core/ActionState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/lobby/NetworkManager.h"
#include "support/LogCapture.h"

namespace kestrel::battle::routing {
namespace {

using character::LocalCharacterAgent;

/// Records the input codes its controller hands it.
class CodeRecorder final : public character::ActionState {
 public:
  void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

// Gives the agent an adopted controller for its first loadout equipment and puts a recorder state
// into it, so a test can dispatch a message through client_ and read which codes came out at the
// far end. What the routes send to the server lands in channels_.
class LocalAgentRoutes : public character::testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    Context().SetLocalAgent(agent_);
    // The session's local player id is the character's own id, the same value Me() writes into the
    // messages. Without this match the routes would take them for another player's.
    Session().SetLocalPlayerId(c_->GetCharacterId());
    net::NetworkManager::GetInstance().SetSender(std::make_shared<RequestSender>(&channels_));
    rifle_ = c_->GetLoadoutEquipment1();
    ASSERT_NE(rifle_, nullptr);
    auto* controller = agent_->AdoptController(std::make_unique<character::EquipmentController>(*agent_, *rifle_));
    recorder_ = controller->AddState<CodeRecorder>(nullptr);
    recorder_->Enter();
    BattleRouter::Install(client_);
    client_.SetSession(&Session());
  }
  void TearDown() override {
    client_.SetSession(nullptr);
    // The sender holds the address of channels_, a member of this fixture, while the network
    // manager is a singleton that outlives it. Left in place, the sender would point at a
    // destroyed object in the next test.
    net::NetworkManager::GetInstance().SetSender(nullptr);
    Context().SetLocalAgent(nullptr);
    agent_->Release();
    AgentWorld::TearDown();
  }
  template <class M>
  void Send(const M& message) {
    // Dispatch takes ownership of what it is given, so a copy goes in. A test can therefore change
    // one field of its message and send the same object again.
    client_.Dispatch(std::make_unique<M>(message));
  }
  // The id is cut to 8 bits to fit the player fields of the messages, so the character's id has to
  // stay below 256 for the two to match.
  uint8_t Me() const { return static_cast<uint8_t>(c_->GetCharacterId()); }
  uint16_t Slot() const { return rifle_->GetSlotId(); }

  LocalCharacterAgent* agent_ = nullptr;
  character::Equipment* rifle_ = nullptr;
  CodeRecorder* recorder_ = nullptr;
  character::testing::RecordingChannels channels_;
  BattleSessionInfo info_;
  // Declared after info_ because it is given its address: members are built in this order and
  // destroyed in reverse, so the client goes first. It has no channel set, so Send is the way
  // messages reach it here.
  BattleClient client_{nullptr, &info_};
};

TEST_F(LocalAgentRoutes, ItemEventsAndTheirAnswersGiveTheControllerItsPhases) {
  // The held item answer below carries a player but no slot, so its 24 reaches the recorder only
  // if the rifle's controller is the held one.
  ASSERT_EQ(agent_->GetHeldController()->GetItem().GetSlotId(), Slot()) << "the rifle is held";
  net::BattleMessage412 weaponEvent;
  weaponEvent.Data.Field1.value = Me();
  // With slot 5 the field holds 0x10005, which is 65541. A route that looked up the whole value
  // instead of its low 16 bits would find no such item.
  weaponEvent.Data.Field3.value = 0x10000u | Slot();  // the low 16 bits name the item
  net::BattleMessage381 vectors;
  vectors.Data.Field1.value = Me();
  vectors.Data.Field2.value = Slot();
  net::BattleMessage401 answer;
  answer.Data.Field1.value = Me();
  answer.Data.Field2.value = 4242;
  answer.Data.Field3.value = Slot();
  net::BattleMessage403 held;
  held.Data.Field1.value = Me();
  struct Case {
    const char* name;
    // The lambdas hold the messages by reference and set the deciding field just before sending,
    // so a case does not depend on what the case before it left there.
    std::function<void()> send;
    std::vector<int32_t> codes;
  };
  const std::vector<Case> cases{
      {"weapon event kind 2", [&] { weaponEvent.Data.Field2 = 2; Send(weaponEvent); }, {23}},
      {"weapon event kind 5 is ignored", [&] { weaponEvent.Data.Field2 = 5; Send(weaponEvent); }, {}},
      {"item vectors kind 3", [&] { vectors.Data.Field5 = 3; Send(vectors); }, {23}},
      {"item vectors kind 4", [&] { vectors.Data.Field5 = 4; Send(vectors); }, {}},
      {"handled item answer", [&] { answer.Data.Field4.value = true; Send(answer); }, {}},
      {"unhandled item answer", [&] { answer.Data.Field4.value = false; Send(answer); }, {23}},
      {"held item answer", [&] { Send(held); }, {24}},
  };
  kestrel::testing::LogCapture log;
  for (const Case& c : cases) {
    recorder_->codes.clear();
    c.send();
    EXPECT_EQ(recorder_->codes, c.codes) << c.name;
  }
  // The handled and the unhandled answer both carry object 4242, so a count of one shows that the
  // handled one is not logged.
  EXPECT_EQ(log.Count("'4242'"), 1u) << "the unhandled answer is logged with its object: " << log.Dump();

  held.Data.Field1.value = static_cast<uint8_t>(Me() + 1);
  recorder_->codes.clear();
  Send(held);
  EXPECT_TRUE(recorder_->codes.empty()) << "another player's answer is not the local agent's";
}

TEST_F(LocalAgentRoutes, ForwardMessagesReachTheControllerTheListenersAndTheServer) {
  net::BattleMessage1141 phase;
  phase.Data.SlotId.value = Slot();
  phase.Data.Phase.value = 9;
  Send(phase);
  // The phase arrives as it was sent, unlike the item events, which are turned into 23 or 24
  // whatever their own kind number is.
  EXPECT_EQ(recorder_->codes, std::vector<int32_t>{9});

  std::vector<int32_t> notices;
  agent_->ItemNotice.Add([&](int32_t v) { notices.push_back(v); });
  net::BattleMessage1143 notice;
  notice.Data.Value.value = 6;
  Send(notice);
  EXPECT_EQ(notices, std::vector<int32_t>{6});
  // The listener writes into the local vector notices, so it is taken off before that vector goes
  // out of scope and while the agent is still in use.
  agent_->ItemNotice.Clear();

  net::BattleMessage1145 where;
  where.Data.ObjectId.value = 0x55;
  Send(where);
  // Calling back() on an empty list is undefined, so the test stops here when nothing was sent.
  ASSERT_FALSE(channels_.sent.empty());
  EXPECT_EQ(std::get<0>(channels_.sent.back()), 92u) << "answered with the object and the position";

  kestrel::testing::LogCapture log;
  net::BattleMessage1142 mode;
  mode.Data.SlotId.value = Slot();
  Send(mode);
  EXPECT_EQ(log.Count("mode notice"), 1u) << "the rifle's controller is no mode item: " << log.Dump();
  // The message still carries phase 9 and differs from the first one by its slot alone. An unknown
  // slot ends in a log line, not in a failed dispatch.
  phase.Data.SlotId.value = 999;
  Send(phase);
  EXPECT_EQ(log.Count("no controller for item 999"), 1u);
  EXPECT_TRUE(client_.HasRoute(net::BattleMessage1144::MessageId));
}

TEST_F(LocalAgentRoutes, TheLocalDisplayPairKeepsItsModeAndPosition) {
  net::BattleMessage196 display;
  display.Data.PlayerId.value = Me();
  display.Data.ItemIds.Field1.value = 5;
  display.Data.ItemIds.Field2.value = 6;
  display.Data.Field3 = 2;
  net::NetVector3 at;
  at.X.value = 1, at.Y.value = 2, at.Z.value = 3;
  display.Data.Position = at;
  // Read before the message goes out, since the check is that display mode 2 leaves the body mode
  // as it was, whatever that was.
  const int32_t bodyMode = c_->GetBodyMode();
  Send(display);
  EXPECT_EQ(c_->GetDisplayPair().First, 5);
  EXPECT_EQ(c_->GetDisplayPair().Second, 6);
  EXPECT_EQ(c_->GetDisplayMode(), 2);
  EXPECT_EQ(c_->GetDisplayExtra(), engine::Vector3(1, 2, 3));
  EXPECT_EQ(c_->GetBodyMode(), bodyMode);
}

TEST_F(LocalAgentRoutes, TheLocalPlayersItemViewAndItemTargetRelaysReachItsOwnAgent) {
  net::BattleMessage236 view;
  view.Data.Field1 = Me();
  view.Data.Field3 = 4u;
  view.Data.Field4 = 5u;
  view.Data.Field5.value = 0.5f, view.Data.Field6.value = 2.0f;
  Send(view);
  const auto& state = agent_->GetRelayedItemView();
  ASSERT_TRUE(state.IsSet()) << "the local agent keeps its item view's state as another player's agent does";
  EXPECT_EQ(state.a, 4);
  EXPECT_EQ(state.b, 5);
  // The two floats differ, 0.5 and 2.0, so this shows that d is filled from Field6 and not from
  // Field5.
  EXPECT_FLOAT_EQ(state.d, 2.0f);
  net::BattleMessage237 use;
  use.Data.Field1 = Me();
  Send(use);
  EXPECT_FALSE(agent_->GetRelayedItemView().IsSet()) << "the use takes the state";

  // A target naming the agent itself is refused, and the local hands are left alone.
  const uint8_t action = c_->GetActionId();
  net::BattleMessage227 revive;
  revive.Data.Field1 = Me();
  revive.Data.Field2 = 0x10003u;
  // Field1 and Field4 name the same player, and this makes the target the agent itself. The
  // refusal must come before the target is stored and before the action id changes, which the
  // checks below read.
  revive.Data.Field4 = Me();
  revive.Data.Field5 = 1;
  kestrel::testing::LogCapture log;
  Send(revive);
  EXPECT_EQ(agent_->GetItemTarget().target, nullptr) << "an agent naming itself is ignored";
  EXPECT_EQ(log.Count(engine::LogType::Warning, "named itself"), 1u) << log.Dump();
  EXPECT_EQ(c_->GetActionId(), action);
}

}  // namespace
}  // namespace kestrel::battle::routing
