#pragma once
// The map's mounted guns as the server keeps them, and the client's turns on
// them. The client asks to step up to a gun (400: its operate item's slot and
// the gun), tells it is on the gun once the walk-on ends (404: the gun and
// the slot) and asks to leave (402, no fields). The server holds each gun for
// the one player on it: a step-up to a gun another player holds, to an object
// that is no gun of the map, or while already on a gun, and a 404 for a gun
// the client did not step up to, are refused with a warning and answered
// with the item's failed target (401, flag false), which turns the client's
// item back; a leave is answered with the let-go of the gun (403). A round's
// end frees every gun. The match thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
class BattleMessage400;
class BattleMessage404;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientGuns {
 public:
  /// The object kind of an operable object's id.
  static constexpr uint32_t kGunKind = 25;
  /// The depot map's mounted gun: its map number is the owner part of its id.
  static uint64_t DepotGun();

  struct Counts {
    int stepsUp = 0;
    int mounted = 0;
    int left = 0;
    int refused = 0;
    /// The client's shots while it was on a gun.
    int shots = 0;
    /// Magazines the client reloaded while it was on a gun.
    int reloads = 0;
  };
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;

  ClientGuns(uint32_t clientSeat, std::vector<uint64_t> guns);

  Messages StepUp(const net::BattleMessage400& request);
  Messages Mounted(const net::BattleMessage404& request);
  Messages Leave();
  /// Another player takes the gun (none when it is not a gun of the map or already held).
  bool TakeForOther(uint64_t gun, uint32_t seat);
  /// That player lets the gun go (false when it does not hold it).
  bool LeaveForOther(uint64_t gun, uint32_t seat);
  /// The seat on the gun; 0 for none.
  uint32_t Holder(uint64_t gun) const;
  bool ClientMounted() const { return clientGun_ != 0 && clientOn_; }
  /// A shot of the client's: counted as the gun's while the client is on one.
  void ShotTaken() {
    if (ClientMounted()) ++counts_.shots;
  }
  /// Magazines reloaded by the client: counted as the gun's while the client is on one.
  void ReloadsTaken(int magazines) {
    if (ClientMounted() && magazines > 0) counts_.reloads += magazines;
  }
  /// Between rounds: every gun is free again.
  void Forget();
  const Counts& GetCounts() const { return counts_; }

 private:
  struct Gun {
    uint64_t id = 0;
    uint32_t holder = 0;
  };
  Gun* Find(uint64_t id);
  const Gun* Find(uint64_t id) const;
  Messages Refuse(const char* what, uint64_t gun, uint32_t slot);
  uint32_t clientSeat_;
  std::vector<Gun> guns_;
  uint64_t clientGun_ = 0;
  uint32_t clientSlot_ = 0;
  bool clientOn_ = false;
  Counts counts_;
};

}  // namespace kestrel::peers
