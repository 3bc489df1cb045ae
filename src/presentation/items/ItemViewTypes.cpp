/*
 * Registers the item view components by type name, together with the fields that serialized data
 * may set on them. RegisterItemViewTypes calls View for a type, which registers it and the fields
 * of the shared bases it derives from; other fields follow in their own calls. Plain values are
 * read into the member, while fields registered through Reference also get a remap step for copied
 * models. A new view type needs its own View line, since the templates run only for the types
 * named here.
 */
#include "presentation/items/ItemViewTypes.h"

#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/ComponentRegistry.h"
#include "engine/ParticleSystem.h"
#include "engine/ReferenceRemaps.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "presentation/items/ActionAnimatorViews.h"
#include "presentation/items/ActionItemViews.h"
#include "presentation/items/AttachedEquipmentView.h"
#include "presentation/items/EquipmentView.h"
#include "presentation/items/LayeredAttachedView.h"
#include "presentation/items/MaterialDrivers.h"
#include "presentation/items/PartsEquipmentView.h"
#include "presentation/items/SecondaryModelView.h"
#include "presentation/items/StowingEquipmentView.h"
#include "presentation/items/VariantItemViews.h"
#include "presentation/items/WeaponViews.h"

namespace kestrel::presentation {

using engine::ComponentRegistry;
using engine::FieldValue;
using engine::Ref;
using engine::SerializedFields;

namespace {

/// A value field of T or of one of its bases.
template <class T, class V, class B>
void Value(const std::string& type, std::string name, V B::*member) {
  // The member may belong to base B but is applied to a T, so one base field can be registered for
  // many derived types. The lambda returns whether the value could be read as V, and it holds the
  // member pointer by value, so it stays usable after this call returns.
  SerializedFields::Of<T>(type).Custom(std::move(name), [member](T& o, const FieldValue& v) { return v.Get(o.*member); });
}

/// A reference field of T or of one of its bases, to an R at a path from the object; a copy of
/// the model (its instance) points at its own object, not at the prefab's.
template <class T, class R, class M, class B>
void Reference(const std::string& type, std::string name, Ref<M> B::*member) {
  // The reference is replaced by what the clone map gives for it; the cast leaves a component that
  // is not a T alone. The name is copied or read here and moved only in the call below, so this
  // order must stay.
  engine::ReferenceRemaps::Add(typeid(T), name, [member](engine::Component& c, const engine::CloneMap& map) {
    if (T* o = dynamic_cast<T*>(&c)) o->*member = map.Remap(o->*member);
  });
  // R is the type looked up and M the type the member holds: Target is found as a GameObject and
  // stored as a Ref to Object.
  engine::RefField<T, R>(type, std::move(name), [member](T& o, Ref<R> r) { o.*member = Ref<M>(r); });
}

// Each if constexpr block is compiled only for types deriving from its base, the base itself
// included, so other types are not asked for members they lack. The blocks add up:
// LaunchPointEquipmentView gets the five EquipmentView fields plus LaunchPoint, six in all, while
// AttachedEquipmentView gets just the five.
template <class T>
void View(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  if constexpr (std::is_base_of_v<EquipmentView, T>) {
    Reference<T, engine::GameObject>(type, "Target", &EquipmentView::Target);
    Reference<T, engine::GameObject>(type, "Extra", &EquipmentView::Extra);
    Value<T>(type, "Weight", &EquipmentView::Weight);
    Value<T>(type, "FirstHandProfileIndex", &EquipmentView::FirstHandProfileIndex);
    Value<T>(type, "SecondHandProfileIndex", &EquipmentView::SecondHandProfileIndex);
  }
  if constexpr (std::is_base_of_v<LaunchPointEquipmentView, T>)
    Reference<T, engine::Transform>(type, "LaunchPoint", &LaunchPointEquipmentView::LaunchPoint);
  if constexpr (std::is_base_of_v<StowingEquipmentView, T>) Value<T>(type, "LevelThresholds", &StowingEquipmentView::LevelThresholds);
  if constexpr (std::is_base_of_v<WeaponView, T>) Reference<T, engine::Transform>(type, "EffectRoot", &WeaponView::EffectRoot);
  // Lists go through RefList, because Reference takes a single Ref member.
  if constexpr (std::is_base_of_v<AnimatedWeaponView, T>)
    engine::RefList<T, engine::GameObject>(type, "Objects", &AnimatedWeaponView::Objects);
  if constexpr (std::is_base_of_v<ScopedWeaponView, T>)
    engine::RefList<T, engine::GameObject>(type, "ScopeHiddenObjects", &ScopedWeaponView::ScopeHiddenObjects);
}

}  // namespace

void RegisterItemViewTypes() {
  // An item model's animator names its controller (the item's own asset folder), as the views drive it.
  SerializedFields::Of<engine::Animator>("Animator").Custom("Controller", [](engine::Animator& a, const FieldValue& f) {
    std::string path;
    // Both failures return false before the animator is touched, so it keeps the controller it
    // had.
    if (!f.Get(path)) return false;
    auto controller = engine::Resources::Load<engine::RuntimeAnimatorController>(path);
    if (!controller) return false;
    a.SetRuntimeAnimatorController(controller);
    return true;
  });
  // A field that View does not handle needs its own line with the same type string as the View
  // line, or it is registered under another name.
  View<EquipmentView>("EquipmentView");
  View<BasicEquipmentView>("BasicEquipmentView");
  View<AttachedEquipmentView>("AttachedEquipmentView");
  View<LaunchPointEquipmentView>("LaunchPointEquipmentView");
  View<PartsEquipmentView>("PartsEquipmentView");
  View<StowingEquipmentView>("StowingEquipmentView");
  View<ActionHidingAttachedView>("ActionHidingAttachedView");
  View<ActionIdAttachedView>("ActionIdAttachedView");
  View<FlippedActionView>("FlippedActionView");
  Reference<FlippedActionView, engine::Transform>("FlippedActionView", "StretchTransform",
                                                  &FlippedActionView::StretchTransform);
  View<FlippedProfileActionView>("FlippedProfileActionView");
  View<HandProfileAttachedView>("HandProfileAttachedView");
  View<ToggleStateView>("ToggleStateView");
  Reference<ToggleStateView, engine::GameObject>("ToggleStateView", "ToggleObject", &ToggleStateView::ToggleObject);
  View<ActionEffectView>("ActionEffectView");
  Reference<ActionEffectView, engine::ParticleSystem>("ActionEffectView", "Particles", &ActionEffectView::Particles);
  Reference<ActionEffectView, engine::Transform>("ActionEffectView", "EffectAnchor", &ActionEffectView::EffectAnchor);
  View<MotionActionAttachedView>("MotionActionAttachedView");
  View<TwoLayerAttachedView>("TwoLayerAttachedView");
  View<TwoLayerInstantView>("TwoLayerInstantView");
  View<ActionFlagView>("ActionFlagView");
  View<DelayedTriggerView>("DelayedTriggerView");
  Value<DelayedTriggerView>("DelayedTriggerView", "TriggerTime", &DelayedTriggerView::TriggerTime);
  View<LaunchPointViewA>("LaunchPointViewA");
  View<LaunchPointViewB>("LaunchPointViewB");
  View<AttachedProfileView>("AttachedProfileView");
  View<PlainPartsView>("PlainPartsView");
  View<PosedEquipmentView>("PosedEquipmentView");
  View<InertEquipmentView>("InertEquipmentView");
  View<LayeredAttachedView>("LayeredAttachedView");
  View<SecondaryModelView>("SecondaryModelView");
  // The prefab is loaded from a path instead of pointing into the model, so it gets no remap entry
  // here. The result is assigned before it is tested: a failed load returns false and leaves
  // SecondaryPrefab empty, while an unreadable path leaves it as it was.
  SerializedFields::Of<SecondaryModelView>("SecondaryModelView")
      .Custom("SecondaryPrefab", [](SecondaryModelView& v, const FieldValue& f) {
        std::string path;
        if (!f.Get(path)) return false;
        v.SecondaryPrefab = engine::Resources::Load<engine::GameObject>(path);
        return static_cast<bool>(v.SecondaryPrefab);
      });
  View<WeaponView>("WeaponView");
  View<AnimatedWeaponView>("AnimatedWeaponView");
  View<AimingWeaponView>("AimingWeaponView");
  // SubPart points at an object and gets a remap for copied models; the rest rotation is a plain
  // value and needs none.
  Reference<AimingWeaponView, engine::Transform>("AimingWeaponView", "SubPart", &AimingWeaponView::SubPart);
  Value<AimingWeaponView>("AimingWeaponView", "SubPartRestRotation", &AimingWeaponView::SubPartRestRotation);
  View<ScopedWeaponView>("ScopedWeaponView");
  View<VariantPartView>("VariantPartView");
  Value<VariantPartView>("VariantPartView", "Key", &VariantPartView::Key);
  View<VariantSoundView>("VariantSoundView");
  Value<VariantSoundView>("VariantSoundView", "Variant", &VariantSoundView::Variant);
  View<VariantGroupView>("VariantGroupView");
  Reference<VariantGroupView, engine::Transform>("VariantGroupView", "ProbeAnchor", &VariantGroupView::ProbeAnchor);
  View<PartModel>("PartModel");
  View<ActionProgressMaterialView>("ActionProgressMaterialView");
  View<ViewModeLodSwitch>("ViewModeLodSwitch");
  engine::RefMember<ViewModeLodSwitch, engine::LODGroup>("ViewModeLodSwitch", "LodGroup", &ViewModeLodSwitch::LodGroup);
  engine::RefList<ViewModeLodSwitch, engine::Renderer>("ViewModeLodSwitch", "Renderers", &ViewModeLodSwitch::Renderers);
  View<AimMaterialDriver>("AimMaterialDriver");
  engine::RefList<AimMaterialDriver, engine::Renderer>("AimMaterialDriver", "Renderers", &AimMaterialDriver::Renderers);
  // Mode, FadeFrom and FadeTo are read as the members' own types, which Value deduces from the
  // member pointers.
  Value<AimMaterialDriver>("AimMaterialDriver", "Mode", &AimMaterialDriver::Mode);
  Value<AimMaterialDriver>("AimMaterialDriver", "FadeFrom", &AimMaterialDriver::FadeFrom);
  Value<AimMaterialDriver>("AimMaterialDriver", "FadeTo", &AimMaterialDriver::FadeTo);
}

}  // namespace kestrel::presentation
