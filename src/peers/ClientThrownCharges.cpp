/*
 * Follows thrown charges of two kinds in one list, from first report to removal. One kind enters
 * through Launched and the other through Reported, which also updates its position. Triggered sets
 * off the live ones and stamps releaseAt, and a later Step sends the removals and drops the
 * entries. A negative releaseAt marks a charge that has not gone off.
 */
#include "peers/ClientThrownCharges.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <memory>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "peers/ObjectAnswers.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

ClientThrownCharges::Messages ClientThrownCharges::Launched(const net::BattleMessage200& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return {};
  ++counts_.thrown;
  const auto same = [id](const Out& o) { return o.id == id; };
  // A repeat or a charge beyond the limit is still counted and answered, but adds no entry.
  if (std::none_of(out_.begin(), out_.end(), same) && out_.size() < kMaxOut) {
    const net::NetVector3& from = report.Data.Field3.Field1;
    out_.push_back(Out{id, Point3{from.X.value, from.Y.value, from.Z.value}});
  }
  return {ThrowTaken(report)};
}

void ClientThrownCharges::Reported(const net::BattleMessage431& record) {
  const uint64_t id = record.Data.Field1.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kStickingKind) return;
  // The record's pair carries the position second.
  const Point3 where = FromNet(record.Data.Field1.Field2.Field2);
  // Tested before the list is touched, so a bad position neither replaces a good one nor starts an
  // entry.
  if (!std::isfinite(where.x) || !std::isfinite(where.y) || !std::isfinite(where.z)) {
    Log::Warning("battle peer: the client's record of charge " + std::to_string(id) + " puts it at no place");
    return;
  }
  for (Out& o : out_) {
    if (o.id != id) continue;
    // After the charge has gone off its position stays as it was at the blast. The return below
    // applies either way, so a known id is not added twice.
    if (o.releaseAt < 0) {
      o.at = where;
      ++counts_.stickingPoses;
    }
    return;
  }
  if (out_.size() >= kMaxOut) return;
  ++counts_.thrown;
  ++counts_.sticking;
  out_.push_back(Out{id, where});
}

ClientThrownCharges::Messages ClientThrownCharges::Triggered(const net::BattleMessage31& report, PeerPlayers& players,
                                                             double now) {
  const auto live = [](const Out& o) { return o.releaseAt < 0; };
  if (std::none_of(out_.begin(), out_.end(), live)) {
    ++counts_.idle;
    Log::Warning("battle peer: the client's trigger (item " + std::to_string(report.Data.Field1.value) +
                 ") has no thrown charge out");
    return {};
  }
  // One trigger sets off every live charge: with two out, triggered rises by 1 and wentOff by 2.
  ++counts_.triggered;
  Messages out;
  for (Out& charge : out_) {
    // A charge that went off stays listed until its release, so without this test a second trigger
    // would blast it again.
    if (!live(charge)) continue;
    ++counts_.wentOff;
    const int hitsBefore = players.GetCounts().hits;
    for (auto& m : players.ClientBlast(charge.at, kBlastReach, counts_.sheltered)) out.push_back(std::move(m));
    counts_.playersHit += players.GetCounts().hits - hitsBefore;
    blasts_.push_back(charge.at);
    charge.releaseAt = now + kReleaseAfter;
  }
  return out;
}

ClientThrownCharges::Messages ClientThrownCharges::TakenBack(const net::BattleMessage366& recall, uint8_t seat) {
  const uint64_t id = recall.Data.Field1.value;
  if (!Holds(id)) return {};
  out_.erase(std::remove_if(out_.begin(), out_.end(), [id](const Out& o) { return o.id == id; }), out_.end());
  ++counts_.takenBack;
  auto heard = std::make_shared<net::BattleMessage367>();
  heard->Data.Field1 = seat;
  heard->Data.Field2 = id;
  auto removed = std::make_shared<net::BattleMessage368>();
  removed->Data.Field1 = id;
  removed->Data.Field2 = kReleased;
  // The notice naming the seat goes ahead of the removal.
  return {std::move(heard), std::move(removed)};
}

ClientThrownCharges::Messages ClientThrownCharges::Step(double now) {
  Messages out;
  const auto due = [now](const Out& o) { return o.releaseAt >= 0 && now >= o.releaseAt; };
  for (const Out& charge : out_) {
    if (!due(charge)) continue;
    ++counts_.released;
    auto released = std::make_shared<net::BattleMessage368>();
    released->Data.Field1 = charge.id;
    released->Data.Field2 = kReleased;
    out.push_back(std::move(released));
    // With repeats on, each due charge gets three removals for the same id: released, then
    // disposed, then discarded.
    if (!repeatRemovals_) continue;
    for (int32_t mode : {kDisposed, kDiscarded}) {
      auto again = std::make_shared<net::BattleMessage368>();
      again->Data.Field1 = charge.id;
      again->Data.Field2 = mode;
      out.push_back(std::move(again));
      ++counts_.repeatedRemovals;
    }
  }
  // Erasing waits until the loop is done, so its iteration stays valid. The same test with the
  // same time drops exactly the charges whose removals were just queued.
  out_.erase(std::remove_if(out_.begin(), out_.end(), due), out_.end());
  return out;
}

}  // namespace kestrel::peers
