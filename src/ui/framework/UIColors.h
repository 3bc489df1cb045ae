#pragma once
// Fixed values shared by the interface code and the scripts: colours, a
// position far out of sight for parking objects, and names by small id.
// Never changed after start.

#include <map>
#include <string>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace kestrel::ui {

struct UIColors {
  static constexpr engine::Color PrimaryBlue{8 / 255.0f, 116 / 255.0f, 204 / 255.0f, 1};
  static constexpr engine::Color AlertRed{157 / 255.0f, 37 / 255.0f, 54 / 255.0f, 1};
  static constexpr engine::Color White{1, 1, 1, 1};
  static constexpr engine::Color Red{1, 0, 0, 1};
  static constexpr engine::Color Green{0, 1, 0, 1};
  static constexpr engine::Vector3 HiddenPosition{0, 1000000, 0};
  static constexpr engine::Color MutedBlue{64 / 255.0f, 99 / 255.0f, 141 / 255.0f, 1};
  static constexpr engine::Color AlertRed2 = AlertRed;
  static constexpr engine::Color Gold{1, 226 / 255.0f, 63 / 255.0f, 1};
};

struct IdNameTable {
  /// Ids 101, 102, 201-207, 301, 302; a lookup of another id raises std::out_of_range.
  static const std::map<int, std::string>& Names();
  static const std::string& Get(int id) { return Names().at(id); }
};

}  // namespace kestrel::ui
