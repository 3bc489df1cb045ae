/*
 * Shows gained items as stacked groups of rows, with a total that hides after a set time. A
 * message is split into groups, each group becomes one entry of pooled rows, and each entry is
 * placed below the last. Update advances the entries, removes finished ones and scrolls the rest
 * up to the anchor. Rows are pooled by prefab name, while entries are owned by the feed and reused
 * through raw pointers. The view creates the feed, publishes it as the one static instance,
 * updates it and withdraws it on destruction.
 */
#include "ui/battle/ItemGainFeed.h"

#include <algorithm>
#include <cmath>

#include "config/ConfigTables.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "ui/LanguageManager.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

// ---- entries

void FeedEntry::Setup(std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> rows,
                      StackedRowFeed* owner) {
  owner_ = owner;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows are laid out downwards from zero, at 0, -1 and -2 row heights; AddEntry then moves the
    // whole block to its place.
    rows[i].second->transform()->SetLocalPosition({0, -kRowHeight * static_cast<float>(i), 0});
    rowsByName_[rows[i].first].push_back(rows[i].second);
    rows_.push_back(rows[i].second);
  }
  duration_ = kDuration;
  height_ = kRowHeight * static_cast<float>(rows_.size());
}

bool FeedEntry::Advance(float dt) {
  auto scaleRows = [this](float s) {
    for (const auto& row : rows_) row->transform()->SetLocalScale({s, s, s});
  };
  // At most one state change happens per call. With a duration of 3, the rows vanish once elapsed
  // time passes 2.5, but the entry keeps its space until it has passed 3, and false comes two
  // calls after that change.
  switch (state_) {
    case kAppearing:
      scaleRows(1);
      state_ = kShown;
      break;
    case kShown:
      if (elapsed_ > duration_ - 0.5f) {
        state_ = kHidden;
        scaleRows(0);
      }
      break;
    case kHidden:
      if (elapsed_ > duration_) state_ = kExpiring;
      break;
    case kExpiring:
      state_ = kDone;
      break;
    default:
      return false;
  }
  elapsed_ += dt;
  return true;
}

void FeedEntry::Move(engine::Vector3 step) {
  for (const auto& row : rows_) row->transform()->SetLocalPosition(row->transform()->localPosition() + step);
}

engine::Vector3 FeedEntry::FirstRowPosition() const {
  return rows_.empty() ? engine::Vector3() : rows_.front()->transform()->localPosition();
}

engine::Vector3 FeedEntry::LastRowPosition() const {
  return rows_.empty() ? engine::Vector3() : rows_.back()->transform()->localPosition();
}

// With an owner the rows go back to its pools; without one they are destroyed. The owner's entry
// lists are not touched here, so the caller has to take the entry out of them.
void FeedEntry::Release() {
  if (owner_) {
    owner_->ReturnEntry(this);
    return;
  }
  for (auto& row : rows_) engine::Object::Destroy(row.get());
  rows_.clear();
}

void FeedEntry::Reset() {
  state_ = kAppearing;
  elapsed_ = 0;
  rows_.clear();
  height_ = 0;
  rowsByName_.clear();
  // Marks the entry for the loops over frameEntries_, which may still hold it until the next
  // snapshot.
  released_ = true;
}

// ---- the feed

StackedRowFeed::StackedRowFeed(engine::Ref<engine::RectTransform> container, std::string prefabPrefix)
    : container_(std::move(container)), prefix_(std::move(prefabPrefix)) {
  entryPool_.reserve(10);
}

StackedRowFeed::~StackedRowFeed() = default;

engine::Ref<engine::GameObject> StackedRowFeed::TakeRow(const std::string& name) {
  engine::Ref<engine::GameObject> row;
  auto& pool = rowPool_[name];
  // Empty references in the pool are discarded until a usable row turns up or the pool runs out.
  while (!row && !pool.empty()) {
    row = pool.back();
    pool.pop_back();
  }
  if (!row) {
    engine::Ref<engine::GameObject> prefab = holder_.Load<engine::GameObject>(prefix_ + name);
    if (!prefab) return nullptr;
    row = engine::Object::Instantiate(prefab);
    row->SetName(name);
    ++createdRows_;
  }
  // The whole transform is reset because pooled rows come back scaled to zero and at their old
  // position.
  row->SetActive(true);
  row->transform()->SetParent(container_->transform(), false);
  row->transform()->SetLocalScale({1, 1, 1});
  row->transform()->SetLocalRotation(engine::Quaternion::identity());
  row->transform()->SetLocalPosition({});
  return row;
}

void StackedRowFeed::AddEntry(const std::vector<std::string>& prefabs, const RowFill& fill) {
  if (!enabled_ || prefabs.empty()) return;
  std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> rows;
  for (size_t i = 0; i < prefabs.size(); ++i) {
    engine::Ref<engine::GameObject> row = TakeRow(prefabs[i]);
    if (!row) {
      Log::Error("feed: no row prefab " + prefix_ + prefabs[i]);
      continue;
    }
    // The callback gets the index into prefabs, not into rows, so a missing prefab does not shift
    // the indices of those after it.
    if (fill) fill(i, row);
    rows.emplace_back(prefabs[i], row);
  }
  if (rows.empty()) return;
  FeedEntry* entry;
  if (!entryPool_.empty()) {
    entry = entryPool_.back();
    entryPool_.pop_back();
  } else {
    ownedEntries_.push_back(std::make_unique<FeedEntry>());
    entry = ownedEntries_.back().get();
  }
  entry->Setup(std::move(rows), this);
  // The first row goes one row height below the last row of the previous entry: with a height of
  // 30 and that row at -60, it starts at -90. In an empty feed it starts at zero.
  const engine::Vector3 target =
      entries_.empty() ? engine::Vector3() : entries_.back()->LastRowPosition() - engine::Vector3{0, FeedEntry::kRowHeight, 0};
  entry->Move(target - entry->FirstRowPosition());
  entry->released_ = false;
  entry->state_ = FeedEntry::kAppearing;
  entries_.push_back(entry);
  entriesDirty_ = true;
  ++addedCount_;
}

void StackedRowFeed::Update(float dt) {
  if (entriesDirty_) {
    entriesDirty_ = false;
    frameEntries_ = entries_;
  }
  // Runs before the early return, so the hook is called even when there are no entries; the total
  // label depends on this to be hidden.
  OnUpdate();
  if (frameEntries_.empty()) {
    anchor_ = topPosition_ = {};
    return;
  }
  for (FeedEntry* entry : frameEntries_) {
    if (entry->released()) continue;
    if (!entry->Advance(dt)) RemoveEntry(entry);
  }
  // At the limit the oldest entry goes before its time is up, at most one per update.
  if (entries_.size() >= kMaxLiveEntries) RemoveEntry(entries_.front());
  Scroll(dt);
}

void StackedRowFeed::RemoveEntry(FeedEntry* entry) {
  entry->Release();
  std::erase(entries_, entry);
  entriesDirty_ = true;
  if (!entries_.empty()) {
    // Scrolling restarts from where the new first entry stands, so the gap closes gradually.
    // Taking out a later entry leaves this position as it was.
    topPosition_ = entries_.front()->FirstRowPosition();
    settled_ = false;
  }
}

void StackedRowFeed::Scroll(float dt) {
  if (settled_) return;
  // The clamp keeps a long frame from overshooting the anchor. With a factor of 0.25, a top at -40
  // and the anchor at 0, the entries move up by 10.
  const float t = std::clamp(kScrollSpeed * dt, 0.0f, 1.0f);
  const engine::Vector3 next = topPosition_ + (anchor_ - topPosition_) * t;
  engine::Vector3 step = next - topPosition_;
  if (std::fabs(step.y) < 0.01f) {
    settled_ = true;
    // Once the step is under 0.01 the whole remaining distance is applied at once, so the entries
    // end exactly on the anchor.
    step = anchor_ - topPosition_;
  }
  for (FeedEntry* entry : frameEntries_) {
    if (!entry->released()) entry->Move(step);
  }
  topPosition_ = next;
}

void StackedRowFeed::ReturnEntry(FeedEntry* entry) {
  // The rows must be pooled before Reset, which clears the map being walked. They are hidden by
  // zero scale and stay active.
  for (auto& [name, rows] : entry->rowsByName_) {
    for (auto& row : rows) {
      row->transform()->SetLocalScale({0, 0, 0});
      rowPool_[name].push_back(row);
    }
  }
  entry->Reset();
  entryPool_.push_back(entry);
}

void StackedRowFeed::Clear() {
  for (FeedEntry* entry : std::vector<FeedEntry*>(entries_)) entry->Release();
  entries_.clear();
  frameEntries_.clear();
  entriesDirty_ = false;
  settled_ = false;
}

// Unlike Clear, this returns nothing to the pools. The lists of raw entry pointers are emptied
// before ownedEntries_ destroys the entries.
void StackedRowFeed::Dispose() {
  entries_.clear();
  frameEntries_.clear();
  rowPool_.clear();
  entryPool_.clear();
  ownedEntries_.clear();
  holder_.ReleaseAll();
}

size_t StackedRowFeed::pooledRows(const std::string& name) const {
  auto it = rowPool_.find(name);
  return it == rowPool_.end() ? 0 : it->second.size();
}

// ---- gained items

namespace {
// Not owned: the view holds the feed and clears this pointer when it is destroyed. The static
// calls below do nothing while it is null.
ItemGainFeed* g_instance = nullptr;
}  // namespace

ItemGainFeed::ItemGainFeed(engine::Ref<engine::RectTransform> container, engine::Ref<engine::Text> totalLabel)
    : StackedRowFeed(std::move(container), kPrefabPrefix), totalLabel_(std::move(totalLabel)) {
  if (totalLabel_) totalLabel_->gameObject()->SetActive(false);
}

void ItemGainFeed::SetInstance(ItemGainFeed* feed) {
  g_instance = feed;
  if (feed) feed->SetEnabled(true);
}

ItemGainFeed* ItemGainFeed::GetInstance() { return g_instance; }

void ItemGainFeed::SetEnabledStatic(bool on) {
  if (g_instance) g_instance->SetEnabled(on);
}

void ItemGainFeed::ClearInstance() {
  if (g_instance) g_instance->Clear();
}

void ItemGainFeed::OnItemsMessage(std::span<const config::ScoreRecord> items) {
  if (!g_instance) return;
  const config::ScoreFeed feed = config::BuildScoreFeed(items, config::ConfigTables::GetConfigTable64().get());
  // Each group becomes its own entry, while the total is shown once for the whole message.
  for (const std::vector<config::ScoreLine>& group : feed.Groups) {
    std::vector<config::ScoreRecord> batch;
    batch.reserve(group.size());
    for (const config::ScoreLine& line : group) batch.push_back({line.Type, line.Value});
    g_instance->AddBatch(batch);
  }
  g_instance->ShowTotal(feed.Total);
}

void ItemGainFeed::AddBatch(std::span<const config::ScoreRecord> items) {
  if (!enabled() || items.empty()) return;
  // Held for the whole call, because rows keeps raw pointers into the table. Without a table every
  // row is null and AddEntry gets an empty list, which it ignores.
  const std::shared_ptr<config::ConfigTable64> table = config::ConfigTables::GetConfigTable64();
  std::vector<config::ScoreRecord> ordered(items.begin(), items.end());
  std::vector<const config::ConfigRow64*> rows;
  size_t main = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    rows.push_back(table ? table->GetRow(ordered[i].Type) : nullptr);
    // The last item whose column 8 is 0 leads the entry; if there is none, the order stays as
    // given.
    if (rows[i] && rows[i]->GetColumn8() == 0) main = i;
  }
  if (main != 0) {
    // A swap, not a shift: with C leading, A, B, C becomes C, B, A. Items and rows are swapped
    // together so that their indices still match.
    std::swap(ordered[0], ordered[main]);
    std::swap(rows[0], rows[main]);
  }
  std::vector<std::string> prefabs;
  std::vector<size_t> kept;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i]) continue;
    prefabs.push_back(rows[i]->GetPrefabName());
    // Maps a prefab index back to its item: if the middle one of three has no row, kept is 0, 2
    // and prefab 1 is item 2.
    kept.push_back(i);
  }
  // The callback captures locals by reference, which works because AddEntry calls it before
  // returning and does not store it.
  AddEntry(prefabs, [&](size_t index, const engine::Ref<engine::GameObject>& object) {
    const size_t i = kept[index];
    const engine::Color colour = config::ScoreLineColour(*rows[i], ordered[i].Value);
    auto name = BindChild<engine::Text>(object->transform(), kNamePath);
    auto count = BindChild<engine::Text>(object->transform(), kCountPath);
    name->SetText(LanguageManager::GetInstance().GetText(rows[i]->GetNameTextId()));
    count->SetText(config::ScoreValueText(ordered[i].Value));
    name->SetColor(colour);
    count->SetColor(colour);
  });
}

void ItemGainFeed::ShowTotal(int64_t sum) {
  const std::optional<config::ScoreTotalText> shown = config::ScoreTotalDisplay(sum);
  // A sum with nothing to display leaves a total already on screen, and its hide time, unchanged.
  if (!shown || !totalLabel_) return;
  totalLabel_->SetText(shown->Text);
  totalLabel_->SetColor(shown->Colour);
  totalLabel_->gameObject()->SetActive(true);
  // Each new total restarts the time. The label runs on real time, while the entries advance by
  // frame delta.
  totalHideTime_ = engine::Time::realtimeSinceStartup() + kTotalSeconds;
}

void ItemGainFeed::OnUpdate() {
  if (totalLabel_ && engine::Time::realtimeSinceStartup() >= totalHideTime_) totalLabel_->gameObject()->SetActive(false);
}

// ---- the view

ItemGainView::ItemGainView() { SetName(kPrefabName); }

void ItemGainView::OnBindControls() {
  const std::shared_ptr<config::ConfigTable64> table = config::ConfigTables::GetConfigTable64();
  if (table) {
    for (const config::ConfigRow64& row : table->Rows()) {
      // Loaded through the view's own assets, apart from the holder the feed uses when it needs a
      // new row.
      if (!row.GetPrefabName().empty()) GetAssets().Load<engine::GameObject>(ItemGainFeed::kPrefabPrefix + row.GetPrefabName());
    }
  }
  const engine::Ref<engine::Transform> view = gameObject()->transform();
  feed_ = std::make_unique<ItemGainFeed>(engine::RectTransform::Of(BindChild(view, kContainerPath)->gameObject()),
                                         BindChild<engine::Text>(view, kTotalPath));
  ItemGainFeed::SetInstance(feed_.get());
}

void ItemGainView::OnUpdate() {
  BaseView::OnUpdate();
  if (feed_) feed_->Update(engine::Time::deltaTime());
}

void ItemGainView::OnDestroying() {
  if (feed_) feed_->Dispose();
  // Cleared only if it is still this view's feed, so a feed published since then by another view
  // stays in place.
  if (ItemGainFeed::GetInstance() == feed_.get()) ItemGainFeed::SetInstance(nullptr);
  BaseView::OnDestroying();
}

}  // namespace kestrel::ui
