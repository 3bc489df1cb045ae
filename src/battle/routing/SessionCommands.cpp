/*
 * Applies received session-wide messages by unpacking their fields and handing them to the battle
 * session, its context or the direct handlers. Handlers that need the session or context look it
 * up when they run and do nothing without it. Commands with an undo keep little state: the player
 * and block commands rebuild their lists from the message, while the two interaction commands hold
 * the state that their last Execute replaced. PrepareReplay must therefore follow an Execute of
 * the same command, before its Dispose resets that state.
 */
#include "battle/routing/SessionCommands.h"

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/requests/NetConvert.h"
#include "battle/routing/BattleStartHandlers.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "core/ListPool.h"
#include "core/Log.h"

namespace kestrel::battle::routing {

namespace {
// Returns pointers into the message's own records, not copies, so the result must not outlive the
// message. Both callers use it up within one call.
std::vector<const net::BattleData11*> RecordsOf(const net::BattleMessage1015& m) {
  std::vector<const net::BattleData11*> records;
  records.reserve(m.Data.Field1.GetCount());
  for (const auto& record : m.Data.Field1.Items()) records.push_back(&record);
  return records;
}
}  // namespace

// The session makes the players before the sink hears of them. The sink does not depend on the
// session: with no session the records still reach it, one call per record.
void PlayersAddCommand::Execute() {
  if (BattleSession* session = GetSession()) session->AddJoinedPlayers(RecordsOf(*message_));
  // The start's lists never named a late player: the team index learns of it here.
  if (const auto& sink = BattleStartHandlers::GetJoinedPlayerSink()) {
    for (const auto& record : message_->Data.Field1.Items()) sink(record);
  }
}

// Built from the same records as Execute, so exactly the players of this message are taken out.
// The sink is not called here.
void PlayersAddCommand::PrepareReplay() {
  if (BattleSession* session = GetSession()) session->RemoveLeftPlayers(RecordsOf(*message_));
}

namespace {
/// The message's block indices in a pooled list (its capacity grown to a power of two).
std::unique_ptr<std::vector<int32_t>> PieceList(const net::BattleMessage43& m) {
  auto list = ListPool::Get<std::vector<int32_t>>();
  const size_t count = m.Data.Field4.GetCount();
  // Growing in powers of two lets a pooled list serve later messages: 5 blocks reserve 8, and a
  // following message with 7 blocks then needs no new memory.
  if (list->capacity() < count) list->reserve(std::bit_ceil(count));
  for (const auto& piece : m.Data.Field4.Items()) list->push_back(static_cast<int32_t>(piece.value));
  return list;
}
// The list must go back empty, because PieceList appends to what it gets from the pool and never
// clears it; leftover indices would join the next hit.
void ReleaseList(std::unique_ptr<std::vector<int32_t>> list) {
  list->clear();
  ListPool::Release(std::move(list));
}
}  // namespace

void StaticPieceHitCommand::Execute() {
  auto list = PieceList(*message_);
  // A hit that names no block has nothing to break.
  if (!list->empty()) {
    // The first block is also passed on its own, which is why the list must not be empty here:
    // front() on an empty vector is undefined.
    DirectHandlers::HitPieces(GetBattleContext(), message_->Data.Field1.value,
                              NetConvert::ToVector3(message_->Data.Field3), *list, list->front());
  }
  ReleaseList(std::move(list));
}

// Uses the same wall number and block list as the hit. Unlike Execute, it passes an empty list on
// too.
void StaticPieceHitCommand::PrepareReplay() {
  auto list = PieceList(*message_);
  DirectHandlers::CountPieces(GetBattleContext(), message_->Data.Field1.value, *list);
  ReleaseList(std::move(list));
}

void ShotHitsCommandB::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  BlastRecord record;
  record.ownerId = d.Field1.value;
  record.centre = NetConvert::ToVector3(d.Field2);
  for (const auto& point : d.Field3.Items()) record.targets.push_back(NetConvert::ToVector3(point));
  std::vector<uint8_t> ids;
  for (const auto& id : d.Field4.Items()) ids.push_back(id.value);
  record.hitIds = std::move(ids);
  session->OnBlast(record);
}

void AgentStateCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // An absent value is passed as 0; the local player's agent takes the state through its own entry points.
  session->ForwardToAgentPair(d.Field1.value, d.Field2, d.Field3 ? d.Field3->value : 0);
}

void SceneItemClaimCommand::Execute() {
  if (BattleSession* session = GetSession()) session->OnSceneItemRetrieved(ecs::PackedId(message_->Data.Field1.value));
}

void SceneItemPoseCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  session->OnSceneItemPlaced(ecs::PackedId(d.Field1.value), NetConvert::ToVector3(d.Field2.Field1),
                             NetConvert::ToVector3(d.Field2.Field2));
}

void ContextEventCommand::Execute() {
  BattleContext* context = GetBattleContext();
  if (!context) return;
  context->RaiseRelayedMessageB(message_);
  // The same body is a reveal of side two's players (a device's scan): who reported it, and whom where.
  const auto& d = message_->Data;
  // The list is built on the stack and raised after the relayed message, so listeners of the raw
  // message hear it first.
  RevealList list;
  list.reporter = d.Field1.value;
  list.entries.reserve(d.Field4.GetCount());
  for (const auto& entry : d.Field4.Items()) list.entries.push_back({entry.Field1.value, NetConvert::ToVector3(entry.Field3)});
  context->RaiseSideTwoRevealed(list);
}

void ContextBodyEventCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // The hint needs just the session, so it comes before the context check and still shows when
  // there is no context. A flag of 0 shows no hint, yet the two events below are raised for it as
  // well.
  if (d.Field1.value != 0) session->ShowLocalHint(d.Field3.value);
  BattleContext* context = session->GetContext();
  if (!context) return;
  context->RaiseRelayedMessageD(message_);
  // The same body is the heads-up's enemy reveal: flag, revealed player, how long, where.
  RevealReport report;
  report.flag = d.Field1.value;
  report.playerIndex = d.Field3.value;
  report.durationMs = d.Field4.value;
  report.position = NetConvert::ToVector3(d.Field6);
  context->RaiseEnemyRevealed(report);
}

namespace {
// Treats a destroyed object like a missing one: both are logged and give null, so callers need a
// single check.
IViewingProp* StaticObject(BattleSession& session, uint32_t number) {
  BattleContext* context = session.GetContext();
  IViewingProp* prop = context ? context->GetSceneProp<IViewingProp>(static_cast<int32_t>(number)) : nullptr;
  if (!prop || prop->IsDestroyed()) {
    Log::Error("StaticObjectInteractCommand: no live static object " + std::to_string(number));
    return nullptr;
  }
  return prop;
}
// An absent state counts as 1, while a state that is present is kept as it is, so a sent 0 stays
// 0.
template <class O>
int32_t StateOf(const O& state) {
  return state ? static_cast<int32_t>(*state) : 1;
}
}  // namespace

void StaticObjectInteractCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  IViewingProp* prop = StaticObject(*session, d.Field2.value);
  if (!prop) return;
  // The session returns the state it replaced. If the object is not found, the method has already
  // returned and previous_ keeps its earlier value.
  previous_ = session->OnPropInteraction(d.Field1.value, prop, StateOf(d.Field3), d.Field4.value);
}

// The undo is itself an interaction, with the saved state in place of the message's and false as
// the last argument. The object is looked up afresh, so one destroyed since Execute is logged and
// skipped.
void StaticObjectInteractCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  if (IViewingProp* prop = StaticObject(*session, d.Field2.value)) {
    (void)session->OnPropInteraction(d.Field1.value, prop, previous_, false);
  }
}

void SceneItemInteractCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  // No lookup is made here, unlike for static objects: the id goes straight to the session, which
  // answers with the state to keep for the undo.
  previous_ = session->OnSceneItemInteraction(d.Field1.value, ecs::PackedId(d.Field2.value),
                                              StateOf(d.Field3), d.Field4.value);
}

void SceneItemInteractCommand::PrepareReplay() {
  BattleSession* session = GetSession();
  if (!session) return;
  (void)session->OnSceneItemInteraction(message_->Data.Field1.value, ecs::PackedId(message_->Data.Field2.value),
                                        previous_, false);
}

}  // namespace kestrel::battle::routing
