/*
 * Handles the message that starts a battle and the one that starts its clock. The start message is
 * spread over process-wide holders and the client's session info, then kept for the game as a
 * start record, and only after a delay handed to the scripts. It is held by a shared pointer to
 * const, because the record and the delayed call both need it after the handler has returned. The
 * clock message later starts the session itself. Both sinks are empty until set.
 */
#include "battle/routing/BattleStartHandlers.h"

#include <string>
#include <utility>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleInfo.h"
#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/session/BattleSession.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "session/ServerStatusManager.h"
#include "session/ValueHolders.h"
#include "settings/BattleSettings.h"
#include "settings/ThresholdList.h"
#include "battle/ports/Views.h"
#include "util/TeamRegistry.h"
#include "world/GameMain.h"

namespace kestrel::battle::routing {

namespace {

constexpr int kBattleChannel = net::ConnectionHolder::BattleChannel;

BattleStartHandlers::TeamTablesSink& TeamTables() {
  static BattleStartHandlers::TeamTablesSink sink;
  return sink;
}

std::vector<util::StartSlot> SlotsOf(const net::NetArray<net::BattleData11>& list) {
  std::vector<util::StartSlot> slots;
  slots.reserve(static_cast<size_t>(list.GetCount()));
  for (const net::BattleData11& entry : list) {
    // An entry without Field1 still yields a slot, with 0 as its first value, so the result has
    // one slot per entry in list order.
    slots.push_back({entry.Field1 ? entry.Field1->value : 0u, static_cast<int32_t>(entry.Field3.Value())});
  }
  return slots;
}

// The hand-over to the scripts, 1.6 s after the start.
void Continue(BattleClient& client, const std::shared_ptr<const net::BattleMessage1006>& message) {
  // OnBattleStart clears this mark, so finding it set means the battle was left during the delay;
  // the scripts are then not told of a battle that is over.
  if (session::ServerStatusManager::GetInstance().IsBattleLeft()) return;
  CurrentObjectHolder::GetInstance().SetBattleStart(message);
  if (const auto& forward = client.GetScriptForward()) forward(BattleStartHandlers::kStartEvent, *message);
}

}  // namespace

void BattleStartHandlers::Install(BattleClient& client) {
  client.AddRoute(net::BattleMessage1006::MessageId, [&client](std::unique_ptr<net::IBattleMessage>& message) {
    auto* start = dynamic_cast<net::BattleMessage1006*>(message.get());
    if (!start) return;
    (void)message.release();
    // The release above and this shared pointer pass one object from owner to owner, so it is
    // deleted once. Releasing only after the cast has succeeded matters: a message of another type
    // stays with the caller instead of leaking.
    OnBattleStart(client, std::shared_ptr<const net::BattleMessage1006>(start));
  });
  client.AddRoute(net::BattleMessage1008::MessageId, [&client](std::unique_ptr<net::IBattleMessage>& message) {
    if (auto* clock = dynamic_cast<net::BattleMessage1008*>(message.get())) OnClockStart(client, *clock);
  });
}

void BattleStartHandlers::OnBattleStart(BattleClient& client, std::shared_ptr<const net::BattleMessage1006> message) {
  const net::BattleMessage1006Fields& start = message->Data;
  net::ConnectionHolder::GetInstance().SetStage(2);
  session::ServerStatusManager::GetInstance().SetBattleLeft(false);
  if (net::IMessageChannelSet* channels = client.Channels()) channels->EnableHeartbeat(kBattleChannel, true);
  util::TeamRegistry* teams = session::AppHooks::TeamRegistry();
  if (teams) teams->SetBattleValue(start.Field4.Value());
  BattleInfo::GetInstance().Take(start);

  // The seats' weights: none for the local player, else by the entry's flag.
  const int64_t localPlayer = session::PlayerData::GetInstance().GetPlayerId();
  session::IdValueTable& weights = session::IdValueTable::GetInstance();
  for (const auto* list : {&start.Field6, &start.Field7}) {
    for (const net::BattleData11& entry : *list) {
      const bool local = entry.Field1 && static_cast<int64_t>(entry.Field1->Value()) == localPlayer;
      // With local player 7, the entry of player 7 gets 0 even when its flag is set; player 8 gets
      // 1 with the flag and 0 without it. An entry lacking Field1 never counts as local.
      weights.SetValue(entry.Field3.Value(), local ? 0.0f : (entry.Field16.value ? 1.0f : 0.0f));
    }
  }
  settings::BattleSettings::LoadBattleConfig(start.Field3.Value());
  // The battle map's floors, which every sound emitter's floor relation reads.
  settings::ThresholdList::Load(static_cast<int32_t>(start.Field2.Value()));
  Log::Info(std::string(kLabelPrefix) + (start.Field8 ? std::to_string(start.Field8->Value()) : std::string("0")));
  BattleRoster::GetInstance().Take(start);

  BattleSessionInfo* info = client.SessionInfo();
  // The session info's id is preferred; without a session info the stored 64-bit id is cut to its
  // low 32 bits.
  const uint32_t localId = info ? info->GetPlayerId() : static_cast<uint32_t>(localPlayer);
  if (info) info->SetMode(static_cast<int32_t>(start.Field1));
  // Raises when the lists lack the local player; what ran so far stays.
  const net::BattleData11& own = BattleClient::FindPlayerEntry(start, localId);
  if (info) {
    info->SetEntryValue(own.Field2 ? own.Field2->Value() : 0);
    info->SetSeat(own.Field3.Value());
    // The local side is the list that holds the own entry.
    bool first = false;
    // Compares addresses, not ids: if the own entry is the third of Field6 the result is side 1,
    // and if it is in Field7 nothing matches and the side is 2. A copy of the entry would match
    // nowhere and always give 2.
    for (const net::BattleData11& entry : start.Field6) first = first || &entry == &own;
    info->SetTeamId(first ? 1 : 2);
    // The heads-up reads the local side from here; in a battle it is the own team.
    info->SetSide(first ? 1 : 2);
  }
  if (TeamTables()) {
    // Worked out again because the block above is skipped without a session info, while the sink
    // is given the side in either case.
    bool ownFirst = false;
    for (const net::BattleData11& entry : start.Field6) ownFirst = ownFirst || &entry == &own;
    TeamTables()(start, ownFirst ? 1 : 2);
  }

  auto record = std::make_shared<world::BattleStartData>();
  // These values are read back from BattleInfo, so its Take of this message has to stay ahead of
  // this point.
  record->header = std::make_shared<BattleStartRecord>(BattleInfo::GetInstance().GetValueA(),
                                                       BattleInfo::GetInstance().GetValueC(), message);
  record->info = start;
  world::GameMain::GetInstance().SetStartData(record);

  Views::Refresh(kLoadingView, ViewArgs{kLoadingRefresh});
  // The message is captured by value, which keeps it alive through the delay; the client is
  // captured by reference and has to outlive it.
  DelayedCall::Run([&client, message] { Continue(client, message); }, kForwardDelay);
  if (net::IMessageChannelSet* channels = client.Channels()) {
    channels->Send(kBattleChannel, net::BattleBuildCheck::Make());
  }
  // Reads the team id stored above, so it must follow SetTeamId. The lists go in as Field6 then
  // Field7 whichever side is the own one; the id, 1 or 2, tells which.
  if (teams && info) teams->FillOwnFromBattleStart(info->GetTeamId(), SlotsOf(start.Field6), SlotsOf(start.Field7));
}

// Replaces the earlier sink; an empty one makes OnBattleStart skip the step.
void BattleStartHandlers::SetTeamTablesSink(TeamTablesSink sink) { TeamTables() = std::move(sink); }

namespace {
BattleStartHandlers::JoinedPlayerSink& JoinedPlayer() {
  static BattleStartHandlers::JoinedPlayerSink sink;
  return sink;
}
}  // namespace

void BattleStartHandlers::SetJoinedPlayerSink(JoinedPlayerSink sink) { JoinedPlayer() = std::move(sink); }
// The sink may still be empty, so test it before calling. The reference is to the stored sink
// itself and shows later replacements.
const BattleStartHandlers::JoinedPlayerSink& BattleStartHandlers::GetJoinedPlayerSink() { return JoinedPlayer(); }

void BattleStartHandlers::OnClockStart(BattleClient& client, const net::BattleMessage1008& message) {
  BattleSession* session = client.GetSession();
  // A session is started at most once from here: a clock message for a started session, or for
  // none, closes the battle channel and leaves the views alone.
  if (!session || session->IsStarted()) {
    if (net::IMessageChannelSet* channels = client.Channels()) channels->CloseChannel(kBattleChannel);
    return;
  }
  for (int view : kWaitingViews) Views::Close(view);
  // Dividing by 1000.0 keeps the fraction: 12500 becomes 12.5, where an integer division would
  // give 12.
  session->Start(static_cast<float>(message.Data.Field1.Value() / 1000.0));
}

}  // namespace kestrel::battle::routing
