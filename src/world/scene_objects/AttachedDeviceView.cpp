/*
 * Shows a device's model at the pose of its host, an entity or a region volume, and blinks it.
 * Attach chooses the current model from the kind of host, and Show then places and activates it;
 * Update keeps toggling it through Show. State changes, Release and OnDisposed switch it off
 * again. The model is detached from this object when shown, so it has to be hidden explicitly and
 * does not follow the view's own transform.
 */
#include "world/scene_objects/AttachedDeviceView.h"

#include <stdexcept>
#include <string>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "config/tables/physics_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "world/level/RegionVolume.h"

namespace kestrel::world {

using engine::Quaternion;
using engine::Vector3;

// Static and writable, so a change applies to every view at once.
float AttachedDeviceView::BlinkInterval = 0.5f;

void AttachedDeviceView::Attach() {
  if (!hostId) return;
  const uint32_t kind = PackedIdUtil::GetKind(hostId->value);
  if (kind == kEntityHostKind) {
    // The model has to be settled before the Show call below, which does nothing without one. A
    // host of another kind leaves the current model as it was.
    currentModel_ = defaultModel;
  } else if (kind == kVolumeHostKind) {
    SelectModelForVolume(static_cast<int32_t>(PackedIdUtil::GetLow32(hostId->value)));
  }
  if (showRequested_) Show(true);
}

void AttachedDeviceView::SelectModelForVolume(int32_t volumeNumber) {
  RegionVolume* volume = RegionVolume::Find(volumeNumber);
  // An unknown volume also leaves the earlier choice in place.
  if (!volume) return;
  switch (volume->GetKind()) {
    case 0:
      currentModel_ = modelForKind0;
      break;
    case 1:
      currentModel_ = modelForKind1;
      break;
    case 2:
      currentModel_ = modelForKind2;
      break;
    default:
      break;  // the model chosen before stays
  }
}

void AttachedDeviceView::Show(bool visible) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Without a battle context or a chosen model the call has no effect, and that includes hiding.
  if (!context || !currentModel_) return;
  if (visible) {
    // Detaching frees the model from this object's transform and active state; its world pose is
    // then set from the host below.
    currentModel_->transform()->SetParent(nullptr, true);
    Vector3 position;
    Quaternion rotation = Quaternion::identity();
    if (hostId) {
      const uint32_t kind = PackedIdUtil::GetKind(hostId->value);
      if (kind == kEntityHostKind) {
        // The packed host id serves twice: whole as the owner's id, and through its slot bits as
        // the part number.
        const ecs::EntityId entity =
            context->FindPartEntity({*hostId, static_cast<int32_t>(PackedIdUtil::GetSlot(hostId->value))});
        if (ecs::EntityWorldHost::IsAlive(entity)) {
          auto* behaviour = ecs::EntityWorldHost::TryGetComponent<ecs::EntityBehaviour>(entity);
          if (engine::Ref<engine::GameObject> host = behaviour ? behaviour->GetCachedObject() : nullptr) {
            position = host->transform()->position();
            rotation = host->transform()->rotation();
          }
        }
      } else if (kind == kVolumeHostKind) {
        RegionVolume* volume = RegionVolume::Find(static_cast<int32_t>(PackedIdUtil::GetLow32(hostId->value)));
        if (volume && volume->gameObject()) {
          position = volume->transform()->position();
          rotation = volume->transform()->rotation();
        }
      }
    }
    // The pose is taken only at the moment of showing. A moving host is caught up with at the next
    // blink that turns the model on, not each frame.
    currentModel_->transform()->SetPosition(position);
    currentModel_->transform()->SetRotation(rotation);
  }
  currentModel_->SetActive(visible);
}

void AttachedDeviceView::HideAllModels() {
  for (const auto& m : {modelForKind0, modelForKind1, modelForKind2, defaultModel}) {
    if (m) m->SetActive(false);
  }
}

void AttachedDeviceView::Update() {
  blinkTimer_ += engine::Time::deltaTime();
  // The toggle needs strictly more than the interval. With frames of 0.2 s and an interval of 0.5,
  // it comes at 0.6.
  if (blinkTimer_ <= BlinkInterval) return;
  if (hostId && currentModel_) Show(!currentModel_->activeSelf());
  // Resetting to zero drops the overshoot, so a long frame causes one toggle and not several.
  blinkTimer_ = 0;
}

void AttachedDeviceView::Release() {
  SceneObjectView::Release();
  Show(false);
}

void AttachedDeviceView::OnStateChanged(int oldState, int newState) {
  // Comes before the range check, so a repeated state returns without throwing.
  if (oldState == newState) return;
  if (newState > kRemovedWithEffect) {
    throw std::out_of_range("AttachedDeviceView: view state " + std::to_string(newState) + " is not one of 0 to 4");
  }
  // Becoming active changes nothing here; the model is shown by Attach and Update. The other
  // accepted states go on to hide it.
  if (newState == kActive) return;
  if (newState == kRemovedWithEffect) {
    // Without a config row the effect is skipped, but the model is still hidden.
    if (const config::PhysicsObjectRow* row = GetConfig()) {
      battle::EffectSpawner::PlayConfiguredEffect(row->GetEffectId19(), GetPosition(), GetRotation());
    }
  }
  // Switches the model off directly, since Show would do nothing once the battle context is gone.
  if (currentModel_) currentModel_->SetActive(false);
}

const std::vector<RendererAndSubmeshIndex>& AttachedDeviceView::GetRendererList() {
  // Collected on first request and kept until OnDisposed, so renderers added in between are not
  // picked up. The returned reference must not be held past disposal.
  if (!rendererList_) rendererList_ = CollectRenderers(this);
  return *rendererList_;
}

void AttachedDeviceView::OnDisposed() {
  Show(false);
  rendererList_.reset();
}

void AttachedDeviceView::PlayGroup(int kind, bool positional) {
  const config::PhysicsObjectRow* row = GetConfig();
  // The row's id selects the sounds, so a view without a row stays silent.
  if (!row) return;
  // Played on the view's own object, which stands where the temporary emitter would.
  battle::BattleAudio::PlayGroup(row->GetId(), kind, positional, gameObject());
}

void AttachedDeviceView::OnSoundA() { PlayGroup(SceneObjectWrapper::kImpactSoundKind, true); }

void AttachedDeviceView::OnSoundB() { PlayGroup(SceneObjectWrapper::kEndSoundKind, false); }

std::unique_ptr<engine::Component> AttachedDeviceView::Clone() const {
  // The copied model fields still refer to the source's objects until RemapReferences redirects
  // them through the clone map.
  return std::unique_ptr<AttachedDeviceView>(new AttachedDeviceView(*this));
}

void AttachedDeviceView::RemapReferences(const engine::CloneMap& map) {
  SceneObjectView::RemapReferences(map);
  modelForKind0 = map.Remap(modelForKind0);
  modelForKind1 = map.Remap(modelForKind1);
  modelForKind2 = map.Remap(modelForKind2);
  defaultModel = map.Remap(defaultModel);
}

}  // namespace kestrel::world
