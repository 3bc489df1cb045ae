/*
 * Resolves a scene object to a packed id by finding the component that implements the source
 * interface and asking it for its current answer.
 */
#include "ecs/PackedIdSource.h"

#include "core/Log.h"

namespace kestrel::ecs {

const IPackedIdSource* PackedIdLookup::FindSource(const engine::GameObject* go) {
  if (!engine::IsAlive(go)) return nullptr;
  // The cast crosses from the component to its interface; a null search result stays null.
  return dynamic_cast<const IPackedIdSource*>(go->FindComponent(&engine::GameObject::IsA<IPackedIdSource>));
}

std::optional<PackedId> PackedIdLookup::FromComponent(const engine::Ref<engine::Component>& component) {
  if (!component) return std::nullopt;
  const IPackedIdSource* source = FindSource(component->gameObject().get());
  return source ? source->GetPackedId() : std::nullopt;
}

std::optional<PackedId> PackedIdLookup::FromGameObject(const engine::Ref<engine::GameObject>& go) {
  const IPackedIdSource* source = FindSource(go.get());
  if (!source) return std::nullopt;
  std::optional<PackedId> id = source->GetPackedId();
  // Having no source is silent; FromComponent logs in neither case.
  if (!id) Log::ErrorFormatWithContext(go.get(), kNoIdFormat, go->name());
  return id;
}

}  // namespace kestrel::ecs
