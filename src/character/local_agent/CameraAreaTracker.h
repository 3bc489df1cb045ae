#pragma once
// Which map area the battle camera is in: each frame the camera position is
// tested against the areas registered with the area system, and a change is
// written to the battle context, whose views show that area's name. Outside
// every area the id is 0. A member of the battle's systems. Main thread only.

#include <cstdint>

#include "core/SystemGroup.h"

namespace kestrel::character {

class CameraAreaTracker final : public ISystem {
 public:
  static CameraAreaTracker& GetInstance();
  void Init() override;
  void Update() override;
  void Release() override;

  /// Area changes written in this battle, and the last id written.
  int Changes() const { return changes_; }
  int32_t Current() const { return current_; }

 private:
  int32_t current_ = 0;
  int changes_ = 0;
};

}  // namespace kestrel::character
