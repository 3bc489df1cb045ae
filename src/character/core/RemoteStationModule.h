#pragma once
// The remote module of station items: items that bind their carrier to an
// operable object of the level (a fixed gun, a seat) with an operate point.
// It keeps the item's link to the object current (a despawned linked object
// clears it), moves the remote character onto the operate point and back,
// and gives the object's own item a module so that weapon events reported
// for it reach one. Operable objects are the world's: they are found among
// the battle context's tracked objects by packed id. Main thread only.

#include <vector>

#include "character/core/DespawnSubscription.h"
#include "character/core/RemoteModules.h"
#include "ecs/PackedId.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

/// How near the aim must bring an operable object to work it: the box on the object it must reach, the
/// distance from the eye, the distance from the aim line, and the angle inside which the box need not be hit.
struct OperateReach {
  engine::Bounds checkBox;
  float maxDistance = 0;
  float maxLineDistance = 0;
  float edgeAngle = 0;
};

/// An operable object: its operate point and the item it carries (the world's objects implement it).
class IOperableObject {
 public:
  virtual ~IOperableObject() = default;
  virtual engine::Vector3 GetOperatePosition() const = 0;
  virtual engine::Quaternion GetOperateRotation() const = 0;
  /// The item that operates the object (a fixed weapon); none without one.
  virtual Equipment* GetOperationHandler() const = 0;
  /// Where the operate button's target marker sits (the operate point unless the object has an anchor).
  virtual engine::Vector3 GetLookPoint() const { return GetOperatePosition(); }
  /// The reach data of the object's model; none leaves the object out of reach.
  virtual const OperateReach* GetReach() const { return nullptr; }
  /// The transform the reach is measured on for an aim direction; none leaves the object out of reach.
  virtual engine::Ref<engine::Transform> GetReachTransform(engine::Vector3 aim) const {
    (void)aim;
    return {};
  }
};

/// Clears the item's link when the battle context reports the linked object gone.
class RemoteObjectLinkModule : public RemoteEquipmentModule {
 public:
  RemoteObjectLinkModule(RemoteCharacterAgent& owner, Equipment& item);
  void Release() override;
  void OnObjectEvent(ecs::PackedId id);
  /// The linked object's id when that object is known to the context, else 0.
  ecs::PackedId GetLinkedId() const;
  /// The object of a packed id among the context's tracked objects; none when unknown.
  static IOperableObject* FindOperable(ecs::PackedId id);

 private:
  DespawnSubscription despawns_;
};

class RemoteStationModule final : public RemoteObjectLinkModule {
 public:
  RemoteStationModule(RemoteCharacterAgent& owner, Equipment& item);
  void Release() override;

  /// The module of the linked object's item, looked up again whenever the link changes; made once
  /// per object, so getting on and off one gun again and again makes no more modules.
  void RebuildSubModule();
  RemoteEquipmentModule* GetSubModule() const { return subModule_; }
  /// Motion state 1, then the blend to the stand-off point of the object over the switch time.
  /// An id the context does not know is logged and changes nothing.
  void Approach(ecs::PackedId id);
  /// Links the item to the object and blends the character onto its operate point.
  void Mount(ecs::PackedId id);
  void FinishMount();
  /// Off the object, the weight faded out, motion reset and the previous item back.
  /// An id the context does not know is logged and changes nothing.
  void Leave(ecs::PackedId id);
  /// Lets go of the object when it is the linked one; another id is logged and keeps the link.
  void Unlink(ecs::PackedId id);
  void OnWeaponEvent(int32_t kind, int32_t phase) override;

 private:
  struct SubModule {
    ecs::PackedId object;
    Equipment* handler = nullptr;
    RemoteEquipmentModule* module = nullptr;
  };
  RemoteEquipmentModule* subModule_ = nullptr;
  std::vector<SubModule> subModules_;  // the modules made so far, which the owner keeps
  bool listening_ = false;
};

}  // namespace kestrel::character
