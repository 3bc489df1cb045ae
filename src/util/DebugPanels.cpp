/*
 * Builds two debug panels from row prefabs found in the resources. Both keep their entries in a
 * list of their own and draw a row only when the prefab is loaded, so values and button actions
 * work without any interface. The info panel rewrites its drawn values on refresh, while the tab
 * panel ties toggles to pages by child index.
 */
#include "util/DebugPanels.h"

#include "core/DebugSwitch.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::util {

namespace {

engine::Ref<engine::GameObject> LoadPrefab(const char* path) { return engine::Resources::Load<engine::GameObject>(path); }

// A drawn row under the panel at unit scale, or null without a prefab.
engine::Ref<engine::GameObject> DrawRow(const engine::Ref<engine::GameObject>& prefab, engine::Component& panel) {
  if (!prefab) return nullptr;
  engine::Ref<engine::GameObject> row = engine::Object::Instantiate(prefab);
  if (!row) return nullptr;
  row->transform()->SetParent(panel.transform(), false);
  row->transform()->SetLocalScale({1, 1, 1});
  row->SetActive(true);
  return row;
}

// Gives a plain pointer that does not own the text, or null when the row, the path or the
// component is missing.
engine::Text* TextUnder(const engine::Ref<engine::GameObject>& row, const char* path) {
  engine::Ref<engine::Transform> t = row ? row->transform()->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<engine::Text>().get() : nullptr;
}

}  // namespace

bool DebugInfoPanel::LoadRowPrefab() {
  rowPrefab = LoadPrefab(kRowPrefab);
  return static_cast<bool>(rowPrefab);
}

// The prefab has to be loaded before this call for the row to be drawn; a row added earlier is
// kept but stays without a label.
void DebugInfoPanel::AddRow(std::string label, std::string value, std::function<void(std::string&)> updater,
                            std::string key) {
  Row row{std::move(key), std::move(label), std::move(value), std::move(updater)};
  if (engine::Ref<engine::GameObject> drawn = DrawRow(rowPrefab, *this)) {
    // Reads from the row, since the parameters have been moved from by now.
    if (engine::Text* text = TextUnder(drawn, kLabelPath)) text->SetText(row.label);
    row.valueLabel = TextUnder(drawn, kValuePath);
    if (row.valueLabel) row.valueLabel->SetText(row.value);
  }
  rows_.push_back(std::move(row));
}

void DebugInfoPanel::RefreshRows() {
  // While the switch is off no updater runs, and the rows keep their last values.
  if (!DebugSwitch::IsOn()) return;
  for (Row& row : rows_) {
    if (!row.updater) continue;
    // The updater changes the stored value in place, also for rows that are not drawn.
    row.updater(row.value);
    if (row.valueLabel) row.valueLabel->SetText(row.value);
  }
}

std::unique_ptr<engine::Component> DebugInfoPanel::Clone() const {
  auto copy = std::make_unique<DebugInfoPanel>(*this);
  for (Row& row : copy->rows_) row.valueLabel = nullptr;  // the copy's rows are not drawn
  return copy;
}

bool DebugTabPanel::LoadRowPrefab() {
  rowPrefab = LoadPrefab(kRowPrefab);
  return static_cast<bool>(rowPrefab);
}

void DebugTabPanel::AddButton(std::string caption, std::function<void()> action) {
  if (engine::Ref<engine::GameObject> drawn = DrawRow(rowPrefab, *this)) {
    if (engine::Text* text = TextUnder(drawn, kLabelPath)) text->SetText(caption);
    if (action) {
      if (engine::Ref<engine::Button> button = drawn->GetComponent<engine::Button>()) {
        // The listener holds its own copy, because the action itself is moved into the list below.
        std::function<void()> run = action;
        button->onClick.AddListener([run] { run(); });
      }
    }
  }
  buttons_.push_back({std::move(caption), std::move(action)});
}

// Runs the stored action directly, so it works for buttons that were not drawn; an index past the
// end or an empty action does nothing.
void DebugTabPanel::Press(size_t index) {
  if (index < buttons_.size() && buttons_[index].action) buttons_[index].action();
}

void DebugTabPanel::BuildTabs() {
  engine::Ref<engine::Transform> tabs = transform()->Find(kTabsPath);
  for (int i = 0; tabs && i < tabs->childCount(); ++i) {
    if (engine::Ref<engine::Toggle> toggle = tabs->GetChild(i)->gameObject()->GetComponent<engine::Toggle>()) {
      // The index counts all children of the tabs object, so a child without a toggle still uses
      // up its number: the toggle on child 2 switches page 2. The listener looks the page up when
      // it fires, so the pages may be collected afterwards.
      toggle->onValueChanged.AddListener([this, i](bool on) { ShowPage(i, on); });
    }
  }
  pages_.clear();
  if (engine::Ref<engine::Transform> pages = transform()->Find(kPagesPath)) {
    for (int i = 0; i < pages->childCount(); ++i) pages_.push_back(pages->GetChild(i)->gameObject());
  }
  // Shows the first page only; the other pages keep the active state they have.
  ShowPage(0, true);
}

void DebugTabPanel::ShowPage(int index, bool on) {
  // Covers tabs that outnumber the pages and pages whose object is gone.
  if (index < 0 || index >= static_cast<int>(pages_.size()) || !pages_[static_cast<size_t>(index)]) return;
  pages_[static_cast<size_t>(index)]->SetActive(on);
}

std::unique_ptr<engine::Component> DebugTabPanel::Clone() const {
  auto copy = std::make_unique<DebugTabPanel>(*this);
  // The copied entries would refer to the original's page objects. The copy has no pages until its
  // own BuildTabs runs, but it keeps the button actions.
  copy->pages_.clear();
  return copy;
}

}  // namespace kestrel::util
