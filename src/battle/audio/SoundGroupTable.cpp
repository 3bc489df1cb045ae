/*
 * Turns a sound group's configuration row into cached lists of playable events. BuildEntries must
 * run for a key before PlayEntries, which does not build on demand and leaves silently on an
 * uncached key. A cached key holds either a list, possibly empty, or no list at all, and only the
 * latter is logged.
 */
#include "battle/audio/SoundGroupTable.h"

#include "battle/audio/BattleAudio.h"
#include "config/ConfigTables.h"
#include "config/tables/sound_tables.gen.h"
#include "core/Log.h"
#include "platform/SoundEngine.h"

namespace kestrel::battle {

// Kind 5 gives column 10 when positional and 9 when not. Kinds 0 to 2 and 12 to 15 ignore the
// flag.
int SoundGroupTable::ColumnOf(int kind, bool positional) {
  if (kind >= 0 && kind <= 2) return 2 + kind;
  if (kind >= 3 && kind <= 11) return positional ? 2 * kind : 2 * kind - 1;
  if (kind >= 12 && kind <= 15) return 11 + kind;
  return -1;
}

SoundGroupTable::EntryList SoundGroupTable::BuildGroupEntries(int32_t groupId, int kind, bool positional) {
  auto groups = config::ConfigTables::GetConfigTable72();
  const config::ConfigRow72* row = groups ? groups->GetRow(groupId) : nullptr;
  const int column = ColumnOf(kind, positional);
  if (!row || column < 0) return std::nullopt;
  std::optional<config::CellValue> ids = row->GetByName(config::ConfigRow72::Layout().Columns[column].Name);
  auto sounds = config::ConfigTables::GetConfigTable80();
  std::vector<SoundGroupEntry> list;
  // A cell of another type, or ids that are all skipped, gives an empty list, which later plays
  // nothing without an error.
  if (ids && std::holds_alternative<config::IntArray>(*ids)) {
    for (int32_t id : std::get<config::IntArray>(*ids)) {
      const config::ConfigRow80* e = sounds ? sounds->GetRow(id) : nullptr;
      if (!e || e->GetColumn1().empty()) continue;
      list.push_back({platform::SoundIdFromName(e->GetColumn1()), e->GetColumn3()});
    }
  }
  return list;
}

void SoundGroupTable::BuildEntries(int kind, bool positional) {
  // The new entry starts without a list, so a failed build stays cached and is logged again on
  // each call, but not read again.
  auto [it, added] = cache_.try_emplace({kind, positional});
  if (added) it->second = BuildGroupEntries(groupId_, kind, positional);
  if (!it->second)
    Log::ErrorFormat("sound group {0}: no sounds for kind {1}, positional {2}", groupId_, kind, positional);
}

void SoundGroupTable::PlayEntries(int kind, bool positional, const engine::Ref<engine::GameObject>& emitter) {
  engine::GameObject* go = emitter.get();
  if (!go) return;
  auto it = cache_.find({kind, positional});
  if (it == cache_.end()) return;
  if (!it->second) {
    Log::ErrorFormatWithContext(go, "sound group {0}: nothing to play for kind {1}, positional {2} on {3}",
                                groupId_, kind, positional, go->name());
    return;
  }
  for (const SoundGroupEntry& e : *it->second) {
    if (positional)
      BattleAudio::PlayWithValue(e.EventId, emitter, e.Value);
    else
      BattleAudio::PlayOnDefault(e.EventId);
  }
}

const std::vector<SoundGroupEntry>* SoundGroupTable::Find(int kind, bool positional) const {
  auto it = cache_.find({kind, positional});
  return it == cache_.end() || !it->second ? nullptr : &*it->second;
}

}  // namespace kestrel::battle
