// Lobby pushes of the activities (1097, 1095, 1114) decoded from arbitrary
// bytes into the activity manager, seen and flagged pair lists into the seen
// flags, and item-count texts into the redeem check. The first byte picks
// the input. Nothing may crash; every listed activity has its config row,
// every seen or flagged id is a positive 32-bit id.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "engine/Text.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/TaggedFormat.h"
#include "net/lobby/lobby.gen.h"
#include "session/ActivityManager.h"
#include "session/player/SeenFlagTracker.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class Table>
std::shared_ptr<Table> TableOf(std::vector<typename Table::Row> rows) {
  auto table = std::make_shared<Table>();
  table->SetRows(std::move(rows));
  return table;
}

// Activities 1 to 8 of every kind; tasks 41 and 42; exchange group 70.
void Tables() {
  static bool done = false;
  if (done) return;
  done = true;
  std::vector<config::ConfigRow03> rows(8);
  const int kinds[] = {5, 2, 3, 4, 3, 6, 1, 8};
  for (int i = 0; i < 8; ++i) {
    rows[i].SetColumn0(i + 1);
    rows[i].SetColumn2(kinds[i]);
    rows[i].SetColumn10(i % 3);
  }
  rows[3].SetColumn15("2030-1-2 3:04:05");
  rows[3].SetColumn18(config::IntArray({41, 42}));
  rows[3].SetColumn19(config::IntArray({500}));
  rows[7].SetColumn18(config::IntArray({42}));
  rows[5].SetColumn17(config::IntArray({70}));
  config::ConfigTables::SetConfigTable03(TableOf<config::ConfigTable03>(rows));
  std::vector<config::ConfigRow04> tasks(2);
  tasks[0].SetColumn0(41);
  tasks[0].SetColumn2(config::StringArray({"500-2"}));
  tasks[0].SetColumn4(3);
  tasks[1].SetColumn0(42);
  tasks[1].SetColumn2(config::StringArray({"500-1", "501-1"}));
  tasks[1].SetColumn4(1);
  config::ConfigTables::SetConfigTable04(TableOf<config::ConfigTable04>(tasks));
  config::ConfigRow02 group;
  group.SetColumn0(70);
  group.SetColumn2(config::IntArray({800, 801}));
  config::ConfigTables::SetConfigTable02(TableOf<config::ConfigTable02>({group}));
}

template <class Message>
bool Decode(std::span<const uint8_t> bytes, Message& out) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  try {
    Message decoded{std::span<uint8_t>(copy)};
    std::vector<uint8_t> again = decoded.EncodeToBytes();
    out.DecodeFrom(again);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CheckActivities() {
  const session::ActivityManager& activities = session::ActivityManager::GetInstance();
  auto table = config::ConfigTables::GetConfigTable03();
  for (const auto& entry : activities.SortedActivities()) {
    Check(entry && table->GetRow(entry->id));
    entry->HasClaimable();
  }
}

// Pairs of (text, mask) from the rest: a text up to a zero byte, then 8 mask bytes.
std::vector<session::SeenFlagTracker::Pair> Pairs(std::span<const uint8_t> bytes) {
  std::vector<session::SeenFlagTracker::Pair> pairs;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string text;
    while (i < bytes.size() && bytes[i] != 0) text.push_back(static_cast<char>(bytes[i++]));
    ++i;
    uint64_t mask = 0;
    for (int b = 0; b < 8 && i < bytes.size(); ++b) mask |= uint64_t{bytes[i++]} << (8 * b);
    pairs.emplace_back(text, static_cast<int64_t>(mask));
  }
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Tables();
  session::ActivityManager& activities = session::ActivityManager::GetInstance();
  session::SeenFlagTracker& seen = session::SeenFlagTracker::GetInstance();
  const std::span<const uint8_t> rest(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0: {
      net::Lobby1097Request list;
      if (Decode(rest, list)) activities.ApplyActivityList(list);
      break;
    }
    case 1: {
      net::Lobby1095Request state;
      if (Decode(rest, state)) activities.ApplyTaskState(state);
      break;
    }
    case 2: {
      net::Lobby1114Request one;
      if (Decode(rest, one) && one.GetField0()) activities.ReplaceActivity(*one.GetField0());
      break;
    }
    case 3: {
      const auto pairs = Pairs(rest);
      try {
        seen.ResetFlagged(&pairs);
      } catch (const engine::FormatError&) {
      }
      seen.LoadSeen(&pairs);
      for (int32_t id : seen.Flagged()) Check(id > 0);
      for (int32_t id : seen.Seen()) {
        Check(id > 0);
        seen.MarkSeen(id);
      }
      Check(seen.CountNew() <= static_cast<int32_t>(seen.Flagged().size()));
      break;
    }
    case 4: {
      // An item-count text as a task's cost.
      auto table = config::ConfigTables::GetConfigTable04();
      table->Rows()[0].SetColumn2(config::StringArray({std::string(rest.begin(), rest.end())}));
      session::TaskActivity owner;
      owner.itemCounts[500] = 2;
      session::ActivityTask task{41, 3, 0, false, false, &owner};
      session::ActivityManager::CanRedeem(&owner, task);
      table->Rows()[0].SetColumn2(config::StringArray({"500-2"}));
      break;
    }
    default:
      if (size > 1) activities.MarkClaimable(data[1] % 10, data[size - 1]);
      break;
  }
  CheckActivities();
  net::NetSend::ClearPending();  // the task-state and list requests the input caused
  return 0;
}
