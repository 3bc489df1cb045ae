#pragma once
// Two small readers of one pointer listener: an area that reports where a
// finger went down (on the press and again on every drag step), and a
// double-tap detector whose time window is in seconds and whose movement
// limit is in centimetres (turned into pixels through the screen's dots per
// inch). Main thread only.

#include <functional>

#include "core/Handler.h"
#include "engine/ui/EventSystem.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class TouchDragArea {
 public:
  TouchDragArea() = default;
  ~TouchDragArea() { Unbind(); }
  TouchDragArea(const TouchDragArea&) = delete;
  TouchDragArea& operator=(const TouchDragArea&) = delete;

  /// Binding an already bound area does nothing.
  void Bind(const engine::Ref<PointerEventListener>& listener);
  void Unbind();
  /// Screen x, y: the pointer on a press, the press position on each drag step.
  void AddPositionHandler(const Handler<float, float>& h) { positionEvent_ = positionEvent_ + h; }
  void RemovePositionHandler(const Handler<float, float>& h) { positionEvent_ = positionEvent_ - h; }
  bool IsBound() const { return static_cast<bool>(listener_); }

 private:
  engine::Ref<PointerEventListener> listener_;
  int downToken_ = 0;
  int dragToken_ = 0;
  Handler<float, float> positionEvent_;
};

class DoubleTapDetector {
 public:
  static constexpr float kDefaultWindow = 0.2f;
  static constexpr float kDefaultDistanceCm = 0.1f;

  DoubleTapDetector() = default;
  ~DoubleTapDetector() { Detach(); }
  DoubleTapDetector(const DoubleTapDetector&) = delete;
  DoubleTapDetector& operator=(const DoubleTapDetector&) = delete;

  /// Either provider may be empty (0.1 cm, 0.2 s). A missing target is logged and nothing is attached.
  void Attach(const engine::Ref<PointerEventListener>& target, std::function<float()> distanceProvider,
              std::function<float()> windowProvider);
  void Detach();
  void AddDoubleTapped(const Handler<>& h) { doubleTapped_ = doubleTapped_ + h; }
  void RemoveDoubleTapped(const Handler<>& h) { doubleTapped_ = doubleTapped_ - h; }

  void OnDown(engine::PointerEventData& e);
  /// A drag longer than the limit between the taps cancels the first one.
  void OnDrag(engine::PointerEventData& e);
  float lastTapTime() const { return lastTapTime_; }
  bool HasPendingTap() const { return pending_; }

 private:
  std::function<float()> windowProvider_;
  float lastTapTime_ = 0;
  bool pending_ = false;
  engine::Ref<PointerEventListener> target_;
  std::function<float()> distanceProvider_;
  Handler<> doubleTapped_;
  int downToken_ = 0;
  int dragToken_ = 0;
};

}  // namespace kestrel::ui
