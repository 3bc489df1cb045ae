/*
 * Turns player records, lobby messages and script configuration into counts on the red-dot tree.
 * For items, each refresh refills a cache from a record, Recompute joins the pushed ids with the
 * positive primary values into the active set, and SumValues and CountNew publish from that set.
 * The steps share recordScratch_ and candidate_ as working space, so neither holds anything
 * between calls. Seen ids take a separate path: MarkSeen changes them, Save writes them and Load
 * reads them back. The ladder tracker caches nothing and reads its record afresh for each count.
 */
#include "app/reddot/RedDotTrackers.h"

#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "app/GameApp.h"
#include "app/boot/AppPaths.h"
#include "app/session/SessionNames.h"
#include "core/Log.h"
#include "core/ScriptUtil.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaError.h"
#include "script/LuaValue.h"
#include "script/reddot/RedDotTree.h"
#include "session/PlayerData.h"

namespace kestrel::app {

namespace {

using script::LuaCallbacks;
using script::RedDotTree;

// Script configuration lookups. Scripts that define no lookup functions have
// no configuration: the default. A lookup that fails is logged and gives it too.
template <class F, class T>
T Lookup(const char* what, F&& query, T fallback) {
  try {
    return query();
  } catch (const script::NullReferenceError&) {
    return fallback;
  } catch (const std::exception& e) {
    Log::Error(std::string("red dots: the scripts' ") + what + " lookup failed: " + e.what());
    return fallback;
  }
}

// A missing field, a missing row and a failed lookup all come back as 0, so callers treat 0 as
// "not configured".
int64_t QueryInt(const char* table, int64_t row, const char* field) {
  return Lookup(
      field, [&] { return LuaCallbacks::QueryValue<int64_t>(table, row, field, 0).value_or(0); }, int64_t{0});
}

// The integer keys of a script table, in the table's order.
std::vector<int64_t> IntegerKeys(const script::LuaRef& table) {
  std::vector<int64_t> keys;
  lua_State* L = table.State();
  if (!L || table.Type() != LUA_TTABLE) return keys;
  table.Push(L);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // Drops the value but leaves the key on top, because lua_next needs it to find the next pair.
    lua_pop(L, 1);
    int isInt = 0;
    lua_Integer k = lua_tointegerx(L, -1, &isInt);
    // lua_tointegerx also converts strings, so the type test is what keeps a string key such as
    // "5" out.
    if (isInt && lua_type(L, -1) == LUA_TNUMBER) keys.push_back(k);
  }
  lua_pop(L, 1);
  return keys;
}

// The longest valid text, "-2147483648", has 11 characters; the cap also keeps strtoll far from
// overflow. "12x" fails because parsing stops at the x, and "-" fails because nothing is parsed at
// all.
std::optional<int32_t> ParseId(const std::string& text) {
  if (text.empty() || text.size() > 11) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// paths[0] takes the total and paths[1] to paths[3] the single types: sums of 2, 0 and 3 give 5,
// 2, 0 and 3, with the second type's dot off. The total is added unsigned because signed overflow
// is undefined; a total that wraps below zero turns the first dot off.
void WriteGroup(const char* const (&paths)[4], const int32_t (&sums)[3]) {
  RedDotTree& tree = RedDotTree::GetInstance();
  uint32_t total = static_cast<uint32_t>(sums[0]) + static_cast<uint32_t>(sums[1]) + static_cast<uint32_t>(sums[2]);
  auto all = static_cast<int32_t>(total);
  tree.SetState(paths[0], all > 0, all);
  for (int t = 0; t < 3; ++t) tree.SetState(paths[t + 1], sums[t] > 0, sums[t]);
}

// Adds through unsigned, so 2147483647 plus 1 becomes -2147483648 instead of undefined behaviour.
void AddWrapping(int32_t& sum, int32_t value) {
  sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(value));
}

// Little-endian whatever the host's byte order: 01 02 00 00 read as int32_t is 513. The position
// must not be past the end, or the subtraction would wrap. On failure neither the position nor the
// output changes.
template <class T>
bool ReadLe(const std::vector<uint8_t>& bytes, size_t& at, T& out) {
  if (bytes.size() - at < sizeof(T)) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
  at += sizeof(T);
  out = static_cast<T>(v);
  return true;
}

// The counterpart of ReadLe. A negative value is sign-extended to 64 bits and only its low
// sizeof(T) bytes are written, so it reads back unchanged.
template <class T>
void WriteLe(std::vector<uint8_t>& bytes, T value) {
  auto v = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Calling an empty std::function throws, and a script may leave any of these callbacks unset.
void Invoke(const std::function<void()>& callback) {
  if (callback) callback();
}

}  // namespace

// ---------------------------------------------------------------- new items

NewItemTracker::NewItemTracker()
    : LobbyHandlerSet({kRefreshTag, kListTag}),
      recordListener_([this](const std::string& record, const std::string& field) { OnRecordChanged(record, field); }) {
}

// The order matters: RefreshPrimary keeps only ids that are in the catalogue, so LoadCatalogue
// runs first. RefreshPrimary already publishes counts using the seen ids held at that moment; Load
// then reads the file and counts again.
void NewItemTracker::Init() {
  LoadCatalogue();
  AddLobbyHandlers();
  session::PlayerData& player = session::PlayerData::GetInstance();
  // Removing first keeps a repeated Init from registering the listener twice.
  player.RemoveRecordListener(recordListener_);
  player.AddRecordListener(recordListener_);
  primary_.clear();
  secondary_.clear();
  // Callbacks for the two records do not survive Init, so they have to be assigned after it. The
  // other three callbacks are left as they are.
  PrimaryChanged = nullptr;
  SecondaryChanged = nullptr;
  RedDotTree& tree = RedDotTree::GetInstance();
  tree.GetOrCreate(kValueRoot);
  for (const char* p : kValuePaths) tree.GetOrCreate(p);
  tree.GetOrCreate(kNewRoot);
  for (const char* p : kNewPaths) tree.GetOrCreate(p);
  started_ = true;
  RefreshPrimary();
  RefreshSecondary();
  Load();
}

// The pushed, active and seen sets are kept. Load refills the seen ids on the next Init, while the
// pushed ids stay until a different list arrives.
void NewItemTracker::Release() {
  RemoveLobbyHandlers();
  session::PlayerData::GetInstance().RemoveRecordListener(recordListener_);
  primary_.clear();
  secondary_.clear();
  PrimaryChanged = nullptr;
  SecondaryChanged = nullptr;
  RedDotTree::GetInstance().Remove(kValueRoot);
  RedDotTree::GetInstance().Remove(kNewRoot);
  started_ = false;
}

// The answer carries the same tag and comes in through OnListMessage, which checks the kind again.
void NewItemTracker::RequestList() {
  auto request = std::make_shared<net::Lobby114Request>();
  request->SetField0(kListKind);
  net::NetSend::Send(kListTag, std::move(request), true);
}

// The table's keys are row numbers, not item ids: row 3 with the id field 1007 adds 1007. Rows and
// ids below 1 are skipped.
void NewItemTracker::LoadCatalogue() {
  script::LuaRef table =
      Lookup(kCatalogueTable, [] { return LuaCallbacks::GetResultTable(kCatalogueTable); }, script::LuaRef());
  for (int64_t key : IntegerKeys(table)) {
    if (key < 1) continue;
    int64_t id = QueryInt(kCatalogueTable, key, kCatalogueIdField);
    if (id >= 1) catalogue_.insert(static_cast<int32_t>(id));
  }
}

// An id without an entry and an id stored with value 0 both give 0.
int32_t NewItemTracker::GetPrimaryValue(int32_t id) const {
  auto it = primary_.find(id);
  return it == primary_.end() ? 0 : it->second;
}

int32_t NewItemTracker::GetSecondaryValue(int32_t id) const {
  auto it = secondary_.find(id);
  return it == secondary_.end() ? 0 : it->second;
}

// Rebuilds the cache from the whole record; it stays empty when the record cannot be read. Keys
// that are not numbers or not in the catalogue are dropped. PrimaryChanged runs before Recompute,
// so a callback that asks IsActive still sees the previous active set.
void NewItemTracker::RefreshPrimary() {
  recordScratch_.clear();
  primary_.clear();
  if (session::PlayerData::GetInstance().ReadRecord(kPrimaryRecord, recordScratch_)) {
    for (const auto& [key, value] : recordScratch_) {
      std::optional<int32_t> id = ParseId(key);
      if (id && catalogue_.count(*id) != 0) primary_[*id] = value;
    }
  }
  Invoke(PrimaryChanged);
  Recompute();
}

// Unlike the primary values, these are not filtered by the catalogue and play no part in the
// active set, so no Recompute follows.
void NewItemTracker::RefreshSecondary() {
  recordScratch_.clear();
  secondary_.clear();
  if (session::PlayerData::GetInstance().ReadRecord(kSecondaryRecord, recordScratch_)) {
    for (const auto& [key, value] : recordScratch_) {
      if (std::optional<int32_t> id = ParseId(key)) secondary_[*id] = value;
    }
  }
  Invoke(SecondaryChanged);
}

// The whole record is read again whichever field changed.
void NewItemTracker::OnRecordChanged(const std::string& record, const std::string& field) {
  (void)field;
  if (record == kPrimaryRecord) {
    RefreshPrimary();
  } else if (record == kSecondaryRecord) {
    RefreshSecondary();
  }
}

void NewItemTracker::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  if (tag == kListTag) {
    OnListMessage(message);
  } else {
    // Tag 140 changes what the server holds; the published states follow.
    Recompute();
  }
}

// A message of another kind, or one without the list field, leaves the pushed ids alone, while a
// list that is present but empty clears them.
void NewItemTracker::OnListMessage(net::TaggedMessage& message) {
  auto* list = dynamic_cast<net::Lobby114Response*>(&message);
  if (!list || list->GetField1() != kListKind || !list->HasField2()) return;
  candidate_.clear();
  // Entries are catalogue rows, which have to be translated to item ids. A row without an id gives
  // 0 and is dropped, and rows sharing an id collapse into one.
  for (int64_t entry : list->GetField2()) {
    auto id = static_cast<int32_t>(QueryInt(kCatalogueTable, entry, kCatalogueIdField));
    if (id > 0) candidate_.insert(id);
  }
  // The sets are compared, so the same list in another order fires no callback and publishes
  // nothing.
  if (candidate_ == pushed_) return;
  pushed_ = candidate_;
  Invoke(PushedChanged);
  Recompute();
}

// With 3 and 7 pushed and primary values of 0 for 7 and 2 for 9, the active set is 3, 7 and 9.
// ActiveChanged fires only when the set differs, but sums and counts are published every time,
// since values or seen ids can change while the set stays the same.
void NewItemTracker::Recompute() {
  candidate_ = pushed_;
  for (const auto& [id, value] : primary_) {
    if (value > 0) candidate_.insert(id);
  }
  if (candidate_ != active_) {
    active_ = candidate_;
    Invoke(ActiveChanged);
  }
  SumValues();
  CountNew();
}

int NewItemTracker::TypeOf(int32_t id) const { return static_cast<int>(QueryInt(kTypeTable, id, kTypeField)); }

// Reads the record again instead of using primary_, and writes the values of active ids back to
// it, so the cache agrees with what is published. Types outside 1 to 3 are left out of the total
// too: a value of 5 for a type 2 item gives sums of 0, 5 and 0.
void NewItemTracker::SumValues() {
  int32_t sums[3] = {0, 0, 0};
  if (session::PlayerData::GetInstance().ReadRecord(kPrimaryRecord, recordScratch_)) {
    for (const auto& [key, value] : recordScratch_) {
      std::optional<int32_t> id = ParseId(key);
      if (!id || active_.count(*id) == 0) continue;
      primary_[*id] = value;
      int type = TypeOf(*id);
      if (type >= 1 && type <= 3) AddWrapping(sums[type - 1], value);
    }
  }
  WriteGroup(kValuePaths, sums);
}

// Without a player id nothing counts as seen, so every active id with the new mark and a type from
// 1 to 3 is counted.
void NewItemTracker::CountNew() {
  int64_t player = session::PlayerData::GetInstance().GetPlayerId();
  const std::set<int32_t>* seen = nullptr;
  if (player != 0) {
    // find is used because operator[] would add an empty entry for the player, which the next Save
    // would write to the file.
    auto it = seen_.find(player);
    if (it != seen_.end()) seen = &it->second;
  }
  int32_t counts[3] = {0, 0, 0};
  for (int32_t id : active_) {
    if (seen && seen->count(id) != 0) continue;
    if (QueryInt(kTypeTable, id, kNewMarkField) <= 0) continue;
    int type = TypeOf(id);
    if (type >= 1 && type <= 3) AddWrapping(counts[type - 1], 1);
  }
  WriteGroup(kNewPaths, counts);
}

// Does nothing without a player id, as there is no one to store the id for. An id already seen
// stops at the insert, so repeated calls cost no file write. If Save fails, the id still counts as
// seen until the next Load.
void NewItemTracker::MarkSeen(int32_t id) {
  int64_t player = session::PlayerData::GetInstance().GetPlayerId();
  if (player == 0) return;
  if (!seen_[player].insert(id).second) return;
  Save();
  CountNew();
  Invoke(SeenChanged);
}

bool NewItemTracker::IsSeen(int32_t id) const {
  int64_t player = session::PlayerData::GetInstance().GetPlayerId();
  if (player == 0) return false;
  auto it = seen_.find(player);
  return it != seen_.end() && it->second.count(id) != 0;
}

void NewItemTracker::InvokeScriptEntry() { LuaCallbacks::PushText(script::LuaValue(SessionNames::kScriptViewKeys[9])); }

const std::string& NewItemTracker::SavePath() {
  // A client started again on another persistent folder keeps its seen items there.
  const std::string& root = AppPaths::GetPersistentRoot();
  // A path given through SetSavePath is left alone. Clearing it leaves savePath_ empty, which
  // forces the default to be built again even when the root is unchanged.
  if (!savePathSet_ && (savePath_.empty() || root != savePathRoot_)) {
    savePathRoot_ = root;
    savePath_ = (std::filesystem::path(root) / kSeenFolder / kSeenFile).string();
  }
  // The folder is made when it is missing, also when it went after the first use.
  const std::filesystem::path folder = std::filesystem::path(savePath_).parent_path();
  std::error_code ec;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // The path is returned even so; a later Save then fails to open its file and logs that.
    if (ec) Log::Error("seen items: cannot create " + folder.string() + ": " + ec.message());
  }
  return savePath_;
}

// The layout is an int32 number of entries, then per entry an int64 player id, an int32 count and
// that many int32 ids. One player with two ids takes 4 + 8 + 4 + 8 = 24 bytes, and the 20 bytes
// after the first number allow at most 20 / 12 = 1 entry. Bytes after the last entry are ignored.
std::optional<NewItemTracker::SeenMap> NewItemTracker::ParseSeen(const std::vector<uint8_t>& bytes) {
  SeenMap seen;
  size_t at = 0;
  int32_t entries = 0;
  if (!ReadLe(bytes, at, entries)) return std::nullopt;
  // Each entry takes at least a player id and a count.
  if (entries < 0 || static_cast<size_t>(entries) > (bytes.size() - at) / 12) return std::nullopt;
  for (int32_t e = 0; e < entries; ++e) {
    int64_t player = 0;
    int32_t count = 0;
    if (!ReadLe(bytes, at, player) || !ReadLe(bytes, at, count)) return std::nullopt;
    if (count < 0 || static_cast<size_t>(count) > (bytes.size() - at) / 4) return std::nullopt;
    std::set<int32_t> ids;
    for (int32_t i = 0; i < count; ++i) {
      int32_t id = 0;
      // The result needs no check, because the count was already held against the bytes left.
      ReadLe(bytes, at, id);
      ids.insert(id);
    }
    seen[player] = std::move(ids);
  }
  return seen;
}

// Must write the layout ParseSeen reads. Map and set are ordered, so equal contents give equal
// bytes.
std::vector<uint8_t> NewItemTracker::SerializeSeen(const SeenMap& seen) {
  std::vector<uint8_t> bytes;
  WriteLe(bytes, static_cast<int32_t>(seen.size()));
  for (const auto& [player, ids] : seen) {
    WriteLe(bytes, player);
    WriteLe(bytes, static_cast<int32_t>(ids.size()));
    for (int32_t id : ids) WriteLe(bytes, id);
  }
  return bytes;
}

void NewItemTracker::Load() {
  const std::string& path = SavePath();
  // Emptied before reading, so a missing or bad file means nothing is seen instead of keeping
  // older ids.
  seen_.clear();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, and ParseSeen rejects that like any file
    // shorter than four bytes.
    std::optional<SeenMap> parsed = in.bad() ? std::nullopt : ParseSeen(bytes);
    if (parsed) {
      seen_ = std::move(*parsed);
    } else {
      Log::Error("seen items: the file cannot be read and is ignored: " + path);
    }
  }
  CountNew();
  Invoke(SeenChanged);
}

void NewItemTracker::Save() {
  // A new file replaces the old one whole, so a failed write keeps the last good file.
  const std::string& path = SavePath();
  const std::string temp = path + ".tmp";
  std::vector<uint8_t> bytes = SerializeSeen(seen_);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error that shows up only then is caught by the check
    // below.
    out.close();
    if (!out) {
      Log::Error("seen items: cannot write " + temp);
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    Log::Error("seen items: cannot replace " + path + ": " + ec.message());
    std::filesystem::remove(temp, ec);
  }
}

// ---------------------------------------------------------------- ladder

LadderRewardTracker::LadderRewardTracker()
    : LobbyHandlerSet({kLadderTag}),
      recordListener_([this](const std::string& record, const std::string& field) { OnRecordChanged(record, field); }) {
}

// Only creates the node; the count is published by a record change or a call to Refresh.
void LadderRewardTracker::Init() {
  AddLobbyHandlers();
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.RemoveRecordListener(recordListener_);
  player.AddRecordListener(recordListener_);
  RedDotTree::GetInstance().GetOrCreate(kLadderRoot);
}

void LadderRewardTracker::Release() {
  RemoveLobbyHandlers();
  session::PlayerData::GetInstance().RemoveRecordListener(recordListener_);
  RedDotTree::GetInstance().Remove(kLadderRoot);
}

// Built on each call, so it follows the current suffix number: 3 gives "Ladder3".
std::string LadderRewardTracker::RecordKey() {
  return kRecordPrefix + std::to_string(session::PlayerData::GetInstance().GetSuffixNumber());
}

void LadderRewardTracker::OnRecordChanged(const std::string& record, const std::string& field) {
  if (field != kProgressField && field != kClaimedField) return;
  if (record == RecordKey()) Recount();
}

bool LadderRewardTracker::HasAnyEntry(const script::LuaRef& table) {
  lua_State* L = table.State();
  if (!L || table.Type() != LUA_TTABLE) return false;
  table.Push(L);
  lua_pushnil(L);
  bool any = lua_next(L, -2) != 0;
  // A pair found leaves table, key and value on the stack; for an empty table lua_next has already
  // consumed the nil, leaving the table alone.
  lua_pop(L, any ? 3 : 1);
  return any;
}

// A step counts only when both of its tables hold entries. With progress 2500 and only bit 1
// claimed, steps 0, 1 and 2 are reached, step 1 is skipped and the count is at most 2.
void LadderRewardTracker::Recount() {
  const std::string key = RecordKey();
  session::PlayerData& player = session::PlayerData::GetInstance();
  int64_t progress = player.GetRecordInt(key, kProgressField, 0);
  int64_t claimed = player.GetRecordInt(key, kClaimedField, 0);
  auto stepTable = [](int64_t step, const char* field) {
    std::optional<script::LuaValue> v = Lookup(
        field, [&] { return LuaCallbacks::QueryValue<script::LuaValue>(kItemTable, step, field, std::nullopt); },
        std::optional<script::LuaValue>());
    // A missing value or one that is not a table becomes an empty reference, which HasAnyEntry
    // answers with false.
    return v && v->IsTable() ? v->AsRef() : script::LuaRef();
  };
  int32_t count = 0;
  // Truncating division: progress -500 still reaches step 0, -1000 none.
  int64_t last = progress / kStepSize;
  for (int64_t i = 0; i <= last; ++i) {
    if (ScriptUtil::HasBit(claimed, static_cast<int>(i))) continue;
    if (!HasAnyEntry(stepTable(i, kFirstStepField))) continue;
    if (HasAnyEntry(stepTable(i, kSecondStepField))) ++count;
  }
  RedDotTree::GetInstance().SetState(kLadderRoot, count > 0, count);
}

// Leaves the count alone, which follows the records. The event is sent even when the message has
// another type, then with a default LuaValue in place of the three-field array.
void LadderRewardTracker::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  (void)tag;
  auto* ladder = dynamic_cast<net::Lobby118Response*>(&message);
  script::LuaValue table;
  if (ladder) {
    table = LuaCallbacks::ArrayOf({script::LuaValue(ladder->GetField0()), script::LuaValue(ladder->GetField1()),
                                   script::LuaValue(ladder->GetField2())});
  }
  GameApp::GetInstance().SendScriptEvent(kSinkEvent, {table});
}

}  // namespace kestrel::app
