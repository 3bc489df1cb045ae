#include "peers/LevelHits.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::peers {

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

}  // namespace kestrel::peers
