#include "peers/PeerHunt.h"

#include <cmath>

#include "peers/MapWalls.h"

namespace kestrel::peers {

namespace {
constexpr float kArenaHalf = 18.0f;
constexpr float kChestHeight = 1.2f;
constexpr float kLegHeight = 0.5f;
// The bearings tried from the client's player, in degrees off the hunter's own, nearest first.
constexpr float kTurns[] = {0, 30, -30, 60, -60, 90, -90};

Point3 Lifted(const Point3& p, float by) { return {p.x, p.y + by, p.z}; }
}  // namespace

std::optional<Point3> PeerHunt::Step(double now, PeerPlayers& players, const MapWalls* walls) {
  if (now < nextAt_) return std::nullopt;
  nextAt_ = now + kInterval;
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) client = &p;
  }
  if (!client || !client->alive) return std::nullopt;
  PeerPlayers::Player* hunter = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive && p.side != client->side) {
      hunter = players.Find(p.seat);
      break;
    }
  }
  if (!hunter) return std::nullopt;
  const float dx = hunter->position.x - client->position.x;
  const float dz = hunter->position.z - client->position.z;
  const float bearing = std::atan2(dx, dz);
  for (const float turn : kTurns) {
    const float a = bearing + turn * 0.017453293f;
    const Point3 stand{client->position.x + std::sin(a) * kStandOff, 0.0f,
                       client->position.z + std::cos(a) * kStandOff};
    if (std::fabs(stand.x) > kArenaHalf || std::fabs(stand.z) > kArenaHalf) continue;
    if (walls && walls->Blocks(Lifted(hunter->position, kLegHeight), Lifted(stand, kLegHeight))) continue;
    if (walls && walls->Blocks(Lifted(stand, kChestHeight), Lifted(client->position, kChestHeight))) continue;
    hunter->route = {stand};
    hunter->nextWaypoint = 0;
    ++stands_;
    return stand;
  }
  return std::nullopt;
}

}  // namespace kestrel::peers
