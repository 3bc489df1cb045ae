#pragma once
// Marks with which an entity component type names a related component type.
// The component type registry reads them from a type's declaration list: a
// "from" mark adds a link from the named type to the marked type, a "to" mark
// one from the marked type to the named type. A named type that is no known
// component type is the registry's to report.

#include <typeindex>
#include <typeinfo>

namespace kestrel {

class ComponentLinkFromAttribute {
 public:
  explicit ComponentLinkFromAttribute(std::type_index type) : type_(type) {}
  template <class T>
  static ComponentLinkFromAttribute Of() {
    return ComponentLinkFromAttribute(typeid(T));
  }
  std::type_index GetLinkedType() const { return type_; }

 private:
  std::type_index type_;
};

class ComponentLinkToAttribute {
 public:
  explicit ComponentLinkToAttribute(std::type_index type) : type_(type) {}
  template <class T>
  static ComponentLinkToAttribute Of() {
    return ComponentLinkToAttribute(typeid(T));
  }
  std::type_index GetLinkedType() const { return type_; }

 private:
  std::type_index type_;
};

}  // namespace kestrel
