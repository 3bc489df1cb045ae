#pragma once
// The camera code scanner behind the QR scanning screen: capture with code
// recognition, a preview layer, per-frame brightness reports, a short sound,
// the torch and the scanning frame's moving line. No camera is here: the
// stand-in records what it was asked, and the test hands it recognised codes
// and brightness values, which reach the delegate while the camera runs (and,
// for brightness, while reports are on).

#include <mutex>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

class ViewController;

struct ScannedCode {
  std::string type;  ///< "QR", "EAN-13", "EAN-8", "Code 128"
  std::string stringValue;
};

class IQrScanDelegate {
 public:
  virtual ~IQrScanDelegate() = default;
  virtual void didOutputMetadataObjects(const std::vector<ScannedCode>& codes) = 0;
  /// Lower is darker.
  virtual void brightnessValue(double value) = 0;
};

class IQrScanManager {
 public:
  virtual ~IQrScanManager() = default;
  /// Opens the default camera for these code types, puts the preview layer
  /// under the controller's view and starts the camera.
  virtual void SetUp(const std::vector<std::string>& codeTypes, ViewController* controller) = 0;
  virtual void SetDelegate(IQrScanDelegate* delegate) = 0;
  virtual void ResumeBrightnessReports() = 0;
  virtual void StopBrightnessReports() = 0;
  /// Plays a bundle sound once; nothing when the file is missing.
  virtual void PlaySound(const std::string& resourcePath) = 0;
  virtual void StopRunning() = 0;
  virtual void RemovePreviewLayer() = 0;
  virtual void TorchOn() = 0;
  virtual void TorchOff() = 0;
  virtual void StartScanLineTimer() = 0;
  virtual void StopScanLineTimer() = 0;
};

class QrScanManagerStandIn final : public IQrScanManager {
 public:
  void SetUp(const std::vector<std::string>& codeTypes, ViewController* controller) override;
  void SetDelegate(IQrScanDelegate* delegate) override;
  void ResumeBrightnessReports() override;
  void StopBrightnessReports() override;
  void PlaySound(const std::string& resourcePath) override;
  void StopRunning() override;
  void RemovePreviewLayer() override;
  void TorchOn() override;
  void TorchOff() override;
  void StartScanLineTimer() override;
  void StopScanLineTimer() override;

  /// The camera recognises codes; false when it is not running.
  bool Recognise(const std::vector<ScannedCode>& codes);
  /// A frame's brightness; false when no report is wanted.
  bool Brightness(double value);

  std::vector<std::string> codeTypes() const;
  bool running() const;
  bool previewLayer() const;
  bool brightnessReports() const;
  bool torch() const;
  bool scanLineRunning() const;
  std::vector<std::string> sounds() const;
  /// Every call in order ("setUp", "stop", "removePreview", "torchOn", ...).
  std::vector<std::string> calls() const;

 private:
  IQrScanDelegate* delegateIfRunning(bool brightness) const;
  void Add(const std::string& call);
  mutable std::mutex mutex_;
  IQrScanDelegate* delegate_ = nullptr;
  std::vector<std::string> types_, sounds_, calls_;
  bool running_ = false, preview_ = false, reports_ = false, torch_ = false, scanLine_ = false;
};

using QrScanManager = ServiceSlot<IQrScanManager, QrScanManagerStandIn>;

}  // namespace kestrel::platform
