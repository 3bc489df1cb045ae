#pragma once
// View ids shared with the scripts and the view id map: -1 is no view, the
// views are numbered 0 to 47 in this order.

#include <array>

namespace kestrel::ui {

struct ViewIds {
  static constexpr int None = -1;
  static constexpr int kCount = 49;
  /// Every constant in declaration order: None, then 0 to 47.
  static constexpr std::array<int, kCount> All = [] {
    std::array<int, kCount> a{};
    for (int i = 0; i < kCount; ++i) a[i] = i - 1;
    return a;
  }();
};

}  // namespace kestrel::ui
