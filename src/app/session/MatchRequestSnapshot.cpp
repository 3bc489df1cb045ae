/*
 * Copies the six request fields into the snapshot, replacing all values of an earlier request, E
 * and F included.
 */
#include "app/session/MatchRequestSnapshot.h"

#include "net/lobby/lobby.gen.h"

namespace kestrel::app {

void MatchRequestSnapshot::CopyFrom(const net::Lobby1100Request& request) {
  valueA = request.GetField5();
  valueB = request.GetField1();
  valueC = request.GetField2();
  valueD = request.GetField0();
  valueE = request.GetField4();
  valueF = request.GetField3();
}

}  // namespace kestrel::app
