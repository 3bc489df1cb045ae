#pragma once
// Least forms of panel pieces other screens use, grown by the panels' own
// work: the settings pages a settings view switches between, the default hint presenter. They record what they are asked. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/ui/UiEvent.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

/// A page of the settings view.
class ISettingsPage {
 public:
  virtual ~ISettingsPage() = default;
  virtual int GetIndex() const = 0;
  virtual void Show(const ViewArgs& args) = 0;
  virtual void Hide() = 0;
};

/// A settings page on its own child of the view: shown by scale, counted.
class SettingsPage final : public ISettingsPage {
 public:
  SettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* view)
      : root_(std::move(root)), index_(index), view_(view) {}
  int GetIndex() const override { return index_; }
  void Show(const ViewArgs& args) override;
  void Hide() override;
  bool shown() const { return shown_; }
  int showCount() const { return shows_; }
  int hideCount() const { return hides_; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  BaseView* view() const { return view_; }

 private:
  engine::Ref<engine::Transform> root_;
  int index_;
  BaseView* view_;
  bool shown_ = false;
  int shows_ = 0, hides_ = 0;
};

}  // namespace kestrel::ui
