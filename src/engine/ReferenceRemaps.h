#pragma once
// The reference fields a file gave a component point into the tree the file
// was read into. Instantiating that tree (a prefab asset's copy) copies the
// fields as they are, so each registered field is taken into the copy's own
// objects after the copy is made; a target outside the copied tree stays.

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace kestrel::engine {

class ReferenceRemaps {
 public:
  using Remap = std::function<void(Component&, const CloneMap&)>;
  /// One remap per type and field; a later one for the same field replaces it.
  static void Add(std::type_index type, const std::string& field, Remap remap);
  /// Runs the remaps registered for the component's own type.
  static void Apply(Component& component, const CloneMap& map);

  /// A member reference of T, taken into the copy under the field's name.
  template <class T, class R>
  static void Member(const std::string& field, Ref<R> T::*member) {
    Add(typeid(T), field, [member](Component& c, const CloneMap& map) {
      if (T* o = dynamic_cast<T*>(&c)) o->*member = map.Remap(o->*member);
    });
  }
  /// A list of references of T (declared on T or a base B), each taken into the copy.
  template <class T, class R, class B>
  static void List(const std::string& field, std::vector<Ref<R>> B::*member) {
    Add(typeid(T), field, [member](Component& c, const CloneMap& map) {
      if (T* o = dynamic_cast<T*>(&c)) {
        for (Ref<R>& r : o->*member) r = map.Remap(r);
      }
    });
  }
};

}  // namespace kestrel::engine
