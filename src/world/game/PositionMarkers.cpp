/*
 * Turns a placement by the local player into a marker record and ages the records the registry
 * holds. The placer checks its cooldown, casts the ray, sends the hit to the server and files it
 * in the registry that GameMain holds. The registry keeps one pooled record per owner; Update only
 * switches expired ones off, so they can be renewed in place, and Clear gives them back.
 */
#include "world/game/PositionMarkers.h"

#include "world/game/MarkTally.h"

#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/ListPool.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "world/GameMain.h"

namespace kestrel::world {

void PositionMarkerRegistry::AddOrUpdate(uint8_t owner, float x, float y, float z, float now) {
  auto it = markers_.find(owner);
  if (it != markers_.end()) {
    PositionMarker& m = *it->second;
    m.position = {x, y, z};
    m.expiresAt = settings_.Duration + now;
    m.active = true;
  } else {
    std::unique_ptr<PositionMarker> m = ListPool::Get<PositionMarker>();
    *m = PositionMarker{owner, settings_.Duration + now, {x, y, z}, true};
    // The record is held by pointer, so this reference stays good when ownership moves into the
    // map.
    const PositionMarker& added = *m;
    markers_.emplace(owner, std::move(m));
    const auto handlers = added_;  // a handler may unsubscribe
    for (const auto& [id, h] : handlers) {
      if (h) h(added);
    }
  }
  PlayMarkerSound();
}

const PositionMarker* PositionMarkerRegistry::TryGet(uint8_t owner) const {
  auto it = markers_.find(owner);
  return it == markers_.end() ? nullptr : it->second.get();
}

void PositionMarkerRegistry::ForEach(const Handler& callback) const {
  if (!callback) return;
  for (const auto& [owner, m] : markers_) callback(*m);
}

void PositionMarkerRegistry::Update() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!session) return;
  const float elapsed = session->GetElapsed();
  for (auto& [owner, m] : markers_) {
    if (m->active && elapsed >= m->expiresAt) m->active = false;
  }
}

void PositionMarkerRegistry::Clear() {
  // Ownership goes back to the pool here, so the entries must be erased before anything reads them
  // through the map.
  for (auto& [owner, m] : markers_) ListPool::Release(std::move(m));
  markers_.clear();
}

int PositionMarkerRegistry::AddMarkerAdded(Handler handler) {
  const int id = nextHandler_++;
  added_.emplace(id, std::move(handler));
  return id;
}

void PositionMarkerRegistry::PlayMarkerSound() {
  if (soundPlayer_) soundPlayer_(kMarkerSound);
}

namespace {
MarkTally& Tally() {
  static MarkTally tally;
  return tally;
}
}  // namespace

const MarkTally& MarkTotals() { return Tally(); }

bool PositionMarkerPlacer::Place(engine::Vector3 origin, engine::Vector3 direction) {
  const float now = engine::Time::unscaledTime();
  // With a cooldown of 3 and a last try at 10, a call at 12.5 is refused and one at 13 goes
  // through. As lastPlaceTime_ starts at 0, the cooldown also counts from time 0.
  if (lastPlaceTime_ + settings_.Cooldown > now) return false;
  engine::RaycastHit hit;
  const bool hitSomething =
      engine::Physics::Raycast(origin, direction, hit, settings_.MaxDistance, GetRayLayers());
  ++(hitSomething ? Tally().placed : Tally().missed);
  if (hitSomething) {
    // Without a RequestSender the mark is still filed locally, just not sent.
    if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender())) {
      sender->SendMessage493(hit.point);
    }
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (PositionMarkerRegistry* registry = GameMain::GetInstance().GetMarkerRegistry()) {
      registry->AddOrUpdate(session ? session->GetLocalPlayerId() : 0, hit.point.x, hit.point.y, hit.point.z,
                            session ? session->GetNow() : 0.0f);
    }
  }
  lastPlaceTime_ = now;
  return hitSomething;
}

float PositionMarkerPlacer::GetCooldownFraction() const {
  const float elapsed = engine::Time::unscaledTime() - lastPlaceTime_;
  if (elapsed <= 0) return 1.0f;
  if (elapsed > settings_.Cooldown) return 0.0f;
  // Here elapsed is above 0 and no more than Cooldown, so a zero cooldown never reaches the
  // division. With a cooldown of 4 and 1 elapsed the answer is 0.75.
  return 1.0f - elapsed / settings_.Cooldown;
}

int32_t PositionMarkerPlacer::GetRayLayers() {
  return settings::BattleSettings::GetInstance().LayerMasks.MarkerRayLayers;
}

}  // namespace kestrel::world
