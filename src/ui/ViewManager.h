#pragma once
// Module 601. Opens, stacks and closes the interface views. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class ViewManager final : public Singleton<ViewManager>, public ModuleBase {
 public:
  static constexpr int kModuleId = 601;

 private:
  friend class Singleton<ViewManager>;
  ViewManager() = default;
};

}  // namespace kestrel::ui
