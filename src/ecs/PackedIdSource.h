#pragma once
// From scene objects (what physics queries and hit tests return) to the
// packed id of the battle object behind them.
//
// IPackedIdSource is what a component of such an object implements.
// EntityPackedIdSource<TId> answers for objects that own an entity: the id
// component TId (a value component whose `id` is the PackedId) of the entity
// of its object's EntityBehaviour. PackedIdLookup finds the source on an
// object and asks it.

#include <optional>

#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::ecs {

class IPackedIdSource {
 public:
  virtual ~IPackedIdSource() = default;
  virtual std::optional<PackedId> GetPackedId() const = 0;
};

template <class TId>
concept PackedIdComponent = requires(const TId& c) { PackedId(c.id); };

template <PackedIdComponent TId>
class EntityPackedIdSource : public engine::Behaviour, public IPackedIdSource {
 public:
  /// None when the object has no EntityBehaviour, or its entity is gone or has no id component.
  std::optional<PackedId> GetPackedId() const override {
    EntityBehaviour* b = entity_.get();
    if (!b || !EntityWorldHost::IsAlive(b->GetEntityRef())) return std::nullopt;
    bool exists = false;
    const TId& id = EntityWorldHost::TryGetComponentValue<TId>(b->GetEntityRef(), exists);
    if (!exists) return std::nullopt;
    return PackedId(id.id);
  }

 protected:
  void Awake() override { entity_ = GetComponent<EntityBehaviour>(); }

 private:
  engine::Ref<EntityBehaviour> entity_;
};

struct PackedIdLookup {
  static constexpr const char* kNoIdFormat = "PackedIdLookup: '{0}' has an id source that gave no id";

  /// The answer of the source on the component's object; none without one (or without a component).
  static std::optional<PackedId> FromComponent(const engine::Ref<engine::Component>& component);
  /// The same for an object; a source that answers none is logged with the object as context.
  static std::optional<PackedId> FromGameObject(const engine::Ref<engine::GameObject>& go);
  /// The object's source, or null.
  static const IPackedIdSource* FindSource(const engine::GameObject* go);
};

}  // namespace kestrel::ecs
