#pragma once
// Module 603. The 3D model preview. Holds no state yet; its hooks do nothing.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class ModelPreviewModule final : public Singleton<ModelPreviewModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 603;

 private:
  friend class Singleton<ModelPreviewModule>;
  ModelPreviewModule() = default;
};

}  // namespace kestrel::ui
