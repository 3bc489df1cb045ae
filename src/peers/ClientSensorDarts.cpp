#include "peers/ClientSensorDarts.h"

#include <algorithm>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

ClientSensorDarts::Messages ClientSensorDarts::Launched(const net::BattleMessage200& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return {};
  ++counts_.thrown;
  const auto same = [id](const Out& o) { return o.id == id; };
  if (std::none_of(out_.begin(), out_.end(), same) && out_.size() < kMaxOut) out_.push_back(Out{id});
  return {ThrowTaken(report)};
}

void ClientSensorDarts::Moved(const net::BattleMessage179& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (std::any_of(out_.begin(), out_.end(), [id](const Out& o) { return o.id == id; })) ++counts_.reports;
}

ClientSensorDarts::Messages ClientSensorDarts::RemoveAll() {
  Messages messages;
  counts_.removed += TakeOutAll(out_, messages);
  return messages;
}

}  // namespace kestrel::peers
