/*
 * Turns JSON text into animator controllers and stand-alone clips, and hooks both into resource
 * loading. Parse reads the parameters first and then hands each layer to ReadLayer, which adds
 * states, their clips and behaviours, and last the transitions. The small readers throw on a value
 * of the wrong type, and Parse and ParseClip catch that, log it with the source name and return
 * null, so a half-built object does not get out. Behaviour types are looked up in a shared
 * registry while parsing, so they must be registered before a controller that names them is
 * loaded.
 */
#include "engine/AnimatorControllerFile.h"

#include <cmath>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnimationClip.h"
#include "engine/AnimatorController.h"
#include "engine/AssetBundle.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"

namespace kestrel::engine {

namespace {
using Json = nlohmann::json;

// Raised for content that is valid JSON but not acceptable here. It derives from std::exception,
// so one catch in each parser also covers JSON syntax errors and the out_of_range of
// AnimatorController.
struct Bad : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing key and an explicit null look the same to callers, since both give a null value. The
// result is a reference into the document or to the static null, so it must not outlive the
// document.
const Json& Member(const Json& object, const char* key) {
  static const Json null;
  auto it = object.find(key);
  return it == object.end() ? null : *it;
}

std::string Text(const Json& object, const char* key, std::string fallback = {}) {
  const Json& v = Member(object, key);
  // The fallback replaces only a missing or null value; an empty text in the file is returned as
  // it is.
  if (v.is_null()) return fallback;
  if (!v.is_string()) throw Bad(std::string("\"") + key + "\" is not a text");
  return v.get<std::string>();
}

float Number(const Json& object, const char* key, float fallback) {
  const Json& v = Member(object, key);
  if (v.is_null()) return fallback;
  if (!v.is_number()) throw Bad(std::string("\"") + key + "\" is not a number");
  return v.get<float>();
}

bool Flag(const Json& object, const char* key, bool fallback) {
  const Json& v = Member(object, key);
  if (v.is_null()) return fallback;
  if (!v.is_boolean()) throw Bad(std::string("\"") + key + "\" is not true or false");
  return v.get<bool>();
}

const Json& List(const Json& object, const char* key) {
  // Static because callers loop over the returned reference, which a local array would leave
  // dangling.
  static const Json empty = Json::array();
  const Json& v = Member(object, key);
  if (v.is_null()) return empty;
  if (!v.is_array()) throw Bad(std::string("\"") + key + "\" is not a list");
  return v;
}

// Returns its argument so that the check can sit inside a call, as Parse does for layers.
const Json& Entry(const Json& v, const char* what) {
  if (!v.is_object()) throw Bad(std::string("a ") + what + " is not an object");
  return v;
}

/// A clip's "events": [{"time", "function", "string", "float", "int"}], each with a function name.
void ReadEvents(AnimationClip& clip, const Json& object, size_t& entries) {
  for (const Json& e : List(object, "events")) {
    Entry(e, "clip event");
    // The counter belongs to the caller, so a controller's events draw on the same budget as its
    // parameters, states, behaviours and transitions. Exactly kMaxEntries are accepted; the next
    // one throws.
    if (++entries > AnimatorControllerFile::kMaxEntries) throw Bad("too many entries");
    AnimationEvent event;
    event.time = Number(e, "time", 0.0f);
    // The finite test is needed besides the sign test because a number such as 1e39 is too big for
    // a float and would otherwise pass as infinity.
    if (!std::isfinite(event.time) || event.time < 0) throw Bad("an event's time is below 0");
    event.functionName = Text(e, "function");
    if (event.functionName.empty()) throw Bad("an event names no function");
    event.stringParameter = Text(e, "string");
    event.floatParameter = Number(e, "float", 0.0f);
    const float whole = Number(e, "int", 0.0f);
    // The bound is the largest float below 2^31, where floats lie 128 apart, so the cast that
    // follows cannot overflow. 2.5 fails the first test; 2147483647 rounds up to 2147483648 as a
    // float and fails the second.
    if (whole != std::trunc(whole) || std::fabs(whole) > 2147483520.0f) throw Bad("an event's int is not a whole number");
    event.intParameter = static_cast<int>(whole);
    clip.AddEvent(std::move(event));
  }
}

// Names match exactly, case included, so "Float" is refused while "float" is accepted.
AnimatorControllerParameterType ParameterType(const std::string& name) {
  static const std::unordered_map<std::string, AnimatorControllerParameterType> types{
      {"float", AnimatorControllerParameterType::Float},
      {"int", AnimatorControllerParameterType::Int},
      {"bool", AnimatorControllerParameterType::Bool},
      {"trigger", AnimatorControllerParameterType::Trigger}};
  auto it = types.find(name);
  if (it == types.end()) throw Bad("unknown parameter type \"" + name + "\"");
  return it->second;
}

AnimatorConditionMode ConditionMode(const std::string& name) {
  static const std::unordered_map<std::string, AnimatorConditionMode> modes{
      {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
      {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
      {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
  auto it = modes.find(name);
  if (it == modes.end()) throw Bad("unknown condition mode \"" + name + "\"");
  return it->second;
}

// A function-local static is built on first use, so registrations made from other files' static
// initialisers find a constructed map.
std::unordered_map<std::string, StateBehaviourTypes::Factory>& BehaviourTypes() {
  static std::unordered_map<std::string, StateBehaviourTypes::Factory> types;
  return types;
}

/// A state's behaviours: each entry's fields are kept, so that every animator makes its own from them.
void ReadBehaviours(AnimatorState& state, const Json& s, size_t& entries) {
  for (const Json& b : List(s, "behaviours")) {
    Entry(b, "state behaviour");
    if (++entries > AnimatorControllerFile::kMaxEntries) throw Bad("too many entries");
    const std::string type = Text(b, "type");
    const StateBehaviourTypes::Factory* make = StateBehaviourTypes::Find(type);
    if (!make) throw Bad("state \"" + state.name + "\" has a behaviour of unknown type \"" + type + "\"");
    // Copied out of the document, which is gone once Parse returns, and shared by the factory
    // stored below for as long as that factory exists.
    auto fields = std::make_shared<const Json>(Member(b, "fields"));
    if (!fields->is_null() && !fields->is_object()) throw Bad("a behaviour's fields are not an object");
    // A trial instance is made and dropped at once, so a type that refuses its fields fails the
    // load instead of handing an animator a null behaviour later.
    if (!(*make)(FieldValue(fields.get()))) throw Bad("state \"" + state.name + "\" refuses its " + type);
    // Captures the factory by value: registering the type name again later does not change states
    // already loaded.
    state.behaviours.push_back([make = *make, fields] { return make(FieldValue(fields.get())); });
  }
}

void ReadLayer(AnimatorController& controller, const Json& layer, size_t& entries) {
  // The weight has no effect on the first layer, which AddLayer sets to 1.
  const int index = controller.AddLayer(Text(layer, "name", "Base Layer"), Number(layer, "weight", 0.0f));
  controller.SetLayerIKPass(index, Flag(layer, "ikPass", false));
  // Maps names to indices for the transitions, which are read after all states and so may refer to
  // states in either direction. A repeated name would make that lookup ambiguous and is refused.
  std::unordered_map<std::string, int> states;
  for (const Json& s : List(layer, "states")) {
    Entry(s, "state");
    if (++entries > AnimatorControllerFile::kMaxEntries) throw Bad("too many entries");
    const std::string name = Text(s, "name");
    if (name.empty()) throw Bad("a state has no name");
    if (states.count(name)) throw Bad("state \"" + name + "\" is named twice");
    std::shared_ptr<AnimationClip> clip;
    const Json& c = Member(s, "clip");
    if (!c.is_null()) {
      Entry(c, "clip");
      clip = AnimationClip::Create(Text(c, "name", name), Number(c, "length", 1.0f), Flag(c, "loop", false));
      ReadEvents(*clip, c, entries);
    }
    states[name] = controller.AddState(index, name, clip, Number(s, "speed", 1.0f));
    // The reference is used for this call only, because the next AddState may move the states.
    ReadBehaviours(controller.MutableState(index, states[name]), s, entries);
  }
  auto state = [&](const std::string& name) {
    auto it = states.find(name);
    if (it == states.end()) throw Bad("no state \"" + name + "\"");
    return it->second;
  };
  const std::string fallback = Text(layer, "default");
  // Without a "default", the first state added stays the default.
  if (!fallback.empty()) controller.SetDefaultState(index, state(fallback));
  for (const Json& t : List(layer, "transitions")) {
    Entry(t, "transition");
    if (++entries > AnimatorControllerFile::kMaxEntries) throw Bad("too many entries");
    const std::string from = Text(t, "from", "any");
    // "any" as the source, also assumed when "from" is missing, becomes -1 and is not looked up as
    // a state name. The returned reference holds until the next transition is added, so the
    // remaining fields are filled in within this pass.
    AnimatorStateTransition& transition = controller.AddTransition(
        index, from == "any" ? -1 : state(from), state(Text(t, "to")), Number(t, "duration", 0.25f),
        Flag(t, "fixed", true));
    transition.offset = Number(t, "offset", 0.0f);
    // Giving the key is what turns the exit time on, so an "exitTime" of 0 still counts.
    if (!Member(t, "exitTime").is_null()) {
      transition.hasExitTime = true;
      transition.exitTime = Number(t, "exitTime", 1.0f);
    }
    transition.canTransitionToSelf = Flag(t, "toSelf", true);
    for (const Json& c : List(t, "conditions")) {
      Entry(c, "condition");
      transition.AddCondition(ConditionMode(Text(c, "mode", "if")), Number(c, "threshold", 0.0f),
                              Text(c, "parameter"));
    }
  }
}
}  // namespace

std::unique_ptr<AnimatorController> AnimatorControllerFile::Parse(std::string_view bytes, std::string_view source) {
  try {
    const Json root = Json::parse(bytes.begin(), bytes.end());
    if (!root.is_object()) throw Bad("not an object");
    if (Text(root, "kind") != kKind) throw Bad(std::string("its kind is not \"") + kKind + "\"");
    auto controller = std::make_unique<AnimatorController>(Text(root, "name", std::string(source)));
    size_t entries = 0;
    for (const Json& p : List(root, "parameters")) {
      Entry(p, "parameter");
      if (++entries > kMaxEntries) throw Bad("too many entries");
      const std::string name = Text(p, "name");
      if (name.empty()) throw Bad("a parameter has no name");
      const AnimatorControllerParameterType type = ParameterType(Text(p, "type", "float"));
      const Json& d = Member(p, "default");
      float value = 0;
      // Lets a bool parameter be written as true or false: true becomes 1, which AddParameter
      // turns back into a true default. Other values must be numbers, and a missing one gives 0.
      if (d.is_boolean()) {
        value = d.get<bool>() ? 1.0f : 0.0f;
      } else {
        value = Number(p, "default", 0.0f);
      }
      // A repeated name is logged by AddParameter and skipped; loading goes on with the first one.
      controller->AddParameter(name, type, value);
    }
    for (const Json& layer : List(root, "layers")) ReadLayer(*controller, Entry(layer, "layer"), entries);
    return controller;
  } catch (const std::exception& e) {
    Debug::LogError("animator controller " + std::string(source) + ": " + e.what());
    return nullptr;
  }
}

std::unique_ptr<AnimationClip> AnimatorControllerFile::ParseClip(std::string_view bytes, std::string_view source) {
  try {
    const Json root = Json::parse(bytes.begin(), bytes.end());
    if (!root.is_object()) throw Bad("not an object");
    if (Text(root, "kind") != kClipKind) throw Bad(std::string("its kind is not \"") + kClipKind + "\"");
    const float length = Number(root, "length", 1.0f);
    // Written as a negation so that a NaN length would be refused too.
    if (!(length > 0)) throw Bad("its length is not above 0");
    auto clip = std::make_unique<AnimationClip>(Text(root, "name", std::string(source)), length, Flag(root, "loop", false));
    size_t entries = 0;
    // A clip file keeps its events at the top level, so the root stands where a state's "clip"
    // object does.
    ReadEvents(*clip, root, entries);
    return clip;
  } catch (const std::exception& e) {
    Debug::LogError("animation clip " + std::string(source) + ": " + e.what());
    return nullptr;
  }
}

void StateBehaviourTypes::Register(std::string name, Factory make) { BehaviourTypes()[std::move(name)] = std::move(make); }

// The pointer stays good while other types are added, as unordered_map does not move its elements,
// but registering the same name again replaces what it points to.
const StateBehaviourTypes::Factory* StateBehaviourTypes::Find(std::string_view name) {
  auto it = BehaviourTypes().find(std::string(name));
  return it == BehaviourTypes().end() ? nullptr : &it->second;
}

void AnimatorControllerFile::RegisterReader() {
  // The resource name is passed as the source, so it labels errors and names an object whose file
  // gives no name. A failed parse passes on as null.
  Resources::RegisterReader(kExtension, [](const std::string& bytes, const std::string& name) {
    return std::unique_ptr<Object>(Parse(bytes, name).release());
  });
  Resources::RegisterReader(kClipExtension, [](const std::string& bytes, const std::string& name) {
    return std::unique_ptr<Object>(ParseClip(bytes, name).release());
  });
  AssetBundle::RegisterDecoder(kAssetTypeName, [](const std::string& name, std::span<const uint8_t> bytes) {
    // Views the bundle's bytes as text without copying them; the parsed controller keeps no
    // reference to them.
    return std::shared_ptr<Object>(Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, name));
  });
}

}  // namespace kestrel::engine
