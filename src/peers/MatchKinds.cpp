/*
 * Builds match messages from plain values and returns them unsent, keeping no state, so sending
 * and order are the caller's job.
 */
#include "peers/MatchKinds.h"

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> MatchKinds::RelayStateEvent(uint8_t seat, const net::BattleMessage463& event) {
  auto relay = std::make_shared<net::BattleMessage464>();
  relay->Data.Field1 = seat;
  // The seat takes the first field, so the event's own fields each move up one: its Field1 lands
  // in Field2.
  relay->Data.Field2 = event.Data.Field1;
  relay->Data.Field3 = event.Data.Field2;
  return relay;
}

MatchKinds::Messages MatchKinds::EffectRowsTuned(const std::vector<uint32_t>& rows, float lasts) {
  Messages out;
  // One message a row, in the order given: no rows give an empty list, and a repeated row is sent
  // twice.
  for (uint32_t row : rows) {
    auto m = std::make_shared<net::BattleMessage1000027>();
    m->Data.Field1 = row;
    m->Data.Field4 = net::NetF32(lasts);
    out.push_back(std::move(m));
  }
  return out;
}

MatchKinds::Messages MatchKinds::EffectRowsBack(const std::vector<uint32_t>& rows) {
  Messages out;
  for (uint32_t row : rows) {
    auto m = std::make_shared<net::BattleMessage1000028>();
    // Only the row is named, so the caller must pass the same rows it tuned.
    m->Data.Field1 = row;
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace kestrel::peers
