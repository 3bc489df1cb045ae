#pragma once
// Debug panels: rows of a label and a live value, and a tabbed list of action
// buttons. Each row and button is also drawn from a row prefab when one is
// loaded (from the resources as the panel wakes, unless one was given); the
// rows' values follow their updaters while the debug switch is on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::engine {
class Text;
}

namespace kestrel::util {

class DebugInfoPanel : public engine::Behaviour {
 public:
  static constexpr const char* kRowPrefab = "Debug/DebugInfoRow";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kValuePath = "Value";

  struct Row {
    std::string key;
    std::string label;
    std::string value;
    std::function<void(std::string& value)> updater;
    engine::Text* valueLabel = nullptr;  ///< the drawn row's value text, when drawn
  };

  engine::Ref<engine::GameObject> rowPrefab;
  /// From the resources; false when missing.
  bool LoadRowPrefab();
  /// A row; drawn under the panel at unit scale when the row prefab is loaded.
  void AddRow(std::string label, std::string value, std::function<void(std::string&)> updater, std::string key = {});
  const std::vector<Row>& GetRows() const { return rows_; }
  /// Runs every row's updater, only while the debug switch is on.
  void RefreshRows();
  void Refresh() { RefreshRows(); }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  /// The row prefab from the resources, unless one was given.
  void Awake() override {
    if (!rowPrefab) LoadRowPrefab();
  }
  void Update() override { RefreshRows(); }

 private:
  std::vector<Row> rows_;
};

class DebugTabPanel : public engine::Behaviour {
 public:
  static constexpr const char* kRowPrefab = "Debug/DebugButtonRow";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kTabsPath = "Tabs";
  static constexpr const char* kPagesPath = "Pages";

  struct Button {
    std::string caption;
    std::function<void()> action;
  };

  engine::Ref<engine::GameObject> rowPrefab;
  bool LoadRowPrefab();
  /// A button; drawn under the panel when the row prefab is loaded, its click running the action.
  void AddButton(std::string caption, std::function<void()> action);
  const std::vector<Button>& GetButtons() const { return buttons_; }
  /// As a click on the button; an index out of range does nothing.
  void Press(size_t index);
  /// Each tab's toggle shows its page; every child of the page container is a page; page 0 is shown.
  void BuildTabs();
  /// An index past the last page does nothing.
  void ShowPage(int index, bool on);
  const std::vector<engine::Ref<engine::GameObject>>& GetPages() const { return pages_; }
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override {
    if (!rowPrefab) LoadRowPrefab();
  }

 private:
  std::vector<Button> buttons_;
  std::vector<engine::Ref<engine::GameObject>> pages_;
};

/// The earlier name of the tab panel.
using DebugButtonList = DebugTabPanel;

}  // namespace kestrel::util
