#include "world/level/LevelComponents.h"

#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"
#include "engine/physics/Collider.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "world/GameLayers.h"
#include "world/objects/DestructibleProp.h"
#include "world/scene_objects/PhysicsObjectBody.h"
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
#include "world/level/MountVolume.h"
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
using engine::SerializedFields;

namespace {

/// An asset field written as a resource path; a path that loads nothing is an error of the file.
template <class A, class T>
void AssetField(SerializedFields::Builder<T>& fields, std::string name, Ref<A> T::*member) {
  fields.Custom(std::move(name), [member](T& owner, const FieldValue& v) {
    if (v.IsNull()) {
      owner.*member = nullptr;
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    Ref<A> asset = engine::Resources::Load<A>(path);
    if (!asset) return false;
    owner.*member = asset;
    return true;
  });
}

template <class T>
SerializedFields::Builder<T> PropComponent(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  fields.Custom("Id", [](T& prop, const FieldValue& v) {
    int32_t id = 0;
    if (!v.Get(id)) return false;
    prop.SetId(id);
    return true;
  });
  return fields;
}

bool ReadPose(const FieldValue& v, TargetPose& pose) {
  if (!v.IsObject()) return false;
  TargetPose p;
  if (!v.Member("position").IsNull() && !v.Member("position").Get(p.position)) return false;
  if (!v.Member("rotation").IsNull() && !v.Member("rotation").Get(p.rotation)) return false;
  pose = p;
  return true;
}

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
  SerializedFields::Of<T>(type).Custom(name, [type, name, member](T& owner, const FieldValue& v) {
    if (v.IsNull()) {
      owner.*member = nullptr;
      return true;
    }
    std::string path;
    if (!v.Get(path)) return false;
    Ref<T> self(&owner);
    SerializedFields::AfterBuild([self, path, type, name, member] {
      if (!self) return;
      engine::Transform* t = SerializedFields::ResolvePath(*self, path);
      Ref<engine::Component> found;
      if (t) {
        for (const Ref<engine::Component>& c : t->gameObject()->GetComponents<engine::Component>()) {
          if (dynamic_cast<R*>(c.get())) {
            found = c;
            break;
          }
        }
      }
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
  engine::ScriptableObjectRegistry::Register<BarricadeData>(BarricadeData::kTypeName);
  auto data = SerializedFields::Of<BarricadeData>(BarricadeData::kTypeName);
  data.Field("SideMargin", &BarricadeData::SideMargin)
      .Field("DepthMargin", &BarricadeData::DepthMargin)
      .Field("FaceOffset", &BarricadeData::FaceOffset)
      .Field("CenterLift", &BarricadeData::CenterLift)
      .Field("ExtraHeight", &BarricadeData::ExtraHeight)
      .Field("Thickness", &BarricadeData::Thickness)
      .Field("Kind", &BarricadeData::Kind);
  AssetField(data, "BoardPrefab", &BarricadeData::BoardPrefab);
  AssetField(data, "PivotPrefab", &BarricadeData::PivotPrefab);

  auto slot = PropComponent<BarricadeSlot>("BarricadeSlot");
  slot.Field("MarkerFlag", &BarricadeSlot::markerFlag).Field("InitialState", &BarricadeSlot::initialState);
  AssetField(slot, "Data", &BarricadeSlot::data);
  ComponentRegistry::Register<BarricadeTrigger>("BarricadeTrigger");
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
  AssetField(data, "ViewPrefab", &RegionVolumeData::viewPrefab);

  auto volume = PropComponent<RegionVolume>("RegionVolume");
  volume.Field("ActiveState", &RegionVolume::activeState);
  AssetField(volume, "Data", &RegionVolume::data);
  engine::RefMember<RegionVolume, RegionVolume>("RegionVolume", "LinkedVolume", &RegionVolume::linkedVolume);
}

void RegisterBreakables() {
  PropComponent<PieceWall>("PieceWall");
  ComponentRegistry::Register<WallPiece>("WallPiece");
  SerializedFields::Of<WallPiece>("WallPiece")
      .Field("Present", &WallPiece::present)
      .Custom("Row", [](WallPiece& piece, const FieldValue& v) {
        // {"Wall": path, "Pieces": [path, ...]}, paths from the piece, resolved once the tree exists.
        if (!v.IsObject()) return false;
        std::string wallPath;
        if (!v.Member("Wall").Get(wallPath)) return false;
        std::vector<std::string> piecePaths;
        if (!v.Member("Pieces").IsNull() && !v.Member("Pieces").Get(piecePaths)) return false;
        auto row = std::make_shared<PieceRow>();
        piece.row = row;
        Ref<WallPiece> self(&piece);
        SerializedFields::AfterBuild([self, row, wallPath, piecePaths] {
          if (!self) return;
          row->wall = engine::ReferenceTarget<PieceWall>::At(SerializedFields::ResolvePath(*self, wallPath));
          if (!row->wall)
            engine::Debug::LogError("WallPiece.Row: no PieceWall at '" + wallPath + "' from '" +
                                        self->gameObject()->name() + "'",
                                    self.get());
          for (const std::string& path : piecePaths) {
            Ref<WallPiece> p = engine::ReferenceTarget<WallPiece>::At(SerializedFields::ResolvePath(*self, path));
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
        if (v.IsNull()) {
          o.effects.reset();
          return true;
        }
        if (!v.IsObject()) return false;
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

template <class T>
SerializedFields::Builder<T> AreaFields(const std::string& type) {
  ComponentRegistry::Register<T>(type);
  auto fields = SerializedFields::Of<T>(type);
  fields.Setter("Id", &T::SetId).Setter("Kind", &T::SetKind).Setter("Height", &T::SetHeight);
  return fields;
}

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
    RopeWallData d;
    if (!v.Member("Origin").IsNull() && !v.Member("Origin").Get(d.origin)) return false;
    if (!v.Member("Yaw").IsNull() && !v.Member("Yaw").Get(d.yaw)) return false;
    if (!ReadLine(v.Member("Span"), d.span)) return false;
    if (!v.Member("Eave").IsNull() && !ReadLine(v.Member("Eave"), d.eave)) return false;
    if (!v.Member("Rail").IsNull() && !ReadLine(v.Member("Rail"), d.rail)) return false;
    const FieldValue outlines = v.Member("Outlines");
    for (size_t i = 0; i < outlines.size(); ++i) {
      const FieldValue points = outlines.At(i);
      if (!points.IsArray()) return false;
      WallOutline outline;
      for (size_t k = 0; k < points.size(); ++k) {
        engine::Vector3 p;
        if (!points.At(k).Get(p)) return false;
        outline.points.push_back(p);
      }
      d.outlines.push_back(std::move(outline));
    }
    wall.GetData() = std::move(d);
    return true;
  });
  auto landing = AreaFields<RopeLandingArea>("RopeLandingArea");
  landing.Setter("HeightOffset", &RopeLandingArea::SetHeightOffset);
  engine::RefField<RopeLandingArea, engine::Transform>(
      "RopeLandingArea", "HeightMarker",
      [](RopeLandingArea& area, Ref<engine::Transform> marker) { area.SetHeightMarker(marker); });
  AreaFields<RopePointArea>("RopePointArea");

  MarkerFields<RopeTarget>("RopeTarget")
      .Custom("Kind",
              [](RopeTarget& t, const FieldValue& v) {
                int kind = 0;
                if (!v.Get(kind) || kind < 1 || kind > 5) return false;
                t.kind = static_cast<RopeTargetKind>(kind);
                return true;
              })
      .Custom("FirstPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.firstPose); })
      .Custom("SecondPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.secondPose); })
      .Custom("StandPose", [](RopeTarget& t, const FieldValue& v) { return ReadPose(v, t.standPose); });
  InterfaceRef<IRopeWindow, RopeTarget>("RopeTarget", "LinkedObject", &RopeTarget::linkedObject);
  MarkerFields<RopeLandingMarker>("RopeLandingMarker");
  InterfaceRef<IRopeWindow, RopeLandingMarker>("RopeLandingMarker", "LinkedObject", &RopeLandingMarker::linkedObject);
  MarkerFields<RopePointMarker>("RopePointMarker")
      .Custom("Pose", [](RopePointMarker& m, const FieldValue& v) { return ReadPose(v, m.pose); })
      .Custom("Candidates", [](RopePointMarker& m, const FieldValue& v) {
        if (!v.IsArray()) return false;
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

/// A list of references, each a path from the owner, resolved once the tree exists.
template <class T, class R, class B>
void RefList(const std::string& type, std::string name, std::vector<Ref<R>> B::*member) {
  SerializedFields::Of<T>(type).Custom(name, [type, name, member](T& owner, const FieldValue& v) {
    std::vector<std::string> paths;
    if (!v.Get(paths)) return false;
    Ref<T> self(&owner);
    SerializedFields::AfterBuild([self, paths, type, name, member] {
      if (!self) return;
      std::vector<Ref<R>> found;
      for (const std::string& path : paths) {
        Ref<R> r = engine::ReferenceTarget<R>::At(SerializedFields::ResolvePath(*self, path));
        if (!r) {
          engine::Debug::LogError(type + "." + name + ": nothing at '" + path + "' from '" +
                                      self->gameObject()->name() + "'; left out.",
                                  self.get());
          continue;
        }
        found.push_back(r);
      }
      (*self).*member = std::move(found);
    });
    return true;
  });
}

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
  // The thrown objects' bodies (the throwable row's prefab), beside their views.
  ComponentRegistry::Register<PhysicsObjectBody>("PhysicsObjectBody");
  ObjectView<PhysicsObjectView>("PhysicsObjectView");
  ObjectView<SmoothedObjectView>("SmoothedObjectView");
  ObjectView<RigidbodyObjectView>("RigidbodyObjectView");
  ObjectView<ModeThrowableView>("ModeThrowableView");
  ObjectView<StatusDeviceView>("StatusDeviceView");
  ObjectView<AnchoredDeviceView>("AnchoredDeviceView");
  ObjectView<AfterimageView>("AfterimageView");
  ObjectView<StickyObjectView>("StickyObjectView");
  ObjectView<AlignedThrowableView>("AlignedThrowableView");
  ObjectView<SupplyBoxView>("SupplyBoxView");
  ObjectView<PlacedDeviceView>("PlacedDeviceView");
  ObjectView<ZoneDeviceView>("ZoneDeviceView");
  ObjectView<ZoneChargeView>("ZoneChargeView");
  ObjectView<VolumeSensorView>("VolumeSensorView");
  engine::RefMember<VolumeSensorView, engine::Transform>("VolumeSensorView", "Beam", &VolumeSensorView::beam);

  // The surveillance camera.
  auto camera = PropComponent<DestructibleProp>("DestructibleProp");
  camera.Field("YawLimit", &DestructibleProp::yawLimit).Field("PitchLimit", &DestructibleProp::pitchLimit);
  AssetField(camera, "BrokenMesh", &DestructibleProp::brokenMesh);
  engine::RefMember<DestructibleProp, engine::GameObject>("DestructibleProp", "Indicator", &DestructibleProp::indicator);
  engine::RefMember<DestructibleProp, engine::Transform>("DestructibleProp", "EffectPoint", &DestructibleProp::effectPoint);
  engine::RefMember<DestructibleProp, engine::Transform>("DestructibleProp", "BreakPoint", &DestructibleProp::breakPoint);
  engine::RefMember<DestructibleProp, engine::MeshFilter>("DestructibleProp", "MeshFilter", &DestructibleProp::meshFilter);
  engine::RefMember<DestructibleProp, engine::GameObject>("DestructibleProp", "Debris", &DestructibleProp::debris);
}

}  // namespace

void RegisterLevelComponents() {
  GameLayers::Install();
  RegisterBarricades();
  RegisterRegionVolumes();
  RegisterBreakables();
  RegisterRopeAreas();
  RegisterSceneObjectViews();
}

}  // namespace kestrel::world
