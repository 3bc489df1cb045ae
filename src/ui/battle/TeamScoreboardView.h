#pragma once
// The battle's team scoreboard: the round clock (a five-character buffer
// rewritten in place, once a second), the two team counters and one item per
// player, five for the local team (filled from the right, the local player
// last) and five for the other (a placeholder until a reveal names the
// player). Own items draw two value bars. Main thread only.

#include <array>
#include <memory>
#include <string>

#include "battle/context/BattleParticipant.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class TeamMemberItem {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kBadgePath = "Badge";
  static constexpr const char* kPlaceholderPath = "Placeholder";
  static constexpr const char* kStateMarkPath = "State/Mark";
  static constexpr const char* kFocusPath = "Focus";
  static constexpr const char* kValueBarPath = "Bars/Value";
  static constexpr const char* kSecondBarPath = "Bars/Second";
  static constexpr const char* kIndicatorPath = "Indicator";
  static constexpr const char* kActivityPath = "Activity";
  /// The status table's key of the focus mark.
  static constexpr uint32_t kFocusKey = 2;

  TeamMemberItem(engine::Ref<engine::GameObject> object, bool ownTeam);
  void Bind();
  void SetPlayer(battle::IBattleParticipant* player);
  void Refresh();
  void UpdateIndicator();
  void SetIndicator(bool shown);
  void SetActivityShown(bool shown);
  void SetRevealed(bool revealed);
  /// The zero id without a player.
  ecs::PackedId GetObjectId() const { return player_ ? player_->GetPackedId() : ecs::PackedId(); }
  int64_t GetPlayerUid() const { return player_ ? player_->GetUid() : 0; }
  int32_t GetConfigId() const { return player_ ? player_->GetCharacterId() : 0; }

  battle::IBattleParticipant* player() const { return player_; }
  bool ownTeam() const { return ownTeam_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Image>& icon() const { return icon_; }
  const engine::Ref<engine::Image>& valueBar() const { return valueBar_; }
  const engine::Ref<engine::Image>& secondBar() const { return secondBar_; }
  const engine::Ref<engine::Transform>& secondBarTransform() const { return secondBarTransform_; }
  const engine::Ref<engine::Transform>& stateMark() const { return stateMark_; }
  const engine::Ref<engine::Transform>& focusMark() const { return focusMark_; }
  const engine::Ref<engine::Transform>& badge() const { return stateBadge_; }
  const engine::Ref<engine::Transform>& placeholder() const { return placeholderTransform_; }
  const engine::Ref<engine::Transform>& iconTransform() const { return iconTransform_; }
  const engine::Ref<engine::Transform>& indicator() const { return indicator_; }
  const engine::Ref<engine::Transform>& activity() const { return activityMark_; }

 private:
  void DrawBars();

  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Transform> iconTransform_;
  engine::Ref<engine::Image> icon_;
  engine::Ref<engine::Transform> stateBadge_;
  engine::Ref<engine::Transform> placeholderTransform_;
  engine::Ref<engine::Image> placeholder_;
  engine::Ref<engine::GameObject> stateMarkObject_;
  engine::Ref<engine::Transform> stateMark_;
  engine::Ref<engine::Transform> focusMark_;
  engine::Ref<engine::Image> valueBar_;
  engine::Ref<engine::Image> secondBar_;
  engine::Ref<engine::Transform> secondBarTransform_;
  battle::IBattleParticipant* player_ = nullptr;
  bool ownTeam_;
  bool indicatorShown_ = false;
  engine::Ref<engine::GameObject> indicatorObject_;
  engine::Ref<engine::Transform> indicator_;
  engine::Ref<engine::Transform> activityMark_;
  uint64_t idHolder_ = 0;
  int32_t lastValue_ = 0;
  int32_t lastSecond_ = 0;
};

class TeamScoreboardView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "TeamScoreboardView";
  static constexpr const char* kClockPath = "Clock";
  static constexpr const char* kFirstCounterPath = "CounterA";
  static constexpr const char* kSecondCounterPath = "CounterB";
  static constexpr const char* kOwnFramePath = "OwnFrame";
  static constexpr const char* kOtherFramePath = "OtherFrame";
  static constexpr const char* kOwnItemFormat = "Own/Item";
  static constexpr const char* kOtherItemFormat = "Other/Item";
  static constexpr int kItems = 5;
  static constexpr int kElapsedEvent = 56;
  static constexpr int kMusicState = 10;
  /// The clock's text before its first write.
  static constexpr const char* kClockStart = " 0:00";

  TeamScoreboardView();
  ~TeamScoreboardView() override;

  /// args[0] == 0: args[1] a player uid (0 the local player), args[2] a value;
  /// the uid's own item shows its activity mark while the value is above 0.
  /// Malformed messages are logged and ignored.
  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void OnUpdate() override;
  void OnDestroying() override;

  void SetActivity(int64_t uid, float value);
  /// Writes the seconds into the clock's buffer in place (from 3600 the buffer keeps its text).
  static void WriteClock(std::string& buffer, int seconds);

  TeamMemberItem& ownItem(int i) { return *own_[static_cast<size_t>(i)]; }
  TeamMemberItem& otherItem(int i) { return *other_[static_cast<size_t>(i)]; }
  const engine::Ref<engine::Text>& clock() const { return clock_; }
  const std::string& clockBuffer() const { return clockBuffer_; }
  const engine::Ref<engine::Text>& firstCounter() const { return firstCounter_; }
  const engine::Ref<engine::Text>& secondCounter() const { return secondCounter_; }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;
  void OnInit() override;

 private:
  void FillTeams();
  void UpdateClock();
  void RefreshItems();
  void SetCounters();
  void OnRevealed(const battle::RevealList& list);

  engine::Ref<engine::Text> clock_, firstCounter_, secondCounter_;
  std::array<std::unique_ptr<TeamMemberItem>, kItems> own_;
  std::array<std::unique_ptr<TeamMemberItem>, kItems> other_;
  int lastShownSeconds_ = -1;
  std::string clockBuffer_;
  battle::ContextEvent<battle::RevealList>::HandlerType sideTwoHandler_, sideOneHandler_;
};

}  // namespace kestrel::ui
