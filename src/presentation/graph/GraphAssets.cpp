/*
 * Registers the graph's assets and components under their type names and describes how their
 * fields are filled from serialized values. The readers share a contract: a value of the wrong
 * shape is refused with false, while a path that leads to nothing suitable is logged, leaves an
 * empty reference and still counts as read. They nest, from a machine's states through transitions
 * down to motions, and pass the outermost asset along so that it can own clips and masks written
 * in place. Only authored values are read here; the blends' ChildIndex and lookup tables are not
 * among them.
 */
#include "presentation/graph/GraphAssets.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Animator.h"
#include "engine/Avatar.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/NodeAssets.h"
#include "presentation/graph/NodeBehaviours.h"
#include "render/PoseSnapshot.h"

namespace kestrel {

namespace {
using engine::FieldValue;
using engine::SerializedFields;

bool ReadName(ParamName& out, const FieldValue& v) {
  std::string name;
  if (!v.Get(name)) return false;
  // The id stays -1 until it is resolved from the name; a value that is not a text leaves the old
  // name in place.
  out = ParamName{std::move(name), -1};
  return true;
}

/// An asset of the resource folder by path, as T; null (logged) when there is none of that kind.
template <class T>
T* LoadAsset(const std::string& path, const char* field) {
  engine::Ref<engine::Object> asset = engine::Resources::Load(path);
  // The cast gives null both for a missing asset and for one of another kind, so the two share one
  // message.
  T* typed = dynamic_cast<T*>(asset.get());
  if (!typed) engine::Debug::LogError(std::string(field) + ": no graph asset at '" + path + "'; left empty.");
  return typed;
}

bool ReadBehaviours(GraphNodeAsset& asset, const FieldValue& v) {
  std::vector<std::string> paths;
  // The paths are read before the old list is cleared, so a refused value changes nothing. A path
  // that fails to load still adds a null entry, and code walking the events has to expect it.
  if (!v.Get(paths)) return false;
  asset.events.clear();
  for (const std::string& path : paths) asset.events.push_back(LoadAsset<NodeBehaviourAsset>(path, "Behaviours"));
  return true;
}

/// A clip described in place: {"name", "length", "loop"}; null on a bad shape.
std::shared_ptr<engine::AnimationClip> ReadClipValue(const FieldValue& v) {
  if (!v.IsObject()) return nullptr;
  std::string name = "Clip";
  float length = 1.0f;
  bool loop = false;
  // Absent members keep the defaults above, while one of the wrong type refuses the whole clip.
  // {"length": 0.8} makes a clip named "Clip" of 0.8 that does not loop.
  const FieldValue n = v.Member("name"), l = v.Member("length"), o = v.Member("loop");
  if ((!n.IsNull() && !n.Get(name)) || (!l.IsNull() && !l.Get(length)) || (!o.IsNull() && !o.Get(loop)))
    return nullptr;
  // Zero length passes; ClipNode::SaveState has its own case for it.
  if (!(length >= 0.0f)) return nullptr;  // NaN too
  return engine::AnimationClip::Create(std::move(name), length, loop);
}

// Null removes the clip, and a bad shape keeps the one already there. The asset's own shared
// pointer keeps the clip alive, so it needs no place in ownedObjects.
bool ReadClip(ClipAsset& asset, const FieldValue& v) {
  if (v.IsNull()) {
    asset.Clip.reset();
    return true;
  }
  std::shared_ptr<engine::AnimationClip> clip = ReadClipValue(v);
  if (!clip) return false;
  asset.Clip = std::move(clip);
  return true;
}

/// A motion: a node asset's path, a clip in place (kept by the asset, since
/// a motion holds it only weakly) or null for none.
bool ReadMotion(GraphNodeAsset& asset, MotionRef& out, const FieldValue& v) {
  if (v.IsNull()) {
    out = {};
    return true;
  }
  std::string path;
  // A text is always taken as a path. If nothing loads, the motion is empty but the read succeeds,
  // so one bad path does not reject the array around it.
  if (v.Get(path)) {
    out.Motion = engine::Ref<engine::Object>(LoadAsset<GraphNodeAsset>(path, "Motion"));
    return true;
  }
  std::shared_ptr<engine::AnimationClip> clip = ReadClipValue(v);
  if (!clip) return false;
  // The reference must be taken before the move below, which leaves clip null.
  out.Motion = engine::Ref<engine::Object>(clip.get());
  asset.ownedObjects.push_back(std::move(clip));
  return true;
}

/// A number is a constant; a text names the float parameter it follows.
bool ReadFloatValue(FloatValue& out, const FieldValue& v) {
  float constant = 0.0f;
  // The number is tried first: 0.25 becomes a constant, "Speed" a binding to the parameter of that
  // name. Anything else leaves out untouched.
  if (v.Get(constant)) {
    out = FloatValue(constant);
    return true;
  }
  std::string name;
  if (!v.Get(name)) return false;
  out = FloatValue::Bound(std::move(name));
  return true;
}

/// Optional members of an entry object: a missing one keeps its default.
bool Opt(const FieldValue& object, const char* key, auto& out) {
  // Absent and null are treated alike. A member that is present but of the wrong type returns
  // false, which fails the entry it belongs to.
  const FieldValue m = object.Member(key);
  return m.IsNull() || m.Get(out);
}
bool OptName(const FieldValue& object, const char* key, ParamName& out) {
  const FieldValue m = object.Member(key);
  return m.IsNull() || ReadName(out, m);
}

/// An array of objects, each read by `one`; false (nothing kept) on the first bad element.
template <class E, class F>
bool ReadArray(std::vector<E>& out, const FieldValue& v, F one) {
  // Null stands for an empty list, so leaving out an array such as a state's Transitions is valid.
  if (v.IsNull()) {
    out.clear();
    return true;
  }
  if (!v.IsArray()) return false;
  // Elements are read into fresh objects, so a missing member gets its type's default and not the
  // value of an earlier entry at that index. The target is replaced only once every element has
  // passed.
  std::vector<E> read(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    const FieldValue e = v.At(i);
    if (!e.IsObject() || !one(read[i], e)) return false;
  }
  out = std::move(read);
  return true;
}

template <class A, class E>
void BlendEntries(SerializedFields::Builder<A>& fields, const char* positionKey, auto E::*position) {
  // The member pointer lets one reader serve both the float Threshold and the two-dimensional
  // Position. positionKey is kept as a bare pointer for later reads, so callers must pass a string
  // literal or something that lives as long. Entries keep the file's order; nothing is sorted
  // here, although Blend1DNode relies on ascending thresholds.
  fields.Custom("Entries", [positionKey, position](A& a, const FieldValue& v) {
    return ReadArray(a.Entries, v, [&](E& e, const FieldValue& o) {
      return Opt(o, positionKey, e.*position) && ReadMotion(a, e.Motion, o.Member("Motion"));
    });
  });
}

bool ReadTransition(GraphNodeAsset& asset, StateTransition& t, const FieldValue& o) {
  // The chain stops at the first bad member. The motion comes last, so a clip in place is created
  // and stored in the asset only when the plain members were good.
  return Opt(o, "FromState", t.FromState) && Opt(o, "FadeDuration", t.FadeDuration) &&
         Opt(o, "BlendDuration", t.BlendDuration) && Opt(o, "BlendInSeconds", t.BlendInSeconds) &&
         ReadMotion(asset, t.Motion, o.Member("Motion"));
}

bool ReadState(GraphNodeAsset& asset, MachineState& s, const FieldValue& o) {
  // Fetched separately because ReadFloatValue refuses null, whereas an absent fade should keep the
  // state's default.
  const FieldValue fade = o.Member("FadeDuration");
  return Opt(o, "Values", s.Values) && OptName(o, "WeightSlot", s.WeightSlot) &&
         (fade.IsNull() || ReadFloatValue(s.FadeDuration, fade)) && Opt(o, "RestartOnReentry", s.RestartOnReentry) &&
         Opt(o, "EditorOnly", s.EditorOnly) && ReadMotion(asset, s.Motion, o.Member("Motion")) &&
         ReadArray(s.Transitions, o.Member("Transitions"),
                   [&asset](StateTransition& t, const FieldValue& e) { return ReadTransition(asset, t, e); });
}

/// A mask in place: {"name", "Paths": ["Hips/Spine", ...]} (the listed paths on).
bool ReadMask(GraphNodeAsset& asset, engine::Ref<engine::AvatarMask>& out, const FieldValue& v) {
  if (v.IsNull()) {
    out = nullptr;
    return true;
  }
  std::string name = "Mask";
  std::vector<std::string> paths;
  // Both members are optional: without "Paths" the mask is created with no path added. Any refusal
  // happens before out is touched.
  if (!v.IsObject() || !Opt(v, "name", name) || !Opt(v, "Paths", paths)) return false;
  auto mask = std::make_shared<engine::AvatarMask>(std::move(name));
  for (std::string& path : paths) mask->AddTransformPath(std::move(path));
  // As with clips, the reference is taken before the owner moves into the list; the asset then
  // keeps the mask alive.
  out = engine::Ref<engine::AvatarMask>(mask.get());
  asset.ownedObjects.push_back(std::move(mask));
  return true;
}

bool ReadCurve(engine::AnimationCurve& out, const FieldValue& v) { return out.Read(v); }

template <class T>
SerializedFields::Builder<T> Asset(const std::string& type) {
  // The same name is used to register the type and to open its field list, so the two cannot drift
  // apart.
  engine::ScriptableObjectRegistry::Register<T>(type);
  return SerializedFields::Of<T>(type);
}

template <class T>
SerializedFields::Builder<T> NodeAsset(const std::string& type) {
  auto fields = Asset<T>(type);
  // Added here once so that each node asset type accepts Behaviours; the builder is returned for
  // the type's own fields.
  fields.Custom("Behaviours", [](T& a, const FieldValue& v) { return ReadBehaviours(a, v); });
  return fields;
}

template <class T>
void Named(SerializedFields::Builder<T>& fields, const char* name, ParamName T::*member) {
  // The member pointer is captured by value, since the reader runs after this function has
  // returned.
  fields.Custom(name, [member](T& a, const FieldValue& v) { return ReadName(a.*member, v); });
}
}  // namespace

// No asset is loaded by this call. It hands over readers that run later, when an asset or
// component is filled, so they may capture only values and never a reference to a local of this
// function.
void RegisterGraphAssets() {
  auto clip = NodeAsset<ClipAsset>("ClipAsset");
  clip.Custom("Clip", &ReadClip);
  Named(clip, "TimeSlot", &ClipAsset::TimeSlot);

  auto controller = NodeAsset<ControllerAsset>("ControllerAsset");
  controller.Custom("Controller", [](ControllerAsset& a, const FieldValue& v) {
    std::string path;
    // Null clears the controller, any other value that is not a text is refused, and a path
    // without a controller is logged and leaves it empty. ControllerNode::Init then reports the
    // empty one again when a node is built.
    if (v.IsNull()) {
      a.Controller = nullptr;
      return true;
    }
    if (!v.Get(path)) return false;
    a.Controller = engine::Ref<engine::RuntimeAnimatorController>(
        LoadAsset<engine::RuntimeAnimatorController>(path, "ControllerAsset.Controller"));
    return true;
  });

  auto blend1 = NodeAsset<Blend1DAsset>("Blend1DAsset");
  Named(blend1, "Parameter", &Blend1DAsset::Parameter);
  BlendEntries<Blend1DAsset, Blend1DEntry>(blend1, "Threshold", &Blend1DEntry::Threshold);
  auto blend2 = NodeAsset<Blend2DAsset>("Blend2DAsset");
  Named(blend2, "ParameterX", &Blend2DAsset::ParameterX);
  Named(blend2, "ParameterY", &Blend2DAsset::ParameterY);
  BlendEntries<Blend2DAsset, Blend2DEntry>(blend2, "Position", &Blend2DEntry::Position);
  auto directional = NodeAsset<DirectionalBlendAsset>("DirectionalBlendAsset");
  Named(directional, "ParameterX", &DirectionalBlendAsset::ParameterX);
  Named(directional, "ParameterY", &DirectionalBlendAsset::ParameterY);
  // Shares the entry type of the plane blend, so both accept the same layout of entries; the node
  // reads Position as a direction and a length.
  BlendEntries<DirectionalBlendAsset, Blend2DEntry>(directional, "Position", &Blend2DEntry::Position);

  auto side = NodeAsset<SideMotionAsset>("SideMotionAsset");
  side.Field("SideFade", &SideMotionAsset::SideFade)
      .Field("MainFade", &SideMotionAsset::MainFade)
      .Field("Threshold", &SideMotionAsset::Threshold);
  // Spelling out std::pair in the first element fixes the list's type, which lets the others be
  // bare braces. All members listed must therefore be ParamName fields.
  for (auto [key, member] : {std::pair{"TriggerParameter", &SideMotionAsset::TriggerParameter},
                             {"CancelParameter", &SideMotionAsset::CancelParameter},
                             {"SelectionSlot", &SideMotionAsset::SelectionSlot},
                             {"MainWeightSlot", &SideMotionAsset::MainWeightSlot},
                             {"LowWeightSlot", &SideMotionAsset::LowWeightSlot},
                             {"HighWeightSlot", &SideMotionAsset::HighWeightSlot}})
    Named(side, key, member);
  // Each reader copies its member pointer out of the loop, because the loop variables are gone
  // when it runs.
  for (auto [key, member] : {std::pair{"MainMotion", &SideMotionAsset::MainMotion},
                             {"LowMotion", &SideMotionAsset::LowMotion},
                             {"HighMotion", &SideMotionAsset::HighMotion}})
    side.Custom(key,
                [member = member](SideMotionAsset& a, const FieldValue& v) { return ReadMotion(a, a.*member, v); });

  NodeAsset<HumanIKAsset>("HumanIKAsset")
      .Field("LeftHandPositionWeight", &HumanIKAsset::LeftHandPositionWeight)
      .Field("LeftHandRotationWeight", &HumanIKAsset::LeftHandRotationWeight)
      .Field("RightHandPositionWeight", &HumanIKAsset::RightHandPositionWeight)
      .Field("RightHandRotationWeight", &HumanIKAsset::RightHandRotationWeight)
      .Field("LookAtBodyWeight", &HumanIKAsset::LookAtBodyWeight)
      .Field("LookAtEyesWeight", &HumanIKAsset::LookAtEyesWeight)
      .Field("LookAtHeadWeight", &HumanIKAsset::LookAtHeadWeight);

  NodeAsset<LookAtAsset>("LookAtAsset")
      .Field("HeadBone", &LookAtAsset::HeadBone)
      .Custom("SpineBones",
              [](LookAtAsset& a, const FieldValue& v) {
                std::vector<int> bones;
                // SpineBones has a fixed size, so the list must match it exactly. Checking before
                // the copy means a list that is too short or too long leaves the old bones whole.
                if (!v.Get(bones) || bones.size() != a.SpineBones.size()) return false;
                std::copy(bones.begin(), bones.end(), a.SpineBones.begin());
                return true;
              })
      .Custom("SpineWeightCurve", [](LookAtAsset& a, const FieldValue& v) { return ReadCurve(a.SpineWeightCurve, v); })
      .Field("HeadWeight", &LookAtAsset::HeadWeight)
      .Field("SpineWeight", &LookAtAsset::SpineWeight)
      .Field("Weight", &LookAtAsset::Weight)
      .Field("AngleLimit", &LookAtAsset::AngleLimit)
      .Field("EaseIterations", &LookAtAsset::EaseIterations);

  NodeAsset<LimbIKAsset>("LimbIKAsset")
      .Field("Limb", &LimbIKAsset::Limb)
      .Field("PositionWeight", &LimbIKAsset::PositionWeight)
      .Field("RotationWeight", &LimbIKAsset::RotationWeight);

  NodeAsset<LayerMixerAsset>("LayerMixerAsset").Custom("Layers", [](LayerMixerAsset& a, const FieldValue& v) {
    // Capturing the asset by reference is fine in this inner reader, because ReadArray calls it
    // before returning. Layers keep the order of the file.
    return ReadArray(a.Layers, v, [&a](GraphLayer& layer, const FieldValue& o) {
      return Opt(o, "Additive", layer.Additive) && ReadMotion(a, layer.Motion, o.Member("Motion")) &&
             ReadMask(a, layer.Mask, o.Member("Mask"));
    });
  });

  NodeAsset<RagdollAsset>("RagdollAsset")
      .Custom("WeightCurve", [](RagdollAsset& a, const FieldValue& v) { return ReadCurve(a.WeightCurve, v); })
      .Field("Threshold", &RagdollAsset::Threshold)
      .Custom("RagdollPrefab", [](RagdollAsset& a, const FieldValue& v) {
        std::string path;
        // Anything but a text clears the prefab, and of those values only null counts as a good
        // one.
        if (!v.Get(path)) {
          a.RagdollPrefab = nullptr;
          return v.IsNull();
        }
        a.RagdollPrefab = engine::Resources::Load<engine::GameObject>(path);
        if (!a.RagdollPrefab)
          engine::Debug::LogError("RagdollAsset.RagdollPrefab: no prefab at '" + path + "'; left empty.");
        // A prefab that was not found has been logged and is not a failed read.
        return true;
      });

  NodeAsset<SequenceAsset>("SequenceAsset").Custom("Motions", [](SequenceAsset& a, const FieldValue& v) {
    // ReadArray does not fit, since it demands objects, while an element here may also be a path
    // or null. A null element stays in the list as an empty motion, so later ones keep their
    // index; null for the whole list is refused.
    if (!v.IsArray()) return false;
    std::vector<MotionRef> motions(v.size());
    for (size_t i = 0; i < v.size(); ++i)
      if (!ReadMotion(a, motions[i], v.At(i))) return false;
    // Replaced only after every motion was read, so a bad element keeps the old sequence.
    a.Motions = std::move(motions);
    return true;
  });

  auto machine = NodeAsset<StateMachineAsset>("StateMachineAsset");
  // These four name the parameters; the fades are FloatValues and go through ReadFloatValue, so
  // they take a number or a name.
  for (auto [key, member] : {std::pair{"TimeParameter", &StateMachineAsset::TimeParameter},
                             {"StateParameter", &StateMachineAsset::StateParameter},
                             {"EntryTimeParameter", &StateMachineAsset::EntryTimeParameter},
                             {"FromStateParameter", &StateMachineAsset::FromStateParameter}})
    Named(machine, key, member);
  machine.Custom("NoStateFade", [](StateMachineAsset& a, const FieldValue& v) { return ReadFloatValue(a.NoStateFade, v); })
      .Field("FillWeight", &StateMachineAsset::FillWeight)
      .Field("DisconnectInactive", &StateMachineAsset::DisconnectInactive)
      .Custom("States", [](StateMachineAsset& a, const FieldValue& v) {
        return ReadArray(a.States, v, [&a](MachineState& s, const FieldValue& o) { return ReadState(a, s, o); });
      });

  // Has no fields beyond the Behaviours that NodeAsset adds.
  NodeAsset<PlaceholderAsset>("PlaceholderAsset");

  // The graph component on prefabs, beside its animator: its starting set and
  // rag-doll asset by path.
  engine::ComponentRegistry::Register<engine::Animator>("Animator");
  // Its humanoid avatar: [bone number, transform name] pairs.
  SerializedFields::Of<engine::Animator>("Animator").Custom("humanBones", [](engine::Animator& a, const FieldValue& v) {
    if (!v.IsArray()) return false;
    // Takes its name from the game object, so the animator must already be attached to one when
    // its fields are read.
    auto avatar = std::make_shared<engine::Avatar>(a.gameObject()->name() + "Avatar");
    for (size_t i = 0; i < v.size(); ++i) {
      const FieldValue pair = v.At(i);
      int bone = -1;
      std::string name;
      // LastBone is an exclusive bound and not a bone itself. One bad pair refuses the whole list.
      if (!pair.IsArray() || pair.size() != 2 || !pair.At(0).Get(bone) || !pair.At(1).Get(name) || bone < 0 ||
          bone >= static_cast<int>(engine::HumanBodyBones::LastBone))
        return false;
      avatar->SetHumanBone(static_cast<engine::HumanBodyBones>(bone), name);
    }
    // Reached only when every pair was good; until then the animator keeps the avatar it had.
    a.SetAvatar(std::move(avatar));
    return true;
  });
  // The rag-doll prefab's pose, put back before each use.
  engine::ComponentRegistry::Register<PoseSnapshot>("PoseSnapshot");
  engine::ComponentRegistry::Register<AnimGraph>("AnimGraph");
  SerializedFields::Of<AnimGraph>("AnimGraph")
      .Field("UpdateMode", &AnimGraph::UpdateMode)
      .Custom("MotionSet",
              [](AnimGraph& g, const FieldValue& v) {
                std::string path;
                // Null is accepted and leaves the graph's current set as it is, unlike MotionSet's
                // Root, which null clears.
                if (!v.Get(path)) return v.IsNull();
                // Only stores the set; its node tree is not built while fields are being read.
                g.SetStartMotionSet(engine::Ref<MotionSet>(LoadAsset<MotionSet>(path, "AnimGraph.MotionSet")));
                return true;
              })
      .Custom("RagdollAsset", [](AnimGraph& g, const FieldValue& v) {
        std::string path;
        if (!v.Get(path)) return v.IsNull();
        // The field could hold any node asset, but loading as RagdollAsset turns other kinds away
        // with a log entry and leaves it empty.
        g.RagdollAsset = engine::Ref<GraphNodeAsset>(LoadAsset<RagdollAsset>(path, "AnimGraph.RagdollAsset"));
        return true;
      });

  // From here on the types go through Asset directly, so they accept no Behaviours field.
  Asset<MotionSet>("MotionSet")
      .Field("FadeDuration", &MotionSet::FadeDuration)
      .Custom("Root", [](MotionSet& set, const FieldValue& v) {
        std::string path;
        if (v.IsNull()) {
          set.Root = nullptr;
          return true;
        }
        if (!v.Get(path)) return false;
        // Any kind of node asset may be the root, so a set can be a single clip as well as a whole
        // state machine.
        set.Root = engine::Ref<GraphNodeAsset>(LoadAsset<GraphNodeAsset>(path, "MotionSet.Root"));
        return true;
      });

  auto speed = Asset<SpeedParameterAsset>("SpeedParameterAsset");
  Named(speed, "Parameter", &SpeedParameterAsset::Parameter);
  auto minSpeed = Asset<MinSpeedParameterAsset>("MinSpeedParameterAsset");
  minSpeed.Field("MinSpeed", &MinSpeedParameterAsset::MinSpeed);
  minSpeed.Custom("Parameter", [](MinSpeedParameterAsset& a, const FieldValue& v) { return ReadName(a.Parameter, v); });
  Asset<ConstantSpeedAsset>("ConstantSpeedAsset").Field("Speed", &ConstantSpeedAsset::Speed);
  Asset<FreezeTimeAsset>("FreezeTimeAsset");
  auto normalized = Asset<NormalizedTimeAsset>("NormalizedTimeAsset");
  Named(normalized, "Parameter", &NormalizedTimeAsset::Parameter);
  auto remapped = Asset<RemappedTimeAsset>("RemappedTimeAsset");
  remapped.Field("Min", &RemappedTimeAsset::Min).Field("Max", &RemappedTimeAsset::Max);
  remapped.Custom("Parameter", [](RemappedTimeAsset& a, const FieldValue& v) { return ReadName(a.Parameter, v); });

  auto event = Asset<TimeEventAsset>("TimeEventAsset");
  event.Field("Threshold", &TimeEventAsset::Threshold).Field("Kind", &TimeEventAsset::Kind);
  Named(event, "Target", &TimeEventAsset::Target);
  event.Custom("Value", [](TimeEventAsset& a, const FieldValue& v) {
    double value = 0;
    // Read as a double whatever Kind holds; how it is stored is left to SetFileValue.
    if (!v.Get(value)) return false;
    a.SetFileValue(value);
    return true;
  });

  auto sounds = Asset<ClipSoundEventsAsset>("ClipSoundEventsAsset");
  sounds.Field("GateThreshold", &ClipSoundEventsAsset::GateThreshold)
      .Field("WindowStart", &ClipSoundEventsAsset::WindowStart)
      .Field("WindowEnd", &ClipSoundEventsAsset::WindowEnd)
      .Field("Gated", &ClipSoundEventsAsset::Gated);
  Named(sounds, "GateParameter", &ClipSoundEventsAsset::GateParameter);
  for (const char* key : {"WindowEvent", "EndEvent"}) {
    // The first letter tells the two keys apart, so another key in this list would need a
    // different test. The reader captures the resulting bool and not the key.
    const bool window = key[0] == 'W';
    sounds.Custom(key, [window](ClipSoundEventsAsset& a, const FieldValue& v) {
      int64_t id = 0;
      // Read as 64 bits so that the range can be checked before the cast: otherwise -1 would
      // become 4294967295 and 4294967296 would become 0.
      if (!v.Get(id) || id < 0 || id > UINT32_MAX) return false;
      (window ? a.WindowEvent : a.EndEvent) = static_cast<uint32_t>(id);
      return true;
    });
  }
}

}  // namespace kestrel
