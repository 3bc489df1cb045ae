#include "peers/HostileVolley.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/runtime/NetReader.h"
#include "net/battle/runtime/NetWriter.h"
#include "peers/BattlePeer.h"

namespace kestrel::peers {

namespace {
// Every id the peers' match code builds or reads, kept sorted.
constexpr uint32_t kMatchIds[] = {
    1,       2,       4,       6,       8,       10,      12,      14,      15,      16,      17,      18,      19,      20,
    24,      26,      28,      30,      31,      33,      43,      48,      49,      51,      52,      63,      64,      72,
    86,      87,      88,      89,      90,      91,      92,      93,      94,      95,      96,      97,      103,
    106,     107,     109,     110,     112,     113,     116,     118,     120,     123,     130,     137,     138,
    139,     140,     141,     155,     156,     159,     175,     176,     180,     184,     186,     191,
    192,     194,     196,     200,     201,     223,     227,     236,     237,     349,     361,     362,     363,
    366,     367,     368,     371,     374,     376,     379,     380,     381,     382,     383,     385,     386,     401,     403,     411,     412,     414,
    432,     438,     439,     454,     461,     463,     464,     470,     471,     493,     494,     509,     511,     550,     610,     655,
    670,     671,     680,     1005,    1006,    1007,    1008,    1009,    1013,    1014,    1015,    1016,
    1017,    1018,    1101,    1109,    1113,    1126,    1127,    1130,    1144,    2002,    2031,    2047,    2048,    1000004,
    1000005, 1000006, 1000007, 1000014, 1000015, 1000016, 1000017, 1000018, 1000019, 1000020, 1000021, 1000022,
    1000023, 1000024, 1000025, 1000026, 1000027, 1000028, 1000031, 1000032, 1000033, 1000034, 1000035, 1000036, 1000037, 1000038, 1000040,
    1000041, 1000042, 1000043, 1000044, 1000047, 1000048, 1000049, 1000050, 1000051, 1000052, 1000053, 1000054,
    1000055, 1000065,
};
}  // namespace

std::span<const uint32_t> HostileVolley::MatchIds() { return kMatchIds; }

std::vector<std::vector<uint8_t>> HostileVolley::Messages() {
  std::set<uint32_t> seen(std::begin(kMatchIds), std::end(kMatchIds));
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer || !seen.insert(info.id).second) continue;
    out.emplace_back(info.id, BattlePeer::Encode(*info.create()));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::vector<uint8_t>> bytes;
  bytes.reserve(out.size());
  for (auto& [id, encoded] : out) bytes.push_back(std::move(encoded));
  return bytes;
}

std::vector<std::vector<uint8_t>> HostileVolley::AimedAt(uint8_t seat, uint16_t slot) {
  // The item's object: kind 9, the player's number, object index 1 (bits 16-23), the item's slot.
  const uint64_t object = PackedIdUtil::Compose(9, seat, 1, slot);
  std::vector<std::vector<uint8_t>> out;
  const auto add = [&out](const net::IBattleMessage& m) { out.push_back(BattlePeer::Encode(m)); };
  net::BattleMessage32 activate;
  activate.Data.PlayerId.value = seat;
  activate.Data.Field2.value = slot;
  add(activate);
  net::BattleMessage161 pose;
  pose.Data.ObjectId.value = object;
  pose.Data.Field4 = 1;
  add(pose);
  net::BattleMessage163 launch;
  launch.Data.Field1.value = object;
  add(launch);
  net::BattleMessage165 retrieve;
  retrieve.Data.Field1.value = object;
  add(retrieve);
  for (int code : {1, 2}) {
    net::BattleMessage168 result;
    result.Data.Field1.value = object;
    result.Data.Field2 = code;
    add(result);
  }
  net::BattleMessage405 value;
  value.Data.Field1.value = seat;
  value.Data.Field2.value = object;
  value.Data.Field3.value = 7;
  add(value);
  // A placement of the gun's slot in a mode, and an attach of the gun's object of a type.
  auto placeAndAttach = [&](int mode, int type) {
    net::BattleMessage361 placement;
    placement.Data.Field1.value = seat;
    placement.Data.Field2.value = slot;
    placement.Data.Field6 = mode;
    add(placement);
    net::BattleMessage365 attach;
    attach.Data.Field1.value = seat;
    attach.Data.Field2.value = object;
    attach.Data.Field3 = type;
    add(attach);
  };
  placeAndAttach(2, 2);
  // A placement the death's replay takes back, and an operate start on the gun's object as though it
  // were a device.
  placeAndAttach(1, 1);
  return out;
}

std::vector<std::vector<uint8_t>> HostileVolley::AimedAtClient(uint8_t seat, uint16_t slot) {
  std::vector<std::vector<uint8_t>> out;
  net::BattleMessage412 event;
  event.Data.Field1.value = seat;
  event.Data.Field2 = 3;
  event.Data.Field3.value = slot;
  event.Data.Field4 = 1;
  out.push_back(BattlePeer::Encode(event));
  net::BattleMessage381 vectors;
  vectors.Data.Field1.value = seat;
  vectors.Data.Field2.value = slot;
  vectors.Data.Field5 = 3;
  out.push_back(BattlePeer::Encode(vectors));
  net::BattleMessage401 failed;
  failed.Data.Field1.value = seat;
  failed.Data.Field2.value = PackedIdUtil::Compose(9, seat, 1, slot);
  failed.Data.Field3.value = slot;
  out.push_back(BattlePeer::Encode(failed));
  return out;
}

std::vector<uint8_t> HostileVolley::UnknownThrownRemoval(uint8_t seat) {
  net::BattleMessage368 removal;
  removal.Data.Field1.value = PackedIdUtil::Compose(18, seat, 1, 1);
  removal.Data.Field2 = 200;
  return BattlePeer::Encode(removal);
}

std::vector<uint8_t> HostileVolley::Oversized() {
  net::NetWriter w;
  w.WriteVarUInt(1014);
  w.WriteString(std::string(static_cast<size_t>(net::NetReadLimits::Defaults().maxStringBytes) + 1, 'x'));
  return w.CopyBytes();
}

}  // namespace kestrel::peers
