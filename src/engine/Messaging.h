#pragma once
// Named messages sent to an object and its parents: every behaviour in that
// chain that implements IMessageReceiver is offered the message, and the
// ones that handle it say so. A message that must be received and reaches no
// handler is an error in the log. Main thread only.

#include <any>
#include <string>

#include "engine/GameObject.h"

namespace kestrel::engine {

class IMessageReceiver {
 public:
  virtual ~IMessageReceiver() = default;
  /// True when the receiver handled the message.
  virtual bool OnMessage(const std::string& name, const std::any& argument) = 0;
};

enum class SendMessageOptions { kRequireReceiver = 0, kDontRequireReceiver = 1 };

/// Offers the message to the receivers on the object, then on each parent up to the root;
/// returns how many handled it.
int SendMessageUpwards(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                       SendMessageOptions options = SendMessageOptions::kRequireReceiver);

}  // namespace kestrel::engine
