/*
 * Asks the panel for a character marker for each published participant that has a character,
 * passes the team filter and is not on the map yet. Populate wraps the record in a source and
 * builds the marker data on it. Accepted sources go into sources_, which doubles as the list of
 * participants already shown.
 */
#include "ui/battle/map/MapParticipants.h"

#include <algorithm>
#include <string>

#include "battle/BattleContext.h"
#include "battle/ParticipantInfo.h"
#include "core/Log.h"
#include "ui/battle/map/BattleMapPanel.h"

namespace kestrel::ui {
namespace {
int g_markersMade = 0;
}  // namespace

engine::Vector3 ParticipantMapSource::GetPosition() const { return record_->GetPosition(); }
engine::Vector3 ParticipantMapSource::GetFacing() const { return record_->GetForward(); }
ecs::PackedId ParticipantMapSource::GetId() const { return ecs::PackedId(record_->GetObjectId()); }
int ParticipantMapSource::GetIconId() const { return record_->GetConfigId(); }
int ParticipantMapSource::GetLifeState() const { return record_->IsDead() ? 3 : 0; }

int MapParticipants::MarkersMade() { return g_markersMade; }

int MapParticipants::Populate(BattleMapPanel& panel, const battle::BattleContext& context, int localTeam) {
  int added = 0;
  for (const std::shared_ptr<battle::ParticipantInfo>& record : context.GetPublishedParticipants()) {
    if (!record || !record->GetCharacter()) continue;
    // Team 0 turns the filter off; with localTeam 2, a record of team 1 is skipped.
    if (localTeam != 0 && record->GetTeamId() != localTeam) continue;
    const ecs::PackedId id(record->GetObjectId());
    // sources_ grows inside the loop, so a participant listed twice in one pass is caught too.
    const bool known = std::any_of(sources_.begin(), sources_.end(),
                                   [&](const std::shared_ptr<ParticipantMapSource>& s) { return s->GetId() == id; });
    if (known) continue;
    auto source = std::make_shared<ParticipantMapSource>(record);
    if (!panel.CreateMarker(std::make_shared<CharacterMarkerData>(source.get()))) continue;
    // Vector growth moves the shared pointers, not the sources, so the raw pointer given to the
    // marker data keeps its target.
    sources_.push_back(std::move(source));
    ++added;
  }
  g_markersMade += added;
  if (added > 0) {
    Log::Info("battle map: " + std::to_string(added) + " participant marker(s) of team " + std::to_string(localTeam) +
              " (" + std::to_string(sources_.size()) + " on the map)");
  }
  return added;
}

}  // namespace kestrel::ui
