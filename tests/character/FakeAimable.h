#pragma once
// An aimable battle object for the aim-assist tests: its points, team and
// switch set by the test, listed with the battle while it lives.

#include <cstdint>
#include <vector>

#include "battle/IBattleSystem.h"
#include "engine/Transform.h"

namespace kestrel::character::testing {

struct FakeAimable final : battle::IBattleSystem {
  int32_t type = 1, team = 2;
  bool aimable = true;
  std::vector<engine::Ref<engine::Transform>> points, own;
  FakeAimable() = default;
  FakeAimable(const FakeAimable&) = delete;
  FakeAimable& operator=(const FakeAimable&) = delete;
  ~FakeAimable() override { battle::BattleSystemList::Remove(this); }
  /// Lists it with the battle under its type.
  bool List() { return battle::BattleSystemList::Add(this); }
  int32_t GetSystemTypeId() const override { return type; }
  const std::vector<engine::Ref<engine::Transform>>* GetAimPoints() const override { return &points; }
  int32_t GetSystemTeamId() const override { return team; }
  bool IsAimable() const override { return aimable; }
  const std::vector<engine::Ref<engine::Transform>>* GetOwnTransforms() const override { return &own; }
};

}  // namespace kestrel::character::testing
