#pragma once
// Diagnostics: live memory figures in a debug panel with two action buttons,
// and the access point to a platform information service that this platform
// does not have (every caller takes its fallback).

#include <string>

#include "engine/Behaviour.h"
#include "engine/Enumerator.h"
#include "engine/GameObject.h"
#include "util/DebugPanels.h"

namespace kestrel::app {

class MemoryOverlay : public engine::Behaviour {
 public:
  static constexpr const char* kInfoPath = "Info";
  static constexpr const char* kButtonPath = "Buttons";
  static constexpr const char* kUnit = " MB";
  static constexpr const char* kUnloadCaption = "Unload unused assets";
  static constexpr const char* kLogCaption = "Log memory";

  /// Whole decimal megabytes and the unit.
  static std::string FormatMegabytes(long long bytes);

  engine::Ref<util::DebugInfoPanel> infoPanel() const { return infoPanel_; }
  engine::Ref<util::DebugButtonList> buttonPanel() const { return buttonPanel_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<MemoryOverlay>(); }

 protected:
  void Start() override;

 private:
  engine::Ref<util::DebugInfoPanel> infoPanel_;
  engine::Ref<util::DebugButtonList> buttonPanel_;
};

/// A stand-in for marking members the program looks up; it carries nothing.
struct GameMarkerAttribute {
  GameMarkerAttribute() = default;
};

/// The provider's interface, as the other platform's runtime offers it.
class IPlatformInfo {
 public:
  virtual ~IPlatformInfo() = default;
  virtual void Request(const std::string& argument) = 0;
  virtual std::string GetResultA() = 0;
  virtual std::string GetResult() = 0;
  virtual std::string GetResultB() = 0;
  virtual void Start() = 0;
};

class PlatformInfoProvider {
 public:
  static constexpr const char* kClassName = "PlatformInfoService";
  static constexpr const char* kRequestText = "device";
  static constexpr const char* kUnsupportedText = "platform information is not available on this platform";
  static constexpr const char* kNoResultText = "platform information request gave no result";

  /// Whether the platform's class exists; never on this platform.
  static bool IsSupported();
  /// The provider, made on first use; null when unsupported (and then nothing is made).
  static IPlatformInfo* GetInstance();
  /// Runs the request to its end; unsupported, it logs once and ends at once.
  static engine::Routine RunRequest();
};

}  // namespace kestrel::app
