#pragma once
// The orientation lock of the in-app browser's screen: which interface
// orientations it supports and whether it rotates, from the configured text
// ("all", "sensor", "portrait", "landscape") and the game's orientation when
// the screen was made. When the text asks for the other orientation than the
// game's, the device is turned once the screen shows; Restore turns it back.
// Interface orientations: 1 portrait, 2 upside down, 3 landscape right, 4
// landscape left; a mask has bit n set for orientation n (30: all four).

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::platform::sdk {

class BrowserViewOrientation {
 public:
  static constexpr uint64_t kMaskAll = 30;
  static constexpr uint64_t kMaskAllButUpsideDown = 26;

  /// Reads the status bar's orientation now.
  explicit BrowserViewOrientation(std::optional<std::string> configOrientation);
  virtual ~BrowserViewOrientation() = default;

  /// The mask for the configured text; sets autoRotate.
  uint64_t getOrientationMask();
  void changeOrientation();
  /// Turns the device back to the orientation recorded at creation.
  void restoreOrientation();

  uint64_t supportedInterfaceOrientations() const { return orientationMask_; }
  bool shouldAutorotate() const { return autoRotate_; }
  int currentOrientation() const { return currentOrientation_; }
  const std::optional<std::string>& configOrientationStr() const { return configOrientationStr_; }

  virtual void viewDidLoad();
  virtual void viewWillAppear();
  virtual void viewDidAppear();
  virtual void viewWillDisappear();

 private:
  std::optional<std::string> configOrientationStr_;
  int currentOrientation_;
  uint64_t orientationMask_ = kMaskAll;
  bool autoRotate_ = true;
  uint64_t originOrientationMask_ = kMaskAll;
};

}  // namespace kestrel::platform::sdk
