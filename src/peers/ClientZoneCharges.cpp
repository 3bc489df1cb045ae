#include "peers/ClientZoneCharges.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/PackedIdUtil.h"
#include "peers/ObjectAnswers.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

ClientZoneCharges::Messages ClientZoneCharges::Launched(const net::BattleMessage200& report, double now) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return {};
  ++counts_.thrown;
  const auto same = [id](const Out& o) { return o.id == id; };
  if (std::none_of(out_.begin(), out_.end(), same) && out_.size() < kMaxOut) {
    const Point3 from = FromNet(report.Data.Field3.Field1);
    const Point3 aim = FromNet(report.Data.Field3.Field2);
    // It comes to rest on the floor a few metres out along the throw's level direction.
    const float level = std::sqrt(aim.x * aim.x + aim.z * aim.z);
    Point3 rest{from.x, 0.0f, from.z};
    if (std::isfinite(level) && level > 1e-3f) {
      rest.x += aim.x / level * kReach;
      rest.z += aim.z / level * kReach;
    }
    out_.push_back(Out{id, rest, now + kFlight});
  }
  return {ThrowTaken(report)};
}

void ClientZoneCharges::Moved(const net::BattleMessage179& report) {
  const uint64_t id = report.Data.ObjectId.value;
  const auto flying = [id](const Out& o) { return o.id == id && o.removeAt < 0; };
  if (std::any_of(out_.begin(), out_.end(), flying)) ++counts_.poses;
}

ClientZoneCharges::Messages ClientZoneCharges::Step(double now) {
  Messages messages;
  for (Out& o : out_) {
    if (o.removeAt >= 0 || now < o.landAt) continue;
    o.removeAt = now + kRemoveAfter;
    ++counts_.landed;
    auto land = std::make_shared<net::BattleMessage184>();
    land->Data.Field1 = o.id;
    land->Data.Field3 = ToNet(o.rest);
    messages.push_back(land);
  }
  counts_.removed += TakeOutDue(out_, now, messages);
  return messages;
}

ClientZoneCharges::Messages ClientZoneCharges::RemoveAll() {
  Messages messages;
  counts_.removed += TakeOutAll(out_, messages);
  return messages;
}

}  // namespace kestrel::peers
