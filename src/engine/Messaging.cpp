#include "engine/Messaging.h"

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Transform.h"

namespace kestrel::engine {

int SendMessageUpwards(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                       SendMessageOptions options) {
  int handled = 0;
  for (Ref<Transform> t = object ? object->transform() : nullptr; t; t = t->parent()) {
    for (const Ref<Component>& c : t->gameObject()->GetComponents<Component>()) {
      auto* receiver = dynamic_cast<IMessageReceiver*>(c.get());
      auto* behaviour = dynamic_cast<Behaviour*>(c.get());
      if (!receiver || (behaviour && !behaviour->isActiveAndEnabled())) continue;
      if (receiver->OnMessage(name, argument)) ++handled;
    }
  }
  if (handled == 0 && options == SendMessageOptions::kRequireReceiver) {
    Debug::LogError("SendMessage " + name + " has no receiver!");
  }
  return handled;
}

}  // namespace kestrel::engine
