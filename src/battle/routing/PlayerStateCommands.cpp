#include "battle/routing/PlayerStateCommands.h"

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/BattleNotice.h"
#include "battle/session/SpectatorRoster.h"
#include "battle/ports/Views.h"
#include "battle/requests/NetConvert.h"
#include "battle/systems/BattleHints.h"
#include "core/ListPool.h"
#include "core/PackedIdUtil.h"

namespace kestrel::battle::routing {

namespace {
constexpr size_t kShotListCapacity = 4;
}  // namespace

void PlayerKilledCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  const uint8_t victim = d.Field1.value;
  const uint8_t killer = d.Field3.value;
  const int64_t source = static_cast<int64_t>(d.Field2.value);
  const int32_t kind = d.Field4;
  // The optional byte is the hit part (0 when absent); the optional vector is not shown by the kill.
  const int32_t part = d.Field6 ? d.Field6->value : 0;
  // Read before the kill: the local player's death clears the local id.
  const bool localVictim = victim == session->GetLocalPlayerId();
  saved_ = session->OnKill(victim, kind, part, killer, source, 0, 0, NetConvert::ToVector3(d.Field5));
  if (BattleContext* context = session->GetContext()) {
    if (context->GetStateValue() == 0) context->RaisePlayerKilled(message_);
    // The heads-up's kill listeners (a teammate's death marker) hear every received kill.
    context->ReportKill({victim, killer, kind, NetConvert::ToVector3(d.Field5)});
    context->RaiseFeedEntry(BattleNotice::FromMessage(kind, killer, victim, source));
  }
  if (localVictim) BattleHints::GetInstance().HideHint();
}

void PlayerKilledCommand::PrepareReplay() {
  if (BattleSession* session = GetSession()) session->RestoreAfterKill(message_->Data.Field1.value, saved_);
}

void ItemUseResultCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const int result = message_->Data.PlayerId.value;
  session->ApplyItemUseResult(message_->Data.SlotId.value, result == 0 || result == 2, result == 0);
}

void ItemConsumedCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const uint64_t id = message_->Data.Field1.value;
  if ((PackedIdUtil::GetOwner(id) & 0xFF) != session->GetLocalPlayerId()) return;
  session->ConsumeLocalItem(static_cast<uint16_t>(id & 0xFFFF));
}

void ShotHitsCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  const auto& d = message_->Data;
  std::vector<RemoteShot> shots;
  shots.reserve(d.Field3.GetCount());
  for (const auto& ray : d.Field3.Items()) {
    shots.push_back({NetConvert::ToVector3(ray.Ray.Field1), NetConvert::ToVector3(ray.Ray.Field2),
                     ray.Distance.value});
  }
  std::unique_ptr<std::vector<engine::Vector3>> points = ListPool::Get<std::vector<engine::Vector3>>();
  points->reserve(kShotListCapacity);
  session->OnRemoteShots(d.Field1.value, d.Field2, shots, *points);
  if (BattleContext* context = session->GetContext()) context->RaiseRemoteShots(message_, points.get());
  points->clear();
  ListPool::Release(std::move(points));
  // The rays that struck a character are the shooter's hits: the struck zone's local point and normal
  // when sent, the world point where the ray ended and its direction.
  std::vector<HitRecord> hits;
  for (const auto& ray : d.Field3.Items()) {
    if (!ray.Hit) continue;
    HitRecord hit;
    hit.victimId = ray.Hit->Field1.value;
    if (ray.Hit->LocalPoint) hit.rayStart = NetConvert::ToVector3(*ray.Hit->LocalPoint);
    if (ray.Hit->LocalNormal) hit.rayEnd = NetConvert::ToVector3(*ray.Hit->LocalNormal);
    hit.part = ray.Hit->Field3.value;
    const engine::Vector3 direction = NetConvert::ToVector3(ray.Ray.Field2);
    hit.first = NetConvert::ToVector3(ray.Ray.Field1) + direction * ray.Distance.value;
    hit.second = direction;
    hits.push_back(hit);
  }
  if (!hits.empty()) session->OnHits(d.Field1.value, hits);
}

void ShotTrailsCommand::ReadTrails(const net::BattleMessage45& message, std::vector<ShotTrail>& trails) {
  trails.clear();
  // Each trail is the hit record of one shot: its player and, when both are sent, its two ends.
  for (const auto& record : message.Data.Field2.Items()) {
    const auto& hit = record.Field1;
    std::optional<engine::Vector3> from, to;
    if (hit.LocalPoint) from = NetConvert::ToVector3(*hit.LocalPoint);
    if (hit.LocalNormal) to = NetConvert::ToVector3(*hit.LocalNormal);
    trails.push_back({hit.Field1.value, from, to});
  }
}

void ShotTrailsCommand::Execute() {
  BattleSession* session = GetSession();
  if (!session) return;
  std::unique_ptr<std::vector<ShotTrail>> trails = ListPool::Get<std::vector<ShotTrail>>();
  ReadTrails(*message_, *trails);
  session->ApplyShotTrails(message_->Data.Field1.value, *trails);
  trails->clear();
  ListPool::Release(std::move(trails));
}

namespace {
/// The spectate view (entry 20 of the view table).
constexpr int kSpectateView = 19;

template <class M>
void ShowTarget(BattleSession* session, const M& m) {
  if (!session) return;
  // While the local player spectates, the spectate view shows the watched player's items afresh.
  BattleManager* manager = BattleManager::GetInstance();
  const std::shared_ptr<SpectatorRoster>* roster = manager ? &manager->GetSpectatorRoster() : nullptr;
  if (roster && *roster && session->FindCharacter(m.Data.Field1.value) &&
      m.Data.Field2.value != session->GetLocalPlayerId()) {
    Views::Refresh(kSpectateView, {(*roster)->GetWatchedId()});
  }
  session->ShowTargetItems(m.Data.Field1.value, m.Data.Field2.value,
                           {m.Data.Field3.Field1.value, m.Data.Field3.Field2.value},
                           NetConvert::ToVector3(m.Data.Field4));
}
}  // namespace

void TargetDisplayCommand::Execute() { ShowTarget(GetSession(), *message_); }
void TargetDisplayCommandB::Execute() { ShowTarget(GetSession(), *message_); }

}  // namespace kestrel::battle::routing
