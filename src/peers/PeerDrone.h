#pragma once
// The server's side of the client's scout drone: the car it puts down (90)
// is kept, a request to look through a car (86) is answered with the
// player's interaction with it (87, state 1: the player now controls it),
// the car's poses while driven (92) and its scans (88) are taken, and a
// leave (97) ends the interaction (87, state 4, released) so the client goes
// back to its own view. A car taken back (94) is forgotten. The match
// thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}  // namespace kestrel::net

namespace kestrel::peers {

class PeerDrone {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;
  /// The interaction states of 87 the client's view follows.
  static constexpr uint8_t kControlled = 1;
  static constexpr uint8_t kEnded = 4;

  explicit PeerDrone(uint8_t seat) : seat_(seat) {}

  void Placed(uint64_t car);
  /// The client asks to look through `car`: the interaction when it is one of its placed cars not
  /// viewed yet; nothing for the car it already looks through, for the empty id or an unknown car.
  Messages Switch(uint64_t car);
  /// The client leaves the car it looks through; nothing when it looks through none.
  Messages Leave();
  void Pose() { ++poses_; }
  void Scan() { ++scans_; }
  void TakenBack(uint64_t car);

  /// The car the client looks through; 0 for none.
  uint64_t Viewed() const { return viewed_; }
  /// One of the client's cars the server has out.
  bool IsOut(uint64_t car) const { return cars_.contains(car); }
  int Placements() const { return placed_; }
  int Views() const { return views_; }
  int Poses() const { return poses_; }
  int Scans() const { return scans_; }
  int Leaves() const { return leaves_; }
  int Unknown() const { return unknown_; }

 private:
  std::shared_ptr<net::IBattleMessage> Interaction(uint64_t car, uint8_t state, bool release) const;

  uint8_t seat_;
  std::set<uint64_t> cars_;
  uint64_t viewed_ = 0;
  int placed_ = 0;
  int views_ = 0;
  int poses_ = 0;
  int scans_ = 0;
  int leaves_ = 0;
  int unknown_ = 0;
};

}  // namespace kestrel::peers
