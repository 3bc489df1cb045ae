#include "util/DebugPanels.h"

namespace kestrel::util {

void DebugInfoPanel::AddRow(std::string label, std::string value, std::function<void(std::string&)> updater,
                            std::string key) {
  rows_.push_back({std::move(key), std::move(label), std::move(value), std::move(updater)});
}

void DebugInfoPanel::Refresh() {
  for (Row& row : rows_) {
    if (row.updater) row.updater(row.value);
  }
}

std::unique_ptr<engine::Component> DebugInfoPanel::Clone() const {
  return std::unique_ptr<engine::Component>(new DebugInfoPanel(*this));
}

void DebugButtonList::AddButton(std::string caption, std::function<void()> action) {
  buttons_.push_back({std::move(caption), std::move(action)});
}

void DebugButtonList::Press(size_t index) {
  if (index < buttons_.size() && buttons_[index].action) buttons_[index].action();
}

std::unique_ptr<engine::Component> DebugButtonList::Clone() const {
  return std::unique_ptr<engine::Component>(new DebugButtonList(*this));
}

}  // namespace kestrel::util
