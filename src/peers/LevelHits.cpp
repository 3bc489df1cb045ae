#include "peers/LevelHits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::peers {
namespace {

Point3 Nearest(const MapWalls::Box& box, const Point3& p) {
  return {std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
          std::clamp(p.z, box.min.z, box.max.z)};
}

}  // namespace

PeerPlayers::Messages LevelHits::Shot(MapWalls& walls, uint8_t seat, const Point3& origin, const Point3& direction,
                                      float range) {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!(length > 1e-6f)) return {};
  const Point3 d{direction.x / length, direction.y / length, direction.z / length};
  const MapWalls::Struck first = walls.FirstStruck(origin, d, range);
  const Point3 at{origin.x + d.x * first.distance, origin.y + d.y * first.distance, origin.z + d.z * first.distance};
  switch (first.kind) {
    case MapWalls::Struck::Kind::Block: {
      const MapWalls::Segment& segment = walls.Segments()[first.index];
      auto hit = std::make_shared<net::BattleMessage43>();
      hit->Data.Field1.value = static_cast<uint64_t>(static_cast<uint32_t>(segment.id));
      hit->Data.Field3 = ToNet(at);
      net::NetVarUInt block;
      block.value = first.block;
      hit->Data.Field4.Add(block);
      walls.BreakBlock(first.index, first.block);
      ++counts_.blockHits;
      if (std::none_of(segment.standing.begin(), segment.standing.end(), [](bool b) { return b; }))
        ++counts_.segmentsBroken;
      return {hit};
    }
    case MapWalls::Struck::Kind::Prop: {
      auto broken = std::make_shared<net::BattleMessage103>();
      broken->Data.Field1 = static_cast<uint32_t>(walls.Props()[first.index].id);
      broken->Data.Field2 = seat;
      broken->Data.Field3 = kShotReason;
      walls.BreakProp(first.index);
      ++counts_.propsBroken;
      return {broken};
    }
    default:
      return {};
  }
}

PeerPlayers::Messages LevelHits::Blast(MapWalls& walls, const Point3& centre, float reach) {
  PeerPlayers::Messages out;
  if (!(reach > 0) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) return out;
  for (size_t s = 0; s < walls.Segments().size(); ++s) {
    const MapWalls::Segment& segment = walls.Segments()[s];
    std::vector<size_t> broken;
    for (size_t b = 0; b < segment.blocks.size(); ++b) {
      if (!segment.standing[b]) continue;
      const Point3 near = Nearest(segment.blocks[b], centre);
      const Point3 to{near.x - centre.x, near.y - centre.y, near.z - centre.z};
      const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
      if (distance > reach) continue;
      if (distance > 1e-4f) {
        // Other blocks and props give way to the blast; only the map's own walls shelter.
        const MapWalls::Struck first =
            walls.FirstStruck(centre, {to.x / distance, to.y / distance, to.z / distance}, distance);
        if (first.kind == MapWalls::Struck::Kind::Wall && first.distance < distance - 1e-3f) {
          ++counts_.blastSheltered;
          continue;
        }
      }
      broken.push_back(b);
    }
    if (broken.empty()) continue;
    auto hit = std::make_shared<net::BattleMessage43>();
    hit->Data.Field1.value = static_cast<uint64_t>(static_cast<uint32_t>(segment.id));
    hit->Data.Field3 = ToNet(centre);
    for (size_t b : broken) {
      net::NetVarUInt block;
      block.value = b;
      hit->Data.Field4.Add(block);
      walls.BreakBlock(s, b);
    }
    counts_.blastBlocks += static_cast<int>(broken.size());
    if (std::none_of(segment.standing.begin(), segment.standing.end(), [](bool standing) { return standing; }))
      ++counts_.segmentsBroken;
    out.push_back(hit);
  }
  return out;
}

}  // namespace kestrel::peers
