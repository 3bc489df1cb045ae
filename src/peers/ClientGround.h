#pragma once
// The ground under the client's player (33): the server keeps the last kind
// its player reported, which its footsteps are heard by. The client reports
// only a change, so a repeat is counted apart; it is no fault (leaving an
// override sends the kept kind again). The request has no answer. The match
// thread only.

#include <cstdint>

namespace kestrel::net {
class BattleMessage33;
}  // namespace kestrel::net

namespace kestrel::peers {

class ClientGround {
 public:
  void Take(const net::BattleMessage33& report);

  int Reports() const { return reports_; }
  /// Reports that named a kind other than the one kept.
  int Changes() const { return changes_; }
  /// The kept kind; -1 before the first report.
  int Kind() const { return kind_; }

 private:
  int reports_ = 0;
  int changes_ = 0;
  int kind_ = -1;
};

}  // namespace kestrel::peers
