#include "peers/ObjectAnswers.h"

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> ThrowTaken(const net::BattleMessage200& report, uint32_t usesLeft) {
  auto taken = std::make_shared<net::BattleMessage201>();
  taken->Data.Field1.value = true;
  taken->Data.Field2 = report.Data.ObjectId.value;
  taken->Data.Field4 = usesLeft;
  taken->Data.Field5 = report.Data.Field3;
  taken->Data.Field6 = report.Data.Field4;
  return taken;
}

std::shared_ptr<net::IBattleMessage> ObjectRemoval(uint64_t id) {
  auto removed = std::make_shared<net::BattleMessage186>();
  removed->Data.Field1.value = true;
  removed->Data.Field2 = id;
  return removed;
}

}  // namespace kestrel::peers
