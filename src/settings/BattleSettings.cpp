/*
 * Loads the battle settings asset on first use and serves it, or a set of built-in defaults, to
 * the callers of GetInstance. OnLoaded fills the values derived from other fields, so it has to
 * run before the crosshair rectangle or the camera poses are read. Getters for values the server
 * may override hand their slot and the asset's value, as the fallback, to RowOverrideCache.
 * Rotations and lookup maps are built on first request and kept inside the settings object. The
 * current battle row is held apart from the asset, in a static of its own.
 */
#include "settings/BattleSettings.h"

#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "settings/AssetFields.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::settings {

void BattleSettings::Register() {
  // The static's initialiser runs once, so repeated calls do not register the type again.
  static const bool registered = [] {
    RegisterAssetFields<BattleSettings>(kTypeName);
    return true;
  }();
  (void)registered;
}

namespace {
// Returns a reference to the pointer itself, so LoadBattleConfig can assign through it and
// GetBattleConfig reads the same variable.
const config::BattleModeRow*& CurrentBattleConfig() {
  static const config::BattleModeRow* row = nullptr;
  return row;
}
}  // namespace

const config::BattleModeRow* BattleSettings::LoadBattleConfig(uint32_t configId) {
  auto modes = config::ConfigTables::GetBattleModeTable();
  const config::BattleModeRow* row = modes ? modes->GetRow(static_cast<int32_t>(configId)) : nullptr;
  if (!row) Log::Error("battle settings: no battle configuration row " + std::to_string(configId));
  // Stored even when null: a failed load clears the previous row instead of leaving it current.
  CurrentBattleConfig() = row;
  return row;
}

const config::BattleModeRow* BattleSettings::GetBattleConfig() { return CurrentBattleConfig(); }

const BattleSettings& BattleSettings::GetInstance() {
  static engine::Ref<BattleSettings> loaded;
  static bool missingLogged = false;
  // A missing asset is looked for again only once the resources change: the
  // lookup lists a folder, and this is read many times a frame.
  static int missedGeneration = -1;
  // Once an asset is loaded, this test stays false and later resource changes do not replace it.
  if (!loaded && missedGeneration != engine::Resources::Generation()) {
    // The type and its fields must be known before the load below can fill them by name.
    Register();
    loaded = engine::Resources::Load<BattleSettings>(kResourcePath);
    if (!loaded) missedGeneration = engine::Resources::Generation();
  }
  if (const BattleSettings* s = loaded.get()) return *s;
  // Built only when first needed. An asset that loads later takes over, since loaded is checked
  // first, but references already handed out still point at these defaults.
  static const BattleSettings* defaults = [] {
    auto* d = new BattleSettings();  // kept for the process
    // Called by hand because this object is made with new, not by a resource load.
    d->OnLoaded();
    return d;
  }();
  if (!missingLogged) {
    missingLogged = true;
    Log::WarningFormat("BattleSettings: no asset at {0}; the defaults are used", kResourcePath);
  }
  return *defaults;
}

namespace {
engine::WrapMode WrapOf(const std::string& name) {
  if (name == "Loop") return engine::WrapMode::Loop;
  if (name == "PingPong") return engine::WrapMode::PingPong;
  if (name != "Clamp") Log::Error("battle settings: the curve wrap " + name + " is not Clamp, Loop or PingPong; it clamps");
  return engine::WrapMode::Clamp;
}
}  // namespace

// Builds a new curve on each call, so an unknown wrap name is logged again each time.
engine::AnimationCurve BattleSettings::CurveGroup::ToCurve() const {
  std::vector<engine::Keyframe> keys;
  keys.reserve(Keys.size());
  for (const engine::Vector4& k : Keys) keys.push_back({k.x, k.y, k.z, k.w});
  engine::AnimationCurve curve(std::move(keys));
  curve.preWrapMode = WrapOf(PreWrap);
  curve.postWrapMode = WrapOf(PostWrap);
  return curve;
}

float BattleSettings::GetTuningValue(uint32_t motionState) const {
  if (motionState < 1 || motionState > kLastMotionState) {
    Log::ErrorFormat("BattleSettings: no pose height for motion state {0}", motionState);
    return 0;
  }
  // Groups motion states by pose. With the default fields, state 22 gives 1.0 (CrouchHeight),
  // state 24 gives 0.45 (ProneHeight), and state 1 falls through to StandHeight, 1.45.
  switch (motionState) {
    case 3: case 22: case 32:
      return CrouchHeight;
    case 4: case 5: case 24: case 25: case 33: case 34: case 35: case 36:
    case 42: case 43: case 44: case 45: case 46: case 47: case 48:
      return ProneHeight;
    case 37: case 38: case 41:
      return AltPoseHeight;
    case 9: case 10: case 11: case 18: case 19: case 20: case 21: case 27: case 28: case 29: case 30:
      return RopeSettings.PoseHeight;
    default:
      return StandHeight;
  }
}

void BattleSettings::OnLoaded() {
  // A centred frame in viewport units for a design height of 1080 pixels.
  const float screenWidth = static_cast<float>(engine::Screen::width());
  const float screenHeight = static_cast<float>(engine::Screen::height());
  engine::Rect& rect = CrosshairFrame.Rect;
  if (screenWidth > 0 && screenHeight > 0) {
    // The divisor is the screen's width once its height is scaled to 1080. On a 2560 x 1440 screen
    // that is 1920, so a Width of 192 gives 0.1 and x becomes 0.45. Without a valid screen size
    // the width keeps its earlier value.
    rect.width = static_cast<float>(CrosshairFrame.Width) / (screenWidth * kDesignHeight / screenHeight);
  }
  rect.height = static_cast<float>(CrosshairFrame.Height) / kDesignHeight;
  rect.x = 0.5f - rect.width / 2;
  rect.y = 0.5f - rect.height / 2;
  for (size_t i = 0; i < CameraPoses.Inputs.size(); ++i) {
    // Overwrites whatever the asset held in Poses; Inputs is the source. Both arrays have five
    // entries, so one index serves both.
    CameraPoses.Poses[i].Position = CameraPoses.Inputs[i].Position;
    CameraPoses.Poses[i].Rotation = engine::Quaternion::Euler(CameraPoses.Inputs[i].Angles);
  }
}

// The index into Speeds is not the motion state: state 35 reads Speeds[2], while state 2 reads
// Speeds[3]. An unlisted number, even an invalid one, gets Speeds[0].
float BattleSettings::MoveSpeedGroup::MaxSpeedFor(int motionState) const {
  switch (motionState) {
    case 3: return Speeds[1];
    case 4: case 5: case 35: case 36: return Speeds[2];
    case 2: return Speeds[3];
    case 18: case 19: case 27: case 28: return Speeds[4];
    case 41: return Speeds[5];
    case 46: return Speeds[6];
    default: return Speeds[0];
  }
}

bool BattleSettings::AimAssistSwitchGroup::GetAssistHead() const {
  return RowOverrideCache::FlagOr(kSlotAimAssistHead, AssistHead);
}

float BattleSettings::AimAssistParameterGroup::GetRangeA() const { return RowOverrideCache::FloatOr(kSlotAimRangeA, RangeA); }
float BattleSettings::AimAssistParameterGroup::GetRangeB() const { return RowOverrideCache::FloatOr(kSlotAimRangeB, RangeB); }
float BattleSettings::AimAssistParameterGroup::GetHipA() const { return RowOverrideCache::FloatOr(kSlotAimHipA, HipA); }
float BattleSettings::AimAssistParameterGroup::GetHipB() const { return RowOverrideCache::FloatOr(kSlotAimHipB, HipB); }
float BattleSettings::AimAssistParameterGroup::GetSightA() const { return RowOverrideCache::FloatOr(kSlotAimSightA, SightA); }
float BattleSettings::AimAssistParameterGroup::GetSightB() const { return RowOverrideCache::FloatOr(kSlotAimSightB, SightB); }

float BattleSettings::DragSensitivityGroup::GetHorizontalP() const {
  return RowOverrideCache::FloatOr(kSlotDragHorizontalP, HorizontalP);
}
float BattleSettings::DragSensitivityGroup::GetHorizontalQ() const {
  return RowOverrideCache::FloatOr(kSlotDragHorizontalQ, HorizontalQ);
}
float BattleSettings::DragSensitivityGroup::GetVerticalP() const {
  return RowOverrideCache::FloatOr(kSlotDragVerticalP, VerticalP);
}
float BattleSettings::DragSensitivityGroup::GetVerticalQ() const {
  return RowOverrideCache::FloatOr(kSlotDragVerticalQ, VerticalQ);
}
float BattleSettings::DragSensitivityGroup::GetSniperFactorH() const {
  return RowOverrideCache::FloatOr(kSlotSniperFactorH, SniperFactorH);
}
float BattleSettings::DragSensitivityGroup::GetSniperFactorV() const {
  return RowOverrideCache::FloatOr(kSlotSniperFactorV, SniperFactorV);
}

float BattleSettings::DragPanGroup::GetValue(int n) const {
  // Values 1 to 14 are slots 23 to 36, 15 to 18 slots 39 to 42.
  const int slot = n <= 14 ? kSlotDragPanFirst + n - 1 : kSlotDragPanLater + n - 15;
  // The slot ranges split between n = 14 and n = 15, but PlanB runs across the split: n = 5 reads
  // PlanB[0] and n = 15 reads PlanB[10], its last element.
  float value = 0;
  if (n == 1) {
    value = Smoothing;
  } else if (n == 2) {
    // Mode is an integer, so it goes through GetMode, which asks the same slot with IntOr, and is
    // converted afterwards.
    return static_cast<float>(GetMode());
  } else if (n == 3) {
    value = PlanASpeed;
  } else if (n == 4) {
    value = PlanACompanion;
  } else if (n >= 5 && n <= 15) {
    value = PlanB[static_cast<size_t>(n - 5)];
  } else if (n == 16) {
    value = ZeroSpeed;
  } else if (n == 17) {
    value = ChangeFactor;
  } else if (n == 18) {
    value = MinChange;
  } else {
    // Any n outside 1 to 18 ends here, before the computed slot is used.
    return 0;
  }
  return RowOverrideCache::FloatOr(slot, value);
}

// The slot after the first one is the one GetValue computes for n = 2.
int32_t BattleSettings::DragPanGroup::GetMode() const { return RowOverrideCache::IntOr(kSlotDragPanFirst + 1, Mode); }
int32_t BattleSettings::DragPanGroup::GetHistoryCount() const {
  return RowOverrideCache::IntOr(kSlotDragPanHistory, HistoryCount);
}

// The five radius getters share two multiplier slots, so one server value scales several radii.
int32_t BattleSettings::InterfaceGroup::GetSilentWalkRadius() const {
  return RowOverrideCache::ScaledOr(kSlotJoystickRadiusA, SilentWalkRadius);
}
int32_t BattleSettings::InterfaceGroup::GetRunRadius() const {
  return RowOverrideCache::ScaledOr(kSlotJoystickRadiusB, RunRadius);
}
int32_t BattleSettings::InterfaceGroup::GetRunFlashRadius() const {
  return RowOverrideCache::ScaledOr(kSlotJoystickRadiusB, RunFlashRadius);
}
int32_t BattleSettings::InterfaceGroup::GetRunFlashLowRadius() const {
  return RowOverrideCache::ScaledOr(kSlotJoystickRadiusA, RunFlashLowRadius);
}
int32_t BattleSettings::InterfaceGroup::GetRunLowRadius() const {
  return RowOverrideCache::ScaledOr(kSlotJoystickRadiusB, RunLowRadius);
}

namespace {
// Converts once per cache. Angles must be set before the first request, because a later change to
// them does not refresh the kept rotation.
engine::Quaternion Cached(const DerivedCache<engine::Quaternion>& cache, const engine::Vector3& angles) {
  if (!cache.value) cache.value = engine::Quaternion::Euler(angles);
  return *cache.value;
}
}  // namespace

engine::Quaternion BattleSettings::WorldGroupBValues::RotationA() const { return Cached(rotations_[0], AnglesA); }
engine::Quaternion BattleSettings::WorldGroupBValues::RotationB() const { return Cached(rotations_[1], AnglesB); }
engine::Quaternion BattleSettings::WorldGroupBValues::RotationC() const { return Cached(rotations_[2], AnglesC); }
engine::Quaternion BattleSettings::DeviceGroupBValues::Rotation() const { return Cached(rotation_, Angles); }

const std::map<int64_t, const BattleSettings::PlacedRecord*>* BattleSettings::WorldGroupDValues::ByKey() const {
  if (Records.empty()) return nullptr;
  // Outside play the map is rebuilt on each call, which invalidates iterators from an earlier
  // call. The map's values point into Records, so that vector must not be resized while they are
  // in use.
  if (!byKey_.value || !engine::Application::isPlaying()) {
    byKey_.value.emplace();
    // emplace leaves an existing key alone, which is how the first of two equal keys wins.
    for (const PlacedRecord& record : Records) byKey_.value->emplace(record.Key, &record);
  }
  return &*byKey_.value;
}

const WeaponDisplayEntry* WeaponDisplayGroup::Find(const std::string& modelName) const {
  std::optional<Index>& index = index_.value;
  // The index counts as current while the list's storage address and length are the ones it was
  // built from.
  if (!index || index->data != Entries.data() || index->count != Entries.size()) {
    index.emplace();
    // Assigning through operator[] overwrites, so the later of two equal names wins, unlike in
    // ByKey. Positions are stored, not pointers.
    for (size_t i = 0; i < Entries.size(); ++i) index->byName[Entries[i].name] = i;
    index->data = Entries.data();
    index->count = Entries.size();
  }
  auto it = index->byName.find(modelName);
  // The result points into Entries and is valid only until that vector reallocates or is replaced.
  return it == index->byName.end() ? nullptr : &Entries[it->second];
}

}  // namespace kestrel::settings
