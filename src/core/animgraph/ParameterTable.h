#pragma once
// Typed values under integer keys for whoever registers them: writes of the
// registered kind replace the value, a write to an unknown key is logged and
// ignored, a write of another kind raises std::invalid_argument; reads of an
// unknown key give zero and reads of another type give the type's zero
// (logged).

//
// It has the shape of a module (a one-frame Init, empty hooks) but is never
// registered: nothing asks the module manager for it.

#include "core/IModule.h"
#include "core/ParameterSet.h"
#include "core/Singleton.h"

namespace kestrel {

class ParameterTable final : public ParameterSetBase, public Singleton<ParameterTable>, public ModuleBase {
 public:
  /// Yields one frame, then ends; the routine refuses Reset.
  engine::EnumeratorPtr Init() override;

  /// Adds (or replaces) the entry of a key with its kind's zero.
  void Register(int key, ParameterKind kind) {
    if (auto parameter = Create({key, static_cast<int>(kind), {}})) Add(key, std::move(*parameter));
  }

 private:
  friend class Singleton<ParameterTable>;
  ParameterTable() = default;
};

}  // namespace kestrel
