#include "presentation/graph/GraphAssets.h"

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/NodeBehaviours.h"

namespace kestrel {

namespace {
using engine::FieldValue;
using engine::SerializedFields;

bool ReadName(ParamName& out, const FieldValue& v) {
  std::string name;
  if (!v.Get(name)) return false;
  out = ParamName{std::move(name), -1};
  return true;
}

/// An asset of the resource folder by path, as T; null (logged) when there is none of that kind.
template <class T>
T* LoadAsset(const std::string& path, const char* field) {
  engine::Ref<engine::Object> asset = engine::Resources::Load(path);
  T* typed = dynamic_cast<T*>(asset.get());
  if (!typed) engine::Debug::LogError(std::string(field) + ": no graph asset at '" + path + "'; left empty.");
  return typed;
}

bool ReadBehaviours(GraphNodeAsset& asset, const FieldValue& v) {
  std::vector<std::string> paths;
  if (!v.Get(paths)) return false;
  asset.events.clear();
  for (const std::string& path : paths) asset.events.push_back(LoadAsset<NodeBehaviourAsset>(path, "Behaviours"));
  return true;
}

bool ReadClip(ClipAsset& asset, const FieldValue& v) {
  if (v.IsNull()) {
    asset.Clip.reset();
    return true;
  }
  if (!v.IsObject()) return false;
  std::string name = "Clip";
  float length = 1.0f;
  bool loop = false;
  const FieldValue n = v.Member("name"), l = v.Member("length"), o = v.Member("loop");
  if ((!n.IsNull() && !n.Get(name)) || (!l.IsNull() && !l.Get(length)) || (!o.IsNull() && !o.Get(loop))) return false;
  if (!(length >= 0.0f)) return false;  // NaN too
  asset.Clip = engine::AnimationClip::Create(std::move(name), length, loop);
  return true;
}

template <class T>
SerializedFields::Builder<T> Asset(const std::string& type) {
  engine::ScriptableObjectRegistry::Register<T>(type);
  return SerializedFields::Of<T>(type);
}

template <class T>
SerializedFields::Builder<T> NodeAsset(const std::string& type) {
  auto fields = Asset<T>(type);
  fields.Custom("Behaviours", [](T& a, const FieldValue& v) { return ReadBehaviours(a, v); });
  return fields;
}

template <class T>
void Named(SerializedFields::Builder<T>& fields, const char* name, ParamName T::*member) {
  fields.Custom(name, [member](T& a, const FieldValue& v) { return ReadName(a.*member, v); });
}
}  // namespace

void RegisterGraphAssets() {
  auto clip = NodeAsset<ClipAsset>("ClipAsset");
  clip.Custom("Clip", &ReadClip);
  Named(clip, "TimeSlot", &ClipAsset::TimeSlot);

  Asset<MotionSet>("MotionSet")
      .Field("FadeDuration", &MotionSet::FadeDuration)
      .Custom("Root", [](MotionSet& set, const FieldValue& v) {
        std::string path;
        if (v.IsNull()) {
          set.Root = nullptr;
          return true;
        }
        if (!v.Get(path)) return false;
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
    const bool window = key[0] == 'W';
    sounds.Custom(key, [window](ClipSoundEventsAsset& a, const FieldValue& v) {
      int64_t id = 0;
      if (!v.Get(id) || id < 0 || id > UINT32_MAX) return false;
      (window ? a.WindowEvent : a.EndEvent) = static_cast<uint32_t>(id);
      return true;
    });
  }
}

}  // namespace kestrel
