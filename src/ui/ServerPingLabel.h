#pragma once
// A debug overlay of the server's latency: an echo ping of the server
// address, a new one a second after the last answered, the last time drawn
// as a label in the immediate-mode pass. With no address it shows its
// placeholder and tries again every second. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/ImmediateGui.h"

namespace kestrel::engine {
class Ping;
}

namespace kestrel::ui {

class ServerPingLabel final : public engine::Behaviour, public engine::IGuiDrawer {
 public:
  static constexpr const char* kPlaceholder = "--";
  static constexpr const char* kPrefix = "Ping: ";
  static constexpr const char* kUnit = " ms";
  static constexpr float kRetrySeconds = 1.0f;

  /// Where the server address comes from (the battle's while one runs, else the stored one; `app::Wiring`).
  static void SetAddressSource(std::function<std::string()> source);
  static std::string GetAddress();

  void Start() override;
  void OnEnable() override { engine::ImmediateGui::Register(this); }
  void OnDisable() override { engine::ImmediateGui::Unregister(this); }
  void OnDestroy() override { engine::ImmediateGui::Unregister(this); }
  void StartPing();
  /// Draws the label, then takes an answered ping's time.
  void OnGUI() override;

  const std::string& text() const { return text_; }
  bool pinging() const { return ping_ != nullptr; }
  float labelTop = 10;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ServerPingLabel(*this));
  }

 private:
  std::shared_ptr<engine::Ping> ping_;
  std::string text_;
  engine::GUIStyle style_;
};

}  // namespace kestrel::ui
