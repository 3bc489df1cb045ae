#pragma once
// Testers' overlay of the platform information service: whether it exists,
// whether it answered, and its two values with a retry while one is missing.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/ImmediateGui.h"

namespace kestrel::app {

class IPlatformInfo;

class PlatformServiceOverlay final : public engine::Behaviour, public engine::IGuiDrawer {
 public:
  static constexpr const char* kNoServiceText = "Platform service: not on this platform";
  static constexpr const char* kWaitingText = "Platform service: no answer yet";
  static constexpr const char* kFirstPrefix = "Device: ";
  static constexpr const char* kSecondPrefix = "Key: ";
  static constexpr const char* kMissingText = "-";
  static constexpr const char* kRetryText = "Retry";

  /// The provider's service (none here); a host or test may give another.
  void SetService(IPlatformInfo* service) { service_ = service; }
  void OnGUI() override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PlatformServiceOverlay>(); }

 protected:
  void Start() override;
  void OnEnable() override { engine::ImmediateGui::Register(this); }
  void OnDisable() override { engine::ImmediateGui::Unregister(this); }
  void OnDestroy() override { engine::ImmediateGui::Unregister(this); }

 private:
  IPlatformInfo* service_ = nullptr;
  engine::GUIStyle style_;
};

}  // namespace kestrel::app
