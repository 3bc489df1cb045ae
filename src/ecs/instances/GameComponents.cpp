#include "ecs/instances/GameComponents.h"

#include <string>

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

/// Registers the authoring behaviour of a value type; Field names one member of the value.
template <class T>
class Authored {
 public:
  explicit Authored(const std::string& type) : name_(type + "Authoring"), fields_(name_) {
    engine::ComponentRegistry::Register<EcsValueBehaviour<T>>(name_);
  }
  template <class M>
  Authored& Field(std::string field, M T::*member) {
    fields_.Custom(std::move(field), [member](EcsValueBehaviour<T>& b, const engine::FieldValue& v) {
      return Read(v, b.value.*member);
    });
    return *this;
  }

 private:
  std::string name_;
  engine::SerializedFields::Builder<EcsValueBehaviour<T>> fields_;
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
  Authored<RemainingTime>("RemainingTime").Field("seconds", &RemainingTime::seconds);
  Authored<SpotCheckState>("SpotCheckState")
      .Field("teamMask", &SpotCheckState::teamMask)
      .Field("lastCheckTime", &SpotCheckState::lastCheckTime);
  Authored<EffectConfigId>("EffectConfigId").Field("configId", &EffectConfigId::configId);
  Authored<EffectId>("EffectId").Field("effectId", &EffectId::effectId);
  Authored<FacingDirection>("FacingDirection").Field("direction", &FacingDirection::direction);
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

  Marker<InteractionPointSource>("InteractionPointSource");
  Marker<IdPositionSource>("IdPositionSource");
  Marker<OwnerInfoSource>("OwnerInfoSource");
  Marker<InteractionPointBSource>("InteractionPointBSource");
  Marker<InteractionSphereSource>("InteractionSphereSource");
  Marker<InteractionProbeSource>("InteractionProbeSource");
  Marker<HeldItemCheck>("HeldItemCheck");
  // The reference starts empty; the resolve request has the binder fill it from the object.
  Marker<BehaviourRef>("BehaviourRef");
  Marker<BehaviourResolveRequest>("BehaviourResolveRequest");
}

}  // namespace kestrel::ecs
