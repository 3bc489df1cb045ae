/*
 * Delivers a named message to components along two routes: a process-wide table of registered
 * methods and the IMessageReceiver interface. Both send functions hand objects to SendToObject,
 * which counts the handlers that took the message, and ReportUnhandled judges the total. The
 * ArgumentOf readers turn the type-erased argument into what a method's parameter needs, looking
 * for an animation event first. The table must be filled before sending, since Invoke iterates it
 * while handlers run.
 */
#include "engine/Messaging.h"

#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Debug.h"
#include "engine/Transform.h"

namespace kestrel::engine {

namespace {

struct Method {
  // Tested before `call`, whose static_cast to the registered class relies on it.
  bool (*isInstance)(const Component*);
  MessageMethods::Call call;
};

// With is_transparent here and std::equal_to<> in the map, find takes a string_view without
// building a std::string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::unordered_map<std::string, std::vector<Method>, NameHash, std::equal_to<>>& Methods() {
  // Built on first use, so registrations made during static initialisation find it ready.
  static std::unordered_map<std::string, std::vector<Method>, NameHash, std::equal_to<>> methods;
  return methods;
}

const AnimationEvent* EventOf(const std::any& argument) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing.
  if (const auto* e = std::any_cast<const AnimationEvent*>(&argument)) return *e;
  return nullptr;
}

/// The object's own components that take the message; `alive` guards against handlers that destroy them.
int SendToObject(GameObject& object, const std::string& name, const std::any& argument) {
  const bool methods = MessageMethods::Has(name);
  int handled = 0;
  for (const Ref<Component>& c : object.GetAllComponents()) {
    if (!c) continue;
    auto* behaviour = dynamic_cast<Behaviour*>(c.get());
    if (behaviour && !behaviour->isActiveAndEnabled()) continue;
    // One component can count twice: one registered method plus an OnMessage that returns true
    // adds 2.
    if (methods) handled += MessageMethods::Invoke(*c, name, argument);
    // The method just invoked may have destroyed the component; its handle then reads null.
    if (!c) continue;
    if (auto* receiver = dynamic_cast<IMessageReceiver*>(c.get()); receiver && receiver->OnMessage(name, argument))
      ++handled;
  }
  return handled;
}

void ReportUnhandled(int handled, const std::string& name, SendMessageOptions options, const GameObject* object) {
  if (handled == 0 && options == SendMessageOptions::kRequireReceiver)
    Debug::LogError("SendMessage " + name + " has no receiver!", object);
}

}  // namespace

void MessageMethods::Add(std::string name, bool (*isInstance)(const Component*), Call call) {
  // Entries append, so a method registered twice under a name is called twice.
  Methods()[std::move(name)].push_back({isInstance, std::move(call)});
}

bool MessageMethods::Has(std::string_view name) { return Methods().find(name) != Methods().end(); }

int MessageMethods::Invoke(Component& component, const std::string& name, const std::any& argument) {
  auto it = Methods().find(name);
  if (it == Methods().end()) return 0;
  int called = 0;
  for (const Method& m : it->second) {
    if (!m.isInstance(&component)) continue;
    m.call(component, argument);
    ++called;
  }
  return called;
}

float MessageMethods::ArgumentOf<float>::Get(const std::any& argument) {
  if (const AnimationEvent* e = EventOf(argument)) return e->floatParameter;
  if (const auto* f = std::any_cast<float>(&argument)) return *f;
  if (const auto* d = std::any_cast<double>(&argument)) return static_cast<float>(*d);
  // any_cast does not convert, so an int 3 needs its own line to arrive as 3.0f.
  if (const auto* i = std::any_cast<int>(&argument)) return static_cast<float>(*i);
  return 0.0f;
}

int MessageMethods::ArgumentOf<int>::Get(const std::any& argument) {
  if (const AnimationEvent* e = EventOf(argument)) return e->intParameter;
  if (const auto* i = std::any_cast<int>(&argument)) return *i;
  return 0;
}

// The reference points into the event, the argument or the static empty string, so it must not
// outlive them.
const std::string& MessageMethods::ArgumentOf<std::string>::Get(const std::any& argument) {
  static const std::string empty;
  if (const AnimationEvent* e = EventOf(argument)) return e->stringParameter;
  if (const auto* s = std::any_cast<std::string>(&argument)) return *s;
  return empty;
}

std::string_view MessageMethods::ArgumentOf<std::string_view>::Get(const std::any& argument) {
  // A string literal sits in std::any as const char*; a null one becomes empty text.
  if (const auto* s = std::any_cast<const char*>(&argument)) return *s ? *s : "";
  if (const auto* v = std::any_cast<std::string_view>(&argument)) return *v;
  return ArgumentOf<std::string>::Get(argument);
}

const AnimationEvent& MessageMethods::ArgumentOf<AnimationEvent>::Get(const std::any& argument) {
  static const AnimationEvent none;
  const AnimationEvent* e = EventOf(argument);
  return e ? *e : none;
}

int SendMessage(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                SendMessageOptions options) {
  // A null object counts as no receiver, so it can still log the error.
  int handled = object ? SendToObject(*object, name, argument) : 0;
  ReportUnhandled(handled, name, options, object.get());
  return handled;
}

int SendMessageUpwards(const Ref<GameObject>& object, const std::string& name, const std::any& argument,
                       SendMessageOptions options) {
  int handled = 0;
  for (Ref<Transform> t = object ? object->transform() : nullptr; t; t = t->parent())
    handled += SendToObject(*t->gameObject(), name, argument);
  // Judged once after the whole walk: a single taker on the object or a parent is enough.
  ReportUnhandled(handled, name, options, object.get());
  return handled;
}

}  // namespace kestrel::engine
