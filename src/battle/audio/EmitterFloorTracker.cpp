#include "battle/audio/EmitterFloorTracker.h"

#include <cmath>

#include "battle/BattleManager.h"
#include "battle/audio/AudioServices.h"
#include "core/Log.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "platform/SoundIds.h"
#include "settings/BattleSettings.h"
#include "settings/ThresholdList.h"

namespace kestrel::battle {

int32_t EmitterFloorTracker::GetKey(const engine::Object* object) {
  return object ? object->GetInstanceID() : 0;  // a destroyed one's handle resolves to null
}

int32_t EmitterFloorTracker::Register(const EmitterFloorEntry& entry) {
  const int32_t key = GetKey(entry.Emitter.get());
  if (key == 0) {
    // One shared slot for every gone emitter would report for none of them.
    Log::Error("EmitterFloorTracker: a missing or destroyed emitter is not registered");
    return 0;
  }
  EmitterFloorEntry fresh = entry;
  // A caller's stale relation would suppress the next report and leave the
  // emitter's parameter at whatever it was before.
  fresh.LastRelation = kNeverReported;
  if (!Replace(key, fresh)) Create(key, fresh);
  return key;
}

void EmitterFloorTracker::UpdateEntry(EmitterFloorEntry& entry) {
  engine::GameObject* emitter = entry.Emitter.get();
  if (GetKey(emitter) == 0) return;
  BattleManager* manager = BattleManager::GetInstance();
  engine::Transform* camera = manager ? manager->GetCameraTransform().get() : nullptr;
  if (!camera) return;  // only between a battle's camera set-up and its end

  const engine::Vector3 e = emitter->transform()->position();
  const engine::Vector3 l = camera->position();
  // The sight line is cast only when the heights alone put the emitter on another floor.
  int32_t relation = settings::ThresholdList::Relation(e.y, l.y, false);
  if (relation != 0) {
    const int32_t mask = settings::BattleSettings::GetInstance().PhysicsQuerySettings.SightBlockingLayers;
    const bool inSight = !engine::Physics::Linecast(l, e, mask, engine::QueryTriggerInteraction::Ignore);
    relation = settings::ThresholdList::Relation(e.y, l.y, inSight);
  }
  if (relation == entry.LastRelation) return;
  const int position = entry.Flag ? kFlaggedParameterEntry : kParameterEntry;
  ParameterRequestService::GetInstance().Set(
      {static_cast<int32_t>(platform::SoundParameterIds::Get(position)), static_cast<float>(relation), entry.Emitter});
  entry.LastRelation = relation;
}

}  // namespace kestrel::battle
