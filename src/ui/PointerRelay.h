#pragma once
// Turns the press and drag events of one interface element into one position
// event (press position on press, current position while dragging); and a
// name-to-object registry for the scripts.

#include <functional>
#include <map>
#include <string>

#include "engine/Object.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class PointerRelay {
 public:
  PointerRelay() = default;
  ~PointerRelay() { Unbind(); }
  PointerRelay(const PointerRelay&) = delete;
  PointerRelay& operator=(const PointerRelay&) = delete;

  /// A missing listener raises ArgumentNullError; binding while bound to a live one
  /// raises InvalidOperationError.
  void Bind(engine::Ref<PointerEventListener> listener);
  void Unbind();
  engine::Ref<PointerEventListener> listener() const { return listener_; }

  engine::UiEvent<engine::Vector2> moved;

 private:
  engine::Ref<PointerEventListener> listener_;
  int downToken_ = 0, dragToken_ = 0;
};

class ObjectRegistry {
 public:
  /// A null object is logged and stored nothing; a destroyed one is stored.
  void Set(const std::string& name, engine::Object* object);
  /// The same through a handle: one that never named an object is the null
  /// one; a handle whose object is destroyed is stored.
  void Set(const std::string& name, const engine::Ref<engine::Object>& object);
  void Remove(const std::string& name);
  /// The object under the name (null when missing or destroyed).
  engine::Ref<engine::Object> Get(const std::string& name) const;
  bool Contains(const std::string& name) const { return objects_.count(name) != 0; }

 private:
  std::map<std::string, engine::Ref<engine::Object>> objects_;
};

}  // namespace kestrel::ui
