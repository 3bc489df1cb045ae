#pragma once
// A variant body that is always enabled and done and moves nothing: for tests
// that need a scene variant but not what it does. Header only.

#include "battle/SceneSwitches.h"

namespace kestrel::testing {

struct IdleVariantBody : battle::IVariantBody {
  engine::Vector3 GetAnchorPosition() const override { return {}; }
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  bool IsEnabled() const override { return true; }
  void SetEnabled(bool) override {}
  float GetLevel() const override { return 0; }
  void MarkInactive() override {}
  bool IsDone() const override { return true; }
  void RequestStart() override {}
};

}  // namespace kestrel::testing
