/*
 * Supplies the shared behaviour of tools that are placed in the world: timings from the tool
 * config, the search for a floor spot, and helpers for anchor models and preloading. For a floor
 * tool, Initialize builds the check box list, UpdatePlacement copies it with the character's pose
 * into request_, and IsPlacementValid resolves that request and writes the preview pose. The calls
 * must come in that order, since IsPlacementValid works on whatever request_ holds. A missing
 * config gives neutral values and no valid placement.
 */
#include "character/items/PlacedToolBase.h"

#include <typeinfo>

#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/StateRegistry.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "settings/PlacedToolConfigs.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::character {

// ---- ConfiguredToolController ----

engine::Vector2 ConfiguredToolController::RecallActionTiming() const {
  const settings::PlacedToolConfig* config = ToolConfig();
  return {config ? config->RecallTime : 0.0f, 1.0f};
}

engine::Vector2 ConfiguredToolController::PlaceActionTiming() const {
  const settings::PlacedToolConfig* config = ToolConfig();
  const config::EquipmentRowE* rowE = item_.GetConfigE();
  // The config gives the time and the item's own row gives the second value; each has its own
  // fallback, so a missing row still leaves the configured time with a factor of 1.
  return {config ? config->PlaceTime : 0.0f, rowE ? rowE->GetColumn2() : 1.0f};
}

float ConfiguredToolController::PlaceStanceMark() const {
  const settings::PlacedToolConfig* config = ToolConfig();
  // With a place time of 2.0 and a StanceFactor of 0.5 the mark is 1.0; without a config it is 0.
  return GetPlaceTime() * (config ? config->StanceFactor : 0.0f);
}

float ConfiguredToolController::BodyHeight() const { return owner_ ? owner_->GetStateHeight().y : 0.0f; }

void ConfiguredToolController::LogMissingConfig(const char* tool, const char* what) const {
  // The config is read again by every timing query, so without this flag one bad item would fill
  // the log. The flag is mutable because those queries are const.
  if (logged_) return;
  logged_ = true;
  Log::ErrorFormat("{0}: item {1} has {2} tool config of its kind; it places nothing", tool, item_.GetEquipmentId(),
                   what);
}

// ---- FloorToolController ----

const settings::PlacedToolConfig* FloorToolController::ToolConfig() const { return FloorConfig(); }

void FloorToolController::Initialize() {
  ConfiguredToolController::Initialize();
  // Cleared first, so that a repeated Initialize neither doubles the box nor keeps one from an
  // earlier config.
  boxes_.clear();
  if (const settings::FloorToolConfig* config = FloorConfig()) {
    const settings::CheckBoxRecord& box = config->CheckBox;
    boxes_.push_back({engine::Bounds(box.Centre, box.Size), box.LayerMask});
  }
}

float FloorToolController::PlaceObjectMark() const {
  // The place state multiplies by the place time: the factor is the share of it.
  const settings::FloorToolConfig* config = FloorConfig();
  // Without a config the mark falls at the full place time.
  return config ? config->ObjectFactor : 1.0f;
}

void FloorToolController::UpdatePlacement() {
  Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  // Without an owner the request falls back to default values, so no stale pose from an earlier
  // update remains in it.
  request_.position = owner_ ? owner_->GetPosition() : engine::Vector3();
  request_.rotation = c ? c->GetViewRotation() : engine::Quaternion::identity();
  request_.halfHeight = BodyHeight();
  request_.boxes = boxes_;
}

bool FloorToolController::IsPlacementValid() {
  const settings::FloorToolConfig* config = FloorConfig();
  // Boxes are filled only in Initialize, so a tool that has not been initialized is never valid.
  if (!config || boxes_.empty()) return false;
  world::PlacementResult result;
  world::PhysicsQuery::ResolvePlacement(request_, result, 2);
  if (!result.found) {
    // The search names the reason for its failure as a hint text, which is passed on for display.
    // A failed walk test below sets no hint.
    battle::BattleHints::GetInstance().SetPendingHint(result.hintTextId);
    return false;
  }
  if (NeedsWalkTest() && !world::PhysicsQuery::CanWalkTo(request_.position, result.position, request_.halfHeight, 1))
    return false;
  // The offset is turned by the view: with no rotation, a spot at (1, 0, 2) and an offset of (0,
  // 0, 0.5) give (1, 0, 2.5). The preview pose is written only on success, so after a failure it
  // keeps its previous value.
  GetPreviewPose().SetPosition(result.position + request_.rotation * config->PlaceOffset);
  GetPreviewPose().SetRotation(request_.rotation);
  return true;
}

// ---- anchors and models ----

world::AnchorSet* PlaceAnchorModel(int64_t kind, engine::Vector3 position, engine::Quaternion rotation) {
  engine::Ref<world::AnchorSet> model = StateRegistry::Get<world::AnchorSet>(kind);
  if (!model) return nullptr;
  engine::Transform* t = model->gameObject()->transform().get();
  t->SetPosition(position);
  t->SetRotation(rotation);
  return model.get();
}

AnchorPose ReadAnchor(const world::AnchorSet& model, int index, std::optional<engine::Quaternion> root) {
  AnchorPose pose;
  world::PhysicsQuery::GetAnchorPose(model, index, pose.position, pose.rotation, root);
  return pose;
}

void KeepCharacterPose(LerpData& pose, const LocalCharacterAgent* agent) {
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  // Without a character the pose keeps the values it came with.
  if (!c) return;
  pose.PositionB = c->GetPosition();
  pose.RotationB = c->GetRotation();
}

namespace {
engine::Ref<engine::GameObject> LoadModel(const std::string& path) {
  if (path.empty()) return {};
  engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(path);
  if (!prefab) Log::Error("PreloadToolModels: the prefab " + path + " loads nothing");
  return prefab;
}
}  // namespace

void PreloadToolModels(int64_t kind, const std::string& anchorModel, const std::string& previewModel,
                       const std::string& placedModel) {
  // Each model is loaded on its own, so one that is missing or has no anchors does not keep the
  // others from being preloaded.
  if (engine::Ref<engine::GameObject> prefab = LoadModel(anchorModel)) {
    engine::Ref<world::AnchorSet> anchors = prefab->GetComponent<world::AnchorSet>();
    if (anchors) world::PrefabCacheA::Preload(kind, anchors);
    else Log::Error("PreloadToolModels: the prefab " + anchorModel + " has no anchors");
  }
  if (engine::Ref<engine::GameObject> prefab = LoadModel(previewModel)) world::PrefabCacheB::Preload(kind, prefab);
  if (engine::Ref<engine::GameObject> prefab = LoadModel(placedModel)) world::PrefabCache::Preload(kind, prefab);
}

}  // namespace kestrel::character
