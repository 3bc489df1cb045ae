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
// Ahead of the client's drone: within its camera's view, and how far.
constexpr float kCarTurns[] = {0, 10, -10, 20, -20};
constexpr float kCarStandOffs[] = {3.5f, 5.0f, 7.0f, 10.0f, 14.0f};
// The drone's camera rides just above the ground.
constexpr float kCarCameraHeight = 0.3f;

Point3 Lifted(const Point3& p, float by) { return {p.x, p.y + by, p.z}; }
}  // namespace

// The first living player of the other side from the client's living player.
PeerPlayers::Player* PeerHunt::Hunter(PeerPlayers& players, const PeerPlayers::Player*& client) const {
  client = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) client = &p;
  }
  if (!client || !client->alive) return nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (p.simulated && p.alive && p.side != client->side) return players.Find(p.seat);
  }
  return nullptr;
}

std::optional<Point3> PeerHunt::StandBeforeCar(PeerPlayers& players, const MapWalls* walls, const Point3& car,
                                               float yaw) {
  const PeerPlayers::Player* client = nullptr;
  if (!Hunter(players, client)) return std::nullopt;
  const Point3 camera = Lifted(car, kCarCameraHeight);
  // Of the open stands ahead, the one an opponent with a straight way there reaches soonest: the view
  // through the drone lasts only while the client drives it.
  PeerPlayers::Player* hunter = nullptr;
  Point3 best{};
  float nearest = 0;
  for (const float off : kCarStandOffs) {
    for (const float turn : kCarTurns) {
      const float a = (yaw + turn) * 0.017453293f;
      const Point3 stand{car.x + std::sin(a) * off, 0.0f, car.z + std::cos(a) * off};
      if (std::fabs(stand.x) > kArenaHalf || std::fabs(stand.z) > kArenaHalf) continue;
      if (walls && walls->Blocks(camera, Lifted(stand, kChestHeight))) continue;
      for (const PeerPlayers::Player& p : players.All()) {
        if (!p.simulated || !p.alive || p.held || p.side == client->side) continue;
        const float d = GroundDistance(p.position, stand);
        if (hunter && d >= nearest) continue;
        if (walls && walls->Blocks(Lifted(p.position, kLegHeight), Lifted(stand, kLegHeight))) continue;
        hunter = players.Find(p.seat), best = stand, nearest = d;
      }
    }
  }
  if (hunter) {
    hunter->route = {best};
    hunter->nextWaypoint = 0;
    atCar_ = true;
    ++carStands_;
    return best;
  }
  return std::nullopt;
}

std::optional<Point3> PeerHunt::Step(double now, PeerPlayers& players, const MapWalls* walls) {
  if (atCar_ || now < nextAt_) return std::nullopt;
  nextAt_ = now + kInterval;
  const PeerPlayers::Player* client = nullptr;
  PeerPlayers::Player* hunter = Hunter(players, client);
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
