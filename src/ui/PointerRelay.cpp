#include "ui/PointerRelay.h"

#include "core/CollectionErrors.h"
#include "core/Log.h"

namespace kestrel::ui {

void PointerRelay::Bind(engine::Ref<PointerEventListener> listener) {
  if (!listener) throw ArgumentNullError("PointerRelay::Bind: listener");
  if (listener_) throw InvalidOperationError("PointerRelay::Bind: already bound to a live listener");
  listener_ = listener;
  downToken_ = listener->AddDownHandler([this](engine::PointerEventData& e) {
    if (moved.listenerCount() > 0) moved.Invoke(e.pressPosition);
  });
  dragToken_ = listener->AddDragHandler([this](engine::PointerEventData& e) {
    if (moved.listenerCount() > 0) moved.Invoke(e.position);
  });
}

void PointerRelay::Unbind() {
  if (listener_) {
    listener_->RemoveDownHandler(downToken_);
    listener_->RemoveDragHandler(dragToken_);
  }
  listener_ = nullptr;
}

void ObjectRegistry::Set(const std::string& name, engine::Object* object) {
  if (!object) {
    Log::ErrorFormat("object registry: no object given for '{0}'", name);
    return;
  }
  objects_[name] = engine::Ref<engine::Object>(object);
}

void ObjectRegistry::Set(const std::string& name, const engine::Ref<engine::Object>& object) {
  // Live slots never have generation 0, so only a handle that named nothing has it.
  if (object.slotGeneration() == 0) {
    Log::ErrorFormat("object registry: no object given for '{0}'", name);
    return;
  }
  objects_[name] = object;
}

void ObjectRegistry::Remove(const std::string& name) { objects_.erase(name); }

engine::Ref<engine::Object> ObjectRegistry::Get(const std::string& name) const {
  auto it = objects_.find(name);
  return it == objects_.end() ? engine::Ref<engine::Object>() : it->second;
}

}  // namespace kestrel::ui
