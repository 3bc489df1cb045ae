#pragma once
// What the host sees of a battle of objective points (a scene with a variant
// switcher): the points and the one selected, its capture as the server
// drives it, and who took it, for the run's progress lines and its summary.
// Main thread only.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace kestrel::host {

class VariantWatch {
 public:
  using Report = std::function<void(std::string_view)>;
  /// One battle frame: reports the selection once, a capture's start and the point taken.
  void Frame(const Report& report);
  /// Whether this battle had a variant switcher with a selection.
  bool Seen() const { return selected_ != 0; }
  /// The summary line's text (without "summary: ").
  std::string Describe() const;

 private:
  uint32_t selected_ = 0;
  size_t points_ = 0;
  std::string session_;
  float mostProgress_ = 0;
  float lastProgress_ = 0;
  bool taking_ = false;
  int captureStarts_ = 0;
  bool taken_ = false;
  int owner_ = 0;
  int markers_ = 0;
  int shownMarkers_ = 0;
  std::set<int32_t> screenEffects_;
};

}  // namespace kestrel::host
