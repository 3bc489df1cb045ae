#pragma once
// What the host sees of a battle of the objective mode: the sites the server
// made active and how the interface names and labels them, the site holding
// the device with the status text shown for it, and the objective state's
// changes, for the run's progress lines and its summary. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::host {

class ObjectiveWatch {
 public:
  using Report = std::function<void(std::string_view)>;
  /// One battle frame: reports the round's active sites, each new site holding the device, and state changes.
  void Frame(const Report& report);
  /// Whether this battle had an objective controller with sites.
  bool Seen() const { return sites_ > 0; }
  /// The summary line's text (without "summary: ").
  std::string Describe() const;

 private:
  size_t sites_ = 0;
  std::string session_;
  std::string active_;
  uint32_t holding_ = 0;
  int held_ = 0;
  std::string heldText_;
  int32_t state_ = 0;
  std::vector<int32_t> states_;
  int siteEvents_ = 0;
  bool tracked_ = false;
  float mostProgress_ = 0;
  std::optional<uint8_t> deviceState_;
};

}  // namespace kestrel::host
