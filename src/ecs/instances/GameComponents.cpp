#include "ecs/instances/GameComponents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "ecs/EntityBehaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"

namespace kestrel::ecs {

namespace {

/// A marker for a scene object's entity: a fresh object for each entity, so
/// copies of one prefab never share one.
template <class T>
class MarkerAuthoring final : public EcsBehaviour<T> {
 public:
  void AddToEntity(const EntityId& entity) override { EntityWorldHost::AddComponent<T>(entity, std::make_shared<T>()); }
};

/// An object component with its values set in the file; each entity gets its
/// own copy, and the one-shot request R (when given) that completes it.
template <class T, class R = void>
class ObjectAuthoring final : public EcsBehaviourBase {
 public:
  T value{};
  void AddToEntity(const EntityId& entity) override {
    EntityWorldHost::AddComponent<T>(entity, std::make_shared<T>(value));
    if constexpr (!std::is_void_v<R>) EntityWorldHost::AddComponent<R>(entity, std::make_shared<R>());
  }
};

/// A value whose engine reference a binder fills: the value and the binder's request R.
template <class T, class R>
class BoundValueAuthoring final : public EcsValueBehaviour<T> {
 public:
  void AddToEntity(const EntityId& entity) override {
    EcsValueBehaviour<T>::AddToEntity(entity);
    EntityWorldHost::AddComponent<R>(entity, std::make_shared<R>());
  }
};

template <class M>
bool Read(const engine::FieldValue& v, M& out) {
  return v.Get(out);
}
// Packed ids are written as their 64-bit integer.
bool Read(const engine::FieldValue& v, PackedId& out) {
  int64_t raw = 0;
  if (!v.Get(raw)) return false;
  out = PackedId::FromInt64(raw);
  return true;
}
// Object ids are written as their 64-bit integer (the bits kept).
bool Read(const engine::FieldValue& v, uint64_t& out) {
  int64_t raw = 0;
  if (!v.Get(raw)) return false;
  out = static_cast<uint64_t>(raw);
  return true;
}
bool Read(const engine::FieldValue& v, uint32_t& out) {
  int64_t raw = 0;
  if (!v.Get(raw) || raw < 0 || raw > int64_t{UINT32_MAX}) return false;
  out = static_cast<uint32_t>(raw);
  return true;
}
// Bounds as {"center": [x, y, z], "extents": [x, y, z]} (half sizes); a missing member stays.
bool Read(const engine::FieldValue& v, engine::Bounds& out) {
  if (!v.IsObject()) return false;
  engine::Bounds b = out;
  const engine::FieldValue center = v.Member("center");
  const engine::FieldValue extents = v.Member("extents");
  if ((!center.IsNull() && !center.Get(b.center)) || (!extents.IsNull() && !extents.Get(b.extents))) return false;
  out = b;
  return true;
}

/// Registers the authoring behaviour B of type T (by default a plain value);
/// Field names one member of the carried value.
template <class T, class B = EcsValueBehaviour<T>>
class Authored {
 public:
  explicit Authored(const std::string& type) : name_(type + "Authoring"), fields_(name_) {
    engine::ComponentRegistry::Register<B>(name_);
  }
  template <class M>
  Authored& Field(std::string field, M T::*member) {
    fields_.Custom(std::move(field), [member](B& b, const engine::FieldValue& v) { return Read(v, b.value.*member); });
    return *this;
  }

 private:
  std::string name_;
  engine::SerializedFields::Builder<B> fields_;
};

template <class T>
void Marker(const std::string& type) {
  engine::ComponentRegistry::Register<MarkerAuthoring<T>>(type + "Authoring");
}

/// The tween requests' fields read as their own: "duration", "from", "to".
template <class R>
void Request(const std::string& type) {
  Authored<R>(type).Field("duration", &R::Duration).Field("from", &R::From).Field("to", &R::To);
}

// A running tween on session time, as a scene object can carry it.
template <class T>
void Tween(const std::string& type) {
  using V = decltype(T::From);
  Authored<T>(type)
      .template Field<float>("startTime", &T::StartTime)
      .template Field<float>("duration", &T::Duration)
      .template Field<V>("from", &T::From)
      .template Field<V>("to", &T::To);
}

}  // namespace

void RegisterAuthoredComponents() {
  engine::ComponentRegistry::Register<EntityBehaviour>("EntityBehaviour");
  Authored<SceneMarkerA>("SceneMarkerA");
  Authored<SceneMarkerB>("SceneMarkerB");
  Authored<SceneMarkerC>("SceneMarkerC");
  Authored<ReportVariantTag>("ReportVariantTag");
  Authored<HeldItemCheck>("HeldItemCheck");
  Authored<RemainingTime>("RemainingTime").Field("seconds", &RemainingTime::seconds);
  Authored<SpotCheckState>("SpotCheckState")
      .Field("teamMask", &SpotCheckState::teamMask)
      .Field("lastCheckTime", &SpotCheckState::lastCheckTime);
  Authored<EffectConfigId>("EffectConfigId").Field("configId", &EffectConfigId::configId);
  Authored<EffectId>("EffectId").Field("effectId", &EffectId::effectId);
  Authored<FacingDirection>("FacingDirection").Field("direction", &FacingDirection::direction);
  Authored<ObjectStateA>("ObjectStateA").Field("id", &ObjectStateA::id).Field("value", &ObjectStateA::value);
  Authored<ObjectStateB>("ObjectStateB").Field("id", &ObjectStateB::id).Field("value", &ObjectStateB::value);
  Authored<RangeValuesA>("RangeValuesA").Field("start", &RangeValuesA::start).Field("end", &RangeValuesA::end);
  Authored<RangeValuesB>("RangeValuesB").Field("start", &RangeValuesB::start).Field("end", &RangeValuesB::end);
  Authored<RangeValuesC>("RangeValuesC").Field("start", &RangeValuesC::start).Field("end", &RangeValuesC::end);
  Request<LocalPositionTweenRequest>("LocalPositionTweenRequest");
  Request<LocalRotationTweenRequest>("LocalRotationTweenRequest");
  Request<LocalScaleTweenRequest>("LocalScaleTweenRequest");
  Tween<LocalPositionTween>("LocalPositionTween");
  Tween<LocalRotationTween>("LocalRotationTween");
  Tween<LocalScaleTween>("LocalScaleTween");
  Authored<OwnerInfo>("OwnerInfo").Field("ownerSlot", &OwnerInfo::ownerSlot).Field("teamId", &OwnerInfo::teamId);
  Authored<InteractionRule>("InteractionRule").Field("mode", &InteractionRule::mode);
  Authored<IdPosition>("IdPosition")
      .Field("id", &IdPosition::id)
      .Field("worldPosition", &IdPosition::worldPosition);
  Authored<InteractionPromptId>("InteractionPromptId").Field("value", &InteractionPromptId::value);
  Authored<InteractionPoint>("InteractionPoint").Field("worldPosition", &InteractionPoint::worldPosition);
  Authored<InteractionPointB>("InteractionPointB").Field("worldPosition", &InteractionPointB::worldPosition);
  Authored<InteractionSphere>("InteractionSphere")
      .Field("worldPosition", &InteractionSphere::worldPosition)
      .Field("limitA", &InteractionSphere::limitA)
      .Field("limitB", &InteractionSphere::limitB)
      .Field("limitC", &InteractionSphere::limitC);
  Authored<BehaviourEnabled>("BehaviourEnabled").Field("value", &BehaviourEnabled::value);
  Authored<InteractionAvailable>("InteractionAvailable").Field("value", &InteractionAvailable::value);
  Authored<InteractionAllowed>("InteractionAllowed").Field("value", &InteractionAllowed::value);
  Authored<ObjectId>("ObjectId").Field("id", &ObjectId::Id);
  Authored<LineOfSightPoint>("LineOfSightPoint").Field("point", &LineOfSightPoint::point);
  Authored<PathCheckPoint>("PathCheckPoint").Field("point", &PathCheckPoint::point);
  Authored<OcclusionBox>("OcclusionBox")
      .Field("target", &OcclusionBox::target)
      .Field("pullBack", &OcclusionBox::pullBack)
      .Field("width", &OcclusionBox::width)
      .Field("layerMask", &OcclusionBox::layerMask);
  Authored<ObjectEffectSource>("ObjectEffectSource").Field("configId", &ObjectEffectSource::configId);
  Authored<SyncedPositionA>("SyncedPositionA").Field("worldPosition", &SyncedPositionA::worldPosition);
  Authored<SyncedPositionC>("SyncedPositionC").Field("worldPosition", &SyncedPositionC::worldPosition);
  Authored<CollidersOff>("CollidersOff");
  Authored<CollidersOn>("CollidersOn");
  Authored<ReachTarget, ObjectAuthoring<ReachTarget>>("ReachTarget")
      .Field("maxDistanceSq", &ReachTarget::maxDistanceSq)
      .Field("maxLineDistanceSq", &ReachTarget::maxLineDistanceSq)
      .Field("localBounds", &ReachTarget::localBounds)
      .Field("edgeLimit", &ReachTarget::edgeLimit);
  // Engine references are not in the files: binders fill them from the object once it is in the world.
  Authored<SoundPost, BoundValueAuthoring<SoundPost, SoundPostResolveRequest>>("SoundPost")
      .Field("eventId", &SoundPost::eventId);
  Authored<ColliderSet, ObjectAuthoring<ColliderSet, ColliderSetResolveRequest>>("ColliderSet");
  Authored<SpotWatchPoints, ObjectAuthoring<SpotWatchPoints, SpotWatchPointsResolveRequest>>("SpotWatchPoints")
      .Field("points", &SpotWatchPoints::PointNames);

  Marker<InteractionPointSource>("InteractionPointSource");
  Marker<IdPositionSource>("IdPositionSource");
  Marker<OwnerInfoSource>("OwnerInfoSource");
  Marker<InteractionPointBSource>("InteractionPointBSource");
  Marker<InteractionSphereSource>("InteractionSphereSource");
  Marker<InteractionProbeSource>("InteractionProbeSource");
  // The reference starts empty; the resolve request has the binder fill it from the object.
  Marker<BehaviourRef>("BehaviourRef");
  Marker<BehaviourResolveRequest>("BehaviourResolveRequest");
}

}  // namespace kestrel::ecs
