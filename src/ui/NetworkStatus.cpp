/*
 * Turns latency and reachability readings into sprites, colours and text. The two pollers count
 * frame time and read again once their interval has passed; a reading goes first to the changed
 * event and then to the wired labels. The reachability poller speaks only when its value differs,
 * while the ping source announces every result. Lobby and battle latencies are read at once, but
 * host measurements answer later through a callback, tracked by a pending handle.
 */
#include "ui/NetworkStatus.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/WebRequest.h"
#include "session/LinkStates.h"

namespace kestrel::ui {

int PingQualityLevel(int milliseconds) {
  // The cast makes a negative latency huge, so it fails the first test: -1 becomes 4294967295 and
  // gives 0. The edges are 99 for level 2, 100 and 300 for level 1, and 301 for level 0.
  const auto ms = static_cast<uint32_t>(milliseconds);
  if (ms >= 301) return 0;
  if (ms < 100) return 2;
  return 1;
}

namespace {
int CurrentNetworkType() { return static_cast<int>(engine::Network::internetReachability()); }

engine::Ref<engine::Sprite> Pick(int level, const engine::Ref<engine::Sprite>& good,
                                 const engine::Ref<engine::Sprite>& medium, const engine::Ref<engine::Sprite>& bad) {
  // A level other than 2 or 1 falls through to the bad sprite.
  return level == 2 ? good : level == 1 ? medium : bad;
}
}  // namespace

// ---- quality icon ----

void NetworkQualityIcon::Redraw() {
  if (!image) return;
  image->SetSprite(onWifi_ ? Pick(level_, wifiGood, wifiMedium, wifiBad)
                           : Pick(level_, cellularGood, cellularMedium, cellularBad));
}

void NetworkQualityIcon::SetOnWifi(bool onWifi) {
  if (onWifi == onWifi_) return;
  onWifi_ = onWifi;
  Redraw();
}

void NetworkQualityIcon::SetLevel(int level) {
  if (level == level_) return;
  level_ = level;
  Redraw();
}

void NetworkQualityIcon::SetNetworkType(int type) {
  if (type == 0 || type == 1) SetOnWifi(false);
  if (type == 2) SetOnWifi(true);
}

void NetworkQualityIcon::SetPing(int milliseconds) {
  // The type is read anew here, so the icon follows a network change at the next ping without a
  // watcher.
  SetNetworkType(CurrentNetworkType());
  SetLevel(PingQualityLevel(milliseconds));
}

std::unique_ptr<engine::Component> NetworkQualityIcon::Clone() const {
  return std::unique_ptr<engine::Component>(new NetworkQualityIcon(*this));
}

// ---- ping label ----

void PingLabel::Redraw() {
  if (!image) return;
  image->SetSprite(onWifi_ ? Pick(level_, wifiGood, wifiMedium, wifiBad)
                           : Pick(level_, cellularGood, cellularMedium, cellularBad));
}

void PingLabel::SetOnWifi(bool onWifi) {
  if (onWifi == onWifi_) return;
  onWifi_ = onWifi;
  Redraw();
}

void PingLabel::SetLevel(int level) {
  if (level == level_) return;
  level_ = level;
  Redraw();
}

void PingLabel::SetNetworkType(int type) {
  if (type == 2) SetOnWifi(true);
  if (type == 1) SetOnWifi(false);
  if (type == 0) {
    // Unlike the quality icon, a lost network also drops the level, so the bad cellular sprite
    // shows without waiting for a ping. The label's text and colour stay until the next value.
    SetLevel(0);
    SetOnWifi(false);
  }
}

void PingLabel::SetPing(int milliseconds) {
  const int level = PingQualityLevel(milliseconds);
  SetLevel(level);
  currentColour_ = level == 0 ? badColour : level == 2 ? goodColour : mediumColour;
  if (label) {
    label->SetColor(currentColour_);
    // The minimum is taken unsigned, so 1500 shows as 999 and so does -1, in line with its bad
    // level.
    const uint32_t shown = std::min<uint32_t>(static_cast<uint32_t>(milliseconds), 999u);
    label->SetText(std::to_string(shown) + (showUnit ? kUnit : ""));
  }
  SetShown(true);
}

void PingLabel::SetShown(bool shown) {
  if (image) image->gameObject()->SetActive(shown);
  if (label) label->gameObject()->SetActive(shown);
}

void PingLabel::Start() {
  // The setters redraw only on a change, so the starting state has to be drawn once here.
  Redraw();
  SetShown(!hiddenUntilValue);
}

std::unique_ptr<engine::Component> PingLabel::Clone() const {
  return std::unique_ptr<engine::Component>(new PingLabel(*this));
}

// ---- reachability ----

void ReachabilityWatcher::Report(int reachability) {
  if (reachability == last_) return;
  // Stored before announcing, so a listener that reports the same value again returns at once
  // instead of recursing. The starting value is 0, so a first report of 0 is not announced.
  last_ = reachability;
  changed.Invoke(reachability);
  for (const engine::Ref<PingLabel>& label : changedLabels) {
    if (label) label->SetNetworkType(reachability);
  }
}

void ReachabilityWatcher::OnEnable() { Report(CurrentNetworkType()); }

// Repeating the report made on enabling is harmless, because an unchanged value is dropped.
void ReachabilityWatcher::Start() { Report(CurrentNetworkType()); }

void ReachabilityWatcher::Update() {
  // The test comes before the adding, and is strict. With an interval of 1 and frames of 0.25 s
  // the sum is 1.25 after five updates, and the sixth one polls.
  if (timer_ > interval) {
    Report(CurrentNetworkType());
    timer_ = 0;
  } else {
    timer_ += engine::Time::deltaTime();
  }
}

std::unique_ptr<engine::Component> ReachabilityWatcher::Clone() const {
  auto copy = std::unique_ptr<ReachabilityWatcher>(new ReachabilityWatcher(*this));
  // The copy counts its own full interval from zero.
  copy->timer_ = 0;
  return copy;
}

// ---- ping source ----

void PingSource::SetHost(const std::string& host) {
  if (host == host_) return;
  host_ = host;
  Refresh();
}

void PingSource::SetValue(int milliseconds) {
  value_ = milliseconds;
  changed.Invoke(milliseconds);
  for (const engine::Ref<PingLabel>& label : changedLabels) {
    if (label) label->SetPing(milliseconds);
  }
}

void PingSource::Refresh() {
  switch (sourceKind) {
    case 1:
      SetValue(session::LobbyLinkState::GetPing());
      break;
    case 2:
      SetValue(session::BattleLinkState::GetPing());
      break;
    case 3:
    case 4:
      // The value arrives later, through the callback, so value() keeps the previous result until
      // then.
      StartPing();
      break;
    default:
      break;
  }
}

void PingSource::StartPing() {
  if (host_.empty()) return;
  auto service = render::PingService::GetInstance();
  engine::Ref<PingSource> self(this);
  // The handle is known only after the start returns; the callback reads it from here.
  auto slot = std::make_shared<render::PingService::Handle>();
  auto done = [self, slot](int ms) {
    // Tested first because the answer may come after this component is gone.
    if (!self) return;
    // The value is announced before the handle is cleared, so a listener that asks HasPending may
    // still see this measurement.
    self->SetValue(ms);
    // Only this measurement's own handle is cleared: a newer one stays pending.
    if (self->pending_ == *slot) self->pending_ = nullptr;
  };
  *slot = sourceKind == 3 ? service->PingHost(host_, kLimitMs, done) : service->PingWeb(host_, kLimitMs, done);
  pending_ = *slot;
}

void PingSource::StopPing() {
  if (!pending_) return;
  // Exists is asked first because this also runs on destruction, when the service may already be
  // gone.
  if (render::PingService::Exists()) render::PingService::GetInstance()->Stop(pending_);
  pending_ = nullptr;
}

void PingSource::OnEnable() { Refresh(); }

void PingSource::Start() { Refresh(); }

void PingSource::Update() {
  if (timer_ > interval) {
    Refresh();
    timer_ = 0;
  } else {
    timer_ += engine::Time::deltaTime();
  }
}

std::unique_ptr<engine::Component> PingSource::Clone() const {
  auto copy = std::unique_ptr<PingSource>(new PingSource(*this));
  copy->timer_ = 0;
  // The copy must not share the handle, or destroying it would stop the original's measurement.
  copy->pending_ = nullptr;
  return copy;
}

}  // namespace kestrel::ui
