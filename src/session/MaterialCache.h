#pragma once
// Private copies of the screen-effect materials by their ConfigTable65 id:
// made on first use from the row's material (through the asset provider), kept
// until Clear. The screen effects set their properties on these copies. Main
// thread only.

#include <cstdint>
#include <map>

#include "core/Singleton.h"
#include "engine/Color.h"
#include "engine/Material.h"

namespace kestrel::session {

class MaterialCache final : public Singleton<MaterialCache> {
 public:
  MaterialCache() = default;

  /// The copy of the id's material, made when missing. Without a row or a
  /// loadable source, a plain material stands in (logged once per id).
  engine::Ref<engine::Material> Get(int32_t id);
  void Ensure(int32_t id) { Get(id); }
  void SetFloat(int32_t id, int propertyId, float value);
  void SetColor(int32_t id, int propertyId, engine::Color colour);
  bool Contains(int32_t id) const { return entries_.count(id) != 0; }
  size_t Count() const { return entries_.size(); }
  /// Drops every copy.
  void Clear();
  /// The battle's end: the same as Clear.
  void ReleaseAll() { Clear(); }

 private:
  std::map<int32_t, engine::Ref<engine::Material>> entries_;
};

}  // namespace kestrel::session
