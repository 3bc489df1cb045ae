#pragma once
// The player entries of the preparation rosters (the ready step's panel and
// the overlay's presenter): up to five entries over fixed children, each with
// the player's name and portrait, a progress text, a done mark and a mark for
// the highlighted player, filled from the match data in roster order.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "ui/selection/MatchSelectionData.h"

namespace kestrel::ui {

class AtlasImage;

class RosterEntry {
 public:
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kProgressPath = "Progress";
  static constexpr const char* kDonePath = "Done";
  static constexpr const char* kMarkPath = "Mark";
  static constexpr const char* kPercentSuffix = "%";
  enum State : int { kWaiting = 1, kDone = 2 };

  explicit RosterEntry(const engine::Ref<engine::Transform>& root);
  void Show(const RosterMember& member, const CharacterIconSource* icons);
  void Hide();
  void SetState(int state);
  void SetPercent(int percent);
  void SetProgressText(const std::string& text) { progress_->SetText(text); }
  void SetMarked(bool marked) { mark_->SetActive(marked); }

  int32_t playerId() const { return playerId_; }
  int state() const { return state_; }
  bool marked() const { return mark_->activeSelf(); }
  const engine::Ref<engine::Text>& progress() const { return progress_; }
  const engine::Ref<engine::Text>& name() const { return name_; }
  const engine::Ref<engine::GameObject>& doneMark() const { return done_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Text> name_;
  engine::Ref<AtlasImage> portrait_;
  engine::Ref<engine::Text> progress_;
  engine::Ref<engine::GameObject> done_;
  engine::Ref<engine::GameObject> mark_;
  int32_t playerId_ = -1;
  int state_ = kWaiting;
};

/// The entries of a roster over the children "0" to "4" of a container.
class RosterEntries {
 public:
  static constexpr int kMax = 5;
  void Build(const engine::Ref<engine::Transform>& container, const IMatchSelectionData& source,
             const CharacterIconSource* icons);
  /// The entry of the player, or null.
  RosterEntry* Find(int32_t playerId);
  std::vector<std::unique_ptr<RosterEntry>>& all() { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::unique_ptr<RosterEntry>> entries_;
};

/// The ready step's roster: an engine component on a child of the ready view.
/// While shown it follows the source's model updates; the player events come
/// through the view.
class ReadyRosterPanel final : public engine::Behaviour {
 public:
  static constexpr const char* kMembersPath = "Members";
  static constexpr const char* kDetailPath = "Detail";
  static constexpr const char* kShowState = "Show";
  static constexpr const char* kHideState = "Hide";

  void Bind(std::shared_ptr<IMatchSelectionData> source, std::shared_ptr<CharacterIconSource> icons);
  void SetShown(bool shown);
  void SetDetailShown(bool shown);
  void ResetStates();
  void MarkDone(int32_t playerId);
  void SetProgress(int32_t playerId, float fraction);
  /// The member's data again from the source.
  void UpdateMember(int32_t playerId, int32_t value);
  void PlayShow();
  void PlayHide();
  void HighlightPlayer(int64_t playerId);
  void Release();
  void OnDestroy() override { Release(); }

  RosterEntries& entries() { return entries_; }
  bool subscribed() const { return subscribed_; }

 private:
  /// The roster's names and characters again (states kept).
  void OnModelUpdated();
  void Subscribe(bool on);

  std::shared_ptr<IMatchSelectionData> source_;
  std::shared_ptr<CharacterIconSource> icons_;
  RosterEntries entries_;
  bool subscribed_ = false;
};

/// The overlay roster's drawing: the entries and the remaining time.
class MatchRosterPresenter {
 public:
  static constexpr const char* kEntriesPath = "Entries";
  static constexpr const char* kCountdownPath = "Countdown";
  static constexpr const char* kResetText = "-";

  void Bind(const engine::Ref<engine::Transform>& root, std::shared_ptr<IMatchSelectionData> source,
            std::shared_ptr<CharacterIconSource> icons);
  /// "m:ss".
  void SetRemaining(engine::TimeSpan remaining);
  void Update();
  void SetCountdownShown(bool shown);
  void ResetEntries();
  void SetPlayerDone(int32_t playerId);
  void SetPlayerProgress(int32_t playerId, float value);
  void MarkPlayer(int64_t playerId);
  void Release();

  RosterEntries& entries() { return entries_; }
  const engine::Ref<engine::Text>& countdown() const { return countdown_; }

 private:
  std::shared_ptr<IMatchSelectionData> source_;
  RosterEntries entries_;
  engine::Ref<engine::Text> countdown_;
};

/// The whole percent of a fraction, kept inside 0..100 (NaN reads 0).
int FractionPercent(float fraction);

}  // namespace kestrel::ui
