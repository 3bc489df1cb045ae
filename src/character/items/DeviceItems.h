#pragma once
// Tool kinds that live on the character: the item with four model variants
// (one shown per mode) and a companion item, the item that holds an operable
// scene target, the device that acts on a zone, the item with a linked view of
// two points, the kinds that add nothing, and the two kinds that join their
// owner's entity as a component. Zones and targets are the world's, reached
// through the interfaces below. Main thread only.

#include <cstdint>
#include <memory>

#include "battle/commands/Properties.h"
#include "battle/context/ContextEvent.h"
#include "character/core/Equipment.h"
#include "character/items/DeviceZone.h"
#include "character/items/ToolItems.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/PackedId.h"

namespace kestrel::engine {
class GameObject;
}
namespace kestrel::settings {
class VariantToolSettings;
class ZoneDeviceSettings;
}  // namespace kestrel::settings

namespace kestrel::character {

class IOperableObject;

/// Four model variants, one shown per mode (0 -> view 2, 1 -> view 4, 2 -> view 1, 3 -> view 3),
/// and a companion item made from the settings' equipment id for the same owner.
class VariantToolItem : public Equipment {
 public:
  /// Without settings of the variant class the item is logged (naming the equipment id) and has no
  /// companion; a companion that cannot be made is logged by the factory.
  VariantToolItem(int32_t itemConfigId, Character* owner);
  ~VariantToolItem() override;
  /// Variant views bound to a variant tool in this run (the run's summary reports it).
  static int ViewsBound();

  int32_t GetVariantMode() const { return mode_; }
  /// An unchanged mode does nothing; a new one refreshes the variants' visibility. A mode outside
  /// 0 to 3 raises std::out_of_range and keeps the mode.
  void SetVariantMode(int32_t mode);
  /// The presentation's names of the mode.
  int GetCurrentVariant() const { return mode_; }
  void SetCurrentVariant(int mode) { SetVariantMode(mode); }
  /// Whether the shown variant's sounds play.
  bool GetSoundFlag() const { return soundFlag_; }
  void SetSoundFlag(bool on) { soundFlag_ = on; }

  /// The view of the mode; none while that variant has no view.
  IItemView* GetActiveVariant() const;
  engine::Ref<engine::Object> GetActivePrimaryObject() const;
  engine::Ref<engine::Object> GetActiveSecondaryObject() const;
  /// Views 1 to 4 in declaration order (the components of the variant models).
  IItemView* GetVariant(int number) const;
  void SetVariant1(engine::Ref<engine::Object> view) { SetVariant(0, view); }
  void SetVariant2(engine::Ref<engine::Object> view) { SetVariant(1, view); }
  void SetVariant3(engine::Ref<engine::Object> view) { SetVariant(2, view); }
  void SetVariant4(engine::Ref<engine::Object> view) { SetVariant(3, view); }
  /// Visibility of every variant that has a view, in the order 2, 1, 4, 3.
  void RefreshVariants();
  /// The refresh of every variant that has a view, in the order 2, 4, 1, 3.
  void RefreshAllVariants();
  /// The settings' animation of the owner's view and the mode (A for 0 and 2, B for 1 and 3);
  /// none without an owner or settings.
  engine::Ref<engine::AnimationClip> GetModeAnimation();
  void SetVisible(bool visible) override;

  Equipment* GetCompanion() const { return companion_; }
  int32_t GetSlotValue() const { return slotValue_; }
  void SetSlotValue(int32_t value) { slotValue_ = value; }
  engine::Ref<engine::Object> GetSlotObject() const { return slotObject_; }
  void SetSlotObject(engine::Ref<engine::Object> object) { slotObject_ = object; }

  /// The item's own preparation, then one model per variant prefab, each under its number.
  void Prepare() override;
  /// The item view of a new instance of the prefab; none (logged) when nothing is made.
  static engine::Ref<engine::Object> InstantiateView(const std::string& prefabPath);

 private:
  void SetVariant(size_t index, engine::Ref<engine::Object> view);
  const settings::VariantToolSettings* Settings() const;

  engine::Ref<engine::Object> variants_[4];
  int32_t mode_ = 0;
  bool soundFlag_ = false;
  Equipment* companion_ = nullptr;
  std::unique_ptr<Equipment> ownCompanion_;
  int32_t slotValue_ = 0;
  engine::Ref<engine::Object> slotObject_;
  engine::Ref<engine::AnimationClip> animations_[4];
  bool animationsLoaded_ = false;
};

/// Holds an operable scene object as its target (the object must be one of the battle's tracked
/// objects, whose id the target keeps).
class TargetHolderItem : public Equipment {
 public:
  using Equipment::Equipment;
  /// The target while the battle still tracks it; none otherwise.
  IOperableObject* GetTarget() const;
  /// The target's id while the battle tracks it, else 0.
  ecs::PackedId GetTargetId() const;
  /// 0 clears the target; another id is looked up among the battle's tracked objects (none when
  /// absent or not operable).
  void SetTargetById(ecs::PackedId id);
  /// The same object does nothing; else the leaving hook, the new target, the set hook and the
  /// changed event. An object the battle does not track is logged and taken as none.
  void SetTarget(IOperableObject* target);
  void AddTargetChanged(const battle::ContextEvent<>::HandlerType& handler) { targetChanged_.Add(handler); }
  void RemoveTargetChanged(const battle::ContextEvent<>::HandlerType& handler) { targetChanged_.Remove(handler); }

 protected:
  virtual void OnTargetLeaving() {}
  virtual void OnTargetSet() {}

 private:
  IOperableObject* target_ = nullptr;
  ecs::PackedId targetId_{};
  battle::ContextEvent<> targetChanged_;
};

/// The view of a zone device.
class IZoneDeviceView {
 public:
  virtual ~IZoneDeviceView() = default;
  virtual void OnStageChanged(int32_t stage) { (void)stage; }
  virtual engine::Ref<engine::Object> GetObjectA() const { return {}; }
  virtual engine::Ref<engine::Object> GetObjectB() const { return {}; }
  virtual void Refresh() {}
};

class ZoneDeviceItem : public Equipment {
 public:
  /// The index of the event a use of the device on a zone broadcasts.
  static constexpr int kUsedEventIndex = 50;
  /// How zones are found by id; the world installs it at start-up (none: no zone is found).
  using ZoneFinder = IDeviceZone* (*)(int32_t zoneId);
  static void SetZoneFinder(ZoneFinder finder);
  static IDeviceZone* FindZone(int32_t zoneId);

  using Equipment::Equipment;
  /// An unchanged stage does nothing; a new one is stored and told to the zone view (a view of
  /// another class raises std::bad_cast). Commands set the stage through here too.
  void SetStage(int32_t stage);
  void Set(battle::prop::SetStage, const uint32_t& stage) override { SetStage(static_cast<int32_t>(stage)); }
  /// No zone of the id: false, nothing submitted. Stage 4 on a zone whose flag is not set uses the
  /// device once (a submitted count, unlimited stays unlimited, never below 0) and broadcasts the
  /// use event; then the zone's stage is submitted.
  bool ApplyZoneStage(int32_t stage, int32_t zoneId);
  /// The settings' model of the owner's view: index 0 and 1 give B (first person) or A, index 2
  /// gives D or C; another index raises std::out_of_range. None without settings or owner.
  engine::Ref<engine::GameObject> GetModelFor(int32_t index) const;

 private:
  IZoneDeviceView* ZoneView() const;
};

/// A linked view with two points.
class ILinkedToolView {
 public:
  virtual ~ILinkedToolView() = default;
  virtual engine::Vector3 GetViewPointA() const = 0;
  virtual engine::Vector3 GetViewPointB() const = 0;
};

class LinkedViewToolItem : public Equipment {
 public:
  using Equipment::Equipment;
  /// The view as a linked tool view: none without a view; a view of another class raises std::bad_cast.
  ILinkedToolView* GetLinkedToolView() const;
  /// The view's points; zero without a view.
  engine::Vector3 GetViewPointA() const;
  engine::Vector3 GetViewPointB() const;
};

/// A kind that only makes the item.
class ToolItemNoOp : public Equipment {
 public:
  using Equipment::Equipment;
};

/// The kinds that join their owner's entity as a component while they live (an owner without a
/// live entity, or no entity world, leaves them outside).
class EntityFloatValueToolItem : public FloatValueToolItem, public ecs::ComponentBase {
 public:
  EntityFloatValueToolItem(int32_t itemConfigId, Character* owner);
  ~EntityFloatValueToolItem() override;

 private:
  ecs::EntityId entity_{};
};

class EntityToolItem : public Equipment, public ecs::ComponentBase {
 public:
  EntityToolItem(int32_t itemConfigId, Character* owner);
  ~EntityToolItem() override;

 private:
  ecs::EntityId entity_{};
};

/// Registers the kinds above under their stems ("VariantTool", "TargetHolder", "ZoneDevice",
/// "LinkedViewTool", "NoOpTool", "EntityFloatValueTool", "EntityTool").
void RegisterDeviceItemKinds();

}  // namespace kestrel::character
