#pragma once
// A team's panel of five member slots: which of the two team records it
// shows follows its side and the team mode; the state child, the side tint,
// the members (slots past the record's members are given nothing) and the
// score follow the record. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/GameObject.h"

namespace kestrel::engine {
class Graphic;
class Text;
}  // namespace kestrel::engine

namespace kestrel::app {

struct TeamMember {
  int32_t playerId = 0;
  std::string name;
};

/// A team as the panels show it.
struct TeamRecord {
  int32_t state = 0;
  int32_t side = 0;
  int32_t score = 0;
  std::vector<TeamMember> members;
};

/// The two teams of the current match, and the team mode.
class TeamData final : public Singleton<TeamData> {
 public:
  TeamRecord a;
  TeamRecord b;
  static int& TeamMode();

 private:
  friend class Singleton<TeamData>;
  TeamData() = default;
};

/// One member slot; null shows an empty slot.
class ITeamMemberSlot {
 public:
  virtual ~ITeamMemberSlot() = default;
  virtual void Show(const TeamMember* member) = 0;
};

class TeamPanel final : public engine::Behaviour {
 public:
  using SlotFactory = std::function<std::unique_ptr<ITeamMemberSlot>(engine::GameObject& slot)>;
  static constexpr const char* kSlotsPath = "Slots";
  static constexpr int kSlotCount = 5;
  static constexpr engine::Color kSideOneColor{0.2f, 0.5f, 1, 1};
  static constexpr engine::Color kSideOtherColor{1, 0.3f, 0.2f, 1};
  /// The member views of the own side and of the other side.
  static SlotFactory& OwnSideFactory();
  static SlotFactory& OtherSideFactory();

  engine::Ref<engine::Graphic> tint;
  std::array<std::unique_ptr<ITeamMemberSlot>, kSlotCount> slots;
  bool otherSide = false;
  const TeamRecord* record = nullptr;
  engine::Ref<engine::GameObject> stateOne;
  engine::Ref<engine::GameObject> stateOther;
  engine::Ref<engine::Text> score;

  const TeamRecord& GetRecord() const;
  void Refresh();
  void RefreshSlots();
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override;
};

}  // namespace kestrel::app
