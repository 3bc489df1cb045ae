/*
 * Holds one process-wide set of sound id tables, filled first with hashes of generated names and
 * then overlaid by a text list. Every public Get goes through Loaded(), which asks the loader for
 * its text at the first read and passes it to Apply. Apply cuts the text into lines and ApplyLine
 * writes the entries one by one. SetLoader and Apply use Raw() instead, so neither of them sets
 * off a load.
 */
#include "platform/SoundIds.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/Debug.h"
#include "platform/SoundEngine.h"

namespace kestrel::platform {

namespace {

// The order must match the kSound...Table constants: Get picks a table by that number, while
// BuiltIn and ApplyLine go by the place in these two arrays.
constexpr std::array<std::string_view, 5> kTableNames = {"device", "bank", "bus", "event", "parameter"};
constexpr std::array<int, 5> kTableCounts = {SoundDeviceIds::kCount, SoundBankIds::kCount, SoundBusIds::kCount,
                                             SoundEventIds::kCount, SoundParameterIds::kCount};

struct GroupStore {
  uint32_t group = 0;
  std::vector<uint32_t> values;
  SoundGroup view;
};

struct Tables {
  std::array<std::vector<uint32_t>, 5> ids;
  std::array<GroupStore, SoundStateGroups::kCount> states;
  std::array<GroupStore, SoundSwitchGroups::kCount> switches;
  SoundIds::Loader loader;
  bool loaded = false;
};

std::string Padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// `counts` is a bare pointer and needs at least groups.size() entries. Numbers in these names are
// not padded: the last value of the second state group hashes "state_group_1_value_6".
void FillGroups(std::span<GroupStore> groups, const int* counts, std::string_view kind) {
  for (size_t g = 0; g < groups.size(); ++g) {
    const std::string name = std::string(kind) + "_group_" + std::to_string(g);
    groups[g].group = SoundIdFromName(name);
    groups[g].values.resize(static_cast<size_t>(counts[g]));
    for (size_t k = 0; k < groups[g].values.size(); ++k)
      groups[g].values[k] = SoundIdFromName(name + "_value_" + std::to_string(k));
  }
}

void BuiltIn(Tables& t) {
  for (size_t table = 0; table < t.ids.size(); ++table) {
    const int count = kTableCounts[table];
    // The width is part of the hashed name, so changing it changes the built-in ids. With 722
    // events position 7 is "event_007"; with 87 banks it is "bank_07".
    const int width = count > 100 ? 3 : 2;
    t.ids[table].resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
      t.ids[table][static_cast<size_t>(k)] = SoundIdFromName(std::string(kTableNames[table]) + "_" + Padded(k, width));
  }
  FillGroups(t.states, SoundStateGroups::kValueCounts, "state");
  FillGroups(t.switches, SoundSwitchGroups::kValueCounts, "switch");
}

Tables& Raw() {
  static Tables* tables = [] {
    // Being never destroyed, the tables can still be read while other statics are torn down.
    auto* t = new Tables();  // lives to the end of the process
    BuiltIn(*t);
    return t;
  }();
  return *tables;
}

Tables& Loaded() {
  Tables& t = Raw();
  if (!t.loaded) {
    // Set before the loader runs, so a loader that itself reads an id gets the built-in one
    // instead of recursing. It also means a loader that gave nothing is not asked again until
    // SetLoader.
    t.loaded = true;
    if (t.loader)
      if (std::optional<std::string> text = t.loader()) SoundIds::Apply(*text, "sound id list");
  }
  return t;
}

// Cuts the next token off the front of `line`. When nothing is left the result is empty, which
// Position and Id both refuse, so callers need no separate check for missing fields.
std::string_view NextToken(std::string_view& line) {
  size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string_view::npos) return line = {}, std::string_view{};
  size_t end = line.find_first_of(" \t\r", start);
  std::string_view token = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
  return token;
}

std::optional<int> Position(std::string_view token, int count) {
  int value = -1;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // The end check refuses trailing characters such as "12x". The upper bound is exclusive: with
  // 722 events, 721 is the last position taken.
  if (ec != std::errc() || end != token.data() + token.size() || value < 0 || value >= count) return std::nullopt;
  return value;
}

// A decimal id, or a name hashed by the rule.
std::optional<uint32_t> Id(std::string_view token) {
  if (token.empty()) return std::nullopt;
  // A single non-digit makes the token a name, so "-5" is hashed too, not read as a number.
  if (token.find_first_not_of("0123456789") != std::string_view::npos) return SoundIdFromName(token);
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // A number too large for 32 bits, such as 4294967296, is refused rather than wrapped.
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

// One entry: false when it does not parse or lies outside its table.
bool ApplyLine(Tables& t, std::string_view line) {
  const std::string_view kind = NextToken(line);
  for (size_t table = 0; table < kTableNames.size(); ++table) {
    if (kind != kTableNames[table]) continue;
    std::optional<int> at = Position(NextToken(line), kTableCounts[table]);
    std::optional<uint32_t> id = Id(NextToken(line));
    // A leftover token also refuses the line. All checks come before the write, so a refused line
    // leaves the table as it was.
    if (!at || !id || !NextToken(line).empty()) return false;
    t.ids[table][static_cast<size_t>(*at)] = *id;
    return true;
  }
  std::span<GroupStore> groups;
  if (kind == "state") groups = t.states;
  else if (kind == "switch") groups = t.switches;
  else return false;
  std::optional<int> g = Position(NextToken(line), static_cast<int>(groups.size()));
  if (!g) return false;
  GroupStore& group = groups[static_cast<size_t>(*g)];
  const std::string_view part = NextToken(line);
  // Holds the place to write until the id has parsed, so a bad line changes nothing here either.
  uint32_t* target = nullptr;
  if (part == "group") {
    target = &group.group;
  } else if (part == "value") {
    // The limit is the chosen group's own size: switch group 1 has 5 values, so "switch 1 value 4"
    // is in range and "switch 1 value 5" is not.
    std::optional<int> k = Position(NextToken(line), static_cast<int>(group.values.size()));
    if (!k) return false;
    target = &group.values[static_cast<size_t>(*k)];
  } else {
    return false;
  }
  std::optional<uint32_t> id = Id(NextToken(line));
  if (!id || !NextToken(line).empty()) return false;
  *target = *id;
  return true;
}

const SoundGroup& View(GroupStore& store) {
  // Rebuilt at each read because Apply may have changed the group id since. Values points into the
  // store's vector, without a copy.
  store.view = SoundGroup{store.group, store.values};
  return store.view;
}

}  // namespace

template <int Table>
uint32_t SoundIdTable<Table>::Get(int position) {
  const std::vector<uint32_t>& ids = Loaded().ids[Table];
  return position >= 0 && static_cast<size_t>(position) < ids.size() ? ids[static_cast<size_t>(position)] : 0;
}
// Get is defined in this source file only, so each table needs its instantiation here for other
// files to link.
template struct SoundIdTable<kSoundDeviceTable>;
template struct SoundIdTable<kSoundBankTable>;
template struct SoundIdTable<kSoundBusTable>;
template struct SoundIdTable<kSoundEventTable>;
template struct SoundIdTable<kSoundParameterTable>;

const SoundGroup& SoundStateGroups::Get(int group) {
  // A reference is returned, so the empty group has to outlive the call.
  static const SoundGroup none;
  Tables& t = Loaded();
  return group >= 0 && group < kCount ? View(t.states[static_cast<size_t>(group)]) : none;
}

const SoundGroup& SoundSwitchGroups::Get(int group) {
  static const SoundGroup none;
  Tables& t = Loaded();
  return group >= 0 && group < kCount ? View(t.switches[static_cast<size_t>(group)]) : none;
}

void SoundIds::SetLoader(Loader loader) {
  Tables& t = Raw();
  // Starts again from the built-in ids, so entries of an earlier list do not survive. The new
  // loader runs at the next read, not here.
  BuiltIn(t);
  t.loader = std::move(loader);
  t.loaded = false;
}

int SoundIds::Apply(std::string_view text, std::string_view source) {
  // Loaded() calls this function, so it takes the raw tables. Entries applied before the first
  // read are overwritten where the loader's list names them too.
  Tables& t = Raw();
  int applied = 0;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Blank and comment lines count as well, so the logged number is the line's place in the text.
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    // ApplyLine consumes its own copy of the view, which leaves `line` whole for the message.
    if (ApplyLine(t, line)) ++applied;
    else engine::Debug::LogError(std::string(source) + ":" + std::to_string(number) + ": not a sound id entry: " + std::string(line.substr(0, 80)));
  }
  return applied;
}

// A null loader becomes an empty function, which Loaded() skips.
void SoundIds::Reset() { SetLoader(nullptr); }

}  // namespace kestrel::platform
