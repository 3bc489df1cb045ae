#pragma once
// The client's own boards on the map's slots. Its install (49 with stage 5,
// from the slot's front, or 6, from its back) is answered with the slot's new
// stage (48: 1 or 2, the client's player the builder) when that player stands
// within a board's reach of the slot; one farther away, or a slot the map does
// not have, is answered with the empty slot (stage 0), which ends the client's
// wait. A step on the board or its removal (stages 0 to 4) is granted as asked.
// The client's break of a board (453, with where its player stands) is
// answered to every client with the board down (454) when the slot is the
// map's and its player stands within reach; else it is refused with a warning.
// The match thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "peers/MapWalls.h"

namespace kestrel::net {
class IBattleMessage;
class BattleMessage49;
class BattleMessage453;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientBoards {
 public:
  static constexpr uint8_t kFrontInstall = 5, kBackInstall = 6;

  /// The slot's stage the server sends for the client's request, `at` being where the client's player stands.
  std::shared_ptr<net::IBattleMessage> Answer(const net::BattleMessage49& request, uint8_t seat, const Point3& at,
                                              const std::vector<MapWalls::Slot>& slots);

  /// The board down for every client, or none for a break the server refuses.
  std::shared_ptr<net::IBattleMessage> Break(const net::BattleMessage453& request,
                                             const std::vector<MapWalls::Slot>& slots);

  int Installed() const { return installed_; }
  int Refused() const { return refused_; }
  int Broken() const { return broken_; }
  int BreaksRefused() const { return breaksRefused_; }

 private:
  int installed_ = 0;
  int refused_ = 0;
  int broken_ = 0;
  int breaksRefused_ = 0;
};

}  // namespace kestrel::peers
