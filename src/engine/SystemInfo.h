#pragma once
// What the device reports about itself. Headless there is no device: the host
// or a test sets the names. Main thread only.

#include <string>
#include <string_view>

namespace kestrel::engine {

class SystemInfo {
 public:
  /// The graphics device's name as its driver reports it (empty until set).
  static const std::string& graphicsDeviceName();
  static void SetGraphicsDeviceName(std::string_view name);
  /// The device's model text.
  static const std::string& deviceModel();
  static void SetDeviceModel(std::string_view model);
  /// The device's unique identifier: the value the host or a test configures
  /// ("headless" by default); no device identifier is read.
  static const std::string& deviceUniqueIdentifier();
  static void SetDeviceUniqueIdentifier(std::string_view id);
  /// The battery's charge, 0..1; negative where the device reports none (the default here).
  static float batteryLevel();
  static void SetBatteryLevel(float level);
  /// Whether texture coordinates start at the top (false by default) and whether half-float
  /// textures are supported (true by default): what the host or a test configures.
  static bool graphicsUVStartsAtTop() { return uvStartsAtTop_; }
  static void SetGraphicsUVStartsAtTop(bool top) { uvStartsAtTop_ = top; }
  static bool supportsHalfFloatTextures() { return halfFloat_; }
  static void SetSupportsHalfFloatTextures(bool supported) { halfFloat_ = supported; }
  /// Whether instanced draws are supported (true by default).
  static bool supportsInstancing() { return instancing_; }
  static void SetSupportsInstancing(bool supported) { instancing_ = supported; }

  /// The rest of the device's report (sizes in MB), as the host or a test
  /// configures it; nothing is read from the machine.
  struct Report {
    std::string operatingSystem = "headless";
    int systemMemorySize = 0;
    std::string processorType;
    int processorCount = 0;
    std::string graphicsDeviceType = "Null";
    int graphicsMemorySize = 0;
    int graphicsDeviceID = 0;
    std::string graphicsDeviceVendor;
    int graphicsDeviceVendorID = 0;
    std::string deviceName = "headless";
    std::string deviceType = "Unknown";
  };
  static Report& Values() {
    static Report report;
    return report;
  }

 private:
  static inline bool instancing_ = true;
  static inline bool uvStartsAtTop_ = false;
  static inline bool halfFloat_ = true;
};

}  // namespace kestrel::engine
