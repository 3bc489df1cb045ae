#pragma once
// Debug panels: rows of a label and a live value, and a list of action buttons.

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"

namespace kestrel::util {

class DebugInfoPanel : public engine::Behaviour {
 public:
  struct Row {
    std::string key;
    std::string label;
    std::string value;
    std::function<void(std::string& value)> updater;
  };

  void AddRow(std::string label, std::string value, std::function<void(std::string&)> updater, std::string key = {});
  const std::vector<Row>& GetRows() const { return rows_; }
  /// Runs every row's updater (each frame while enabled).
  void Refresh();
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override { Refresh(); }

 private:
  std::vector<Row> rows_;
};

class DebugButtonList : public engine::Behaviour {
 public:
  struct Button {
    std::string caption;
    std::function<void()> action;
  };
  void AddButton(std::string caption, std::function<void()> action);
  const std::vector<Button>& GetButtons() const { return buttons_; }
  /// As a click on the button; an index out of range does nothing.
  void Press(size_t index);
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  std::vector<Button> buttons_;
};

}  // namespace kestrel::util
