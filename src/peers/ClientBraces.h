#pragma once
// The client's own wall braces (380): the server keeps which wall points the
// client's player is working on. A start must carry the operate pose; a
// cancel or a finish stands only for a point whose work was started, and
// ends it. Anything else is refused with a warning and changes nothing. The
// request has no answer to its sender: the others hear it relayed (381), and
// the loopback match has no other client. The match thread only.

#include <cstdint>
#include <set>

namespace kestrel::net {
class BattleMessage380;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientBraces {
 public:
  static constexpr int32_t kStart = 1, kCancel = 2, kFinish = 4;

  /// Takes the request; false when it is refused.
  bool Take(const net::BattleMessage380& request);

  int Begun() const { return begun_; }
  int Cancelled() const { return cancelled_; }
  int Finished() const { return finished_; }
  int Refused() const { return refused_; }

 private:
  bool Refuse(uint32_t target, const char* why);

  std::set<uint32_t> working_;
  int begun_ = 0;
  int cancelled_ = 0;
  int finished_ = 0;
  int refused_ = 0;
};

}  // namespace kestrel::peers
