#pragma once
// Fitting view roots to the screen's safe area. SafeAreaManager pulls the
// roots of the views it lists in from the left and right edges by insets in
// screen pixels; until it is configured it adapts nothing. WideScreenScaler
// sits on a view root that is shrunk to fit the screen; its result tells the
// manager whether the rect was scaled. Main thread only.

#include <optional>
#include <set>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

struct SafeAreaConfig {
  bool enabled = false;
  bool ignoreSystemSafeArea = false;
  int margin = 19;
};

class SafeAreaManager {
 public:
  static SafeAreaManager& Instance();

  /// Sets the settings, the adapted names and the computed insets (screen pixels).
  void Configure(std::optional<SafeAreaConfig> config, std::set<std::string> adaptedNames,
                 engine::Vector2 screenSize, float left, float right);
  /// Back to the unconfigured state.
  void Reset();

  bool IsEnabled() const { return config_ && config_->enabled; }
  /// True when enabled and the name is listed (exact match).
  bool IsAdapted(const std::string& name) const;
  /// Unscaled: replaces the rect's offsets by the insets in its parent's
  /// units; scaled: adds them divided by the rect's own scale.
  void Apply(const engine::Ref<engine::RectTransform>& rect, bool scaled) const;

 private:
  std::optional<SafeAreaConfig> config_;
  std::set<std::string> adaptedNames_;
  engine::Vector2 screenSize_;
  float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
  bool computed_ = false;
};

class WideScreenScaler final : public engine::Behaviour {
 public:
  bool scaleVertically = false;
  /// Whether the rect was shrunk to fit the screen; nothing is scaled here yet.
  bool Apply() { return false; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new WideScreenScaler(*this));
  }
};

}  // namespace kestrel::ui
