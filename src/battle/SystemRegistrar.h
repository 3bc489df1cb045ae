#pragma once
// A behaviour that registers its system object with the running battle's
// context while it is enabled, under the system's type.

#include <typeindex>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "ecs/EntityBehaviour.h"

namespace kestrel::battle {

template <class T>
class SystemRegistrar : public ecs::EcsBehaviour<T> {
 protected:
  void OnEnable() override {
    if (BattleContext* context = ActiveBattle::GetContext()) context->AddSystem(typeid(T), this->component);
  }
  void OnDisable() override {
    if (BattleContext* context = ActiveBattle::GetContext()) context->RemoveSystem(typeid(T));
  }
};

}  // namespace kestrel::battle
