#pragma once
// Animator controllers as data files (JSON, extension ".controller"):
//
//   {"kind": "animator-controller", "name": "Hero",
//    "parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "Play", "type": "trigger"}],
//    "layers": [{"name": "Base Layer", "weight": 1, "ikPass": false, "default": "Idle",
//                "states": [{"name": "Idle", "speed": 1, "clip": {"name": "idle", "length": 2, "loop": true,
//                                                                "events": [{"time": 0.5, "function": "Step"}]}}],
//                "transitions": [{"from": "Idle", "to": "Run", "duration": 0.25, "fixed": true, "offset": 0,
//                                 "exitTime": 0.9,
//                                 "conditions": [{"mode": "greater", "threshold": 0.1, "parameter": "Speed"}]}]}]}
//
// A state may list "behaviours": [{"type": "StepSounds", "fields": {...}}], each
// a state behaviour type registered by name (StateBehaviourTypes) and made
// from its fields for every animator that runs the controller.
//
// Parameter types: float, int, bool, trigger. "ikPass" runs the layer's IK pass
// (OnAnimatorIK with the layer index). A transition without "from" (or
// with "from": "any") leaves any state; a given "exitTime" turns the exit time
// on. A clip's events (here and in clip files) have a time in seconds (0 or
// more), a function name and optional "string", "float" and "int" parameters. Condition modes: if, ifNot, greater, less, equals, notEqual. Everything
// but "kind" is optional. A file that is not valid JSON or not of this shape
// (an unknown type, mode or state name, a layer without states that names a
// default) is refused with a logged error naming the file and gives null.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrel::engine {

class AnimatorController;
class AnimationClip;
class FieldValue;
class StateMachineBehaviour;

/// State behaviour types the controller files may name. The factory makes one
/// behaviour from an entry's "fields" (an object, or null when the entry has
/// none); null refuses the file (the factory says why). Registered at start-up.
class StateBehaviourTypes {
 public:
  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const FieldValue& fields)>;
  static void Register(std::string name, Factory make);
  static const Factory* Find(std::string_view name);
};

class AnimatorControllerFile {
 public:
  static constexpr const char* kExtension = ".controller";
  static constexpr const char* kKind = "animator-controller";
  /// The type name of controllers stored in asset bundles.
  static constexpr const char* kAssetTypeName = "AnimatorController";
  /// Limits of one file (larger ones are refused).
  static constexpr size_t kMaxEntries = 10000;

  /// A clip file: {"kind": "animation-clip", "name", "length" (above 0), "loop", "events"}.
  static constexpr const char* kClipExtension = ".clip";
  static constexpr const char* kClipKind = "animation-clip";

  static std::unique_ptr<AnimatorController> Parse(std::string_view bytes, std::string_view source);
  /// A clip file's clip; null (logged) when it is not one.
  static std::unique_ptr<AnimationClip> ParseClip(std::string_view bytes, std::string_view source);
  /// Makes ".controller" files load as animator controllers and ".clip" files as clips through
  /// Resources, and bundle entries of the controller type decode the same way (idempotent).
  static void RegisterReader();
};

}  // namespace kestrel::engine
