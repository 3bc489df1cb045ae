#include "peers/ClientTriggerThrows.h"

#include <algorithm>
#include <string>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

ClientTriggerThrows::Messages ClientTriggerThrows::Launched(const net::BattleMessage200& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return {};
  ++counts_.thrown;
  const auto same = [id](const Out& o) { return o.id == id; };
  if (std::none_of(out_.begin(), out_.end(), same) && out_.size() < kMaxOut) out_.push_back(Out{id});
  return {ThrowTaken(report)};
}

ClientTriggerThrows::Out* ClientTriggerThrows::Find(uint64_t id, const char* what) {
  for (Out& o : out_)
    if (o.id == id) return &o;
  ++counts_.refused;
  Log::Warning(std::string("battle peer: the client's ") + what + " of marker grenade " + std::to_string(id) +
               ", which it never threw");
  return nullptr;
}

void ClientTriggerThrows::Moved(const net::BattleMessage433& report) {
  const uint64_t id = report.Data.Field1.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return;
  if (Out* o = Find(id, "flight pose"); o && !o->resting) ++counts_.poses;
}

void ClientTriggerThrows::Rested(const net::BattleMessage183& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return;
  Out* o = Find(id, "rest");
  if (!o || o->resting) return;
  o->resting = true;
  ++counts_.rested;
}

ClientTriggerThrows::Messages ClientTriggerThrows::RemoveAll() {
  Messages out;
  for (const Out& o : out_) out.push_back(ObjectRemoval(o.id));
  counts_.removed += static_cast<int>(out_.size());
  out_.clear();
  return out;
}

}  // namespace kestrel::peers
