#pragma once
// The client's own boards on the map's slots. Its install (49 with stage 5,
// from the slot's front, or 6, from its back) is answered with the slot's new
// stage (48: 1 or 2, the client's player the builder) when that player stands
// within a board's reach of the slot; one farther away, or a slot the map does
// not have, is answered with the empty slot (stage 0), which ends the client's
// wait. A step on the board or its removal (stages 0 to 4) is granted as asked.
// The match thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/MapWalls.h"

namespace kestrel::net {
class IBattleMessage;
class BattleMessage49;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientBoards {
 public:
  static constexpr uint8_t kFrontInstall = 5, kBackInstall = 6;

  /// The slot's stage the server sends for the client's request, `at` being where the client's player stands.
  std::shared_ptr<net::IBattleMessage> Answer(const net::BattleMessage49& request, uint8_t seat, const Point3& at,
                                              const std::vector<MapWalls::Slot>& slots);

  int Installed() const { return installed_; }
  int Refused() const { return refused_; }

 private:
  int installed_ = 0;
  int refused_ = 0;
};

}  // namespace kestrel::peers
