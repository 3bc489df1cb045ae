/*
 * Connects a battle client's round, end, leave, score and disconnect messages to their handlers
 * and carries out what each means for the session. Both round messages pass through ApplyGroups
 * and StoreRound: scene groups change first, then the context's phase, then the session's round
 * state, and last the result is announced. StoreRound compares with the result stored before, so
 * repeated messages do not report the same result twice to the session, and OnBattleEnd later
 * reads that stored result for its record. The application's hooks sit in one static object shared
 * by all clients, and each is tested before it is called, as it may be unset.
 */
#include "battle/routing/RoundHandlers.h"

#include <algorithm>
#include <string>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/SceneObjectGroups.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/NumericCast.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AppHooks.h"
#include "session/ServerStatusManager.h"
#include "settings/BattleSettings.h"
#include "battle/ports/Prompts.h"
#include "battle/ports/Views.h"
#include "world/PhysicsStepper.h"

namespace kestrel::battle::routing {

namespace {

constexpr int kBattleChannel = net::ConnectionHolder::BattleChannel;

RoundHandlers::AppSteps& Steps() {
  // Created on first use, so hooks can be set at any point of start-up without depending on the
  // order of static initialisation.
  static RoundHandlers::AppSteps steps;
  return steps;
}

void CloseBattleChannel(BattleClient& client) {
  if (net::IMessageChannelSet* channels = client.Channels()) channels->CloseChannel(kBattleChannel);
}

// Gives 0 without session info. The code below tests only for side 2, so 0 is handled like side 1.
int LocalSide(const BattleClient& client) { return client.SessionInfo() ? client.SessionInfo()->GetTeamId() : 0; }

bool InLeftBattleState() { return session::AppHooks::GetFlowState() == RoundHandlers::kLeftBattleState; }

// The highest item slot among the context's objects the local player owns.
void TellHighestSlot(BattleSession& session) {
  BattleContext* context = session.GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  if (!local) return;
  // A player who owns none of the objects therefore reports 0, the same as one whose highest slot
  // is 0.
  uint16_t highest = 0;
  for (const auto& [key, entity] : context->GetPartEntities()) {
    const uint64_t id = key.GetId().ToUInt64();
    if (PackedIdUtil::GetOwner(id) != session.GetLocalPlayerId()) continue;
    highest = std::max(highest, static_cast<uint16_t>(PackedIdUtil::GetSlot(id)));
  }
  local->SetHighestItemSlot(highest);
}

// The wire's seconds may be any float: NaN and negatives give 0, the huge the largest count.
uint32_t Milliseconds(float seconds) { return SaturatingInt<uint32_t>(seconds * 1000.0f); }

// The round's phase and its timing to the context; a changed phase reaches the session's phase hook.
void StorePhase(BattleSession& session, const net::BattleRoundData& round) {
  BattleContext* context = session.GetContext();
  if (!context) return;
  // Has to be read before SetPhase overwrites it. It is empty before the first phase, which
  // compares as different, so the hook runs for that one too.
  const std::optional<int32_t> previous = context->GetPhase();
  const int32_t phase = static_cast<int32_t>(round.Phase.value);
  context->SetPhase(phase, Milliseconds(round.Remaining.value), Milliseconds(round.Length.value));
  if (previous != phase) session.OnPhaseChanged(previous);
}

// Steps 7 and 8 of both round messages: the round facts, then the result.
// The heads-up's result code of a round result as the local side sees it (1
// won, 2 lost, 0 drawn): 1 when team two won, 2 when team one did, 3 even.
std::optional<int32_t> ResultCode(int32_t result, int localTeam) {
  // The incoming result is relative to the local side, the code to the teams. Result 1 is a local
  // win: local team 2 gives code 1, any other team gives 2. An unknown result gives no code and so
  // no report.
  switch (result) {
    case 0: return 3;
    case 1: return localTeam == 2 ? 1 : 2;
    case 2: return localTeam == 2 ? 2 : 1;
    default: return std::nullopt;
  }
}

void StoreRound(BattleSession& session, const net::BattleRoundData& round, int localTeam) {
  BattleSession::RoundState* state = session.GetRoundState();
  // Without a round state nothing is stored or announced, and the pending mark stays as it was.
  if (!state) return;
  StorePhase(session, round);
  state->phase = static_cast<int>(round.Phase.value);
  // The state keeps signed counts where the context got unsigned ones; 1.5 seconds is 1500 in
  // both.
  state->remainingMs = SaturatingInt<int32_t>(round.Remaining.value * 1000.0f);
  state->lengthMs = SaturatingInt<int32_t>(round.Length.value * 1000.0f);
  const std::optional<int32_t> result =
      round.Result ? std::optional<int32_t>(round.Result->Value()) : std::optional<int32_t>();
  // A result that goes back to empty also counts as a change: the session is told, but no code
  // exists and the heads-up stays quiet.
  if (result != state->result) {
    state->result = result;
    session.OnRoundResult(result);
    // The heads-up's result report: a round decided.
    BattleContext* context = session.GetContext();
    if (const std::optional<int32_t> code = result ? ResultCode(*result, localTeam) : std::nullopt; context && code)
      context->RaiseResult(*code);
  }
  // Sent on each call, changed result or not, with the remaining seconds as the second value.
  EventMessenger::Broadcast<std::optional<int32_t>, float>(EventIds::At(RoundHandlers::kRoundResultEvent), result,
                                                           round.Remaining.value);
  // Cleared last, so the round still counts as pending while the hooks and listeners above run.
  session.SetRoundPending(false);
}

// An undecided round, with no result yet, counts as not won.
bool Won(const net::BattleRoundData& round) { return round.Result && round.Result->Value() == 1; }

// A route that reads its message in place.
template <class M, class F>
void Route(BattleClient& client, F handle) {
  // The route holds the client by reference, so the client must outlive its routes. The message
  // stays with the caller, and one of another type is ignored.
  client.AddRoute(M::MessageId, [&client, handle](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* m = dynamic_cast<M*>(message.get())) handle(client, *m);
  });
}

}  // namespace

void RoundHandlers::SetAppSteps(AppSteps steps) { Steps() = std::move(steps); }

void RoundHandlers::Install(BattleClient& client) {
  Route<net::BattleMessage1016>(client, &OnRoundStart);
  Route<net::BattleMessage1017>(client, &OnRoundState);
  client.AddRoute(net::BattleMessage1009::MessageId, [&client](std::unique_ptr<net::IBattleMessage>& message) {
    auto* m = dynamic_cast<net::BattleMessage1009*>(message.get());
    if (!m) return;
    // The result view's continuation keeps the message.
    (void)message.release();
    // The message was released only after the cast succeeded, so it has exactly one owner at this
    // point; on a failed cast the caller still holds it.
    OnBattleEnd(client, std::shared_ptr<const net::BattleMessage1009>(m));
  });
  Route<net::BattleMessage1013>(client, &OnLeave);
  Route<net::BattleMessage1018>(client, [](BattleClient&, const net::BattleMessage1018& m) { OnScoreEvent(m); });
  Route<net::BattleMessage2002>(client, &OnDisconnect);
}

// Phases other than 1 and 2 change nothing. For side 2, phase 1 hides groups 3 and 4; phase 2 then
// shows 4 and hides 5, and 3 is hidden again only if the round was not won.
void RoundHandlers::ApplyGroups(int phase, int side, bool won) {
  if (phase == 1) {
    if (side == 2) {
      SceneObjectGroups::Hide(3);
      SceneObjectGroups::Hide(4);
    } else {
      SceneObjectGroups::Hide(1);
    }
  } else if (phase == 2) {
    if (side == 2) {
      if (!won) SceneObjectGroups::Hide(3);
      SceneObjectGroups::Hide(5);
      SceneObjectGroups::Show(4);
    } else {
      if (!won) SceneObjectGroups::Hide(1);
      SceneObjectGroups::Hide(2);
    }
  }
}

void RoundHandlers::OnRoundStart(BattleClient& client, const net::BattleMessage1016& message) {
  BattleSession* session = client.GetSession();
  if (!session) return;
  const net::BattleRoundData& round = message.Data.Round;
  session->OnStartMessage(round.ServerTime.Value());
  // A new round starts with nothing moving: physics back to coarse steps.
  world::PhysicsStepper::GetInstance().ClearHolders();
  if (Steps().battleRunning) Steps().battleRunning();
  // Tested only now: the start message, the physics reset and the hook are due even when the
  // session keeps no round state.
  if (!session->GetRoundState()) return;
  TellHighestSlot(*session);

  const int phase = static_cast<int>(round.Phase.value);
  const int side = LocalSide(client);
  ApplyGroups(phase, side, Won(round));
  BattleContext* context = session->GetContext();
  if (phase == 2) {
    IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
    IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
    // Having no agent or no character is treated like being dead: the player watches others. The
    // roster must be made before it can be watched.
    if (!character || character->IsDead()) {
      session->MakeSpectatorRoster();
      session->WatchSpectatorRoster();
    } else {
      session->FocusLocalAgent();
    }
  } else if (phase == 1 && side != 2) {
    IFocusTarget* focus = session->GetFocusTarget();
    ICameraTarget* target = focus ? focus->GetCameraTarget() : nullptr;
    // The view is refreshed unless the camera is already on a character; a missing focus or camera
    // target refreshes it too.
    if (!target || target->GetViewKind() != ICameraTarget::kCharacterView) {
      Views::Refresh(BattleSession::kModeView, ViewArgs{kDisplayReset});
    }
  }
  // Comes after the focus is settled, so listeners to the result event find the new round's view
  // in place.
  StoreRound(*session, round, LocalSide(client));
}

void RoundHandlers::OnRoundState(BattleClient& client, const net::BattleMessage1017& message) {
  BattleSession* session = client.GetSession();
  if (!session) return;
  const net::BattleRoundData& round = message.Data.Round;
  ApplyGroups(static_cast<int>(round.Phase.value), LocalSide(client), Won(round));
  StoreRound(*session, round, LocalSide(client));
  // Needed for a second broadcast of the same event. StoreRound has already sent it with the
  // remaining seconds; this one carries the round number and goes out even without a round state.
  const std::optional<int32_t> result =
      round.Result ? std::optional<int32_t>(round.Result->Value()) : std::optional<int32_t>();
  // One signature for the event: the round number travels as its float.
  EventMessenger::Broadcast<std::optional<int32_t>, float>(EventIds::At(kRoundResultEvent), result,
                                                           static_cast<float>(round.Number.Value()));
}

void RoundHandlers::OnBattleEnd(BattleClient& client, std::shared_ptr<const net::BattleMessage1009> message) {
  // Once the battle has been left, neither the result view nor the battleEnd hook is wanted.
  if (InLeftBattleState()) return;
  // The result view's record: the session's mode and entry value, the
  // message's value as the reason, the seat as the number, and whether the
  // last decided round went to the local side.
  RoundResultData report;
  if (const BattleSessionInfo* info = client.SessionInfo()) {
    report.mode = info->GetMode();
    report.number = info->GetSeat();
    report.sessionValue = info->GetEntryValue();
  }
  report.reasonKey = message->Data.Field1.Value();
  if (BattleSession* session = client.GetSession()) {
    // An empty result compares unequal to 1, so an undecided round is recorded as not won.
    if (const BattleSession::RoundState* state = session->GetRoundState()) report.outcome = state->result == 1;
  }
  // The record is copied into the closure, so the delayed call does not depend on the message or
  // session still existing.
  DelayedCall::Run(
      [report] {
        Views::Open(kResultView, kResultLayer, ViewArgs{report});
        for (int view : kClosedViews) Views::Close(view);
        Views::Hide(kHiddenView);
      },
      settings::BattleSettings::GetInstance().InterfaceSettings.ResultViewDelay);
  if (Steps().battleEnd) Steps().battleEnd(message);
}

void RoundHandlers::OnLeave(BattleClient& client, const net::BattleMessage1013& message) {
  // Set ahead of the state test, so the departure is noted even when the rest is skipped.
  session::ServerStatusManager::GetInstance().SetBattleLeft(true);
  if (InLeftBattleState()) return;
  if (BattleSession* session = client.GetSession()) {
    session->OnPlayerLeave(message.Data.Field1.Value());
    if (BattleContext* context = session->GetContext()) {
      // The reset comes before the player is stored, so that it cannot touch the id just set.
      context->ResetBattleState();
      context->SetLeftPlayer(message.Data.Field1.Value());
    }
  }
}

void RoundHandlers::OnScoreEvent(const net::BattleMessage1018& message) {
  EventMessenger::Broadcast<uint32_t, bool>(EventIds::At(kScoreEvent), message.Data.Value.Value(),
                                           message.Data.Flag.value, true);
}

void RoundHandlers::OnDisconnect(BattleClient& client, const net::BattleMessage2002& message) {
  const int code = message.Data.Field1.Value();
  // Code 8 belongs to both tests: it marks the battle as left and sends the script event. Code 0
  // only does the first and code 5 only the second.
  if (code == 0 || code == 8) session::ServerStatusManager::GetInstance().SetBattleLeft(true);
  if (code == 5 || code == 8) session::AppHooks::SendScriptEvent(kDisconnectEvent, {});
  // Reached for every code, including those that match neither test, and after the script event
  // has been sent.
  CloseBattleChannel(client);
}

}  // namespace kestrel::battle::routing
