/*
 * Keeps the latest surface kind and compares before overwriting it, so a first report of kind 0
 * counts as a change from -1.
 */
#include "peers/ClientGround.h"

#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

void ClientGround::Take(const net::BattleMessage33& report) {
  const int kind = report.Data.SurfaceKind.value;
  ++reports_;
  if (kind != kind_) ++changes_;
  kind_ = kind;
}

}  // namespace kestrel::peers
