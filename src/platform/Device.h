#pragma once
// The device as the SDK layer reads it: identifiers, hardware, battery,
// screen, locale, carrier, system and bundle values, the audio session and
// URL opening. No mobile device is here: the stand-in answers what the test
// or host sets, records the URLs it was asked to open and the audio
// categories it was given. (The device generation stays in DeviceInfo.)

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct SafeAreaInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
};

struct DeviceFacts {
  std::string vendorId = "6F9C3F0E-7A51-4C55-9A0B-0D2E8C1B5A10";
  std::optional<std::string> advertisingId = "00000000-0000-0000-0000-000000000000";
  std::string machine = "x86_64";
  std::string deviceName = "kestrel";
  std::string model = "iPhone";  ///< the device's kind as the platform names it
  std::string systemVersion = "14.0";
  double batteryLevel = 1.0;  ///< a fraction; negative when unknown
  int batteryState = 1;       ///< the platform's number: 0 unknown, 1 unplugged, 2 charging, 3 full
  int statusBarOrientation = 1;  ///< interface orientation: 1 portrait, 2 upside down, 3 and 4 landscape
  int applicationState = 0;      ///< the platform's number: 0 active, 1 inactive, 2 background
  SafeAreaInsets safeArea;
  double screenWidth = 375, screenHeight = 667, screenScale = 2;  ///< points
  std::optional<std::string> mobileCountryCode, mobileNetworkCode;
  std::string region = "US", language = "en";
  std::vector<std::string> preferredLanguages = {"en-US"};  ///< the user's order
  std::optional<std::string> script;
  std::string timeZone = "GMT";  ///< the localized GMT offset ("GMT", "GMT+08:00")
  std::map<std::string, std::string> bundleInfo = {{"CFBundleVersion", "1"},
                                                   {"CFBundleShortVersionString", "1.0.0"},
                                                   {"CFBundleDisplayName", "Kestrel"},
                                                   {"CFBundleIdentifier", "kestrel.client"}};
  uint32_t bootTimeSeconds = 1700000000;  ///< whole seconds since 1970
  std::set<std::string> openableSchemes = {"http", "https"};
};

class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual DeviceFacts Facts() const = 0;
  virtual void SetBatteryMonitoring(bool on) = 0;
  virtual bool CanOpenUrl(const std::string& url) const = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  /// False when the category is not one the session knows.
  virtual bool SetAudioCategory(const std::string& category) = 0;
  virtual std::string AudioCategory() const = 0;
  virtual void SetAudioActive(bool active) = 0;
  /// Sets the current device's "orientation" (device numbering: 1 portrait,
  /// 3 landscape with the home button on the right, 4 the other landscape).
  virtual void SetDeviceOrientation(int orientation) = 0;
  /// Asks every view controller to rotate to the device orientation.
  virtual void AttemptRotationToDeviceOrientation() = 0;
};

class DeviceStandIn final : public IDevice {
 public:
  DeviceFacts Facts() const override;
  void SetBatteryMonitoring(bool on) override;
  bool CanOpenUrl(const std::string& url) const override;
  void OpenUrl(const std::string& url) override;
  bool SetAudioCategory(const std::string& category) override;
  std::string AudioCategory() const override;
  void SetAudioActive(bool active) override;
  void SetDeviceOrientation(int orientation) override;
  void AttemptRotationToDeviceOrientation() override;

  void SetFacts(DeviceFacts facts);
  /// The orientations set, oldest first, and how many rotations were asked for.
  std::vector<int> deviceOrientations() const;
  int rotationRequests() const;
  std::vector<std::string> openedUrls() const;
  bool batteryMonitoring() const;
  bool audioActive() const;

 private:
  mutable std::mutex mutex_;
  DeviceFacts facts_;
  std::vector<std::string> opened_;
  bool battery_ = false;
  std::string audioCategory_ = "AVAudioSessionCategorySoloAmbient";
  bool audioActive_ = false;
  std::vector<int> orientations_;
  int rotations_ = 0;
};

using Device = ServiceSlot<IDevice, DeviceStandIn>;

}  // namespace kestrel::platform
