/*
 * Checks players' object requests against one table of what is in the world and turns each
 * accepted one into messages or a position. Place enters an id in objects_ and positions_
 * together, and Recall and GoOff erase it from both, so the two maps hold the same ids. Every
 * refusal comes before the first write, which leaves maps and counters untouched when a request is
 * refused. The placed and recalled tallies only grow, while Holding counts the live table.
 */
#include "peers/ObjectPlacements.h"

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"

namespace kestrel::peers {

// Sets only the id and the pose, with yaw as the middle Euler angle; the other fields keep their
// defaults, and Place copies those into its notice.
net::BattleMessage362 ObjectPlacements::PlacementReport(uint64_t id, const std::array<float, 3>& at, float yaw) {
  net::BattleMessage362 report;
  report.Data.Field1 = id;
  report.Data.Field4.Field1 = {net::NetF32(0), net::NetF32(yaw), net::NetF32(0)};
  report.Data.Field4.Field2 = {net::NetF32(at[0]), net::NetF32(at[1]), net::NetF32(at[2])};
  return report;
}

namespace {
std::string Hex(uint64_t id) {
  static const char* digits = "0123456789abcdef";
  std::string s = "0x";
  // Starts at the top four bits, so all sixteen digits appear, leading zeros included: 42 gives
  // 0x000000000000002a.
  for (int shift = 60; shift >= 0; shift -= 4) s += digits[(id >> shift) & 0xF];
  return s;
}

/// The player number an object id carries (the battle's player ids are bytes).
uint8_t PlacerOf(uint64_t id) { return static_cast<uint8_t>(PackedIdUtil::GetOwner(id) & 0xFF); }
}  // namespace

int ObjectPlacements::PlacedBy(uint8_t player) const {
  const auto it = placedBy_.find(player);
  return it == placedBy_.end() ? 0 : it->second;
}

int ObjectPlacements::RecalledBy(uint8_t player) const {
  const auto it = recalledBy_.find(player);
  return it == recalledBy_.end() ? 0 : it->second;
}

int ObjectPlacements::PlacedBy(uint8_t player, uint32_t kind) const {
  const auto it = placedOfKind_.find({player, kind});
  return it == placedOfKind_.end() ? 0 : it->second;
}

ObjectPlacements::Answer ObjectPlacements::Place(const net::BattleMessage362& report, uint8_t player) {
  Answer answer;
  const uint64_t id = report.Data.Field1.value;
  // PlacerOf keeps just the low byte of the owner, so the last test is needed as well: owner 0x103
  // would otherwise pass as player 3.
  if (PackedIdUtil::GetKind(id) == 0 || PlacerOf(id) != player || (PackedIdUtil::GetOwner(id) >> 8) != 0) {
    answer.error = "player " + std::to_string(player) + " placed object " + Hex(id) + ", which is not its own";
    return answer;
  }
  // Looks only at objects in the world now; an id that was recalled or went off is no longer found
  // here.
  if (objects_.contains(id)) {
    answer.error = "object " + Hex(id) + " was placed twice";
    return answer;
  }
  // The limit is shared by all players and tested before the insert: with 63 objects in, one more
  // is accepted, and with 64 it is refused.
  if (objects_.size() >= kMaxObjects) {
    answer.error = "object " + Hex(id) + " is past the " + std::to_string(kMaxObjects) + " objects the world holds";
    return answer;
  }
  objects_.emplace(id, player);
  // The report's pose is its Euler angles, then its position (as the client writes it).
  const auto& at = report.Data.Field4.Field2;
  // Kept for GoOff, which hands this position back when the object leaves.
  positions_[id] = {at.X.value, at.Y.value, at.Z.value};
  ++placed_;
  ++placedBy_[player];
  ++placedOfKind_[{player, PackedIdUtil::GetKind(id)}];
  auto notice = std::make_shared<net::BattleMessage363>();
  notice->Data.Field1 = player;
  notice->Data.ObjectId = id;
  notice->Data.Field3 = report.Data.Field2;
  notice->Data.Field4 = report.Data.Field3;
  notice->Data.Field5.value = true;
  notice->Data.Field6 = report.Data.Field4;
  answer.messages.push_back(std::move(notice));
  return answer;
}

ObjectPlacements::Answer ObjectPlacements::Recall(const net::BattleMessage366& recall, uint8_t player) {
  Answer answer;
  const uint64_t id = recall.Data.Field1.value;
  auto it = objects_.find(id);
  if (it == objects_.end()) {
    answer.error = "player " + std::to_string(player) + " took back object " + Hex(id) + ", which is not in the world";
    return answer;
  }
  if (it->second != player) {
    answer.error = "player " + std::to_string(player) + " took back object " + Hex(id) + " of player " +
                   std::to_string(it->second);
    return answer;
  }
  // The erase invalidates the iterator, so the placer check and its error text must come before
  // it.
  objects_.erase(it);
  positions_.erase(id);
  ++recalled_;
  ++recalledBy_[player];
  // Everyone hears of the take-back with the taker's number in front, its own client too, whose
  // controller of the item learns the object is released; then the object goes.
  auto relay = std::make_shared<net::BattleMessage367>();
  relay->Data.Field1 = player;
  relay->Data.Field2 = id;
  answer.messages.push_back(std::move(relay));
  auto removal = std::make_shared<net::BattleMessage368>();
  removal->Data.Field1 = id;
  removal->Data.Field2 = kGivenBack;
  answer.messages.push_back(std::move(removal));
  return answer;
}

// Walks the whole table, adding 1 for each match. Unlike PlacedBy for a kind, the result falls
// again on a recall or a go-off.
int ObjectPlacements::Holding(uint8_t player, uint32_t kind) const {
  int n = 0;
  for (const auto& [id, placer] : objects_) n += placer == player && PackedIdUtil::GetKind(id) == kind;
  return n;
}

// Builds no messages and leaves the recall counters alone. On success `error` is not written, so
// callers should test the returned optional.
std::optional<std::array<float, 3>> ObjectPlacements::GoOff(uint64_t id, uint8_t player, uint32_t kind,
                                                            std::string& error) {
  const auto it = objects_.find(id);
  if (it == objects_.end() || PackedIdUtil::GetKind(id) != kind) {
    error = "player " + std::to_string(player) + " set off object " + Hex(id) + ", which is no object of kind " +
            std::to_string(kind) + " in the world";
    return std::nullopt;
  }
  if (it->second != player) {
    error = "player " + std::to_string(player) + " set off object " + Hex(id) + " of player " +
            std::to_string(it->second);
    return std::nullopt;
  }
  objects_.erase(it);
  const auto at = positions_.find(id);
  // Copied out before the entry is erased; an id without a stored position would yield the origin.
  const std::array<float, 3> where = at == positions_.end() ? std::array<float, 3>{} : at->second;
  if (at != positions_.end()) positions_.erase(at);
  return where;
}

}  // namespace kestrel::peers
