#pragma once
// Least forms of panel pieces other screens use, grown by the panels' own
// work: the contract of the settings pages and the default hint presenter. They record what they are asked. Main thread only.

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
  /// The settings screen that owns it.
  virtual BaseView* GetOwner() const = 0;
  virtual void Show(const ViewArgs& args) = 0;
  virtual void Hide() = 0;
};

}  // namespace kestrel::ui
