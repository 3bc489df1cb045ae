#pragma once
// The battle requests of networked scene objects, through the network
// manager's sender (nothing is sent without one). The three pose requests and
// the two stop requests carry (id, position, Euler angles, velocity) and
// differ only in the message used.

#include <cstdint>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class RequestSender;
}

namespace kestrel::world {

class ObjectRequestHelper {
 public:
  using Vector3 = engine::Vector3;
  using Ids = std::vector<uint64_t>;

  /// The battle sender, or null.
  static battle::RequestSender* Sender();

  static void SendPoseA(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity);
  static void SendPoseB(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity);
  static void SendPoseC(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity);
  static void SendStopS1(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity);
  static void SendStopS2(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity);
  /// What a going-off object hit: the ids found in its box, with its pose and a velocity.
  static void SendHits(ecs::PackedId id, const Ids& ids, Vector3 position, Vector3 euler, Vector3 velocity);
  /// Where a sticking object stuck, with the ids around it.
  static void SendStick(ecs::PackedId id, const Ids& ids, Vector3 position, Vector3 euler);
  static void SendMessage128(ecs::PackedId id, int32_t value, Vector3 position, Vector3 euler);
  static void SendMessage179(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c);
  static void SendMessage340(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c);
};

}  // namespace kestrel::world
