/*
 * Cycles between a timer and the drawing pass: StartPing creates a ping, OnGUI polls it on each
 * pass, stores the answer and schedules the next StartPing. Without an address StartPing
 * reschedules itself instead, so the loop goes on once a source supplies one.
 */
#include "ui/ServerPingLabel.h"

#include "engine/Ping.h"
#include "engine/Screen.h"

namespace kestrel::ui {

namespace {
std::function<std::string()>& AddressSource() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void ServerPingLabel::SetAddressSource(std::function<std::string()> source) { AddressSource() = std::move(source); }

std::string ServerPingLabel::GetAddress() { return AddressSource() ? AddressSource()() : std::string(); }

void ServerPingLabel::Start() {
  style_.normal.textColor = {1, 1, 1, 1};
  style_.fontSize = 20;
  StartPing();
}

void ServerPingLabel::StartPing() {
  const std::string address = GetAddress();
  if (address.empty()) {
    text_ = kPlaceholder;
    Invoke([this] { StartPing(); }, kRetrySeconds);
    return;
  }
  ping_ = std::make_shared<engine::Ping>(address);
}

void ServerPingLabel::OnGUI() {
  engine::ImmediateGui::Label({static_cast<float>(engine::Screen::width() / 2 - 300), labelTop, 200, 150},
                              std::string(kPrefix) + text_, style_);
  // The label above is drawn first, so a new time appears on the next pass.
  if (!ping_ || !ping_->isDone()) return;
  text_ = std::to_string(ping_->time()) + kUnit;
  // Dropping the ping makes later passes return early, so one answer schedules one retry.
  ping_.reset();
  Invoke([this] { StartPing(); }, kRetrySeconds);
}

}  // namespace kestrel::ui
