#pragma once
// The interface colour table: fixed colours named by their entry, shared by
// the views and the battle hints. Entry 1 is the first team's colour, entry 2
// the other teams'. 8-bit RGB with full alpha.

#include <array>
#include <cstdint>

namespace kestrel::ui {

class UiColors {
 public:
  static constexpr int kCount = 3;
  struct Rgb {
    uint8_t r, g, b;
  };
  /// The entry as 0..1 floats with alpha 1; white outside the table.
  static std::array<float, 4> Get(int entry) {
    if (entry < 0 || entry >= kCount) return {1, 1, 1, 1};
    const Rgb& c = kTable[static_cast<size_t>(entry)];
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
  }
  /// The team colour: entry 1 for team 1, entry 2 for any other team.
  static std::array<float, 4> ForTeam(int team) { return Get(team == 1 ? 1 : 2); }

 private:
  static constexpr std::array<Rgb, kCount> kTable = {{{255, 255, 255}, {8, 116, 204}, {157, 37, 54}}};
};

}  // namespace kestrel::ui
