#pragma once
// Small battle records and helpers: a view value record, the two team groups
// of config table T67, a shader property target, the object-id provider of a
// scene object's entity and plain holders. Main thread only.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "ecs/PackedId.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace kestrel::config {
class ConfigRow67;
}

namespace kestrel::settings {

/// A view's value record; its users set the other fields.
struct ValueRecord {
  float Value = -1;
  int32_t Count = 0;
};

/// The engine layers of the battle's scene objects, looked up by name once.
class LayerNumbers {
 public:
  static constexpr const char* kNames[7] = {"Character", "Ground", "Wall", "Item", "Trigger", "Glass", "Prop"};
  /// Entry 0 to 6 (-1 for a name no layer has, or an index outside 0 to 6).
  static int Get(int index);
};

using ecs::ObjectId;

/// The rows of T67 by kind (its team column): 1 and 2; rows of other kinds are left out.
class Table67Groups final : public Singleton<Table67Groups> {
 public:
  const std::vector<const config::ConfigRow67*>& KindOneRows() const { return kindOneRows_; }
  const std::vector<const config::ConfigRow67*>& KindTwoRows() const { return kindTwoRows_; }
  /// By order: null rows first, rows of order 0 last, else ascending; 0 for two nulls.
  static int CompareByOrder(const config::ConfigRow67* a, const config::ConfigRow67* b);
  /// Reads the loaded table again (the singleton reads it once, when made).
  void Fill();

 private:
  friend class Singleton<Table67Groups>;
  Table67Groups() { Fill(); }
  std::vector<const config::ConfigRow67*> kindOneRows_;
  std::vector<const config::ConfigRow67*> kindTwoRows_;
};

/// An engine object with one of its shader properties.
class ShaderPropertyTarget {
 public:
  /// A null target is logged and leaves both fields empty.
  ShaderPropertyTarget(engine::Ref<engine::Object> target, std::string_view property);
  engine::Ref<engine::Object> GetTarget() const { return target_; }
  int32_t GetPropertyId() const { return propertyId_; }

 private:
  engine::Ref<engine::Object> target_;
  int32_t propertyId_ = 0;
};

/// The packed id of its object's entity, kept once the entity has one.
class ObjectIdProvider final : public engine::Behaviour {
 public:
  std::optional<ecs::PackedId> GetId();

 private:
  std::optional<ecs::PackedId> id_;
};

/// Plain holders of values handed between views.
struct IntReferenceHolder {
  int32_t ValueA = 0;
  int32_t ValueB = 0;
  engine::Ref<engine::Object> Reference;
  int32_t ValueC = 0;
};
class ReferencePairHolder {
 public:
  ReferencePairHolder(engine::Ref<engine::Object> first, engine::Ref<engine::Object> second, int32_t a, int32_t b)
      : first_(first), second_(second), a_(a), b_(b) {}
  engine::Ref<engine::Object> GetFirst() const { return first_; }
  engine::Ref<engine::Object> GetSecond() const { return second_; }
  int32_t GetA() const { return a_; }
  int32_t GetB() const { return b_; }
  engine::Ref<engine::Object> Extra;

 private:
  engine::Ref<engine::Object> first_;
  engine::Ref<engine::Object> second_;
  int32_t a_;
  int32_t b_;
};

}  // namespace kestrel::settings
