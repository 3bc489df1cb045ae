#pragma once
// The client's quick uses (550): the pose at the start of a quick-use item's
// action, where its player stands and looks. The server keeps how many it
// took; a pose that is no place or no turn (a value that is not finite, a
// rotation far from unit length) is refused with a warning. The request has
// no answer to its sender: the others see the action through the relayed
// action state, and the loopback match has no other client. The match thread
// only.

namespace kestrel::net {
class BattleMessage550;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientQuickUses {
 public:
  /// Takes the request; false when it is refused.
  bool Take(const net::BattleMessage550& request);

  int Taken() const { return taken_; }
  int Refused() const { return refused_; }

 private:
  int taken_ = 0;
  int refused_ = 0;
};

}  // namespace kestrel::peers
