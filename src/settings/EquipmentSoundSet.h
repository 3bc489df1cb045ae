#pragma once
// The sound set of an item (a ConfigTable42 row): a sound list per character
// action and view, the view lists, the trigger list and the list of the extra
// key 10001. Every entry is a ConfigTable80 row (an event name and a value).
// Action lists are resolved when the set is made; the view and trigger lists
// on first use. A set id without a row is logged and gives an empty set.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "config/TableUnit.h"
#include "config/tables/tables_fwd.gen.h"

namespace kestrel::settings {

class EquipmentSoundSet {
 public:
  static constexpr int32_t kExtraKey = 10001;
  /// A resolved list: one entry per id, null where no row has the id.
  using SoundList = std::vector<const config::ConfigRow80*>;
  /// What playing an entry hands the sound engine: the event's id (the FNV-1
  /// hash of its name) and the value that goes with it.
  struct Play {
    uint32_t EventId = 0;
    float Value = 0;
  };

  explicit EquipmentSoundSet(int32_t setId);

  int32_t GetId() const { return id_; }
  bool IsEmpty() const { return row_ == nullptr; }
  /// The 48 keys of the action lists in column order (47 actions and 10001).
  static const std::vector<int32_t>& ActionKeys();

  /// The list of a key for a view (true: first person); null for a key without lists.
  const SoundList* GetActionSounds(bool firstPerson, int32_t key) const;
  const SoundList& GetViewSounds(bool firstPerson);
  const SoundList& GetTriggerSounds();

  /// Takes each entry of a list as it is played; false ends the list.
  using Sink = std::function<bool(const config::ConfigRow80& entry, const Play& play)>;
  /// An action's list (or the extra key's) as it is played: in list order, each value times
  /// `scale`; the first entry without a row or name ends the list, an entry whose value is
  /// not a number is skipped.
  void EachActionSound(bool firstPerson, int32_t key, float scale, const Sink& sink) const;
  /// The trigger list as it is played: each value times `scale`, skipping empty entries.
  void EachTriggerSound(float scale, const Sink& sink);

 private:
  SoundList Resolve(const config::IntArray& ids) const;

  int32_t id_;
  const config::ConfigRow42* row_ = nullptr;
  std::map<int32_t, SoundList> thirdPerson_, firstPerson_;
  std::optional<SoundList> view_[2], trigger_;
};

}  // namespace kestrel::settings
