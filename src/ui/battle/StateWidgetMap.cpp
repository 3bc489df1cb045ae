/*
 * Builds a lookup from (state, variant) to a widget out of the serialized entries. Register reads
 * the entries and resolves their widget paths after the build, and Build then flattens them into
 * map_, which Find reads.
 */
#include "ui/battle/StateWidgetMap.h"

#include <string>

#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"

namespace kestrel::ui {

void StateWidgetMap::Build() {
  map_.clear();
  for (const StateWidgetEntry& entry : entries) {
    // An entry with states 3 and 4 and variant 1 yields the keys (3, 1) and (4, 1), both with the
    // same widget.
    for (int state : entry.states) {
      StateWidgetKey key{state, entry.variant};
      if (map_.count(key) != 0) {
        Log::Error(std::string(kDuplicate) + std::to_string(state) + ", variant " + std::to_string(entry.variant));
        continue;
      }
      map_[key] = entry.widget;
    }
  }
}

engine::Ref<engine::Transform> StateWidgetMap::Find(int state, int variant) const {
  auto it = map_.find({state, variant});
  return it == map_.end() ? engine::Ref<engine::Transform>() : it->second;
}

// A copied component still refers to the source's widgets. Both entries and map_ are remapped,
// because the source may have been cloned after its Build.
void StateWidgetMap::RemapReferences(const engine::CloneMap& map) {
  for (StateWidgetEntry& entry : entries) entry.widget = map.Remap(entry.widget);
  Map remapped;
  for (auto& [key, widget] : map_) remapped[key] = map.Remap(widget);
  map_ = std::move(remapped);
}

void StateWidgetMap::Register() {
  engine::ComponentRegistry::Register<StateWidgetMap>("StateWidgetMap");
  engine::SerializedFields::Of<StateWidgetMap>("StateWidgetMap")
      .Custom("entries", [](StateWidgetMap& m, const engine::FieldValue& v) {
        if (!v.IsArray()) return false;
        m.entries.clear();
        for (size_t i = 0; i < v.size(); ++i) {
          engine::FieldValue e = v.At(i);
          StateWidgetEntry entry;
          e.Member("states").Get(entry.states);
          e.Member("variant").Get(entry.variant);
          std::string path;
          if (e.Member("widget").Get(path)) {
            engine::Ref<StateWidgetMap> self(&m);
            // The path is resolved later, when its target exists. The callback keeps an index, not
            // an address, because push_back can move the entries.
            engine::SerializedFields::AfterBuild([self, i, path] {
              if (!self || i >= self->entries.size()) return;
              engine::Transform* t = engine::SerializedFields::ResolvePath(*self, path);
              self->entries[i].widget = engine::Ref<engine::Transform>(t);
            });
          }
          m.entries.push_back(std::move(entry));
        }
        return true;
      });
}

}  // namespace kestrel::ui
