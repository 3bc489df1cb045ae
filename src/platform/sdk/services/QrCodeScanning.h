#pragma once
// The camera screen behind `qrcode_scan`: the live picture with a scanning
// frame, a prompt and a close button; the torch button while the picture is
// dark. The first recognised code's text goes to the result function once
// (the camera stops first), then the screen closes. Closing it without a code
// hands over the empty text, so the scripts learn that it closed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/QrScanner.h"
#include "platform/sdk/core/SdkScriptModule.h"

namespace kestrel::platform {
class ViewController;
}

namespace kestrel::platform::sdk {

struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

class VTQRCodeScanningVC final : public IQrScanDelegate, public std::enable_shared_from_this<VTQRCodeScanningVC> {
 public:
  static constexpr const char* kScreenName = "VTQRCodeScanningVC";
  static constexpr const char* kPrompt = "Place the code inside the frame to scan it";
  /// The scan sound, in the publisher kits' resource bundle.
  static constexpr const char* kScanSound = "VantelSDK.bundle/scan.m4a";
  static constexpr double kTorchOffDelay = 0.2;

  ~VTQRCodeScanningVC() override;

  /// Makes the screen, presents it (animated) from `from` and runs its start.
  static std::shared_ptr<VTQRCodeScanningVC> Present(ViewController* from, std::function<void(const std::string&)> result);
  /// The screen on show, or null.
  static std::shared_ptr<VTQRCodeScanningVC> current();
  static void Reset();

  void viewDidLoad();
  void viewDidAppear();
  void viewWillDisappear();

  void didOutputMetadataObjects(const std::vector<ScannedCode>& codes) override;
  void brightnessValue(double value) override;

  void flashlightBtn_action();
  void closeBtn_action();
  void removeFlashlightBtn();

  // What the screen shows (nothing is drawn).
  bool scanningView() const { return scanningView_; }
  bool flashlightShown() const { return flashlightShown_; }
  bool flashlightSelected() const { return flashlightSelected_; }
  bool isSelectedFlashlightBtn() const { return isSelectedFlashlightBtn_; }
  ViewRect flashlightFrame() const;
  ViewRect promptFrame() const;
  ViewRect closeFrame() const { return closeFrame_; }

  std::function<void(const std::string&)> scanResultCallback;

 private:
  VTQRCodeScanningVC() = default;
  void Dismiss();
  void Deliver(const std::string& text);
  double Width() const;
  double Height() const;

  ViewController* presenter_ = nullptr;
  bool scanningView_ = false;
  bool flashlightShown_ = false, flashlightSelected_ = false, isSelectedFlashlightBtn_ = false;
  bool delivered_ = false, dismissed_ = false;
  ViewRect closeFrame_;
};

std::vector<SdkFunctionRow> QrSdkFunctions();

}  // namespace kestrel::platform::sdk
