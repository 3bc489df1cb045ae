#pragma once
// The client's devices on the map's mount points, as the server keeps them.
// An install begins (160) and ends with the device in place (162); a retrieve
// begins (164) and ends with the device back in the item (166). The server
// holds each installed device by its id until it is taken back; a device
// installed twice, a retrieve of one it does not hold, or an id of another
// object kind is refused with a warning and changes nothing. Another player
// would hear the install relayed (163); the loopback match has no other
// client, so the requests have no answer. A round's end forgets them all.
// The match thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel::net {
class BattleMessage160;
class BattleMessage162;
class BattleMessage164;
class BattleMessage166;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientMounts {
 public:
  /// The object kind of a mount-point device's id.
  static constexpr uint32_t kDeviceKind = 15;
  /// More than a loadout's count is not kept.
  static constexpr size_t kMaxHeld = 8;

  struct Counts {
    int installsBegun = 0;
    int installed = 0;
    int retrievesBegun = 0;
    int retrieved = 0;
    int refused = 0;
  };

  void InstallBegun(const net::BattleMessage160& request);
  void Installed(const net::BattleMessage162& request);
  void RetrieveBegun(const net::BattleMessage164& request);
  void Retrieved(const net::BattleMessage166& request);
  /// Between rounds: the map is whole again.
  void Forget() { held_.clear(); }
  size_t Held() const { return held_.size(); }
  const Counts& GetCounts() const { return counts_; }

 private:
  bool Holds(uint64_t id) const;
  void Refuse(const char* what, uint64_t id);
  std::vector<uint64_t> held_;
  Counts counts_;
};

}  // namespace kestrel::peers
