/*
 * Turns a group id, a sound kind and a local or remote source into the events to post. The kind
 * and source choose a column of the group's row, that column holds entry ids, and each id leads to
 * an event name and a value in a second table. Play gets the list through GetList, which caches it
 * by all three parts of the request.
 */
#include "battle/SoundGroupTable.h"

#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/sound_tables.gen.h"
#include "core/Log.h"
#include "platform/SoundEngine.h"

namespace kestrel::battle {

int SoundGroupTable::ColumnOf(int kind, bool remote) {
  if (kind >= 0 && kind <= 2) return 2 + kind;
  // Local and remote columns alternate: kind 3 gives 5 and 6, kind 11 gives 21 and 22, so kind 12
  // follows at 23.
  if (kind >= 3 && kind <= 11) return remote ? 2 * kind : 2 * kind - 1;
  if (kind >= 12 && kind <= 15) return 11 + kind;
  return -1;
}

const std::vector<SoundGroupTable::Entry>* SoundGroupTable::GetList(int32_t groupId, int kind, bool remote) {
  const auto key = std::make_tuple(groupId, kind, remote);
  auto it = lists_.find(key);
  if (it != lists_.end()) return it->second ? &*it->second : nullptr;
  ++builds_;
  // The slot is stored empty before the checks, so a failed build is remembered and not tried
  // again until Clear.
  std::optional<std::vector<Entry>>& slot = lists_[key];
  auto groups = config::ConfigTables::GetConfigTable72();
  const config::ConfigRow72* row = groups ? groups->GetRow(groupId) : nullptr;
  const int column = ColumnOf(kind, remote);
  if (!row || column < 0) {
    Log::ErrorFormat("sound group {0}: no row or no column for kind {1}, remote {2}", groupId, kind, remote);
    return nullptr;
  }
  std::optional<config::CellValue> ids = row->GetByName(config::ConfigRow72::Layout().Columns[column].Name);
  auto entries = config::ConfigTables::GetConfigTable80();
  // From here the slot holds a list, perhaps an empty one, which counts as a success unlike the
  // null result above.
  slot.emplace();
  if (ids && std::holds_alternative<config::IntArray>(*ids)) {
    for (int32_t id : std::get<config::IntArray>(*ids)) {
      const config::ConfigRow80* e = entries ? entries->GetRow(id) : nullptr;
      if (!e || e->GetColumn1().empty()) continue;
      slot->push_back({platform::SoundIdFromName(e->GetColumn1()), e->GetColumn3()});
    }
  }
  return &*slot;
}

std::vector<SoundGroupTable::Entry> SoundGroupTable::Play(int32_t groupId, int kind, bool remote,
                                                          std::optional<int64_t> emitter, int64_t defaultEmitter) {
  // This has to be asked before GetList, which adds the key itself.
  const bool built = lists_.count(std::make_tuple(groupId, kind, remote)) != 0;
  const std::vector<Entry>* list = GetList(groupId, kind, remote);
  if (!list) {
    // The build logged the first time; later requests name the emitter too.
    if (built)
      Log::ErrorFormat("sound group {0}: nothing to play for kind {1}, remote {2} on emitter {3}", groupId, kind,
                     remote, emitter ? *emitter : -1);
    return {};
  }
  if (!emitter) return {};
  std::vector<Entry> posted;
  for (const Entry& e : *list) {
    // A local source plays on the battle's emitter and its value is not used.
    posted.push_back(remote ? e : Entry{e.EventId, 0.0f});
    platform::SoundEngine::Get().PostEvent(e.EventId, remote ? *emitter : defaultEmitter);
  }
  return posted;
}

void SoundGroupTable::Clear() {
  lists_.clear();
  builds_ = 0;
}

}  // namespace kestrel::battle
