// Arbitrary rope walls and moves: the bytes give the wall's yaw, outlines of
// raw floats (degenerate, huge, not finite) and a list of moves. A move never
// crashes or hangs, finite input that is accepted ends finite and on the
// wall's plane, and containment is answered for any point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ByteReader.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "world/rope/RopeWall.h"

namespace {

bool Finite(kestrel::engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  static engine::Player* player = [] {
    engine::Debug::SetLogEnabled(false);
    return new engine::Player(std::make_shared<engine::ManualClock>());
  }();
  (void)player;
  kestrel::fuzz::ByteReader in{data, size};
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("wall");
  engine::Ref<world::RopeWall> wall = go->AddComponent<world::RopeWall>();
  world::RopeWallData& d = wall->GetData();
  d.yaw = std::fmod(in.Float(), 360.0f);
  if (!std::isfinite(d.yaw)) d.yaw = 0;
  const int outlines = in.Byte() % 4;
  for (int o = 0; o < outlines; ++o) {
    world::WallOutline outline;
    const int points = in.Byte() % 16;
    for (int p = 0; p < points; ++p) outline.points.push_back({in.Float(), in.Float(), 0});
    d.outlines.push_back(outline);
  }
  std::shared_ptr<world::RopeWallFrame> frame = wall->GetFrame();
  for (int moves = 0; in.More() && moves < 64; ++moves) {
    const engine::Vector3 position = in.Vec();
    const engine::Vector3 motion = in.Vec();
    const engine::Vector3 end = frame->MoveFromTo(position, motion);
    (void)frame->ContainsPoint(end);
    (void)frame->ContainsPoint(position);
    const bool accepted = Finite(position) && Finite(motion) && !(end == position);
    if (accepted && !Finite(end)) std::abort();
    if (accepted && std::fabs(wall->GetPlane().GetDistanceToPoint(end)) > 1e-3f * (1 + end.magnitude())) {
      std::abort();
    }
  }
  engine::Object::DestroyImmediate(go);
  return 0;
}
