#pragma once
// Turns a predicate on view ids into a predicate on view objects, for view
// commands applied by the view service, which only knows view objects. The id
// of a view's class comes from a lookup that the interface layer installs at
// start-up; a class without id answers kNoViewId.

#include <functional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace kestrel {

class ViewIdNotFoundException : public std::runtime_error {
 public:
  explicit ViewIdNotFoundException(int id) : std::runtime_error("no view id for the view's class: " + std::to_string(id)) {}
};

class ViewFilter {
 public:
  static constexpr int kNoViewId = -2147483647 - 1;
  using IdPredicate = std::function<bool(int)>;
  using IdLookup = std::function<int(std::type_index)>;

  explicit ViewFilter(IdPredicate predicate) : predicate_(std::move(predicate)) {}

  /// Installs the class-to-id lookup (empty: every class is without id).
  static void SetIdLookup(IdLookup lookup);
  static int LookupId(std::type_index viewClass);

  /// A class without id passes; otherwise the id predicate decides.
  bool Lenient(std::type_index viewClass) const;
  /// A class without id raises ViewIdNotFoundException.
  bool Strict(std::type_index viewClass) const;

  /// The lenient test over view objects of type T (their dynamic class); an
  /// empty predicate gives an empty result.
  template <class T>
  static std::function<bool(const T&)> ToViewFilter(IdPredicate predicate) {
    if (!predicate) return {};
    return [filter = ViewFilter(std::move(predicate))](const T& view) { return filter.Lenient(typeid(view)); };
  }

 private:
  IdPredicate predicate_;
};

}  // namespace kestrel
