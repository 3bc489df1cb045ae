#pragma once
// Two small pieces of the battle heads-up views and the scripts: a button
// whose clicks come out as a fixed index (one handler list for a row of
// buttons), and the graphic the scripts construct (the element the scripts'
// layout functions make, a maskable graphic holding a few points for them).
// Main thread only.

#include <memory>
#include <vector>

#include "core/Callback.h"
#include "engine/Vector.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/framework/InterfaceGraphic.h"

namespace kestrel::ui {

class IndexedButton {
 public:
  /// Listens to the button's clicks until destroyed.
  IndexedButton(engine::Ref<engine::Button> button, int index);
  ~IndexedButton();
  IndexedButton(const IndexedButton&) = delete;
  IndexedButton& operator=(const IndexedButton&) = delete;

  /// Handlers run in the order added, each with the index.
  void AddClicked(const Callback<int>& handler) { clicked_ = clicked_ + handler; }
  void RemoveClicked(const Callback<int>& handler) { clicked_ = clicked_ - handler; }
  void ClearClicked() { clicked_ = Callback<int>(); }

  int index() const { return index_; }
  const engine::Ref<engine::Button>& button() const { return button_; }

 private:
  int index_;
  engine::Ref<engine::Button> button_;
  Callback<int> clicked_;
  int token_ = 0;
};

class ScriptGraphic final : public InterfaceGraphic {
 public:
  static constexpr const char* kTypeName = "ScriptGraphic";

  ScriptGraphic() { points.reserve(3); }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ScriptGraphic(*this));
  }

  /// What the scripts keep on it.
  std::vector<engine::Vector2> points;
};

}  // namespace kestrel::ui
