#pragma once
// The contract of a long-lived manager: registered once with ModuleManager
// under a priority, initialised by a coroutine, driven by four per-frame hooks
// (only after every module has finished Init) and released at shutdown.

#include "engine/Enumerator.h"

namespace kestrel {

class IModule {
 public:
  virtual ~IModule() = default;
  /// The initialisation coroutine, or null when there is nothing to wait for.
  virtual engine::EnumeratorPtr Init() = 0;
  virtual void Release() = 0;
  virtual void EarlyUpdate() = 0;
  virtual void Update() = 0;
  virtual void LateUpdate() = 0;
  virtual void FixedUpdate() = 0;
};

/// A module whose hooks default to doing nothing.
class ModuleBase : public IModule {
 public:
  engine::EnumeratorPtr Init() override { return nullptr; }
  void Release() override {}
  void EarlyUpdate() override {}
  void Update() override {}
  void LateUpdate() override {}
  void FixedUpdate() override {}
};

}  // namespace kestrel
