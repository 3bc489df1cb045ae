#pragma once
// One object per type: the map answers the object filed under a type as that
// type. Filing under a type an object of another one is allowed; asking for
// it then raises InvalidCastError, as a wrong cast would. Main thread only.

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "core/CollectionErrors.h"
#include "core/TypeName.h"

namespace kestrel {

class TypeMap {
 public:
  /// Files the object under its own type (replacing what was there).
  template <class T>
  void Set(std::shared_ptr<T> object) {
    objects_.insert_or_assign(std::type_index(typeid(T)), std::any(std::move(object)));
  }
  /// Files an object (held as a shared pointer of its own type) under another type.
  void SetAs(std::type_index type, std::any object) { objects_.insert_or_assign(type, std::move(object)); }
  void Remove(std::type_index type) { objects_.erase(type); }
  size_t Count() const { return objects_.size(); }

  /// Null when nothing is filed under T; an entry that is not a T raises InvalidCastError.
  template <class T>
  std::shared_ptr<T> Get() const {
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    if (const auto* object = std::any_cast<std::shared_ptr<T>>(&it->second)) return *object;
    throw InvalidCastError("TypeMap: the object filed under " + TypeName<T>() + " is not one");
  }

 private:
  std::unordered_map<std::type_index, std::any> objects_;
};

}  // namespace kestrel
