#pragma once
// The item kind that puts scene objects into the world one after another:
// a ghost of the next object is aimed (the current object), confirmed into
// the placed list (the next object id's index moves past it), and later
// resolved by type, removed by id or released while still current. Objects
// that come back after a rewind or from the network are taken by id from
// the object source. The placed objects and their source are the world's,
// reached through IPlaceableObject and IPlaceableSource; the concrete kinds
// derive from PlaceableItem<TObject> and fill the hooks. The placement view
// (view A) is written through recorded commands, so a replay puts it back
// where it was. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "character/core/Equipment.h"
#include "character/core/ItemView.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::config {
class PhysicsObjectRow;
}

namespace kestrel::character {

class PlaceableItemBase;

/// A scene object a placeable item puts into the world.
class IPlaceableObject {
 public:
  virtual ~IPlaceableObject() = default;
  virtual void Attach(PlaceableItemBase* item) = 0;
  virtual int32_t GetState() const = 0;
  virtual void SetState(int32_t state) = 0;
  virtual int32_t GetObjectKind() const = 0;
  virtual void OnCreated() = 0;
  virtual void OnPlaced() = 0;
  virtual void OnApplied() = 0;
  virtual void OnRemoved() = 0;
  virtual ecs::PackedId GetId() const = 0;
  virtual void SetId(ecs::PackedId id) = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual engine::Ref<engine::Transform> GetTransform() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

/// Where a placeable item's objects come from and go back to.
class IPlaceableSource {
 public:
  virtual ~IPlaceableSource() = default;
  virtual void Bind(PlaceableItemBase* item) = 0;
  virtual void SetCapacity(int32_t capacity) = 0;
  /// A new object; null when the source has none.
  virtual IPlaceableObject* Create() = 0;
  virtual void Return(IPlaceableObject* object) = 0;
  virtual void Release(IPlaceableObject* object) = 0;
  virtual IPlaceableObject* TakeRestored(ecs::PackedId id) = 0;
  virtual IPlaceableObject* Take(ecs::PackedId id) = 0;
};

/// What a placeable item's tool-config asset gives it (the asset class implements it).
using IPlaceableToolConfig = settings::IPlaceableToolConfig;

/// The placeable items of one kind, in the order they were made (the kind's registry).
class PlaceableItemRegistry {
 public:
  /// Once per item.
  void Register(PlaceableItemBase* item);
  void Unregister(PlaceableItemBase* item);
  const std::vector<PlaceableItemBase*>& Items() const { return items_; }

 private:
  std::vector<PlaceableItemBase*> items_;
};

/// A placement view: the engine object of view A as commands show and move it.
class PlacementViewObject final : public engine::Behaviour, public IItemViewObject {
 public:
  static constexpr const char* kTypeName = "PlacementViewObject";
  /// For the run's summary: views made from tool configs, and what the commands did to them.
  struct Tally {
    int made = 0;
    int shown = 0;
    int hidden = 0;
    int moved = 0;
  };
  static Tally& GetTally();
  bool Get(battle::prop::SetActive) const override;
  void Set(battle::prop::SetActive, const bool& on) override;
  engine::Vector3 Get(battle::prop::SetPosition) const override;
  void Set(battle::prop::SetPosition, const engine::Vector3& position) override;
  engine::Quaternion Get(battle::prop::SetRotation) const override;
  void Set(battle::prop::SetRotation, const engine::Quaternion& rotation) override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new PlacementViewObject(*this));
  }
};

class PlaceableItemBase : public Equipment {
 public:
  /// Names of the scene's holder objects.
  static constexpr const char* kPlacedHolder = "PlacedObjects";
  static constexpr const char* kViewHolder = "PlaceableViews";
  static constexpr const char* kSecondHolder = "PlaceableViewsB";
  static constexpr const char* kThirdHolder = "PlaceableViewsC";
  static constexpr const char* kPreviewHolder = "PlacementPreviews";
  static constexpr const char* kPrefabFolder = "PhysicsObjects/";

  PlaceableItemBase(int32_t itemConfigId, Character* owner);
  ~PlaceableItemBase() override;
  /// The construction's last steps, run once the item is made (a hook a constructor cannot call):
  /// the kind's registry takes the item and becomes its source registry, then the construction hook;
  /// then the item's set-up.
  void Init() override;

  /// The placement state of a placement type: 1 -> 4, 2 -> 0, 3 -> 3, 5 -> 0;
  /// any other type (from a remote or replayed path) is logged and gives none.
  static std::optional<int32_t> StateForType(int32_t type);

  Character* GetOwnerCharacter() const { return owner_; }
  bool IsPlacing() const { return placingFlag_; }
  void SetPlacing(bool on) { placingFlag_ = on; }
  bool GetFlagB() const { return flagB_; }
  void SetFlagB(bool on) { flagB_ = on; }
  IPlaceableObject* GetCurrentObject() const { return currentObject_; }
  void SetCurrentObject(IPlaceableObject* o) { currentObject_ = o; }
  engine::Ref<engine::GameObject> GetViewA() const { return viewA_; }
  /// View A as commands reach it; null while it has none.
  IItemViewObject* GetViewAObject() const;
  engine::Ref<engine::GameObject> GetViewB() const { return viewB_; }
  void SetViewB(engine::Ref<engine::GameObject> v) { viewB_ = v; }
  engine::Ref<engine::GameObject> GetViewC() const { return viewC_; }
  void SetViewC(engine::Ref<engine::GameObject> v) { viewC_ = v; }
  engine::Ref<engine::GameObject> GetViewD() const { return viewD_; }
  void SetViewD(engine::Ref<engine::GameObject> v) { viewD_ = v; }
  engine::Ref<engine::GameObject> GetPreview() const { return preview_; }
  int32_t GetNextIndex() const { return nextIndex_; }
  void SetNextIndex(int32_t value) { nextIndex_ = value < 0 ? 0 : value; }
  const std::vector<IPlaceableObject*>& GetPlacedObjects() const { return placed_; }
  int32_t GetPlacedCount() const { return static_cast<int32_t>(placed_.size()); }
  const std::vector<IPlaceableObject*>& GetRegisteredObjects() const { return registry_; }
  void* GetExtra() const { return extra_; }
  void SetExtra(void* extra) { extra_ = extra; }
  PlaceableItemRegistry* GetSourceRegistry() const { return sourceRegistry_; }
  void SetSourceRegistry(PlaceableItemRegistry* r) { sourceRegistry_ = r; }
  /// The registry of the placeable items of every kind without one of its own.
  static PlaceableItemRegistry& SharedRegistry();
  /// The owner's number as its agent's id source has it; none while the owner has no agent.
  std::optional<int64_t> QueryOwnerAgent() const;
  IPlaceableSource* GetObjectSource() const { return source_.get(); }

  /// The item's view as the kind's view type; a view that is not alive is logged (naming the item) and gives none.
  template <class TView>
  TView* GetTypedView() const {
    if (!engine::IsAlive(GetLinkedView().get())) {
      LogDeadView();
      return nullptr;
    }
    return GetLinkedAs<TView>();
  }

  int32_t GetPhysicsObjectId() const;
  /// Looked up on first use and kept; null without a row.
  const config::PhysicsObjectRow* GetPhysicsObjectRow();

  /// The views from the tool-config asset (a missing prefab logged).
  void CreateViews();
  /// The ghost being placed, made by the source on first ask; null when the source has none.
  IPlaceableObject* GetOrCreateCurrentObject();
  /// (the current object's kind, the owner's number, the next index, the item's slot); the owner's
  /// number is its agent's, or its character id while it has no agent.
  ecs::PackedId NewObjectId();
  void ConfirmPlacement(IPlaceableObject* object);
  /// Lists an object as placed without the placement's steps (null does nothing).
  void AddPlacedObject(IPlaceableObject* object);
  void ResolveObject(IPlaceableObject* object, int32_t type);
  void RemoveObject(ecs::PackedId id);
  IPlaceableObject* SpawnObject(int32_t type, ecs::PackedId id);
  IPlaceableObject* GetObjectForType(int32_t type, ecs::PackedId id);
  IPlaceableObject* TakeObject(ecs::PackedId id);
  IPlaceableObject* TakeRestoredObject(ecs::PackedId id);
  IPlaceableObject* FindObject(ecs::PackedId id) const;
  void ReleaseCurrentObject();
  void HideViews();
  /// The preview at the pose, made from the battle settings' prefab on first use (nothing without it).
  void ShowPreview(const engine::Vector3& position, const engine::Quaternion& rotation);
  void HidePreview();
  /// Previews made this run and the times one came into view (the run's summary reports them).
  struct PreviewTally {
    int made = 0;
    int shown = 0;
  };
  static const PreviewTally& GetPreviewTally();
  /// Loads the prefab of the physics-object row's asset path (a missing row or path logged).
  void LoadPrefab(int32_t physicsObjectId);
  /// The source the kind made; it is bound to this item with capacity 10.
  void SetObjectSource(std::unique_ptr<IPlaceableSource> source);
  /// The views, then the prefab, the preparation for the item's count and the completion hook.
  void SetUp();
  static bool IsNotInState2(const IPlaceableObject* object) { return object && object->GetState() != 2; }
  void ReturnObject(IPlaceableObject* object);
  static void NotifyRemoved(IPlaceableObject* object) {
    if (object) object->OnRemoved();
  }
  static void ShowObject(IPlaceableObject* object) {
    if (object) object->SetVisible(true);
  }

 protected:
  // The kinds' hooks.
  /// Type 1 resolved (a handler of the kind); types 2 and 5; type 3.
  virtual void OnResolvedPlaced(IPlaceableObject* object) { (void)object; }
  virtual void OnResolvedReturned(IPlaceableObject* object) { (void)object; }
  virtual void OnResolvedKept(IPlaceableObject* object) { (void)object; }
  /// Whether a removed object stays visible.
  virtual bool KeepsRemovedVisible() const { return false; }
  /// The visibility a released current object is left with.
  virtual bool ReleasedVisibility() const { return false; }
  virtual void OnPrefabLoaded(engine::Ref<engine::GameObject> prefab) { (void)prefab; }
  virtual void PrepareForCount(int32_t count) { (void)count; }
  virtual void OnSetUp() {}
  /// A spawned object joins the battle (as a system when the row says so); the world's kinds do it.
  virtual void RegisterSpawned(IPlaceableObject* object, bool asSystem) { (void)object, (void)asSystem; }
  /// The name of the kind's object type, for the preview's name.
  virtual const char* ObjectTypeName() const { return "Object"; }
  /// The kind's registry (the kinds with their own override it).
  virtual PlaceableItemRegistry& KindRegistry() const { return SharedRegistry(); }
  /// The construction's hook, after the registry step.
  virtual void OnConstructed() {}

 private:
  void LogDeadView() const;
  void HideViewA();
  void Unlist(IPlaceableObject* object);
  engine::Ref<engine::Transform> Holder(const char* name);

  Character* owner_ = nullptr;
  std::unique_ptr<IPlaceableSource> source_;
  PlaceableItemRegistry* sourceRegistry_ = nullptr;
  const config::PhysicsObjectRow* physicsObjectRow_ = nullptr;
  bool placingFlag_ = false;
  bool flagB_ = false;
  IPlaceableObject* currentObject_ = nullptr;
  engine::Ref<engine::GameObject> viewA_, viewB_, viewC_, viewD_;
  engine::Ref<PlacementViewObject> viewAObject_;
  engine::Ref<engine::GameObject> preview_;
  bool previewMissing_ = false;  // its prefab failed to load once
  std::vector<IPlaceableObject*> placed_;
  std::vector<IPlaceableObject*> registry_;
  int32_t nextIndex_ = 0;
  void* extra_ = nullptr;
};

/// The typed face of a placeable kind whose objects are TObject.
template <class TObject>
class PlaceableItem : public PlaceableItemBase {
 public:
  using PlaceableItemBase::PlaceableItemBase;
  TObject* GetTypedCurrentObject() const { return dynamic_cast<TObject*>(GetCurrentObject()); }
  TObject* FindTypedObject(ecs::PackedId id) const { return dynamic_cast<TObject*>(FindObject(id)); }
  /// The registry of the kinds whose objects are TObject.
  static PlaceableItemRegistry& Registry() {
    static PlaceableItemRegistry registry;
    return registry;
  }

 protected:
  PlaceableItemRegistry& KindRegistry() const override { return Registry(); }
};

}  // namespace kestrel::character
