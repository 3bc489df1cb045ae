/*
 * Draws the state of a platform information service by polling it: Start sends one request, and
 * OnGUI reads the results afresh on each call, so an answer appears without any callback.
 */
#include "app/PlatformServiceOverlay.h"

#include <string>

#include "app/boot/MemoryOverlay.h"

namespace kestrel::app {

namespace {
// The value without the first value's length of leading characters; the placeholder when nothing is left.
std::string Shown(const std::string& value, size_t cut) {
  // With a cut of 3, "abcdef" gives "def" and "abc" gives the placeholder. The size check also
  // keeps substr from throwing on a shorter value.
  return value.size() > cut ? value.substr(cut) : std::string(PlatformServiceOverlay::kMissingText);
}
}  // namespace

void PlatformServiceOverlay::Start() {
  // A service given through SetService before Start is kept.
  if (!service_) service_ = PlatformInfoProvider::GetInstance();
  if (service_) service_->Request(PlatformInfoProvider::kRequestText);
}

void PlatformServiceOverlay::OnGUI() {
  if (!service_) {
    engine::ImmediateGui::Label({10, 10, 600, 30}, kNoServiceText, style_);
    return;
  }
  const std::string first = service_->GetResultA();
  if (first.empty()) {
    engine::ImmediateGui::Label({10, 10, 600, 30}, kWaitingText, style_);
    return;
  }
  const std::string a = service_->GetResult();
  const std::string b = service_->GetResultB();
  engine::ImmediateGui::Label({10, 10, 600, 30}, kFirstPrefix + Shown(a, first.size()), style_);
  engine::ImmediateGui::Label({10, 45, 600, 30}, kSecondPrefix + Shown(b, first.size()), style_);
  // The button is drawn only while at least one label shows the placeholder.
  if ((a.size() <= first.size() || b.size() <= first.size()) &&
      engine::ImmediateGui::Button({10, 80, 160, 40}, kRetryText)) {
    service_->Start();
  }
}

}  // namespace kestrel::app
