#pragma once
// Turns a list of toggles into one selected index with an event; the order
// of the list gives the indices.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {
class Toggle;
}

namespace kestrel::ui {

class ToggleIndexSelector final : public engine::Behaviour {
 public:
  using SelectedEvent = engine::UiEvent<int>;

  std::vector<engine::Ref<engine::Toggle>> toggles;
  /// Created with the selector; the scripts may replace it.
  std::shared_ptr<SelectedEvent> Selected = std::make_shared<SelectedEvent>();

  int GetSelectedIndex() const { return selectedIndex_; }
  /// Changes nothing else.
  void SetSelectedIndex(int index) { selectedIndex_ = index; }
  /// Stores the index and switches its toggle on; an index outside the list is logged.
  void Select(int index);
  /// On a toggle switched on: the first toggle on becomes the selected index (raised when it changed).
  void OnToggleChanged(bool on);
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Start() override;

 private:
  int selectedIndex_ = 0;
};

}  // namespace kestrel::ui
