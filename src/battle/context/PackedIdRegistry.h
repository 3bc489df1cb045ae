#pragma once
// The typed lookup of battle objects by packed id for message handlers, item
// controllers and action states: the running battle's world-object registry
// answers the id, the type is checked, and every miss is logged (an object of
// another type with the type asked for; an unknown id with its four parts) and
// answered with null, so a handler can skip a message whose object is gone or
// not what it expected. Without a running battle every id is unknown. Main
// thread only.

#include <string>
#include <typeinfo>

#include "battle/context/BattleObjects.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

class PackedIdRegistry {
 public:
  template <class T>
  static T* Get(ecs::PackedId id) {
    IWorldObject* object = Find(id);
    if (!object) {
      LogUnknown(id);
      return nullptr;
    }
    if (T* typed = dynamic_cast<T*>(object)) return typed;
    LogWrongType(typeid(T), *object);
    return nullptr;
  }

  /// The running battle's object of the id, or null.
  static IWorldObject* Find(ecs::PackedId id);

 private:
  static void LogUnknown(ecs::PackedId id);
  static void LogWrongType(const std::type_info& wanted, const IWorldObject& found);
};

}  // namespace kestrel::battle
