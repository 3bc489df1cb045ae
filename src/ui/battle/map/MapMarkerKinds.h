#pragma once
// The kinds of battle map markers: one data class per kind of tracked object
// (characters, objects, owned objects, devices, revealed and reported
// positions), the marker class each gets, and the factory that turns a data
// object into its marker on the icon template of its kind. The tracked
// objects outlive their markers: the map drops a marker with its object.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/battle/map/MapMarker.h"

namespace kestrel::ui {

/// The marker kinds; each name is the name of its icon template under the map's marker layer.
enum class MapMarkerKind { None = 0, Character = 1, Object = 2, OwnedObject = 3, Device = 4, Position = 5, Reported = 7 };
struct MapMarkerKinds {
  static constexpr std::pair<MapMarkerKind, const char*> kNamed[] = {
      {MapMarkerKind::Character, "Character"}, {MapMarkerKind::Object, "Object"},
      {MapMarkerKind::OwnedObject, "OwnedObject"}, {MapMarkerKind::Device, "Device"},
      {MapMarkerKind::Position, "Position"}, {MapMarkerKind::Reported, "Reported"}};
};

/// What a character offers its marker.
class IMapCharacterSource {
 public:
  virtual ~IMapCharacterSource() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetFacing() const = 0;
  virtual ecs::PackedId GetId() const = 0;
  virtual int GetState() const { return 0; }
  virtual int GetIconId() const = 0;
  virtual int GetLifeState() const = 0;
  virtual bool UsesAlternateIcon() const { return false; }
};

/// What a tracked non-character object offers the map.
class IMapObjectSource {
 public:
  virtual ~IMapObjectSource() = default;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Vector3 GetForward() const { return {0, 0, 1}; }
  virtual ecs::PackedId GetId() const = 0;
  /// The object's own yes/no.
  virtual bool IsMarked() const { return true; }
  /// 2 also gives the object a hidden companion marker.
  virtual int GetModeValue() const { return 0; }
  virtual bool IsActivated() const { return false; }
  virtual bool IsShownOnMap() const { return true; }
  /// The owning character's id (owned objects).
  virtual uint64_t GetOwnerId() const { return 0; }
  virtual const void* GetHolder() const { return nullptr; }
};

class CharacterMarkerData final : public IMapMarkerData {
 public:
  explicit CharacterMarkerData(const IMapCharacterSource* source);
  engine::Vector3 GetWorldPosition() const override { return source_ ? source_->GetPosition() : engine::Vector3(); }
  engine::Vector3 GetForward() const override { return source_ ? source_->GetFacing() : engine::Vector3(); }
  ecs::PackedId GetId() const override { return source_ ? source_->GetId() : ecs::PackedId(); }
  bool UsesAlternateIcon() const override { return source_ && source_->UsesAlternateIcon(); }
  int GetLifeState() const { return source_ ? source_->GetLifeState() : 0; }
  const int State;
  const int IconId;

 private:
  const IMapCharacterSource* source_;
};

class ObjectMarkerData final : public IMapMarkerData {
 public:
  explicit ObjectMarkerData(const IMapObjectSource* source) : IMapMarkerData(2), source_(source) {}
  engine::Vector3 GetWorldPosition() const override { return source_ ? source_->GetPosition() : engine::Vector3(); }
  ecs::PackedId GetId() const override { return source_ ? source_->GetId() : ecs::PackedId(); }
  bool IsVisible() const override { return source_ && source_->IsShownOnMap(); }
  bool IsActivated() const { return source_ && source_->IsActivated(); }

 private:
  const IMapObjectSource* source_;
};

class OwnedObjectMarkerData final : public IMapMarkerData {
 public:
  explicit OwnedObjectMarkerData(const IMapObjectSource* source) : IMapMarkerData(3), source_(source) {}
  engine::Vector3 GetWorldPosition() const override { return source_ ? source_->GetPosition() : engine::Vector3(); }
  engine::Vector3 GetForward() const override { return source_ ? source_->GetForward() : engine::Vector3(); }
  ecs::PackedId GetId() const override { return source_ ? source_->GetId() : ecs::PackedId(); }
  /// Visible while the object reports its flag; it has no holder then.
  bool IsVisible() const override { return source_ && source_->IsMarked(); }
  uint64_t GetOwnerId() const { return source_ ? source_->GetOwnerId() : 0; }
  const void* GetHolder() const { return source_ && !source_->IsMarked() ? source_->GetHolder() : nullptr; }

 private:
  const IMapObjectSource* source_;
};

/// A device's data: an adapter over a non-character object whose alternate-icon answer is always true.
class ObjectTracker final : public IMapMarkerData {
 public:
  explicit ObjectTracker(const IMapObjectSource* source) : IMapMarkerData(4), source_(source) {}
  engine::Vector3 GetWorldPosition() const override { return source_ ? source_->GetPosition() : engine::Vector3(); }
  engine::Vector3 GetForward() const override { return source_ ? source_->GetForward() : engine::Vector3(); }
  ecs::PackedId GetId() const override { return source_ ? source_->GetId() : ecs::PackedId(); }
  bool UsesAlternateIcon() const override { return true; }
  bool IsMarked() const { return source_ && source_->IsMarked(); }
  int GetModeValue() const { return source_ ? source_->GetModeValue() : 0; }
  const IMapObjectSource* source() const { return source_; }
  void SetSource(const IMapObjectSource* source) { source_ = source; }

 private:
  const IMapObjectSource* source_;
};

/// A position with an id: a revealed player (kind 5), a point (kind 6) or a reported enemy (kind 5, its own class).
class StoredPositionData : public IMapMarkerData {
 public:
  StoredPositionData(int kind, ecs::PackedId id, engine::Vector3 position)
      : IMapMarkerData(kind), position(position), id(id) {}
  engine::Vector3 GetWorldPosition() const override { return position; }
  ecs::PackedId GetId() const override { return id; }
  engine::Vector3 position;
  ecs::PackedId id;
  bool flag = false;
};
class PositionMarkerData final : public StoredPositionData {
 public:
  PositionMarkerData(ecs::PackedId id, engine::Vector3 position) : StoredPositionData(5, id, position) {}
};
class PointMarkerData final : public StoredPositionData {
 public:
  PointMarkerData(ecs::PackedId id, engine::Vector3 position) : StoredPositionData(6, id, position) {}
};
class ReportedPositionData final : public StoredPositionData {
 public:
  ReportedPositionData(ecs::PackedId id, engine::Vector3 position) : StoredPositionData(5, id, position) {}
};

/// A marker with one or two icons of its own below the base's children.
class IconMarker : public MapMarker {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kAltIconPath = "AltIcon";
  IconMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance, const char* format);
  /// The base's arrows, then the kind's icons.
  void SetDimmed(bool dimmed) override;
  const engine::Ref<engine::Transform>& icon() const { return icon_; }
  const engine::Ref<engine::Image>& iconImage() const { return iconImage_; }
  const engine::Ref<engine::Transform>& altIcon() const { return altIcon_; }
  const engine::Ref<engine::Image>& altImage() const { return altImage_; }

 protected:
  void Bind(const char* first, const char* second);
  void SetName(const char* format);
  void ShowIcons(bool first, bool second);
  /// Shown, placed and counted down while time is left; hidden after.
  void UpdateWhileTimeLeft(float& remaining, int floor, float dt);
  engine::Ref<engine::Transform> icon_, altIcon_;
  engine::Ref<engine::Image> iconImage_, altImage_;
};

class CharacterMapMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Character_{0}";
  static constexpr const char* kFocusedFormat = "FocusedCharacter_{0}";
  CharacterMapMarker(std::shared_ptr<CharacterMarkerData> data, engine::Ref<engine::GameObject> instance);
  void UpdateOnMap(int floor, float dt) override;
  void OnFollowed() override { UseFocusedName(); }
  void OnUnfollowed() override { UseNormalName(); }
  void UseFocusedName() { SetName(kFocusedFormat); }
  void UseNormalName() { SetName(kFormat); }
  /// The config icon again when the icon lost its sprite.
  void RefreshIcon();
  const CharacterMarkerData& characterData() const { return *character_; }

 private:
  std::shared_ptr<CharacterMarkerData> character_;
};

class ObjectMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Object_{0}";
  ObjectMarker(std::shared_ptr<ObjectMarkerData> data, engine::Ref<engine::GameObject> instance, int localTeam);
  void UpdateOnMap(int floor, float dt) override;
  int localTeam() const { return localTeam_; }

 private:
  std::shared_ptr<ObjectMarkerData> object_;
  int localTeam_;
};

class OwnedObjectMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Owned_{0}";
  static constexpr const char* kFocusedFormat = "FocusedOwned_{0}";
  OwnedObjectMarker(std::shared_ptr<OwnedObjectMarkerData> data, engine::Ref<engine::GameObject> instance);
  void UpdateOnMap(int floor, float dt) override;
  void OnFollowed() override { UseFocusedName(); }
  void OnUnfollowed() override { UseNormalName(); }
  void UseFocusedName() { SetName(kFocusedFormat); }
  void UseNormalName() { SetName(kFormat); }
  const OwnedObjectMarkerData& ownedData() const { return *owned_; }

 private:
  void ApplyIconColour();
  std::shared_ptr<OwnedObjectMarkerData> owned_;
};

/// A device: hidden on another floor but between the two top floors, which share one image; an object that
/// uses its alternate icon shows only to side 2.
class DeviceMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Device_{0}";
  DeviceMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance);
  void UpdateOnMap(int floor, float dt) override;
  bool focused() const { return focused_; }

 private:
  bool focused_ = false;
};

/// A revealed player's last position, shown for ten seconds of map time.
class TimedPositionMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Timed_{0}";
  static constexpr float kShownSeconds = 10.0f;
  TimedPositionMarker(std::shared_ptr<PositionMarkerData> data, engine::Ref<engine::GameObject> instance);
  void UpdateOnMap(int floor, float dt) override;
  void ResetCountdown() { countdown_ = kShownSeconds; }
  float countdown() const { return countdown_; }

 private:
  float countdown_ = kShownSeconds;
};

/// A reported enemy's position for the report's duration and 0.15 s more; its shown flag changes the root
/// only when it changes.
class ReportedPositionMarker final : public IconMarker {
 public:
  static constexpr const char* kFormat = "Reported_{0}";
  ReportedPositionMarker(std::shared_ptr<ReportedPositionData> data, engine::Ref<engine::GameObject> instance);
  void UpdateOnMap(int floor, float dt) override;
  void SetShown(bool shown) override;
  void ApplyReport(uint32_t durationMs, engine::Vector3 position);
  float remaining() const { return remaining_; }
  uint8_t playerIndex() const;

 private:
  std::shared_ptr<ReportedPositionData> reported_;
  float remaining_ = -1;
};

class MapMarkerFactory {
 public:
  MapMarkerFactory() = default;
  MapMarkerFactory(engine::Ref<engine::RectTransform> defaultParent, std::map<int, engine::Ref<engine::GameObject>> prefabs);
  /// Null for null data, data of no listed class or a kind without a template (nothing instantiated).
  std::shared_ptr<MapMarker> Create(const std::shared_ptr<IMapMarkerData>& data,
                                    engine::Ref<engine::RectTransform> parent = nullptr) const;
  void AttachIcon(const engine::Ref<engine::GameObject>& icon, engine::Ref<engine::RectTransform> parent) const;
  /// The session's local team id (0 without a session).
  static int LocalTeam();
  const std::map<int, engine::Ref<engine::GameObject>>& prefabs() const { return prefabs_; }

 private:
  engine::Ref<engine::GameObject> Instantiate(int kind, engine::Ref<engine::RectTransform> parent) const;
  engine::Ref<engine::RectTransform> defaultParent_;
  std::map<int, engine::Ref<engine::GameObject>> prefabs_;
};

}  // namespace kestrel::ui
