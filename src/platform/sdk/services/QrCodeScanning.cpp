/*
 * Runs the scanning screen from presentation to close and sends its text to the callback id the
 * script passed in. Present puts the screen in one shared slot and calls the load and appear steps
 * itself; after that the scan manager drives it through the delegate calls. A recognised code and
 * the close button both end in Dismiss, and two flags limit the result and the teardown to one run
 * each.
 */
#include "platform/sdk/services/QrCodeScanning.h"

#include <lua.hpp>

#include "engine/TaskQueue.h"
#include "platform/Device.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

namespace {

// Allocated once and not freed, so a screen still held here is not destroyed by static destructors
// at process exit.
std::shared_ptr<VTQRCodeScanningVC>& Current() {
  static auto* slot = new std::shared_ptr<VTQRCodeScanningVC>();
  return *slot;
}

}  // namespace

// Stops the timer directly: viewWillDisappear would reach shared_from_this, which no longer works
// once the last owner is gone.
VTQRCodeScanningVC::~VTQRCodeScanningVC() { QrScanManager::Get().StopScanLineTimer(); }

std::shared_ptr<VTQRCodeScanningVC> VTQRCodeScanningVC::Present(ViewController* from,
                                                                std::function<void(const std::string&)> result) {
  std::shared_ptr<VTQRCodeScanningVC> screen(new VTQRCodeScanningVC());
  screen->scanResultCallback = std::move(result);
  screen->presenter_ = from ? from : &RootViewController();
  // This reference keeps the screen alive while the scan manager holds the bare pointer given to
  // SetDelegate.
  Current() = screen;
  screen->presenter_->Present(kScreenName);
  screen->viewDidLoad();
  screen->viewDidAppear();
  return screen;
}

std::shared_ptr<VTQRCodeScanningVC> VTQRCodeScanningVC::current() { return Current(); }
void VTQRCodeScanningVC::Reset() { Current().reset(); }

double VTQRCodeScanningVC::Width() const { return Device::Get().Facts().screenWidth; }
double VTQRCodeScanningVC::Height() const { return Device::Get().Facts().screenHeight; }

void VTQRCodeScanningVC::viewDidLoad() {
  scanningView_ = true;
  IQrScanManager& manager = QrScanManager::Get();
  manager.SetUp({"QR", "EAN-13", "EAN-8", "Code 128"}, presenter_);
  manager.SetDelegate(this);
  int orientation = Device::Get().Facts().statusBarOrientation;
  // Orientations 3 and 4 put the button at the right edge, halfway down; others put it at the
  // bottom centre. A 400 by 800 screen in the second case gives x 176, y 704.
  if (orientation == 3 || orientation == 4) {
    closeFrame_ = {Width() - 96, (Height() - 48) / 2, 48, 48};
  } else {
    closeFrame_ = {(Width() - 48) / 2, Height() - 96, 48, 48};
  }
}

void VTQRCodeScanningVC::viewDidAppear() {
  IQrScanManager& manager = QrScanManager::Get();
  manager.StartScanLineTimer();
  manager.ResumeBrightnessReports();
}

void VTQRCodeScanningVC::viewWillDisappear() {
  IQrScanManager& manager = QrScanManager::Get();
  manager.StopScanLineTimer();
  removeFlashlightBtn();
  manager.StopBrightnessReports();
}

ViewRect VTQRCodeScanningVC::flashlightFrame() const { return {(Width() - 30) / 2, Height() * 0.55, 30, 30}; }
ViewRect VTQRCodeScanningVC::promptFrame() const { return {0, Height() * 0.73, Width(), 25}; }

void VTQRCodeScanningVC::didOutputMetadataObjects(const std::vector<ScannedCode>& codes) {
  if (codes.empty() || delivered_) return;
  IQrScanManager& manager = QrScanManager::Get();
  manager.PlaySound(SdkBundle::Path(kScanSound));
  manager.StopRunning();
  manager.RemovePreviewLayer();
  // Must come before Dismiss, whose own Deliver("") then finds delivered_ set and does nothing.
  Deliver(codes.front().stringValue);
  Dismiss();
}

void VTQRCodeScanningVC::brightnessValue(double value) {
  if (value < -1) {
    flashlightShown_ = true;
  } else if (!isSelectedFlashlightBtn_ && flashlightShown_) {
    removeFlashlightBtn();
  }
}

void VTQRCodeScanningVC::flashlightBtn_action() {
  if (flashlightSelected_) {
    removeFlashlightBtn();
    return;
  }
  QrScanManager::Get().TorchOn();
  isSelectedFlashlightBtn_ = true;
  flashlightSelected_ = true;
}

void VTQRCodeScanningVC::removeFlashlightBtn() {
  // The screen stays alive until the torch is off, also after it closed.
  engine::TaskQueue::Main().PostAfter(kTorchOffDelay, [self = shared_from_this()] {
    QrScanManager::Get().TorchOff();
    self->isSelectedFlashlightBtn_ = false;
    self->flashlightSelected_ = false;
    self->flashlightShown_ = false;
  });
}

void VTQRCodeScanningVC::closeBtn_action() { Dismiss(); }

void VTQRCodeScanningVC::Deliver(const std::string& text) {
  if (delivered_) return;
  delivered_ = true;
  if (scanResultCallback) scanResultCallback(text);
}

void VTQRCodeScanningVC::Dismiss() {
  if (dismissed_) return;
  // Set before the result function runs, so a close request made from inside it returns at once.
  dismissed_ = true;
  Deliver("");  // closed without a code
  presenter_->Dismiss(kScreenName);
  viewWillDisappear();
  QrScanManager::Get().SetDelegate(nullptr);
  // Another screen that took the slot meanwhile is left there.
  if (Current().get() == this) Current().reset();
}

namespace {

int QrcodeScan(lua_State* L) {
  int64_t cbid = sdkarg::Integer(L, 1);
  VTQRCodeScanningVC::Present(sdk_root_view_controller(), [cbid](const std::string& text) {
    post_lua_callback("ASYNC_CALL", cbid, [text](lua_State* S) {
      lua_pushlstring(S, text.data(), text.size());
      return 1;
    });
  });
  return 0;
}

}  // namespace

std::vector<SdkFunctionRow> QrSdkFunctions() { return {{"qrcode_scan", &NativeRow<QrcodeScan>}}; }

}  // namespace kestrel::platform::sdk
