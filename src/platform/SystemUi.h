#pragma once
// Small system screens the SDK's dialog services show: the share sheet, the
// store's review request, text measuring for one-line labels, the bundle's
// named images and the keyboard. The headless platform draws nothing; the
// stand-in keeps what it was asked, as state the test reads.

#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <map>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;

struct ShareItem {
  enum class Kind { Text, Image, Url };
  Kind kind = Kind::Text;
  std::string value;  ///< the text, the image's encoded bytes or the URL
  std::string mime;   ///< images: "image/png" or "image/jpeg"
};

struct ShareSheetContent {
  std::vector<ShareItem> items;
  std::vector<std::string> excludedActivityTypes;
  bool popover = false;          ///< tablets: a popover without arrow
  double anchorX = 0, anchorY = 0;  ///< the popover's point in the presenter's view
  std::string presenter;         ///< the presenting controller's name
};

struct LabelSize {
  double width = 0, height = 0;
};

class ISystemUi {
 public:
  virtual ~ISystemUi() = default;
  /// The size of a one-line label of the platform's default font holding `text`.
  virtual LabelSize MeasureLabel(const std::string& text) const = 0;
  /// The encoded bytes of a bundle image (PNG or JPEG at full quality); nothing when no image has the name.
  virtual std::optional<std::string> NamedImage(const std::string& name, bool png) const = 0;
  virtual bool IsTablet() const = 0;
  virtual void PresentShareSheet(ViewController* presenter, const ShareSheetContent& content) = 0;
  virtual bool StoreReviewAvailable() const = 0;
  virtual void RequestStoreReview() = 0;
  /// Ends editing in the key window (closes the keyboard).
  virtual void EndEditing() = 0;
};

class SystemUiStandIn final : public ISystemUi {
 public:
  /// Labels measure 8 points per character (code point) and 20 high.
  LabelSize MeasureLabel(const std::string& text) const override;
  std::optional<std::string> NamedImage(const std::string& name, bool png) const override;
  bool IsTablet() const override;
  void PresentShareSheet(ViewController* presenter, const ShareSheetContent& content) override;
  bool StoreReviewAvailable() const override;
  void RequestStoreReview() override;
  void EndEditing() override;

  /// An image the bundle holds; NamedImage answers "<png|jpeg>:" + bytes.
  void AddImage(const std::string& name, std::string bytes);
  void SetTablet(bool tablet);
  void SetStoreReviewAvailable(bool available);
  std::vector<ShareSheetContent> shareSheets() const;
  int reviewRequests() const;
  int endEditingCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> images_;
  bool tablet_ = false;
  bool reviewAvailable_ = true;
  std::vector<ShareSheetContent> sheets_;
  int reviews_ = 0;
  int endEditing_ = 0;
};

using SystemUi = ServiceSlot<ISystemUi, SystemUiStandIn>;

}  // namespace kestrel::platform
