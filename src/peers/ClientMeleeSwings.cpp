/*
 * Checks each hit test in one pass and keeps nothing of it but a tally. Whichever test fails first
 * supplies the reason, and a report raises either the refused count or the taken count, never
 * both.
 */
#include "peers/ClientMeleeSwings.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {

namespace {
bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

float Distance(const Point3& a, const Point3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

bool ClientMeleeSwings::Take(const net::BattleMessage155& report) {
  const uint8_t result = report.Data.Field3;
  const Point3 origin = FromNet(report.Data.Field1.Field1);
  const Point3 aim = FromNet(report.Data.Field1.Field2);
  const Point3 point = FromNet(report.Data.Field4.Position);
  std::string why;
  if (result > 2) {
    why = "result " + std::to_string(result) + ", outside 0 to 2";
  } else if (!Finite(origin) || !Finite(aim) || !Finite(point)) {
    // This must come before the distance test: a comparison with NaN is false, so a NaN point
    // would otherwise pass as within reach.
    why = "a vector that is no number";
  } else if (result != 0 && Distance(origin, point) > kMostReach) {
    // A miss (result 0) is not measured, so its point may lie at any finite distance.
    why = "a hit " + std::to_string(Distance(origin, point)) + " m from its origin";
  }
  if (!why.empty()) {
    ++counts_.refused;
    Log::Warning("battle peer: the client's melee hit test has " + why + "; refused");
    return false;
  }
  ++counts_.reports;
  if (result != 0) ++counts_.hits;
  return true;
}

}  // namespace kestrel::peers
