#pragma once
// Fitting view roots to the screen's safe area. SafeAreaManager pulls the
// roots of the views it lists in from the left and right edges by insets in
// screen pixels (top and bottom are never adapted). Init reads three packaged
// JSON assets (settings, a device table, the adapted view names) and computes
// the insets once: from the device table when the device model is listed
// there, else from the engine's safe area. Until then it adapts nothing.
// WideScreenScaler sits on a view root that is shrunk to fit the screen; its
// result tells the manager whether the rect was scaled. Main thread only.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

/// Keys "enabled", "ignoreSystemSafeArea", "margin".
struct SafeAreaConfig {
  bool enabled = false;
  bool ignoreSystemSafeArea = false;
  /// Inset reduction in pixels of a 1920-pixel-wide screen.
  int margin = 19;
};

/// One row of the device table: keys "name", "models", "screenSize" (width,
/// height), "insets" (entries 2 and 3 are left and right), "enabled".
struct DeviceScreenEntry {
  std::string name;
  std::optional<std::vector<std::string>> models;
  std::optional<std::vector<int>> screenSize;
  std::optional<std::vector<int>> insets;
  bool enabled = false;
};

class SafeAreaManager {
 public:
  static constexpr const char* kConfigPath = "config/safearea/settings";
  static constexpr const char* kDeviceTablePath = "config/safearea/devices";
  static constexpr const char* kNamesPath = "config/safearea/views";

  static SafeAreaManager& Instance();

  /// Readers of the three texts; each raises std::invalid_argument on text
  /// that is not the expected JSON.
  static SafeAreaConfig ParseConfig(std::string_view text);
  static std::vector<DeviceScreenEntry> ParseDeviceTable(std::string_view text);
  static std::vector<std::string> ParseNames(std::string_view text);

  /// Loads the three assets, then computes with the engine's device model.
  void Init();
  /// Drops the device table and the names (the settings and insets stay).
  void Clear();
  /// An unreadable asset leaves the settings null (adaptation off), logged.
  void LoadConfig(const char* path);
  /// Enabled rows under each of their models, lower-cased; an unreadable table is logged and left empty.
  void LoadDeviceTable(const char* path);
  /// An unreadable list is logged and left empty.
  void LoadAdaptedNames(const char* path);
  /// The insets for the screen now and the device model.
  void Compute(const std::string& deviceModel);

  /// Sets the settings, the adapted names and the computed insets (screen pixels).
  void Configure(std::optional<SafeAreaConfig> config, std::set<std::string> adaptedNames,
                 engine::Vector2 screenSize, float left, float right);
  /// Back to the unconfigured state.
  void Reset();

  bool IsEnabled() const { return config_ && config_->enabled; }
  bool IgnoreSystemSafeArea() const { return config_ && config_->ignoreSystemSafeArea; }
  int Margin() const { return config_ ? config_->margin : 0; }
  bool IsComputed() const { return computed_; }
  engine::Vector2 GetScreenSize() const { return screenSize_; }
  float GetLeft() const { return left_; }
  float GetRight() const { return right_; }
  size_t DeviceCount() const { return deviceTable_.size(); }
  size_t NameCount() const { return adaptedNames_.size(); }
  /// True when enabled and the name is listed (exact match).
  bool IsAdapted(const std::string& name) const;
  /// Unscaled: replaces the rect's offsets by the insets in its parent's
  /// units; scaled: adds them divided by the rect's own scale (so a rect
  /// adapted twice moves twice).
  void Apply(const engine::Ref<engine::RectTransform>& rect, bool scaled) const;

 private:
  std::optional<SafeAreaConfig> config_;
  std::map<std::string, DeviceScreenEntry> deviceTable_;
  std::set<std::string> adaptedNames_;
  engine::Vector2 screenSize_;
  float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  bool computed_ = false;
};

/// Shrinks its rect on a screen narrower (against 1920) than the canvas
/// scale, keeping it centred by its offsets.
class WideScreenScaler final : public engine::Behaviour {
 public:
  static constexpr float kReferenceWidth = 1920.0f;
  bool scaleVertically = false;
  /// Whether the rect was shrunk: false without a rect, for a rect hidden by
  /// scale, without the interface root's canvas (logged) or on a wide enough screen.
  bool Apply();
  float GetCanvasScale() const { return canvasScale_; }
  float GetWidthRatio() const { return widthRatio_; }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<WideScreenScaler>(new WideScreenScaler(*this));
    copy->rect_ = nullptr;
    return copy;
  }

 private:
  engine::Ref<engine::RectTransform> rect_;
  float canvasScale_ = 0;
  float widthRatio_ = 0;
};

}  // namespace kestrel::ui
