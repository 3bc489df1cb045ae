#pragma once
// A member's role on the map as display names for the selection panels: the
// map row's area arrays hold, per role index, an area row whose name is shown;
// the paired layout shows two names per index.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrel::ui {

struct RoleNameText {
  static constexpr int kDefaultText = 51712;
  static constexpr int kAnyRole = 255;
  static constexpr int kPairedLayout = 4;

  /// The first name; the paired layout's second goes to `second` (empty otherwise).
  static std::string Get(int32_t index, int32_t mapId, int32_t variant, int32_t layout, std::string& second);
  /// The area name at the position; the default name beyond the array or for -1.
  static std::string NameAt(int64_t position, std::span<const int32_t> areas);
  static std::string DefaultName();
};

}  // namespace kestrel::ui
