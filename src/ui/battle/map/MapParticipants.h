#pragma once
// The battle's participants on the map: each member of the local team that
// the battle context lists gets a character marker over its record, made once
// per participant however often the panel populates. The records are kept
// with the markers' sources, so a marker never reads a record the context has
// let go. Main thread only.

#include <memory>
#include <vector>

#include "ui/battle/map/MapMarkerKinds.h"

namespace kestrel::battle {
class BattleContext;
class ParticipantInfo;
}  // namespace kestrel::battle

namespace kestrel::ui {

class BattleMapPanel;

/// A participant record as a character marker's source: its character's position and facing, its object id,
/// its character row's icon, and its life state (3 once the character is down).
class ParticipantMapSource final : public IMapCharacterSource {
 public:
  explicit ParticipantMapSource(std::shared_ptr<const battle::ParticipantInfo> record) : record_(std::move(record)) {}
  engine::Vector3 GetPosition() const override;
  engine::Vector3 GetFacing() const override;
  ecs::PackedId GetId() const override;
  int GetIconId() const override;
  int GetLifeState() const override;
  const battle::ParticipantInfo& record() const { return *record_; }

 private:
  std::shared_ptr<const battle::ParticipantInfo> record_;
};

/// The panel's participant markers and the sources they read.
class MapParticipants {
 public:
  /// Markers for the context's participants of the local team (all of them without one) that have none yet;
  /// returns how many were added.
  int Populate(BattleMapPanel& panel, const battle::BattleContext& context, int localTeam);
  size_t size() const { return sources_.size(); }
  /// The participant markers the panels of this process made (the run's summary).
  static int MarkersMade();

 private:
  std::vector<std::shared_ptr<ParticipantMapSource>> sources_;
};

}  // namespace kestrel::ui
