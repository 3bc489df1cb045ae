#pragma once
// Small steps the scene-object kinds share: their physics-object row, a sound
// id of the sound id table by position, and timeline submissions.

#include <cstdint>

#include "battle/commands/CommandCenter.h"
#include "config/ConfigTables.h"
#include "config/tables/physics_tables.gen.h"
#include "platform/SoundIds.h"
#include "world/scene_objects/SceneObjectCommands.h"

namespace kestrel::world::support {

inline const config::PhysicsObjectRow* RowOf(int32_t configId) {
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  return table ? table->GetRow(configId) : nullptr;
}
inline uint32_t SoundId(int position) { return platform::SoundEventIds::Get(position); }
inline bool Submit(battle::ITimelineCommand* command) { return battle::CommandCenter::Submit(command); }
/// The sound of the table position played on the target through the timeline.
inline void PlaySoundCommand(battle::ISoundTarget* target, int position) {
  if (target) Submit(PlayObjectSoundCommand::Get()->Init(target, SoundId(position)));
}

}  // namespace kestrel::world::support
