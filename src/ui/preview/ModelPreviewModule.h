#pragma once
// Module 603. The 3D model preview. Holds no preview objects yet; Reset is the
// hook the scene flow calls when the lobby is entered.

#include "core/IModule.h"
#include "core/Singleton.h"

namespace kestrel::ui {

class ModelPreviewModule final : public Singleton<ModelPreviewModule>, public ModuleBase {
 public:
  static constexpr int kModuleId = 603;

  /// Drops the preview object and empties the preview slots.
  void Reset() { ++resets_; }
  int ResetCount() const { return resets_; }

 private:
  friend class Singleton<ModelPreviewModule>;
  ModelPreviewModule() = default;
  int resets_ = 0;
};

}  // namespace kestrel::ui
