#pragma once
// Module 602. Queue of pending alert requests. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class AlertQueue final : public Singleton<AlertQueue>, public ModuleBase {
 public:
  static constexpr int kModuleId = 602;

 private:
  friend class Singleton<AlertQueue>;
  AlertQueue() = default;
};

}  // namespace kestrel::ui
