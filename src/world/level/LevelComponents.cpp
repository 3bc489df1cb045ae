/*
 * Makes the types that level data may name known to the engine: a type is registered under a text
 * name, and its fields get readers that turn a FieldValue into a member or a setter call. A reader
 * returns true when it has taken the value and false when the value is malformed. The readers
 * written out here that look up other objects keep the path and resolve it in an AfterBuild
 * callback, once the whole tree exists; a failure there can only be logged.
 * RegisterLevelComponents is the one entry point and runs the registrations in groups by subject.
 * It has to run before data that uses these names is loaded.
 */
#include "world/level/LevelComponents.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "battle/manager/SceneEffects.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/sensors/TriggerSensor.h"
#include "battle/util/HitProbe.h"
#include "character/battle_audio/AmbientZones.h"
#include "character/battle_audio/ThreatSound.h"
#include "character/input/AimTargetQuery.h"
#include "character/items/DeployableToolController.h"
#include "character/items/DeviceSupport.h"
#include "character/remote_device/DeviceFlightHelper.h"
#include "render/ZoneLocator.h"
#include "render/props/LevelMarkers.h"
#include "render/props/RegionVolumePlateView.h"
#include "render/props/SceneProp.h"
#include "render/scene/SceneComponents.h"
#include "render/scene/SceneGroups.h"
#include "world/grid/PointObserver.h"
#include "world/grid/SphereVolume.h"
#include "world/grid/TagList.h"
#include "world/queries/PhysicsQuery.h"
#include "world/queries/PoseRecord.h"
#include "world/rope/HalfEdgeMeshBuilder.h"
#include "world/rope/LookRotator.h"
#include "world/scene_objects/AttachedDeviceView.h"
#include "world/scene_objects/PhysicsObjectBody.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/ObjectHelpers.h"
#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SceneObjectView.h"
#include "world/walls/SceneTriggers.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Messaging.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/physics/Collider.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "world/GameLayers.h"
#include "world/game/SceneValueService.h"
#include "world/objects/DestructibleProp.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/PlacedDevices.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "world/scene_objects/ThrownObjects.h"
#include "world/scene_objects/VolumeSensor.h"
#include "world/scene_objects/ZoneCharges.h"
#include "world/level/BarricadeData.h"
#include "world/level/BarricadeSlot.h"
#include "world/level/BoardApproachFinder.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/InteractPoint.h"
#include "world/level/MountPointComponent.h"
#include "world/level/MountVolume.h"
#include "world/level/OperableSite.h"
#include "world/level/MapAreaVolume.h"
#include "world/level/PieceWall.h"
#include "world/level/RegionVolume.h"
#include "world/level/RegionVolumeData.h"
#include "world/level/TraversalAnchor.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

using engine::ComponentRegistry;
using engine::FieldValue;
using engine::Ref;
using engine::RefList;
using engine::SerializedFields;

namespace {

/// An asset field written as a resource path; a path that loads nothing is an error of the file.
template <class A, class T>
void AssetField(SerializedFields::Builder<T>& fields, std::string name, Ref<A> T::*member) {
  // The reader runs long after this function has returned, so the member pointer is captured by
  // value; a reference capture would dangle.
  fields.Custom(std::move(name), [member](T& owner, const FieldValue& v) {
    // Null is a valid value that means "no asset" and clears the member, which keeps it apart from
    // a path that fails to load.
    if (v.IsNull()) {
      owner.*member = nullptr;
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    // An asset is found by its resource path and not by its place in the object tree, so it can be
    // loaded at once, without waiting for AfterBuild.
    Ref<A> asset = engine::Resources::Load<A>(path);
    // The member is assigned only after the load has succeeded, so a bad path leaves the earlier
    // value in place.
    if (!asset) return false;
    owner.*member = asset;
    return true;
  });
}

/// As AssetField, and the asset is held through the unloads between battles as long as its owner holds it.
template <class A, class T>
void HeldAssetField(SerializedFields::Builder<T>& fields, std::string name, Ref<A> T::*member,
                    engine::AssetHold T::*hold) {
  fields.Custom(std::move(name), [member, hold](T& owner, const FieldValue& v) {
    // Both members are emptied before anything can fail. Asset and hold therefore agree at each
    // return: both empty after null or an error, both set after success. AssetField differs here,
    // since it keeps the old value on an error.
    owner.*member = nullptr;
    owner.*hold = nullptr;
    if (v.IsNull()) return true;
    std::string path;
    if (!v.Get(path)) return false;
    Ref<A> asset = engine::Resources::Load<A>(path);
    if (!asset) return false;
    owner.*member = asset;
    // The hold takes the asset as a plain engine::Object, so the one AssetHold type serves
    // whatever asset type A is. Set it together with the member; without it nothing here would
    // keep the asset loaded between battles.
    owner.*hold = Ref<engine::Object>(asset);
    return true;
  });
}

// Registers T and starts its field list with the "Id" that level props share. The builder is
// returned so that the caller can chain the type's own fields. T must have a SetId that takes the
// number.
template <class T>
SerializedFields::Builder<T> PropComponent(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  // The id goes through SetId and not straight into a member, so whatever the prop does when its
  // id is set also happens for ids that come from data.
  fields.Custom("Id", [](T& prop, const FieldValue& v) {
    int32_t id = 0;
    if (!v.Get(id)) return false;
    prop.SetId(id);
    return true;
  });
  return fields;
}

// Reads an object with "position" and "rotation", both optional: a part that is null keeps the
// default of TargetPose. The parts go into a local copy first, so a good position followed by a
// bad rotation returns false and leaves the caller's pose untouched.
bool ReadPose(const FieldValue& v, TargetPose& pose) {
  if (!v.IsObject()) return false;
  TargetPose p;
  if (!v.Member("position").IsNull() && !v.Member("position").Get(p.position)) return false;
  if (!v.Member("rotation").IsNull() && !v.Member("rotation").Get(p.rotation)) return false;
  pose = p;
  return true;
}

// Reads an object with "start" and "end". Both are required, unlike the parts of a pose, and the
// caller's line changes only when both have been read.
bool ReadLine(const FieldValue& v, WallLine& line) {
  if (!v.IsObject()) return false;
  WallLine l;
  if (!v.Member("start").Get(l.start) || !v.Member("end").Get(l.end)) return false;
  line = l;
  return true;
}

/// A component reference to the first component of the object at the path that is an R.
template <class R, class T>
void InterfaceRef(const std::string& type, std::string name, Ref<engine::Component> T::*member) {
  // R may be a plain interface, so the member is kept as an engine::Component and the fit is
  // tested by a cast. Of<T> adds one more reader to the field list of a type that its caller has
  // already registered.
  SerializedFields::Of<T>(type).Custom(name, [type, name, member](T& owner, const FieldValue& v) {
    if (v.IsNull()) {
      owner.*member = nullptr;
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    // A Ref and not a raw pointer goes into the callback, because the owner can be destroyed
    // between reading and AfterBuild. The callback tests it first and then does nothing.
    Ref<T> self(&owner);
    // The path may lead to an object that has not been built yet, so only the text is checked now.
    // The reader reports success, and a path that leads nowhere shows up later as a logged error.
    SerializedFields::AfterBuild([self, path, type, name, member] {
      if (!self) return;
      engine::Transform* t = SerializedFields::ResolvePath(*self, path);
      Ref<engine::Component> found;
      if (t) {
        for (const Ref<engine::Component>& c : t->gameObject()->GetComponents<engine::Component>()) {
          // The first fitting component in the order of GetComponents wins. If an object carries
          // two components that are an R, their order on the object decides which one is linked.
          if (dynamic_cast<R*>(c.get())) {
            found = c;
            break;
          }
        }
      }
      // A path that resolves to nothing and an object without a fitting component end up here
      // alike. The member is then set to null below, so code that uses it has to cope with an
      // empty link.
      if (!found) {
        engine::Debug::LogError(type + "." + name + ": nothing at '" + path + "' from '" +
                                    self->gameObject()->name() + "' fits; left empty.",
                                self.get());
      }
      (*self).*member = found;
    });
    return true;
  });
}

void RegisterBarricades() {
  // The asset type and its field list are both keyed by kTypeName; using the one constant keeps
  // the two registrations from drifting apart.
  engine::ScriptableObjectRegistry::Register<BarricadeData>(BarricadeData::kTypeName);
  auto data = SerializedFields::Of<BarricadeData>(BarricadeData::kTypeName);
  data.Field("SideMargin", &BarricadeData::SideMargin)
      .Field("DepthMargin", &BarricadeData::DepthMargin)
      .Field("FaceOffset", &BarricadeData::FaceOffset)
      .Field("CenterLift", &BarricadeData::CenterLift)
      .Field("ExtraHeight", &BarricadeData::ExtraHeight)
      .Field("Thickness", &BarricadeData::Thickness)
      .Field("Kind", &BarricadeData::Kind);
  // Each prefab is paired with its own hold member. Passing the hold of the other prefab would
  // still compile, and then reading the second field would release the hold of the first.
  HeldAssetField(data, "BoardPrefab", &BarricadeData::BoardPrefab, &BarricadeData::BoardPrefabHold);
  HeldAssetField(data, "PivotPrefab", &BarricadeData::PivotPrefab, &BarricadeData::PivotPrefabHold);

  auto slot = PropComponent<BarricadeSlot>("BarricadeSlot");
  slot.Field("MarkerFlag", &BarricadeSlot::markerFlag).Field("InitialState", &BarricadeSlot::initialState);
  AssetField(slot, "Data", &BarricadeSlot::data);
  ComponentRegistry::Register<BarricadeTrigger>("BarricadeTrigger");
  // The trigger and the approach finder have no id of their own in the data; they are tied to
  // their barricade by a direct reference to its slot.
  engine::RefMember<BarricadeTrigger, BarricadeSlot>("BarricadeTrigger", "Slot", &BarricadeTrigger::slot);
  ComponentRegistry::Register<BoardApproachFinder>("BoardApproachFinder");
  engine::RefMember<BoardApproachFinder, BarricadeSlot>("BoardApproachFinder", "Slot", &BoardApproachFinder::slot);
}

void RegisterRegionVolumes() {
  engine::ScriptableObjectRegistry::Register<RegionVolumeData>("RegionVolumeData");
  auto data = SerializedFields::Of<RegionVolumeData>("RegionVolumeData");
  data.Field("ConfigId", &RegionVolumeData::configId)
      .Field("DestroyedEffectId", &RegionVolumeData::destroyedEffectId)
      .Field("HitEffectId", &RegionVolumeData::hitEffectId)
      .Field("PlacementEffectId", &RegionVolumeData::placementEffectId)
      .Field("PlacedEffectId", &RegionVolumeData::placedEffectId)
      .Field("PlacementDelay", &RegionVolumeData::placementDelay)
      .Field("Kind", &RegionVolumeData::kind);
  // The view prefab is a plain asset reference without a hold, unlike the two prefabs of
  // BarricadeData, so this registration does nothing to keep it loaded between battles.
  AssetField(data, "ViewPrefab", &RegionVolumeData::viewPrefab);

  auto volume = PropComponent<RegionVolume>("RegionVolume");
  volume.Field("ActiveState", &RegionVolume::activeState);
  AssetField(volume, "Data", &RegionVolume::data);
  // The target type is RegionVolume itself, so a volume can name another volume as its partner.
  // The link is stored in one direction; a pair that must know each other needs the field on both
  // sides.
  engine::RefMember<RegionVolume, RegionVolume>("RegionVolume", "LinkedVolume", &RegionVolume::linkedVolume);
}

void RegisterBreakables() {
  // PieceWall takes nothing but its id from the data. The pieces are tied to it from the other
  // side, through the "Row" field of WallPiece.
  PropComponent<PieceWall>("PieceWall");
  ComponentRegistry::Register<WallPiece>("WallPiece");
  SerializedFields::Of<WallPiece>("WallPiece")
      .Field("Present", &WallPiece::present)
      .Custom("Row", [](WallPiece& piece, const FieldValue& v) {
        // {"Wall": path, "Pieces": [path, ...]}, paths from the piece, resolved once the tree exists.
        if (!v.IsObject()) return false;
        std::string wallPath;
        // The wall path is required, while "Pieces" may be null and then gives a row without
        // pieces.
        if (!v.Member("Wall").Get(wallPath)) return false;
        std::vector<std::string> piecePaths;
        if (!v.Member("Pieces").IsNull() && !v.Member("Pieces").Get(piecePaths)) return false;
        // The row is shared between the piece and the callback. The piece gets it now, still
        // empty, and the callback fills the same object later, so the piece needs no second
        // assignment. Until AfterBuild has run, piece.row is set but has neither wall nor pieces.
        auto row = std::make_shared<PieceRow>();
        piece.row = row;
        Ref<WallPiece> self(&piece);
        SerializedFields::AfterBuild([self, row, wallPath, piecePaths] {
          if (!self) return;
          row->wall = engine::ReferenceTarget<PieceWall>::At(SerializedFields::ResolvePath(*self, wallPath));
          // A missing wall is only logged. The loop below still gathers the pieces, so a row can
          // exist with an empty wall.
          if (!row->wall)
            engine::Debug::LogError("WallPiece.Row: no PieceWall at '" + wallPath + "' from '" +
                                        self->gameObject()->name() + "'",
                                    self.get());
          for (const std::string& path : piecePaths) {
            Ref<WallPiece> p = engine::ReferenceTarget<WallPiece>::At(SerializedFields::ResolvePath(*self, path));
            // A piece that is not found is skipped, so positions in the row can differ from
            // positions in the data. With paths a, b and c, where b leads nowhere, the row holds
            // two pieces and c sits at index 1.
            if (!p) {
              engine::Debug::LogError("WallPiece.Row: no WallPiece at '" + path + "' from '" +
                                          self->gameObject()->name() + "'",
                                      self.get());
              continue;
            }
            row->pieces.push_back(p);
          }
        });
        return true;
      });
  engine::RefMember<WallPiece, engine::Collider>("WallPiece", "Collider", &WallPiece::collider);

  PropComponent<BreakableSceneObject>("BreakableSceneObject")
      .Field("SoundSwitch", &BreakableSceneObject::soundSwitch)
      .Custom("Effects", [](BreakableSceneObject& o, const FieldValue& v) {
        // Null removes the whole effect set, so an empty o.effects means that the object has none.
        if (v.IsNull()) {
          o.effects.reset();
          return true;
        }
        if (!v.IsObject()) return false;
        // The set is built aside and moved into the object only when each given part has been
        // read. One bad part returns false, discards the new set and leaves the old one in place.
        // A part that is null keeps the default of BreakEffectSet.
        auto set = std::make_unique<BreakEffectSet>();
        const FieldValue offset = v.Member("Offset"), rotation = v.Member("Rotation");
        const FieldValue first = v.Member("FirstEffectId"), second = v.Member("SecondEffectId");
        if ((!offset.IsNull() && !offset.Get(set->effectOffset)) ||
            (!rotation.IsNull() && !rotation.Get(set->effectRotation)) ||
            (!first.IsNull() && !first.Get(set->firstEffectId)) ||
            (!second.IsNull() && !second.Get(set->secondEffectId)))
          return false;
        o.effects = std::move(set);
        return true;
      });

  PropComponent<TraversalAnchor>("TraversalAnchor").Field("Height", &TraversalAnchor::height);
  engine::RefMember<TraversalAnchor, engine::Collider>("TraversalAnchor", "OwnCollider", &TraversalAnchor::ownCollider);

  ComponentRegistry::Register<MountVolume>("MountVolume");
  // Size and SidePoint live in the nested data struct. Field takes a pointer to a direct member,
  // which cannot reach into a nested one, so these need small readers of their own.
  SerializedFields::Of<MountVolume>("MountVolume")
      .Custom("Size", [](MountVolume& m, const FieldValue& v) { return v.Get(m.data.size); })
      .Custom("SidePoint", [](MountVolume& m, const FieldValue& v) { return v.Get(m.data.sidePoint); });

  ComponentRegistry::Register<InteractPoint>("InteractPoint");
  SerializedFields::Of<InteractPoint>("InteractPoint")
      .Field("TargetId", &InteractPoint::targetId)
      .Field("Kind", &InteractPoint::kind)
      .Field("Reach", &InteractPoint::reach)
      .Field("MaxAngle", &InteractPoint::maxAngle)
      .Field("StandOff", &InteractPoint::standOff);
}

// Registers a rope area type with the three settings the area types share. T must provide SetId,
// SetKind and SetHeight; the values go through these setters, not into members. The returned
// builder takes the fields that only one type has.
template <class T>
SerializedFields::Builder<T> AreaFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  fields.Setter("Id", &T::SetId).Setter("Kind", &T::SetKind).Setter("Height", &T::SetHeight);
  return fields;
}

// The counterpart of AreaFields for markers, which have an id and a "KindSetting" but no height.
// "KindSetting" is a different key from the "Kind" that RopeTarget adds for itself.
template <class T>
SerializedFields::Builder<T> MarkerFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  fields.Setter("Id", &T::SetId).Setter("KindSetting", &T::SetKindSetting);
  return fields;
}

void RegisterRopeAreas() {
  ComponentRegistry::Register<RopeAreaRegistry>("RopeAreaRegistry");
  AreaFields<RopeWall>("RopeWall").Custom("Data", [](RopeWall& wall, const FieldValue& v) {
    if (!v.IsObject()) return false;
    // The whole record is put together in d and reaches the wall in one move at the end. Whatever
    // part is bad, the wall keeps the data it had before.
    RopeWallData d;
    if (!v.Member("Origin").IsNull() && !v.Member("Origin").Get(d.origin)) return false;
    if (!v.Member("Yaw").IsNull() && !v.Member("Yaw").Get(d.yaw)) return false;
    // The span is the one line a wall must have. Eave and rail may be null and then keep the
    // defaults of RopeWallData.
    if (!ReadLine(v.Member("Span"), d.span)) return false;
    if (!v.Member("Eave").IsNull() && !ReadLine(v.Member("Eave"), d.eave)) return false;
    if (!v.Member("Rail").IsNull() && !ReadLine(v.Member("Rail"), d.rail)) return false;
    const FieldValue outlines = v.Member("Outlines");
    // The climbable outline may be authored as a flat mesh: its border loops
    // become the outlines when the level loads. One source only.
    const FieldValue outlineMesh = v.Member("OutlineMesh");
    if (!outlineMesh.IsNull()) {
      std::string path;
      // Giving both "Outlines" and "OutlineMesh" is refused, and so is a mesh value that is not a
      // path. Mixing the two would append hand-written outlines to the ones taken from the mesh.
      if (!outlines.IsNull() || !outlineMesh.Get(path)) return false;
      Ref<engine::Mesh> mesh = engine::Resources::Load<engine::Mesh>(path);
      if (!mesh) return false;
      // The builder receives the whole of d and puts the border loops into d.outlines. Origin, yaw
      // and the three lines have been read by now, so keep this call below them.
      HalfEdgeMeshBuilder::BuildOutlines(*mesh, d);
      // A closed mesh has no border edges and so yields no outline. That is treated as an error of
      // the data, because a wall that names an outline mesh is expected to get an outline from it.
      if (d.outlines.empty()) {
        engine::Debug::LogError("RopeWall.Data: the outline mesh '" + path + "' has no border");
        return false;
      }
    }
    for (size_t i = 0; i < outlines.size(); ++i) {
      const FieldValue points = outlines.At(i);
      // The check is strict down to the single point: one entry that is not a list, or one point
      // that cannot be read, rejects the entire "Data" value and not just its outline.
      if (!points.IsArray()) return false;
      WallOutline outline;
      for (size_t k = 0; k < points.size(); ++k) {
        engine::Vector3 p;
        if (!points.At(k).Get(p)) return false;
        // Points are kept in the order of the data, as the order is what defines the outline's
        // edges. Two lists of 4 and 3 points become outlines[0] with 4 points and outlines[1] with
        // 3.
        outline.points.push_back(p);
      }
      d.outlines.push_back(std::move(outline));
    }
    // GetData gives access to the wall's own record, so this replaces all of it. Fields the data
    // left out return to their defaults and do not keep earlier values.
    wall.GetData() = std::move(d);
    return true;
  });
  auto landing = AreaFields<RopeLandingArea>("RopeLandingArea");
  landing.Setter("HeightOffset", &RopeLandingArea::SetHeightOffset);
  // RefField with a callback is used in place of RefMember because the marker has to go through
  // SetHeightMarker.
  engine::RefField<RopeLandingArea, engine::Transform>(
      "RopeLandingArea", "HeightMarker",
      [](RopeLandingArea& area, Ref<engine::Transform> marker) { area.SetHeightMarker(marker); });
  AreaFields<RopePointArea>("RopePointArea");

  MarkerFields<RopeTarget>("RopeTarget")
      .Custom("Kind",
              [](RopeTarget& t, const FieldValue& v) {
                int kind = 0;
                // The range is tested before the cast, since static_cast would turn any number
                // into a RopeTargetKind without complaint. 1 to 5 pass; 0 and 6 return false and
                // the target keeps its kind. A new enum value needs this limit raised as well.
                if (!v.Get(kind) || kind < 1 || kind > 5) return false;
                t.kind = static_cast<RopeTargetKind>(kind);
                return true;
              })
      .Custom("FirstPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.firstPose); })
      .Custom("SecondPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.secondPose); })
      .Custom("StandPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.standPose); });
  // The linked object only has to carry some component that implements IRopeWindow, so different
  // kinds of object can be named here. The call comes after MarkerFields, which registers the
  // type.
  InterfaceRef<IRopeWindow, RopeTarget>("RopeTarget", "LinkedObject", &RopeTarget::linkedObject);
  MarkerFields<RopeLandingMarker>("RopeLandingMarker");
  InterfaceRef<IRopeWindow, RopeLandingMarker>("RopeLandingMarker", "LinkedObject", &RopeLandingMarker::linkedObject);
  MarkerFields<RopePointMarker>("RopePointMarker")
      .Custom("Pose", [](RopePointMarker& m, const FieldValue& v) { return ReadPose(v, m.pose); })
      .Custom("Candidates", [](RopePointMarker& m, const FieldValue& v) {
        if (!v.IsArray()) return false;
        // Room for all the poses is made first and each is read into its own slot, so indices
        // match the data. A single bad pose discards the list and the marker keeps its earlier
        // candidates; an empty list is valid and clears them.
        std::vector<TargetPose> poses(v.size());
        for (size_t i = 0; i < v.size(); ++i)
          if (!ReadPose(v.At(i), poses[i])) return false;
        m.candidates = std::move(poses);
        return true;
      });
  ComponentRegistry::Register<LandingRect>("LandingRect");
  SerializedFields::Of<LandingRect>("LandingRect")
      .Custom("Kind", [](LandingRect& r, const FieldValue& v) { return v.Get(r.rect.kind); })
      .Custom("Width", [](LandingRect& r, const FieldValue& v) { return v.Get(r.rect.width); })
      .Custom("Height", [](LandingRect& r, const FieldValue& v) { return v.Get(r.rect.height); });
}


// Registers a view type with the four references that scene object views have in common. Parts and
// Colliders are named through PhysicsObjectView, so T must be that class or derive from it.
template <class T>
void ObjectView(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  engine::RefField<T, engine::GameObject>(type, "AnimatedRoot",
                                          [](T& v, Ref<engine::GameObject> r) { v.animatedRoot = r; });
  engine::RefField<T, engine::GameObject>(type, "ExtraReference",
                                          [](T& v, Ref<engine::GameObject> r) { v.extraReference = r; });
  RefList<T>(type, "Parts", &PhysicsObjectView::parts);
  RefList<T>(type, "Colliders", &PhysicsObjectView::colliders);
}

void RegisterSceneObjectViews() {
  ObjectView<PhysicsObjectView>("PhysicsObjectView");
  ObjectView<SmoothedObjectView>("SmoothedObjectView");
  ObjectView<RigidbodyObjectView>("RigidbodyObjectView");
  ObjectView<ModeThrowableView>("ModeThrowableView");
  // ObjectView returns no builder, so a view with extra fields asks for its field list again by
  // the same type name. A different spelling of the name here would attach the field to the wrong
  // list.
  SerializedFields::Of<ModeThrowableView>("ModeThrowableView")
      .Field("TargetTriggerSize", &ModeThrowableView::targetTriggerSize);
  ObjectView<StatusDeviceView>("StatusDeviceView");
  ObjectView<AnchoredDeviceView>("AnchoredDeviceView");
  ObjectView<AfterimageView>("AfterimageView");
  ObjectView<StickyObjectView>("StickyObjectView");
  ObjectView<AlignedThrowableView>("AlignedThrowableView");
  ObjectView<SupplyBoxView>("SupplyBoxView");
  RefList<SupplyBoxView>("SupplyBoxView", "Pieces", &SupplyBoxView::pieceObjects);
  ObjectView<PlacedDeviceView>("PlacedDeviceView");
  ObjectView<ZoneDeviceView>("ZoneDeviceView");
  ObjectView<ZoneChargeView>("ZoneChargeView");
  ObjectView<VolumeSensorView>("VolumeSensorView");
  engine::RefMember<VolumeSensorView, engine::Transform>("VolumeSensorView", "Beam", &VolumeSensorView::beam);

  // The surveillance camera.
  auto camera = PropComponent<DestructibleProp>("DestructibleProp");
  camera.Field("YawLimit", &DestructibleProp::yawLimit).Field("PitchLimit", &DestructibleProp::pitchLimit);
  // BrokenMesh is an asset loaded by its resource path, while the references below point at
  // objects of the level tree. The MeshFilter among them is therefore a component and not a mesh.
  AssetField(camera, "BrokenMesh", &DestructibleProp::brokenMesh);
  engine::RefMember<DestructibleProp, engine::GameObject>("DestructibleProp", "Indicator", &DestructibleProp::indicator);
  engine::RefMember<DestructibleProp, engine::Transform>("DestructibleProp", "EffectPoint", &DestructibleProp::effectPoint);
  engine::RefMember<DestructibleProp, engine::Transform>("DestructibleProp", "BreakPoint", &DestructibleProp::breakPoint);
  engine::RefMember<DestructibleProp, engine::MeshFilter>("DestructibleProp", "MeshFilter", &DestructibleProp::meshFilter);
  engine::RefMember<DestructibleProp, engine::GameObject>("DestructibleProp", "Debris", &DestructibleProp::debris);
}


/// A whole number read into a narrower or unsigned member; out of its range is an error of the file.
template <class T, class N>
void NumberField(SerializedFields::Builder<T>& fields, std::string name, N T::*member) {
  // The number is read as 64 bits wide and narrowed only after the check, so a value that does not
  // fit is refused and does not wrap around. For an 8-bit unsigned member 255 is taken, while 256
  // and -1 return false.
  fields.Custom(std::move(name), [member](T& owner, const FieldValue& v) {
    int64_t n = 0;
    // Both limits of N are compared as int64_t, so N has to be an integer type whose whole range
    // fits in that type.
    if (!v.Get(n) || n < static_cast<int64_t>(std::numeric_limits<N>::min()) ||
        n > static_cast<int64_t>(std::numeric_limits<N>::max()))
      return false;
    owner.*member = static_cast<N>(n);
    return true;
  });
}

/// Tags written as a list of texts, each added through the owner's AddTag.
template <class T>
void TagsField(SerializedFields::Builder<T>& fields) {
  // The complete list is read before the first AddTag, so a malformed list adds no tags at all.
  // The reader itself clears nothing; it only adds to what the owner has.
  fields.Custom("Tags", [](T& owner, const FieldValue& v) {
    std::vector<std::string> tags;
    if (!v.Get(tags)) return false;
    for (const std::string& tag : tags) owner.AddTag(tag);
    return true;
  });
}

/// Components with no fields of their own: the level places them as markers the code looks for.
template <class... T>
void Markers(const std::array<const char*, sizeof...(T)>& names) {
  // The comma fold evaluates from left to right, so the first type takes names[0], the second
  // names[1] and so on. The array size is tied to the number of types: too many names do not
  // compile, but too few would leave null pointers at the end.
  size_t i = 0;
  (ComponentRegistry::Register<T>(names[i++]), ...);
}

/// A field of a base class, set on the registered kind.
template <class T, class B, class M>
void BaseField(SerializedFields::Builder<T>& fields, std::string name, M B::*member) {
  // The member belongs to base class B while the reader works on the registered type T;
  // owner.*member is valid because T derives from B. B and M are deduced from the member pointer,
  // so callers need not spell them out.
  fields.Custom(std::move(name), [member](T& owner, const FieldValue& v) { return v.Get(owner.*member); });
}

// Adds only the fields; the caller registers the component itself beforehand. PhysicsBodyFields
// and AreaFields do both steps, so do not take one for the other when adding a type.
template <class T>
void SurfaceSourceFields(const std::string& type) {
  auto fields = SerializedFields::Of<T>(type);
  BaseField(fields, "SurfaceType", &render::SurfaceTypeSource::surfaceType);
  BaseField(fields, "FlagA", &render::SurfaceTypeSource::flagA);
  BaseField(fields, "FlagB", &render::SurfaceTypeSource::flagB);
}

// Registers a body type together with the settings it has from PhysicsObjectBody. T must be that
// class or derive from it, and fields of a derived body are added by the caller afterwards.
template <class T>
void PhysicsBodyFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  BaseField(fields, "BounceSpeedScale", &PhysicsObjectBody::bounceSpeedScale);
  BaseField(fields, "SurfaceOffset", &PhysicsObjectBody::surfaceOffset);
  BaseField(fields, "BounceMinSqrSpeed", &PhysicsObjectBody::bounceMinSqrSpeed);
  fields.Custom("LocalBounds", [](T& body, const FieldValue& v) {
    engine::Vector3 center, size;
    // Center and size are both required, as a box with one of them missing would be meaningless.
    // On failure localBounds stays as it was.
    if (!v.IsObject() || !v.Member("center").Get(center) || !v.Member("size").Get(size)) return false;
    body.localBounds = engine::Bounds(center, size);
    return true;
  });
  RefList<T>(type, "OwnColliders", &PhysicsObjectBody::ownColliders);
  RefList<T>(type, "ExtraParts", &PhysicsObjectBody::extraParts);
}

// The registrations here are largely independent of one another, but within one type the order
// matters to the reader: the component is registered first and its fields are described after it.
void RegisterLevelMarkers() {
  // Surfaces, charges and zones the placing, break and zone code look for.
  ComponentRegistry::Register<render::DestructibleSurface>("DestructibleSurface");
  SerializedFields::Of<render::DestructibleSurface>("DestructibleSurface")
      .Field("SurfaceType", &render::DestructibleSurface::surfaceType)
      .Field("Sealed", &render::DestructibleSurface::sealed);
  ComponentRegistry::Register<render::DestructibleSurfaceView>("DestructibleSurfaceView");
  engine::RefMember<render::DestructibleSurfaceView, render::DestructibleSurface>(
      "DestructibleSurfaceView", "Surface", &render::DestructibleSurfaceView::surface);
  ComponentRegistry::Register<render::ObjectTypeTag>("ObjectTypeTag");
  SerializedFields::Of<render::ObjectTypeTag>("ObjectTypeTag").Field("Type", &render::ObjectTypeTag::type);
  // Level objects the match phases act on by group.
  ComponentRegistry::Register<render::SceneGroupMember>("SceneGroupMember");
  SerializedFields::Of<render::SceneGroupMember>("SceneGroupMember").Field("GroupId", &render::SceneGroupMember::groupId);
  ComponentRegistry::Register<render::LevelZone>("LevelZone");
  SerializedFields::Of<render::LevelZone>("LevelZone").Field("Id", &render::LevelZone::id);
  ComponentRegistry::Register<render::ScenePropLink>("ScenePropLink");
  SerializedFields::Of<render::ScenePropLink>("ScenePropLink").Field("Id", &render::ScenePropLink::id);
  ComponentRegistry::Register<render::RegionVolumePlateView>("RegionVolumePlateView");
  RefList<render::RegionVolumePlateView>("RegionVolumePlateView", "Parts", &render::RegionVolumePlateView::parts);
  ComponentRegistry::Register<render::SurfaceTypeSource>("SurfaceTypeSource");
  SurfaceSourceFields<render::SurfaceTypeSource>("SurfaceTypeSource");
  ComponentRegistry::Register<render::SurfaceTypeTable>("SurfaceTypeTable");
  // The table derives from SurfaceTypeSource, so it takes the same three base fields. Its own data
  // is a pair of parallel lists, "PackedValues" and "Keys", which belong together by index.
  SurfaceSourceFields<render::SurfaceTypeTable>("SurfaceTypeTable");
  SerializedFields::Of<render::SurfaceTypeTable>("SurfaceTypeTable")
      .Custom("PackedValues", [](render::SurfaceTypeTable& t, const FieldValue& v) {
        std::vector<int> values;
        if (!v.Get(values)) return false;
        // Assigning through iterators converts each int to the element type of packedValues and
        // replaces the earlier contents.
        t.packedValues.assign(values.begin(), values.end());
        return true;
      });
  // The key objects, as paths from the table's object, beside their packed values.
  SerializedFields::Of<render::SurfaceTypeTable>("SurfaceTypeTable")
      .Custom("Keys", [](render::SurfaceTypeTable& t, const FieldValue& v) {
        std::vector<std::string> paths;
        if (!v.Get(paths)) return false;
        // As with the other deferred readers, the table is held by a Ref so that the callback can
        // tell whether it still exists.
        Ref<render::SurfaceTypeTable> self(&t);
        SerializedFields::AfterBuild([self, paths] {
          if (!self) return;
          // Clearing happens in the callback and not while reading, so the keys are swapped in one
          // place. Entries left over from before would shift the new keys away from their values.
          self->keys.clear();
          for (const std::string& path : paths) {
            Ref<engine::GameObject> key =
                engine::ReferenceTarget<engine::GameObject>::At(SerializedFields::ResolvePath(*self, path));
            // With paths a, b and c, where b leads nowhere, the keys become a, empty, c, and c
            // still lines up with packedValues[2]. The row of a WallPiece skips such entries; here
            // that would give c the value meant for b.
            if (!key)
              engine::Debug::LogError("SurfaceTypeTable.Keys: nothing at '" + path + "' from '" +
                                          self->gameObject()->name() + "'; its value has no key.",
                                      self.get());
            self->keys.push_back(key);  // empty keeps the keys beside their values
          }
        });
        return true;
      });
  ComponentRegistry::Register<render::QualityGate>("QualityGate");
  SerializedFields::Of<render::QualityGate>("QualityGate").Field("MinimumQuality", &render::QualityGate::minimumQuality);
  ComponentRegistry::Register<render::FrameFlash>("FrameFlash");
  SerializedFields::Of<render::FrameFlash>("FrameFlash").Field("VisibleFrames", &render::FrameFlash::visibleFrames);
  // Types and names pair up by position. Insert a new type and its name at the same place in both
  // lists: a swapped pair still compiles, and each of the two components would then be created
  // under the other's name.
  Markers<render::ExplosiveSurfaceMarker, render::ExplosiveBlockerMarker, PoseMarker, PoseHooks, SceneTrigger,
          SceneTwinTrigger, ZoneVolume, character::DeviceTouchBlocker, character::PackedIdHolder,
          TransformCacheBehaviour>({"ExplosiveSurfaceMarker", "ExplosiveBlockerMarker", "PoseMarker", "PoseHooks",
                                    "SceneTrigger", "SceneTwinTrigger", "ZoneVolume", "DeviceTouchBlocker",
                                    "PackedIdHolder", "TransformCacheBehaviour"});

  // What shots, thrown objects and aim rays read off the colliders they meet.
  ComponentRegistry::Register<battle::SurfaceKindMarker>("SurfaceKindMarker");
  SerializedFields::Of<battle::SurfaceKindMarker>("SurfaceKindMarker")
      .Field("SurfaceKind", &battle::SurfaceKindMarker::surfaceKind);
  ComponentRegistry::Register<battle::ImpactSurface>("ImpactSurface");
  // "Known" is a member of the component itself, while the other three values sit in its nested
  // surface record and so need readers of their own.
  SerializedFields::Of<battle::ImpactSurface>("ImpactSurface")
      .Field("Known", &battle::ImpactSurface::known)
      .Custom("Kind", [](battle::ImpactSurface& s, const FieldValue& v) { return v.Get(s.surface.kind); })
      .Custom("AllowDecal", [](battle::ImpactSurface& s, const FieldValue& v) { return v.Get(s.surface.allowDecal); })
      .Custom("AttachDecal",
              [](battle::ImpactSurface& s, const FieldValue& v) { return v.Get(s.surface.attachDecal); });
  ComponentRegistry::Register<battle::HitTargetView>("HitTargetView");
  SerializedFields::Of<battle::HitTargetView>("HitTargetView").Field("Accepts", &battle::HitTargetView::accepts);
  ComponentRegistry::Register<character::AimHeldObject>("AimHeldObject");
  SerializedFields::Of<character::AimHeldObject>("AimHeldObject").Field("Disabled", &character::AimHeldObject::disabled);
  ComponentRegistry::Register<character::AimMarkedObject>("AimMarkedObject");
  SerializedFields::Of<character::AimMarkedObject>("AimMarkedObject")
      .Field("OwnerTeam", &character::AimMarkedObject::ownerTeam);
  ComponentRegistry::Register<character::DeviceTargetLink>("DeviceTargetLink");
  // The link is typed, so the object it names must carry a PackedIdHolder, one of the field-less
  // components registered by Markers above.
  engine::RefMember<character::DeviceTargetLink, character::PackedIdHolder>("DeviceTargetLink", "Target",
                                                                           &character::DeviceTargetLink::Target);

  // The objective sites of a mode's map and their controller.
  ComponentRegistry::Register<battle::ObjectiveSite>("ObjectiveSite");
  SerializedFields::Of<battle::ObjectiveSite>("ObjectiveSite")
      .Field("SiteId", &battle::ObjectiveSite::SiteId)
      .Field("TextKey", &battle::ObjectiveSite::TextKey)
      .Field("Name", &battle::ObjectiveSite::Name)
      .Field("ColourIndex", &battle::ObjectiveSite::ColourIndex);
  engine::RefMember<battle::ObjectiveSite, engine::Transform>("ObjectiveSite", "MarkerParent",
                                                              &battle::ObjectiveSite::MarkerParent);
  engine::RefMember<battle::ObjectiveSite, engine::Transform>("ObjectiveSite", "ViewPoint",
                                                              &battle::ObjectiveSite::ViewPoint);
  ComponentRegistry::Register<battle::ObjectiveController>("ObjectiveController");
  RefList<battle::ObjectiveController>("ObjectiveController", "Anchors", &battle::ObjectiveController::Anchors);
  RefList<battle::ObjectiveController>("ObjectiveController", "Sites", &battle::ObjectiveController::Sites);

  // The character prefab's trigger sensor (the layers of its second kind of sensed collider), and the
  // notifier a sensed scene object carries so that the sensor forgets it when it goes away.
  ComponentRegistry::Register<battle::TriggerSensorHost>("TriggerSensorHost");
  SerializedFields::Of<battle::TriggerSensorHost>("TriggerSensorHost")
      .Field("SecondKindLayers", &battle::TriggerSensorHost::secondKindLayers)
      .Field("SensedLayers", &battle::TriggerSensorHost::sensedLayers);
  ComponentRegistry::Register<battle::LifetimeNotifier>("LifetimeNotifier");

  // Ambience zones of the map's rooms.
  ComponentRegistry::Register<character::AmbientZone>("AmbientZone");
  auto ambient = SerializedFields::Of<character::AmbientZone>("AmbientZone");
  ambient.Field("Size", &character::AmbientZone::size)
      .Field("Priority", &character::AmbientZone::priority)
      .Field("Exclusive", &character::AmbientZone::exclusive)
      .Field("Ambience", &character::AmbientZone::ambience);
  // The state and the three event numbers go through NumberField, so a value too large or too
  // small for its member is reported as an error of the data and not cut down to another number.
  NumberField(ambient, "State", &character::AmbientZone::state);
  NumberField(ambient, "StartEvent", &character::AmbientZone::startEvent);
  NumberField(ambient, "StopEvent", &character::AmbientZone::stopEvent);
  NumberField(ambient, "ExitEvent", &character::AmbientZone::exitEvent);
  // The map's threat sources (a gas leak) the battle listener measures.
  ComponentRegistry::Register<character::ThreatSoundSource>("ThreatSoundSource");
  auto threat = SerializedFields::Of<character::ThreatSoundSource>("ThreatSoundSource");
  // These keys begin in lower case, as do "centerOffset" and "radius" of SphereVolume. They are
  // part of the data format, so changing their case to match the others would break data that uses
  // them.
  NumberField(threat, "sourceId", &character::ThreatSoundSource::sourceId);
  threat.Field("squaredRange", &character::ThreatSoundSource::squaredRange);

  // Tagged zones and the observers they test (the volume grid).
  ComponentRegistry::Register<TagList>("TagList");
  auto tags = SerializedFields::Of<TagList>("TagList");
  // "Static" goes through SetStatic and not into a member, while "AlwaysEvaluate" is written
  // directly.
  tags.Field("AlwaysEvaluate", &TagList::alwaysEvaluate).Setter("Static", &TagList::SetStatic);
  TagsField(tags);
  // The target is typed as the base engine::Object, so it is not tied to one kind of component.
  engine::RefMember<TagList, engine::Object>("TagList", "Target", &TagList::target);
  ComponentRegistry::Register<SphereVolume>("SphereVolume");
  auto sphere = SerializedFields::Of<SphereVolume>("SphereVolume");
  // SphereVolume inherits SetStatic from TagList, so the plain member pointer has the type of the
  // base class. The cast turns it into a SphereVolume member pointer, which is what a setter on
  // this builder has to be.
  sphere.Field("centerOffset", &SphereVolume::centerOffset)
      .Setter("Static", static_cast<void (SphereVolume::*)(bool)>(&TagList::SetStatic))
      .Setter("radius", &SphereVolume::SetRadius);
  // The inherited AddTag makes a sphere taggable in the same way as a TagList, so the same helper
  // serves both, as well as ObserverTagSet below.
  TagsField(sphere);
  ComponentRegistry::Register<ObserverTagSet>("ObserverTagSet");
  auto observerTags = SerializedFields::Of<ObserverTagSet>("ObserverTagSet");
  TagsField(observerTags);
  ComponentRegistry::Register<PointObserver>("PointObserver");
  // The sample points in the object's space; a list with one bad point sets none.
  SerializedFields::Of<PointObserver>("PointObserver").Custom("Points", [](PointObserver& o, const FieldValue& v) {
    if (!v.IsArray()) return false;
    std::vector<engine::Vector3> points(v.size());
    for (size_t i = 0; i < points.size(); ++i) {
      // p refers to the slot that the next line fills. The || chain runs from left to right, so
      // Get writes the point first and the finite checks then see the new value; putting them
      // before Get would test the default.
      const engine::Vector3& p = points[i];
      if (!v.At(i).Get(points[i]) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    // Points are added only after the whole list has passed. If the third of five is NaN or
    // infinite, the function has already returned and not even the first two reach the observer.
    for (const engine::Vector3& p : points) o.AddPoint(p);
    return true;
  });

  // A prop's anchor objects.
  ComponentRegistry::Register<AnchorSet>("AnchorSet");
  engine::RefMember<AnchorSet, engine::Transform>("AnchorSet", "Root", &AnchorSet::root);
  RefList<AnchorSet>("AnchorSet", "Anchors", &AnchorSet::anchors);

  // Scene object prefabs: their bodies and views.
  PhysicsBodyFields<PhysicsObjectBody>("PhysicsObjectBody");
  PhysicsBodyFields<GroundedPhysicsBody>("GroundedPhysicsBody");
  // The shared body fields were set by PhysicsBodyFields just above; this adds the two settings
  // that only the grounded body has.
  SerializedFields::Of<GroundedPhysicsBody>("GroundedPhysicsBody")
      .Field("SimulateOnEnable", &GroundedPhysicsBody::simulateOnEnable)
      .Field("FallTime", &GroundedPhysicsBody::fallTime);
  ComponentRegistry::Register<BallisticMover>("BallisticMover");
  SerializedFields::Of<BallisticMover>("BallisticMover").Field("Gravity", &BallisticMover::gravity);
  ComponentRegistry::Register<battle::ClockedParticleEffect>("ClockedParticleEffect");
  SerializedFields::Of<battle::ClockedParticleEffect>("ClockedParticleEffect")
      .Field("Radius", &battle::ClockedParticleEffect::radius)
      .Custom("CullingMode", [](battle::ClockedParticleEffect& e, const FieldValue& v) {
        int mode = 0;
        // Values 0 to 3 are accepted and anything else is refused before the cast, because the
        // cast alone would let an undefined culling mode through to the particle systems.
        if (!v.Get(mode) || mode < 0 || mode > 3) return false;
        e.particleCullingMode = static_cast<engine::ParticleSystemCullingMode>(mode);
        return true;
      });
  RefList<battle::ClockedParticleEffect>("ClockedParticleEffect", "ParticleSystems",
                                         &battle::ClockedParticleEffect::particleSystems);
  RefList<battle::ClockedParticleEffect>("ClockedParticleEffect", "Renderers",
                                         &battle::ClockedParticleEffect::renderers);
  ComponentRegistry::Register<RigidbodyVelocityScaler>("RigidbodyVelocityScaler");
  SerializedFields::Of<RigidbodyVelocityScaler>("RigidbodyVelocityScaler")
      .Field("VelocityScale", &RigidbodyVelocityScaler::velocityScale);
  ComponentRegistry::Register<OperableObjectView>("OperableObjectView");
  auto operable = SerializedFields::Of<OperableObjectView>("OperableObjectView");
  // The two handler parts are assets given by resource path, while OperateAnchor below is a
  // transform in the object tree.
  AssetField(operable, "HandlerPartA", &OperableObjectView::handlerPartA);
  AssetField(operable, "HandlerPartB", &OperableObjectView::handlerPartB);
  engine::RefMember<OperableObjectView, engine::Transform>("OperableObjectView", "OperateAnchor",
                                                          &OperableObjectView::operateAnchor);
  ComponentRegistry::Register<OperableSite>("OperableSite");
  // A site does not go through PropComponent, so it has no "Id" field; the data gives it a
  // "Number" and a "ConfigId".
  SerializedFields::Of<OperableSite>("OperableSite")
      .Field("Number", &OperableSite::number)
      .Field("ConfigId", &OperableSite::configId)
      .Field("AnchorOffset", &OperableSite::anchorOffset)
      .Field("ReachBox", &OperableSite::reachBox)
      .Field("MaxDistance", &OperableSite::maxDistance)
      .Field("MaxLineDistance", &OperableSite::maxLineDistance)
      .Field("EdgeAngle", &OperableSite::edgeAngle);
  ComponentRegistry::Register<AttachedDeviceView>("AttachedDeviceView");
  // Its model's clips call these.
  engine::MessageMethods::Register<AttachedDeviceView>("OnSoundA", &AttachedDeviceView::OnSoundA);
  // The text is what a clip's event names, and it is independent of the C++ method. Renaming the
  // method is harmless as long as the string stays; changing the string breaks the clips that call
  // it.
  engine::MessageMethods::Register<AttachedDeviceView>("OnSoundB", &AttachedDeviceView::OnSoundB);
  engine::RefMember<AttachedDeviceView, engine::GameObject>("AttachedDeviceView", "ModelForKind0",
                                                           &AttachedDeviceView::modelForKind0);
  engine::RefMember<AttachedDeviceView, engine::GameObject>("AttachedDeviceView", "ModelForKind1",
                                                           &AttachedDeviceView::modelForKind1);
  engine::RefMember<AttachedDeviceView, engine::GameObject>("AttachedDeviceView", "ModelForKind2",
                                                           &AttachedDeviceView::modelForKind2);
  engine::RefMember<AttachedDeviceView, engine::GameObject>("AttachedDeviceView", "DefaultModel",
                                                           &AttachedDeviceView::defaultModel);

  // Settings assets of the rope look and the remote devices' parts.
  engine::ScriptableObjectRegistry::Register<LookRotatorSettings>("LookRotatorSettings");
  SerializedFields::Of<LookRotatorSettings>("LookRotatorSettings")
      .Field("Smoothing", &LookRotatorSettings::smoothing)
      .Field("PitchSpeed", &LookRotatorSettings::pitchSpeed)
      .Field("YawSpeed", &LookRotatorSettings::yawSpeed)
      .Field("PitchLerpRate", &LookRotatorSettings::pitchLerpRate)
      .Field("YawLerpRate", &LookRotatorSettings::yawLerpRate)
      .Field("RotationSlerpRate", &LookRotatorSettings::rotationSlerpRate)
      .Custom("Limits", [](LookRotatorSettings& s, const FieldValue& v) {
        if (!v.IsObject()) return false;
        // Reading starts from fresh defaults and not from the present limits. Data that gives only
        // "min" therefore resets "max" to its default and does not keep an earlier value.
        LookRotatorSettings::Limits l;
        if (!v.Member("min").IsNull() && !v.Member("min").Get(l.min)) return false;
        if (!v.Member("max").IsNull() && !v.Member("max").Get(l.max)) return false;
        s.limits = l;
        return true;
      });
  // A rotator turns only with its settings asset.
  engine::ComponentRegistry::Register<LookRotator>("LookRotator");
  auto rotator = SerializedFields::Of<LookRotator>("LookRotator");
  // Settings is an asset and may be null in the data, in which case the rotator is left without
  // any.
  AssetField(rotator, "Settings", &LookRotator::settings);
  engine::ScriptableObjectRegistry::Register<ObjectHolderAsset>("ObjectHolderAsset");
  SerializedFields::Of<ObjectHolderAsset>("ObjectHolderAsset").Custom("Held", [](ObjectHolderAsset& a, const FieldValue& v) {
    if (v.IsNull()) {
      a.SetHeld(nullptr);
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    // The path is loaded as a GameObject but kept as a plain engine::Object, and it is handed over
    // through SetHeld. AssetField writes to a member of the exact asset type, so the same null,
    // path and load steps are written out here.
    Ref<engine::Object> held = engine::Resources::Load<engine::GameObject>(path);
    if (!held) return false;
    a.SetHeld(held);
    return true;
  });
}

}  // namespace

// The groups register separate types, so a new component belongs in exactly one of them.
// GameLayers::Install stands first and should stay ahead of the registrations.
void RegisterLevelComponents() {
  GameLayers::Install();
  RegisterBarricades();
  RegisterRegionVolumes();
  RegisterBreakables();
  RegisterRopeAreas();
  RegisterSceneObjectViews();
  // The battle scene's holder of the server's scene value (106).
  engine::ComponentRegistry::Register<SceneValueService>("SceneValueService");
  RegisterLevelMarkers();
  // MapAreaVolume, like the mount point component after it, brings its own registration function,
  // so its fields are described with the type and not in the helpers above.
  RegisterMapAreaVolume();
  // The map's mount points, for the items installed on them.
  RegisterMountPointComponent();
}

}  // namespace kestrel::world
