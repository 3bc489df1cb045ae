/*
 * Tests the pose's position and then its rotation, and counts the request as taken or refused.
 */
#include "peers/ClientQuickUses.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

namespace {
// Far beyond any map: a pose out there is no place.
constexpr float kFarthest = 1.0e5f;
// Rotation lengths from about 0.95 to 1.05 pass, which leaves room for rounding.
constexpr float kUnitSlack = 0.05f;
}  // namespace

bool ClientQuickUses::Take(const net::BattleMessage550& request) {
  const net::NetPose& pose = request.Data.Pose;
  const float p[3] = {pose.Position.X.value, pose.Position.Y.value, pose.Position.Z.value};
  const float q[4] = {pose.Rotation.X.value, pose.Rotation.Y.value, pose.Rotation.Z.value, pose.Rotation.W.value};
  const char* why = nullptr;
  for (float v : p)
    if (!std::isfinite(v) || std::abs(v) > kFarthest) why = "its position is no place";
  float length = 0;
  // A value that is not finite adds 1e9 instead of itself, making the length at least about
  // 31,600, so the one length test below refuses it too.
  for (float v : q) length += std::isfinite(v) ? v * v : 1.0e9f;
  if (!why && std::abs(std::sqrt(length) - 1.0f) > kUnitSlack) why = "its rotation is no turn";
  if (why) {
    Log::Warning(std::string("battle peer: the client's quick use is refused: ") + why);
    ++refused_;
    return false;
  }
  ++taken_;
  return true;
}

}  // namespace kestrel::peers
