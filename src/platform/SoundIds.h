#pragma once
// The ids of the sound project's objects (events, banks, buses, output
// devices, game parameters, state and switch groups with their values), read
// by position, never by literal. An id is the FNV-1 hash of the object's
// lower-case name (SoundIdFromName).
//
// The values are data of the sound project: they are read once, on the first
// read of any table, from the id list a loader gives (SetLoader; the
// application installs one reading the list beside the sound data). An entry
// the list does not give keeps its built-in id, the hash of a name of our own:
// "<table>_<position>" ("event_007", "parameter_11"), "<state|switch>_group_<g>"
// and "<state|switch>_group_<g>_value_<k>".
//
// The list is text, one entry per line, '#' starts a comment:
//   event 12 3134485872          table position id
//   parameter 3 speed_scale      ... or a name, hashed by the rule
//   switch 1 group 436743010     group id of a group (from 0)
//   switch 1 value 2 1199813320  value k of that group
// Tables: device, bank, bus, event, parameter; groups: state, switch.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrel::platform {

/// One table of ids by position; a position outside the table reads 0 (no sound).
template <int Table>
struct SoundIdTable {
  static uint32_t Get(int position);
};

inline constexpr int kSoundDeviceTable = 0;
inline constexpr int kSoundBankTable = 1;
inline constexpr int kSoundBusTable = 2;
inline constexpr int kSoundEventTable = 3;
inline constexpr int kSoundParameterTable = 4;

struct SoundDeviceIds : SoundIdTable<kSoundDeviceTable> {
  static constexpr int kCount = 2;
};
struct SoundBankIds : SoundIdTable<kSoundBankTable> {
  static constexpr int kCount = 87;
};
struct SoundBusIds : SoundIdTable<kSoundBusTable> {
  static constexpr int kCount = 41;
};
struct SoundEventIds : SoundIdTable<kSoundEventTable> {
  static constexpr int kCount = 722;
};
/// Game parameters (set with their value on the sound engine, globally or on one emitter).
struct SoundParameterIds : SoundIdTable<kSoundParameterTable> {
  static constexpr int kCount = 25;
};

/// A state or switch group: its id and its values' ids. A value is always set
/// with its own group's id (one value id may belong to several groups).
struct SoundGroup {
  uint32_t Group = 0;
  std::span<const uint32_t> Values;
  /// Value k, or 0 outside the group.
  uint32_t Value(int k) const { return k >= 0 && static_cast<size_t>(k) < Values.size() ? Values[static_cast<size_t>(k)] : 0; }
};

struct SoundStateGroups {
  static constexpr int kCount = 2;
  static constexpr int kValueCounts[kCount] = {2, 7};
  /// Group g (from 0); an empty group outside the range.
  static const SoundGroup& Get(int group);
};

struct SoundSwitchGroups {
  static constexpr int kCount = 6;
  static constexpr int kValueCounts[kCount] = {4, 5, 3, 2, 12, 2};
  static const SoundGroup& Get(int group);
};

class SoundIds {
 public:
  /// Gives the id list's text, or none (then the built-in ids stay).
  using Loader = std::function<std::optional<std::string>()>;
  /// Installs the loader; the tables are read again on their next use.
  static void SetLoader(Loader loader);
  /// Applies one id list over the built-in ids. Lines that do not parse, or
  /// name a position outside their table, are logged (naming `source` and the
  /// line) and skipped; the count of applied entries is returned.
  static int Apply(std::string_view text, std::string_view source);
  /// Back to the built-in ids and no loader (tests).
  static void Reset();
};

}  // namespace kestrel::platform
