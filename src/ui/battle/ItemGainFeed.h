#pragma once
// Short-lived stacked rows on the battle screen: each entry is a few row
// objects one below the other, entries stack downward, show for 4.5 s, leave
// about two frames after 5 s, the oldest goes when a fourth is live, and the
// rest slide up into place at a rate of 5 per second. Row objects are pooled
// by prefab name and entries in a stack, so a steady stream allocates
// nothing once warm. The item gain feed (items the local player gained, with
// a one-second total) and the hint feed (stage hints from the hint table) are
// its two users. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/tables/DisplayRules.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "session/AssetProvider.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class StackedRowFeed;

class FeedEntry {
 public:
  static constexpr float kDuration = 5.0f;
  static constexpr float kRowHeight = 50.0f;
  enum State { kAppearing, kShown, kHidden, kExpiring, kDone };

  void Setup(std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> rows, StackedRowFeed* owner);
  /// False once done.
  bool Advance(float dt);
  void Release();
  void Move(engine::Vector3 step);
  void Reset();

  engine::Vector3 FirstRowPosition() const;
  engine::Vector3 LastRowPosition() const;
  int state() const { return state_; }
  float elapsed() const { return elapsed_; }
  bool released() const { return released_; }
  const std::vector<engine::Ref<engine::GameObject>>& rows() const { return rows_; }

 private:
  friend class StackedRowFeed;
  float duration_ = kDuration;
  float elapsed_ = 0;
  int state_ = kAppearing;
  std::vector<engine::Ref<engine::GameObject>> rows_;
  float height_ = 0;
  StackedRowFeed* owner_ = nullptr;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> rowsByName_;
  bool released_ = false;
};

class StackedRowFeed {
 public:
  static constexpr float kScrollSpeed = 5.0f;
  static constexpr size_t kMaxLiveEntries = 4;
  /// Fills a row object taken for the row of that index.
  using RowFill = std::function<void(size_t index, const engine::Ref<engine::GameObject>& row)>;

  StackedRowFeed(engine::Ref<engine::RectTransform> container, std::string prefabPrefix);
  virtual ~StackedRowFeed();

  void SetEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  /// One entry of rows of the named prefabs (nothing while disabled or for no rows).
  void AddEntry(const std::vector<std::string>& prefabs, const RowFill& fill);
  /// Advances the entries by the delta, trims, scrolls.
  void Update(float dt);
  /// Every entry back to the pools; scrolling starts over.
  void Clear();
  /// Entries and pools emptied, assets released.
  void Dispose();

  void ReturnEntry(FeedEntry* entry);
  const std::vector<FeedEntry*>& entries() const { return entries_; }
  size_t pooledRows(const std::string& name) const;
  size_t createdRows() const { return createdRows_; }
  int addedCount() const { return addedCount_; }
  bool settled() const { return settled_; }

 protected:
  virtual void OnUpdate() {}
  engine::Ref<engine::RectTransform> container_;

 private:
  engine::Ref<engine::GameObject> TakeRow(const std::string& name);
  void RemoveEntry(FeedEntry* entry);
  void Scroll(float dt);

  std::string prefix_;
  session::AssetHolder holder_;
  bool entriesDirty_ = false;
  std::vector<FeedEntry*> entries_;
  std::vector<FeedEntry*> frameEntries_;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> rowPool_;
  std::vector<std::unique_ptr<FeedEntry>> ownedEntries_;
  std::vector<FeedEntry*> entryPool_;
  bool enabled_ = true;
  int addedCount_ = 0;
  engine::Vector3 anchor_;
  engine::Vector3 topPosition_;
  bool settled_ = true;
  size_t createdRows_ = 0;
};

/// Items the local player gained: up to four batches per report, a main item first in each.
class ItemGainFeed final : public StackedRowFeed {
 public:
  static constexpr const char* kPrefabPrefix = "ui/battle/itemgain/";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kCountPath = "Count";
  static constexpr float kTotalSeconds = 1.0f;

  ItemGainFeed(engine::Ref<engine::RectTransform> container, engine::Ref<engine::Text> totalLabel);

  static void SetInstance(ItemGainFeed* feed);
  static ItemGainFeed* GetInstance();
  static void SetEnabledStatic(bool on);
  static void ClearInstance();
  /// A report of (item id, count): batches from the last item back, each ending at a main item.
  static void OnItemsMessage(std::span<const config::ScoreRecord> items);

  /// One entry; needs a main item among the items.
  void AddBatch(std::span<const config::ScoreRecord> items);
  void ShowTotal(int64_t sum);
  const engine::Ref<engine::Text>& totalLabel() const { return totalLabel_; }

 private:
  void OnUpdate() override;
  engine::Ref<engine::Text> totalLabel_;
  float totalHideTime_ = 0;
};

class ItemGainView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "ItemGainView";
  static constexpr const char* kContainerPath = "Feed";
  static constexpr const char* kTotalPath = "Total";
  ItemGainView();
  void OnBindControls() override;
  void OnUpdate() override;
  void OnDestroying() override;
  ItemGainFeed* feed() { return feed_.get(); }

 private:
  std::unique_ptr<ItemGainFeed> feed_;
};

}  // namespace kestrel::ui
