/*
 * Gives each kind of tracked object its marker and decides every frame whether and how that marker
 * shows. The factory picks the marker class from the data's class, instantiates the icon template
 * and lets the constructor bind and name it. The per-frame updates store the marker's floor before
 * Refresh, which dims by it, and set facingEnabled before Refresh, which turns or hides the facing
 * arrow by it. Visibility depends on the local team, the battle's optional value, the map's focus
 * or a countdown, depending on the kind.
 */
#include "ui/battle/map/MapMarkerKinds.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/BattleSessionInfo.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Text.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

// None means either that no battle context exists or that the context holds no value; callers
// cannot tell the two apart.
std::optional<int32_t> BattleValue() {
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  return context ? context->GetOptionalInt() : std::nullopt;
}
}  // namespace

// State and icon id are read once here and stay fixed for the data's life, while position, facing,
// life state and the alternate icon answer are read from the source on each call.
CharacterMarkerData::CharacterMarkerData(const IMapCharacterSource* source)
    : IMapMarkerData(1), State(source ? source->GetState() : 0), IconId(source ? source->GetIconId() : 0),
      source_(source) {}

// ---- icon markers

IconMarker::IconMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance,
                       const char* format)
    : MapMarker(std::move(data), std::move(instance)) {
  Bind(kIconPath, nullptr);
  SetName(format);
}

// May run again: the base constructor binds only the main icon, and derived constructors call this
// with their own paths, replacing the earlier references. A null path clears its icon.
void IconMarker::Bind(const char* first, const char* second) {
  icon_ = first ? Child(first) : nullptr;
  altIcon_ = second ? Child(second) : nullptr;
  iconImage_ = icon_ ? icon_->gameObject()->GetComponent<engine::Image>() : nullptr;
  altImage_ = altIcon_ ? altIcon_->gameObject()->GetComponent<engine::Image>() : nullptr;
}

void IconMarker::SetName(const char* format) {
  if (instance_) instance_->SetName(engine::FormatText(format, GetId().value));
}

void IconMarker::ShowIcons(bool first, bool second) {
  Show(icon_, first);
  Show(altIcon_, second);
}

// Both images get the alpha, shown or not, so switching between the icons keeps the dimming right.
void IconMarker::SetDimmed(bool dimmed) {
  MapMarker::SetDimmed(dimmed);
  const float alpha = dimmed ? 0.5f : 1.0f;
  SetAlpha(iconImage_.get(), alpha);
  SetAlpha(altImage_.get(), alpha);
}

// ---- characters

CharacterMapMarker::CharacterMapMarker(std::shared_ptr<CharacterMarkerData> data, engine::Ref<engine::GameObject> instance)
    : IconMarker(data, std::move(instance), kFormat), character_(std::move(data)) {
  Bind(kIconPath, kAltIconPath);
  const bool alternate = character_->UsesAlternateIcon();
  ShowIcons(!alternate, alternate);
  if (iconImage_) UIHelper::SetConfigIcon(engine::Ref<engine::Component>(iconImage_.get()), character_->IconId);
}

// Does nothing while a sprite is present, so repeated calls do not load the icon again.
void CharacterMapMarker::RefreshIcon() {
  if (iconImage_ && !iconImage_->sprite()) {
    UIHelper::SetConfigIcon(engine::Ref<engine::Component>(iconImage_.get()), character_->IconId);
  }
}

void CharacterMapMarker::UpdateOnMap(int floor, float) {
  UpdateFloor();
  const std::optional<int32_t> v = BattleValue();
  const int m = MapMarkerFactory::LocalTeam();
  if (!v) SetRootShown(false);
  // For a local team other than 1, characters of state 1 are hidden.
  if (m != 1) {
    if (character_->State == 1) {
      SetRootShown(false);
      return;
    }
  } else {
    // For local team 1, a battle value of 1 hides every character.
    if (v && *v == 1) {
      SetRootShown(false);
      return;
    }
    // For local team 1, a character of state 2 appears only at life state 3, and then in red.
    // State is constant and other life states hide the marker, so the colour is not reset here.
    if (character_->State == 2) {
      if (character_->GetLifeState() != 3) {
        SetRootShown(false);
        return;
      }
      if (iconImage_) iconImage_->SetColor(kRed);
    }
  }
  SetRootShown(true);
  if (character_->UsesAlternateIcon()) {
    ShowIcons(false, true);
    // Cleared before UpdateFacing, which then hides the facing arrow. This branch does not go
    // through Refresh, so it places the icon itself and leaves the dimming unchanged.
    facingEnabled = false;
    UpdateFacing();
    UpdateFloorArrow(floor, 1);
    UpdatePlacement();
    return;
  }
  // Only the character in focus under focus mode 1 gets a facing arrow.
  facingEnabled = map_ && map_->GetFocusMode() == 1 && map_->GetFocusId() == GetId();
  ShowIcons(true, false);
  Refresh(floor);
  UpdateFloorArrow(floor, 0);
}

// ---- objects

ObjectMarker::ObjectMarker(std::shared_ptr<ObjectMarkerData> data, engine::Ref<engine::GameObject> instance,
                           int localTeam)
    : IconMarker(data, std::move(instance), kFormat), object_(std::move(data)), localTeam_(localTeam) {
  // This kind's template names its icons differently, so these paths replace the one bound by the
  // base constructor.
  Bind("IconA", "IconB");
  SetName(kFormat);
  secondFlag = false;
}

void ObjectMarker::UpdateOnMap(int floor, float) {
  UpdateFloor();
  if (localTeam_ == 1) {
    // For local team 1 an object that is not activated loses its icons and floor arrow, while the
    // root keeps its scale. Once activated it shows the second icon.
    if (!object_->IsActivated()) {
      ShowIcons(false, false);
      HideFloorArrow();
      return;
    }
    ShowIcons(false, true);
    Refresh(floor);
  } else if (!object_->IsVisible()) {
    SetRootShown(false);
  } else {
    // Local team 2 gets the second icon at all times; other teams reaching this point get the
    // first icon until the object is activated.
    const bool b = object_->IsActivated() || localTeam_ == 2;
    ShowIcons(!b, b);
    Refresh(floor);
  }
  UpdateFloorArrow(floor, 0);
}

// ---- owned objects

OwnedObjectMarker::OwnedObjectMarker(std::shared_ptr<OwnedObjectMarkerData> data,
                                     engine::Ref<engine::GameObject> instance)
    : IconMarker(data, std::move(instance), kFormat), owned_(std::move(data)) {
  facingEnabled = true;
}

void OwnedObjectMarker::ApplyIconColour() {
  if (!map_ || map_->GetFocusMode() != 3 || !iconImage_) return;
  const bool mine = owned_->GetOwnerId() == map_->GetFocusKeyId().value;
  engine::Color c = mine ? kYellow : engine::Color::white();
  // Keeps the current alpha, so recolouring does not undo the dimming.
  c.a = iconImage_->color().a;
  iconImage_->SetColor(c);
}

void OwnedObjectMarker::UpdateOnMap(int floor, float) {
  UpdateFloor();
  const std::optional<int32_t> v = BattleValue();
  const bool focusedHere = map_ && map_->GetFocusMode() == 3 && map_->GetFocusId() == GetId();
  if (!v || !owned_->IsVisible()) {
    SetRootShown(false);
    return;
  }
  // At value 1 each visible owned object shows, and only the focused one has a facing arrow. At
  // value 2 only the focused object shows, without a floor arrow. Other values leave the root as
  // it was.
  if (*v == 1) {
    SetRootShown(true);
    facingEnabled = focusedHere;
    UpdateFloorArrow(floor, 0);
    ApplyIconColour();
    Refresh(floor);
  } else if (*v == 2) {
    if (!focusedHere) {
      SetRootShown(false);
      return;
    }
    SetRootShown(true);
    facingEnabled = true;
    HideFloorArrow();
    ApplyIconColour();
    facingEnabled = focusedHere;
    Refresh(floor);
  }
}

// ---- devices

DeviceMarker::DeviceMarker(std::shared_ptr<IMapMarkerData> data, engine::Ref<engine::GameObject> instance)
    : IconMarker(std::move(data), std::move(instance), kFormat) {
  Bind(kIconPath, kAltIconPath);
  SetName(kFormat);
  Show(icon_, true);
  // Reads the member because the parameter has already been moved into the base.
  Show(altIcon_, data_ && data_->UsesAlternateIcon());
  secondFlag = false;
}

void DeviceMarker::UpdateOnMap(int floor, float) {
  UpdateFloor();
  if (map_ && floor != floor_) {
    // The two top floors share one image: a marker on the top floor stays while the shared floor shows.
    const bool shared = floor_ == map_->GetTopFloorId() && floor == map_->GetSharedFloorId();
    // The exception works one way. With top floor 4 and shared floor 3, a marker on floor 4 stays
    // while floor 3 is displayed, dimmed by Refresh because the floors differ; a marker on floor 3
    // is hidden while floor 4 is displayed.
    if (!shared) {
      SetRootShown(false);
      return;
    }
  }
  if (data_ && data_->UsesAlternateIcon()) {
    const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    // Without a session there is no side, so the marker stays hidden.
    const bool sideTwo = info && info->GetSide() == 2;
    SetRootShown(sideTwo);
    focused_ = false;
    if (!sideTwo) return;
    Show(altIcon_, true);
  } else {
    SetRootShown(true);
    Show(altIcon_, false);
    focused_ = map_ && map_->GetFocusMode() == 4 && map_->GetFocusId() == GetId();
  }
  Refresh(floor);
}

// ---- positions

TimedPositionMarker::TimedPositionMarker(std::shared_ptr<PositionMarkerData> data,
                                         engine::Ref<engine::GameObject> instance)
    : IconMarker(std::move(data), std::move(instance), kFormat) {
  Show(icon_, true);
  secondFlag = false;
}

void IconMarker::UpdateWhileTimeLeft(float& remaining, int floor, float dt) {
  // Tested before the time is taken off, so the frame that uses up the time still shows the
  // marker: 0.01 s left with a 0.016 s frame draws once more, leaves -0.006 and hides on the next
  // update. The counter belongs to the caller, which can raise it to show the marker again.
  if (remaining < 0) {
    SetRootShown(false);
    return;
  }
  SetRootShown(true);
  UpdateFloor();
  Refresh(floor);
  UpdateFloorArrow(floor, 0);
  remaining -= dt;
}

void TimedPositionMarker::UpdateOnMap(int floor, float dt) { UpdateWhileTimeLeft(countdown_, floor, dt); }

ReportedPositionMarker::ReportedPositionMarker(std::shared_ptr<ReportedPositionData> data,
                                               engine::Ref<engine::GameObject> instance)
    : IconMarker(data, std::move(instance), kFormat), reported_(std::move(data)) {
  Show(icon_, true);
  secondFlag = false;
}

// Keeps the low byte of the id's owner, so an owner of 258 would give 2.
uint8_t ReportedPositionMarker::playerIndex() const {
  return static_cast<uint8_t>(PackedIdUtil::GetOwner(GetId().value) & 0xFF);
}

void ReportedPositionMarker::SetShown(bool shown) {
  // shown_ does not follow the countdown, which hides the root through SetRootShown; it can be
  // true while the marker is out of sight.
  if (shown == shown_) return;
  MapMarker::SetShown(shown);
}

void ReportedPositionMarker::ApplyReport(uint32_t durationMs, engine::Vector3 position) {
  if (!shown_) SetShown(true);
  // Replaces the time left instead of adding to it: a report of 2000 ms gives 2.15 s, even if more
  // was left. Before the first report the time is -1, so the marker stays hidden.
  remaining_ = static_cast<float>(durationMs) / 1000.0f + 0.15f;
  // The base holds the same data object, so the placement below already uses the new position.
  reported_->position = position;
  UpdatePlacement();
}

void ReportedPositionMarker::UpdateOnMap(int floor, float dt) { UpdateWhileTimeLeft(remaining_, floor, dt); }

// ---- factory

MapMarkerFactory::MapMarkerFactory(engine::Ref<engine::RectTransform> defaultParent,
                                   std::map<int, engine::Ref<engine::GameObject>> prefabs)
    : defaultParent_(std::move(defaultParent)), prefabs_(std::move(prefabs)) {}

// Asks the session on each call. Character markers call it on every update, whereas an object
// marker keeps the value from its creation.
int MapMarkerFactory::LocalTeam() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetLocalTeamId() : 0;
}

void MapMarkerFactory::AttachIcon(const engine::Ref<engine::GameObject>& icon,
                                  engine::Ref<engine::RectTransform> parent) const {
  // A null parent falls back to the default one; if that is null too, the icon keeps its present
  // parent.
  if (!parent) parent = defaultParent_;
  if (!icon) return;
  if (parent) icon->transform()->SetParent(parent->transform(), false);
  // Scale and position are local to the parent, so they are reset after the icon is attached.
  icon->transform()->SetLocalScale({1, 1, 1});
  icon->transform()->SetLocalPosition({});
}

engine::Ref<engine::GameObject> MapMarkerFactory::Instantiate(int kind, engine::Ref<engine::RectTransform> parent) const {
  auto it = prefabs_.find(kind);
  if (it == prefabs_.end() || !it->second) {
    Log::Error("battle map: no icon template of marker kind " + std::to_string(kind));
    return nullptr;
  }
  engine::Ref<engine::GameObject> icon = engine::Object::Instantiate(it->second);
  AttachIcon(icon, std::move(parent));
  return icon;
}

std::shared_ptr<MapMarker> MapMarkerFactory::Create(const std::shared_ptr<IMapMarkerData>& data,
                                                    engine::Ref<engine::RectTransform> parent) const {
  if (!data) return nullptr;
  auto make = [&]<class M, class D>(int kind, const std::shared_ptr<D>& typed, auto... extra) -> std::shared_ptr<MapMarker> {
    engine::Ref<engine::GameObject> icon = Instantiate(kind, parent);
    // Stops before a marker is built without an icon; the caller gets null and Instantiate has
    // logged the missing template.
    if (!icon) return nullptr;
    return std::make_shared<M>(typed, icon, extra...);
  };
  // The data's class decides, not its Kind field: revealed and reported positions both carry kind
  // 5, yet they get different markers and the templates 5 and 7.
  if (auto d = std::dynamic_pointer_cast<CharacterMarkerData>(data)) return make.operator()<CharacterMapMarker>(1, d);
  if (auto d = std::dynamic_pointer_cast<ObjectMarkerData>(data)) return make.operator()<ObjectMarker>(2, d, LocalTeam());
  if (auto d = std::dynamic_pointer_cast<OwnedObjectMarkerData>(data)) return make.operator()<OwnedObjectMarker>(3, d);
  if (auto d = std::dynamic_pointer_cast<ObjectTracker>(data)) {
    return make.operator()<DeviceMarker>(4, std::static_pointer_cast<IMapMarkerData>(d));
  }
  if (auto d = std::dynamic_pointer_cast<PositionMarkerData>(data)) return make.operator()<TimedPositionMarker>(5, d);
  if (auto d = std::dynamic_pointer_cast<ReportedPositionData>(data)) {
    return make.operator()<ReportedPositionMarker>(7, d);
  }
  // Point data, of kind 6, matches no class above and ends here without a marker or a log.
  return nullptr;
}

}  // namespace kestrel::ui
