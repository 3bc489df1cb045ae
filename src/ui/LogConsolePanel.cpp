/*
 * Fills the log console's panel from LogConsole, which owns the entries, filters and counts. Start
 * finds the controls by path and connects their events; Update then polls two flags, one leading
 * to a full rebuild and the other to an append. The scroll list asks for rows through ProvideCell,
 * which creates one entry object per cell and reuses it for whatever index that cell shows next.
 * Clicking a row leads to ShowDetail with that index. Controls are held as raw pointers that may
 * be null, so a layout lacking one loses just that part.
 */
#include "ui/LogConsolePanel.h"

#include <string>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/framework/RecyclingScrollList.h"

namespace kestrel::ui {

namespace {

// Gives null both for a missing path and for an object without a T, so callers check a single
// result.
template <class T>
T* Under(const engine::Component& owner, const char* path) {
  engine::Ref<engine::Transform> t = owner.transform()->Find(path);
  return t ? t->gameObject()->GetComponent<T>().get() : nullptr;
}

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

void LogEntryItem::Awake() {
  message_ = Under<engine::Text>(*this, kMessagePath);
  header_ = Under<engine::Text>(*this, kHeaderPath);
  kind_ = Under<engine::Graphic>(*this, kKindPath);
  highlight_ = Under<engine::Graphic>(*this, kHighlightPath);
  // Without a separate highlight child, the graphic on the entry's own object is tinted instead.
  if (!highlight_) highlight_ = gameObject()->GetComponent<engine::Graphic>().get();
}

void LogEntryItem::SetEntry(const LogConsoleEntry& entry) {
  if (message_) message_->SetText(entry.condition);
  if (header_) header_->SetText("[" + entry.typeLabel + "] [" + entry.time + "]");
  if (!kind_) return;
  if (entry.typeLabel == LogConsole::kAssertLabel || entry.typeLabel == LogConsole::kErrorLabel) {
    kind_->SetColor(kRed);
  } else if (entry.typeLabel == LogConsole::kInfoLabel) {
    kind_->SetColor(kWhite);
  } else if (entry.typeLabel == LogConsole::kWarningLabel) {
    kind_->SetColor(kYellow);
  }
}

void LogEntryItem::SetHighlight(bool on) {
  if (highlight_) highlight_->SetColor(on ? kRed : kWhite);
}

void LogConsolePanel::Start() {
  list_ = Under<RecyclingScrollList>(*this, kListPath);
  detail_ = Under<engine::Text>(*this, kDetailPath);
  if (auto* jump = Under<engine::Button>(*this, kJumpButtonPath)) jump->onClick.AddListener([this] { JumpToNewest(); });
  // The two path arrays run in opposite orders: filter 0 is Assert, while counter 0 is Info. Here
  // `i` is only a position in each array, not a shared log kind.
  for (int i = 0; i < 4; ++i) {
    if (auto* toggle = Under<engine::Toggle>(*this, kFilterPaths[i])) {
      toggle->onValueChanged.AddListener([i](bool on) { SetFilter(i, on); });
    }
    counters_[static_cast<size_t>(i)] = Under<engine::Text>(*this, kCountPaths[i]);
  }
  if (!entryPrefab) entryPrefab = engine::Resources::Load<engine::GameObject>(kEntryPrefab);
  entryHold_ = entryPrefab;
  if (list_) list_->onFillCell = [this](int index, engine::Ref<engine::RectTransform> cell) { ProvideCell(index, cell); };
}

void LogConsolePanel::Update() {
  // While collapsed, the flags are neither read nor reset here, so pending changes are picked up
  // after expanding.
  if (!LogConsole::IsExpanded()) return;
  if (LogConsole::ViewDirty()) {
    RebuildList();
    ShowCounts();
  }
  if (LogConsole::EntriesAdded()) {
    AppendEntries();
    ShowCounts();
  }
}

void LogConsolePanel::RebuildList() {
  if (list_) {
    // Refilling with a total of 0 empties the list first, so no row from the previous filter
    // remains, even when nothing is visible now.
    list_->totalCount = 0;
    list_->Refill();
    const int count = LogConsole::VisibleCount();
    if (count > 0) {
      list_->totalCount = count;
      list_->Refill();
    }
  }
  // Reset even without a list; otherwise Update would come back here every frame.
  LogConsole::ResetViewDirty();
}

void LogConsolePanel::AppendEntries() {
  if (!list_) {
    LogConsole::ResetEntriesAdded();
    return;
  }
  const int old = list_->totalCount;
  // Must be read before totalCount changes, since the new total moves the end. With 40 rows and
  // the view in the middle, growing to 45 only raises the total and leaves the reader's place
  // alone; at the end, the list follows the new rows.
  const bool atEnd = list_->IsAtEnd();
  const int count = LogConsole::VisibleCount();
  list_->totalCount = count;
  if (count == 0) {
    RebuildList();
  } else if (old == 0 || atEnd) {
    // Filled again from the end rather than scrolled there: a jump over many
    // new rows would make a cell (and an entry object) for each of them.
    list_->RefillFromEnd();
    list_->SetVerticalNormalizedPosition(1);
  }
  LogConsole::ResetEntriesAdded();
}

void LogConsolePanel::ShowCounts() {
  // The order must match kCountPaths, because counters_ is filled by the same index.
  const int counts[4] = {LogConsole::Infos(), LogConsole::Warnings(), LogConsole::Errors(), LogConsole::Asserts()};
  for (size_t i = 0; i < 4; ++i) {
    if (counters_[i]) counters_[i]->SetText(std::to_string(counts[i]));
  }
}

void LogConsolePanel::ProvideCell(int index, engine::Ref<engine::RectTransform> cell) {
  if (!cell) return;
  cell->SetSizeDelta({kCellWidth, kCellHeight});
  LogConsoleEntry entry;
  // Checked before cells_ is touched, so an index without an entry adds no empty slot to the map.
  if (!entryPrefab || !LogConsole::GetVisibleEntry(index, entry)) return;
  // A reference into the map: assigning to `object` below stores the new entry object for this
  // cell's later reuse.
  engine::Ref<engine::GameObject>& object = cells_[cell.get()];
  if (!object) {
    object = engine::Object::Instantiate(entryPrefab);
    object->transform()->SetParent(cell->transform(), false);
    engine::RectTransform::Of(object)->SetAnchoredPosition({0, 0});
    object->transform()->SetLocalScale({1, 1, 1});
    object->SetActive(true);
  }
  engine::Ref<LogEntryItem> item = object->GetComponent<LogEntryItem>();
  if (item) item->SetEntry(entry);
  if (engine::Ref<engine::Button> button = object->GetComponent<engine::Button>()) {
    // A reused cell still has its previous listener. If it showed entry 3 and now shows 17, a
    // click would otherwise run ShowDetail for both.
    button->onClick.RemoveAllListeners();
    LogEntryItem* raw = item.get();
    button->onClick.AddListener([this, index, raw] { ShowDetail(index, raw); });
  }
}

void LogConsolePanel::ShowDetail(int index, LogEntryItem* item) {
  // Clears the highlight on every entry object before setting one, so at most one row stays
  // marked.
  for (auto& [cell, object] : cells_) {
    if (!object) continue;
    if (engine::Ref<LogEntryItem> other = object->GetComponent<LogEntryItem>()) other->SetHighlight(false);
  }
  LogConsoleEntry entry;
  if (detail_ && LogConsole::GetVisibleEntry(index, entry)) {
    detail_->SetText(entry.condition + kDetailSeparator + entry.stackTrace);
  }
  if (item) item->SetHighlight(true);
}

void LogConsolePanel::JumpToNewest() {
  // Position 1 is the end of the list, the same value AppendEntries uses to follow new rows.
  if (list_ && list_->totalCount >= 1) list_->SetVerticalNormalizedPosition(1);
}

}  // namespace kestrel::ui
