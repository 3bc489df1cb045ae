#pragma once
// Named messages sent to an object (SendMessage) or to an object and its
// parents (SendMessageUpwards). On each object, every component method
// registered under the name (MessageMethods) is called, and every active
// behaviour that implements IMessageReceiver is offered the message. A message
// that must be received and reaches no handler is an error in the log.
// The clips' animation events arrive this way (see AnimationEvents.h), their
// event as the argument. Main thread only.
//
//   MessageMethods::Register<Door>("Open", &Door::Open);           // void()
//   MessageMethods::Register<Door>("SetSpeed", &Door::SetSpeed);   // void(float)

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/AnimationClip.h"
#include "engine/GameObject.h"

namespace kestrel::engine {

class IMessageReceiver {
 public:
  virtual ~IMessageReceiver() = default;
  /// True when the receiver handled the message.
  virtual bool OnMessage(const std::string& name, const std::any& argument) = 0;
};

enum class SendMessageOptions { kRequireReceiver = 0, kDontRequireReceiver = 1 };

/// Component methods by message name. A method takes nothing, a float, an int, a
/// text (std::string_view or const std::string&) or the animation event itself;
/// the argument given to it is the message's argument of that type, or the
/// matching parameter of an animation event (a missing one: zero, empty).
/// Methods are registered at start-up, before any message is sent.
class MessageMethods {
 public:
  using Call = std::function<void(Component&, const std::any&)>;

  template <class T, class R, class... A>
  static void Register(std::string name, R (T::*method)(A...)) {
    static_assert(sizeof...(A) <= 1, "a message method takes at most one argument");
    Add(std::move(name), &IsInstance<T>, [method](Component& c, const std::any& argument) {
      T& self = static_cast<T&>(c);
      if constexpr (sizeof...(A) == 0) {
        (void)argument;
        (self.*method)();
      } else {
        (self.*method)(ArgumentOf<std::remove_cvref_t<A>...>::Get(argument));
      }
    });
  }

  /// Calls the methods registered under `name` that `component` has; returns how many.
  static int Invoke(Component& component, const std::string& name, const std::any& argument);
  static bool Has(std::string_view name);

  /// The argument as a method's parameter type V (float, int, texts, AnimationEvent).
  template <class V>
  struct ArgumentOf;

 private:
  template <class T>
  static bool IsInstance(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
  }
  static void Add(std::string name, bool (*isInstance)(const Component*), Call call);
};

template <>
struct MessageMethods::ArgumentOf<float> {
  static float Get(const std::any& argument);
};
template <>
struct MessageMethods::ArgumentOf<int> {
  static int Get(const std::any& argument);
};
template <>
struct MessageMethods::ArgumentOf<std::string> {
  static const std::string& Get(const std::any& argument);
};
template <>
struct MessageMethods::ArgumentOf<std::string_view> {
  static std::string_view Get(const std::any& argument);
};
template <>
struct MessageMethods::ArgumentOf<AnimationEvent> {
  static const AnimationEvent& Get(const std::any& argument);
};

/// Offers the message to the object's own components; returns how many handled it.
int SendMessage(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                SendMessageOptions options = SendMessageOptions::kRequireReceiver);

/// Offers the message to the receivers on the object, then on each parent up to the root;
/// returns how many handled it.
int SendMessageUpwards(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                       SendMessageOptions options = SendMessageOptions::kRequireReceiver);

}  // namespace kestrel::engine
