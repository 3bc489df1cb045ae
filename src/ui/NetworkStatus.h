#pragma once
// Network quality on the interface. ReachabilityWatcher polls the engine's
// reachability and announces changes; PingSource produces a latency from one
// of four sources (1 the lobby link, 2 the battle link, 3 an echo ping of its
// host, 4 a web round trip to its host) and announces every value; the
// quality icon and the ping label turn them into pictures. Levels: 2 good
// (below 100 ms), 1 medium (100 to 300), 0 bad (301 or more, and any
// negative value, compared as unsigned). Network types are the engine's
// reachability values: 0 none, 1 carrier, 2 local area (Wi-Fi). Main thread only.

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "render/PingService.h"

namespace kestrel::ui {

/// 2, 1 or 0 for a latency in milliseconds.
int PingQualityLevel(int milliseconds);

class NetworkQualityIcon final : public engine::Behaviour {
 public:
  engine::Ref<engine::Sprite> cellularGood, cellularBad, cellularMedium;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::Sprite> wifiGood, wifiBad, wifiMedium;

  bool onWifi() const { return onWifi_; }
  int level() const { return level_; }
  /// Store; redraw only on a change.
  void SetOnWifi(bool onWifi);
  void SetLevel(int level);
  /// 0 or 1: not Wi-Fi; 2: Wi-Fi; other values are ignored.
  void SetNetworkType(int type);
  /// The engine's current network type, then the latency's level.
  void SetPing(int milliseconds);

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override { image = map.Remap(image); }

 private:
  void Redraw();
  bool onWifi_ = false;
  int level_ = 0;
};

class PingLabel final : public engine::Behaviour {
 public:
  static constexpr const char* kUnit = "ms";
  engine::Ref<engine::Sprite> wifiBad, wifiMedium, wifiGood;
  engine::Ref<engine::Sprite> cellularBad, cellularMedium, cellularGood;
  engine::Ref<engine::Text> label;
  bool showUnit = false;
  engine::Color goodColour{0, 1, 0, 1};
  engine::Color mediumColour{1, 0.92156863f, 0.015686275f, 1};
  engine::Color badColour{1, 0, 0, 1};
  engine::Ref<engine::Image> image;
  /// Image and label stay hidden until the first latency.
  bool hiddenUntilValue = false;

  bool onWifi() const { return onWifi_; }
  int level() const { return level_; }
  engine::Color currentColour() const { return currentColour_; }
  void SetOnWifi(bool onWifi);
  void SetLevel(int level);
  /// 2: Wi-Fi; 1: carrier; 0: carrier at level 0; other values are ignored.
  void SetNetworkType(int type);
  /// Level and colour from the latency; the label shows it (999 at most) and both are shown.
  void SetPing(int milliseconds);
  void SetShown(bool shown);
  void Start() override;

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  void Redraw();
  engine::Color currentColour_{0, 1, 0, 1};
  int level_ = 0;
  bool onWifi_ = false;
};

class ReachabilityWatcher final : public engine::Behaviour {
 public:
  engine::UiEvent<int> changed;
  /// The labels the prefab wires to changed: each takes the new value as its network type.
  std::vector<engine::Ref<PingLabel>> changedLabels;
  float interval = 1.0f;

  int lastReachability() const { return last_; }
  void SetLastReachability(int value) { last_ = value; }
  /// Raises changed when the value differs from the last one.
  void Report(int reachability);
  void OnEnable() override;
  void Start() override;
  void Update() override;

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  int last_ = 0;
  float timer_ = 0;
};

class PingSource final : public engine::Behaviour {
 public:
  /// The limit of a measurement of kinds 3 and 4.
  static constexpr int kLimitMs = 999;
  engine::UiEvent<int> changed;
  /// The labels the prefab wires to changed: each shows every value.
  std::vector<engine::Ref<PingLabel>> changedLabels;
  float interval = 5.0f;
  /// 1 lobby link, 2 battle link, 3 echo ping of the host, 4 web round trip; others do nothing.
  int sourceKind = 1;

  int value() const { return value_; }
  const std::string& host() const { return host_; }
  /// A different host refreshes at once.
  void SetHost(const std::string& host);
  /// Stores and announces (also an unchanged value).
  void SetValue(int milliseconds);
  void Refresh();
  /// Nothing without a host; a running measurement is not stopped.
  void StartPing();
  void StopPing();
  bool HasPending() const { return static_cast<bool>(pending_); }

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override { StopPing(); }

  std::unique_ptr<engine::Component> Clone() const override;

 private:
  int value_ = -1;
  float timer_ = 0;
  std::string host_;
  render::PingService::Handle pending_;
};

}  // namespace kestrel::ui
