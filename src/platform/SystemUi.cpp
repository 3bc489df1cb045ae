/*
 * Answers system screen calls from settable state and records what was asked. The state is guarded
 * by one mutex, and the getters return copies taken under it.
 */
#include "platform/SystemUi.h"

#include "platform/ViewController.h"

namespace kestrel::platform {

LabelSize SystemUiStandIn::MeasureLabel(const std::string& text) const {
  size_t points = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives code points:
  // "é" is two bytes but counts once, so it measures 8 wide.
  for (unsigned char c : text) points += (c & 0xC0) != 0x80 ? 1 : 0;
  return {8.0 * static_cast<double>(points), 20};
}

std::optional<std::string> SystemUiStandIn::NamedImage(const std::string& name, bool png) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = images_.find(name);
  if (it == images_.end()) return std::nullopt;
  // Nothing is converted; the prefix only shows which encoding was asked for.
  return std::string(png ? "png:" : "jpeg:") + it->second;
}

bool SystemUiStandIn::IsTablet() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return tablet_;
}

void SystemUiStandIn::PresentShareSheet(ViewController* presenter, const ShareSheetContent& content) {
  ShareSheetContent shown = content;
  if (presenter) {
    shown.presenter = presenter->name();
    presenter->Present("share_sheet");
  }
  // Locked only after Present, which takes the controller's own mutex, so the two are never held
  // together. The sheet is recorded even without a presenter.
  std::lock_guard<std::mutex> lock(mutex_);
  sheets_.push_back(std::move(shown));
}

bool SystemUiStandIn::StoreReviewAvailable() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reviewAvailable_;
}

void SystemUiStandIn::RequestStoreReview() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++reviews_;
}

void SystemUiStandIn::EndEditing() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++endEditing_;
}

void SystemUiStandIn::AddImage(const std::string& name, std::string bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second image of the same name replaces the first.
  images_[name] = std::move(bytes);
}

void SystemUiStandIn::SetTablet(bool tablet) {
  std::lock_guard<std::mutex> lock(mutex_);
  tablet_ = tablet;
}

void SystemUiStandIn::SetStoreReviewAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  reviewAvailable_ = available;
}

std::vector<ShareSheetContent> SystemUiStandIn::shareSheets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sheets_;
}

int SystemUiStandIn::reviewRequests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reviews_;
}

int SystemUiStandIn::endEditingCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return endEditing_;
}

}  // namespace kestrel::platform
