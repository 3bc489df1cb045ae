#pragma once
// A key-to-value bag of loosely typed values (the application event queue
// keeps its shared settings here). Get<T> answers the default for a missing
// key, an empty value for a stored empty one, and raises InvalidCastError for
// a value of another type.

#include <any>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/CollectionErrors.h"

namespace kestrel {

class PropertyBag {
 public:
  void Set(const std::string& key, std::any value) { values_.insert_or_assign(key, std::move(value)); }
  void Remove(const std::string& key) { values_.erase(key); }
  bool Contains(const std::string& key) const { return values_.count(key) != 0; }
  size_t Count() const { return values_.size(); }

  template <class T>
  T Get(const std::string& key, T defaultValue = T()) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (!it->second.has_value()) return T();
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    throw InvalidCastError("PropertyBag: value of '" + key + "' is not of the requested type");
  }

  /// The value of the key when it holds a T; otherwise T's zero value (for an optional T: none).
  template <class T>
  T TryGetValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return T();
    if (const T* value = std::any_cast<T>(&it->second)) return *value;
    return T();
  }
  /// The object of the key when it holds a T (kept as a shared pointer); otherwise null.
  template <class T>
  std::shared_ptr<T> TryGet(const std::string& key) const {
    return TryGetValue<std::shared_ptr<T>>(key);
  }

 private:
  std::unordered_map<std::string, std::any> values_;
};

}  // namespace kestrel
