#pragma once
// The room's members as character models standing at up to five anchors of
// the lobby stage. Each member is dressed from its display data (character,
// skin items, weapon items with their parts); a model is rebuilt only when
// that data changes. The scripts enable, bind, refresh, show and reset it.
// Main thread only.

#include <functional>
#include <map>
#include <memory>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace kestrel::net {
class LobbyRecord003;
}

namespace kestrel::ui {

using MemberData = std::shared_ptr<const net::LobbyRecord003>;

class TeamModelAnimator {
 public:
  static constexpr const char* kHeadName = "Head";
  static constexpr const char* kSpineName = "Spine";
  static constexpr const char* kTriggerName = "Play";
  static constexpr const char* kPoseName = "Pose";

  explicit TeamModelAnimator(engine::Ref<engine::GameObject> model);
  /// Pose 5 and the trigger.
  void PlayEnter();
  static int TriggerHash();
  static int PoseHash();

  engine::Ref<engine::GameObject> model;
  engine::Ref<engine::Transform> head;
  engine::Ref<engine::Transform> spine;
  engine::Ref<engine::Animator> animator;
};

struct TeamModelSlot {
  engine::Ref<engine::GameObject> model;
  std::unique_ptr<TeamModelAnimator> animator;
  MemberData data;

  void Build(const MemberData& member, const engine::Ref<engine::Transform>& anchor);
  void Destroy();
};

/// What the loadout of a member gives the model factory.
struct MemberLoadout {
  int characterId = 0;
  int skinSet = 0;    ///< kind 1
  int skinPartB = 0;  ///< kind 2
  int skinPartA = 0;  ///< kind 3
  int weaponSkinA = 0;
  int weaponSkinB = 0;
};

class TeamModelDisplay final : public Singleton<TeamModelDisplay>, public ModuleBase {
 public:
  static constexpr const char* kStageName = "LobbyStage";
  static constexpr const char* kMarkerName = "StageMarker";
  static constexpr const char* kAltObjectName = "LobbyBackdrop";
  static constexpr const char* kAnchorPrefix = "Anchor";
  static constexpr int kSlots = 5;

  /// The room's members: their count and the display data of a slot (1-based; null for none).
  struct RoomSource {
    std::function<int()> count;
    std::function<MemberData(int slot)> member;
  };
  static void SetRoomSource(RoomSource source);

  engine::EnumeratorPtr Init() override;

  void Enable();
  bool Bind();
  void Reset();
  void SetVisible(bool visible);
  void RefreshSlot(int slot);
  void RefreshAll();
  void ShowSlot(int slot, const MemberData& data);
  void ClearModels();
  void SetAltObjectActive(bool active);
  static bool SameMember(const MemberData& a, const MemberData& b);
  static MemberLoadout CollectLoadout(const net::LobbyRecord003& data);

  bool IsEnabled() const { return enabled_; }
  bool IsBound() const { return bound_; }
  bool IsVisible() const { return visible_; }
  const TeamModelSlot* GetSlot(int slot) const;

 private:
  friend class Singleton<TeamModelDisplay>;
  TeamModelDisplay() = default;
  bool Usable(int slot) const { return enabled_ && bound_ && slot >= 1 && slot <= kSlots; }

  std::map<int, TeamModelSlot> slots_;
  std::map<int, engine::Ref<engine::Transform>> anchors_;
  engine::Ref<engine::GameObject> stage_;
  engine::Ref<engine::GameObject> marker_;
  engine::Ref<engine::GameObject> altObject_;
  bool enabled_ = false;
  bool bound_ = false;
  bool visible_ = false;
};

}  // namespace kestrel::ui
