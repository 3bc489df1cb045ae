#pragma once
// The list of entity system types, by explicit registration. Start-up code
// registers every system type once, with its ordering rules, before the first
// entity world is built:
//
//   EntitySystemTypes::Register<MoveSystem>();
//   EntitySystemTypes::Register<DamageSystem>().After<MoveSystem>();
//   EntitySystemTypes::Register<CullSystem>().Before<DamageSystem>();
//
// The first world fixes the list: registration order, then the ordering rules
// (a depth-first post-order, so a type follows the types it must come after).
// A rule naming an unregistered type is logged and ignored; a cycle makes
// every world construction fail with SystemOrderCycleError. A type that cannot
// be default-constructed (an abstract base) keeps its position and index but
// gets no system.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace kestrel::ecs {

template <class... T>
class EntitySystem;
/// Gives a system built as exactly S its inlined group walk (defined with EntitySystem).
template <class S>
void AttachGroupRunner(S& system);

struct SystemTypeInfo {
  std::type_index type;
  std::string name;
  /// Empty for a type without a public parameterless constructor.
  std::function<std::unique_ptr<EntitySystem<>>()> factory;
  std::vector<std::type_index> before;  // this type runs before these
  std::vector<std::type_index> after;   // this type runs after these
};

class EntitySystemTypes {
 public:
  class Registration {
   public:
    explicit Registration(SystemTypeInfo* info) : info_(info) {}
    template <class X>
    Registration& Before() {
      if (info_) info_->before.emplace_back(typeid(X));
      return *this;
    }
    template <class X>
    Registration& After() {
      if (info_) info_->after.emplace_back(typeid(X));
      return *this;
    }

   private:
    SystemTypeInfo* info_;
  };

  /// Adds a system type (derived from EntitySystem<>). Registering a type twice
  /// adds rules to the first registration; registering after the list is fixed is an error.
  template <class S>
  static Registration Register() {
    static_assert(std::is_base_of_v<EntitySystem<>, S>, "system types derive from EntitySystem<>");
    std::function<std::unique_ptr<EntitySystem<>>()> factory;
    if constexpr (!std::is_abstract_v<S> && std::is_default_constructible_v<S>)
      factory = [] {
        auto* system = new S();
        AttachGroupRunner(*system);
        return std::unique_ptr<EntitySystem<>>(system);
      };
    return Registration(Add(typeid(S), std::move(factory)));
  }

  /// The ordered list; fixes it on first call. Throws SystemOrderCycleError on a cycle (on every call).
  static const std::vector<const SystemTypeInfo*>& Ordered();
  static bool Fixed();
  /// Forgets every registration and the fixed order, so that a new list can
  /// be registered (a client restart, each test). Worlds built earlier keep
  /// the systems they made.
  static void Reset();

 private:
  static SystemTypeInfo* Add(std::type_index type, std::function<std::unique_ptr<EntitySystem<>>()> factory);
};

}  // namespace kestrel::ecs
