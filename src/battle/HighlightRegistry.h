#pragma once
// The battle's enemy highlight: whether it is on and which team it spares,
// the material highlighted bodies take, and the listeners told when either
// changes. The battle manager holds one. Main thread only.

#include "core/Handler.h"
#include "engine/Material.h"

namespace kestrel::battle {

class HighlightRegistry {
 public:
  bool IsOn() const { return on_; }
  int GetTeamId() const { return teamId_; }
  /// Stores both and tells the listeners (also when unchanged: they re-evaluate cheaply).
  void SetHighlight(bool on, int teamId) {
    on_ = on;
    teamId_ = teamId;
    const Handler<> hold = listeners_;
    hold();
  }
  engine::Ref<engine::Material> Material;
  void AddListener(const Handler<>& h) { listeners_ = listeners_ + h; }
  /// A listener that was never added leaves the list unchanged.
  void RemoveListener(const Handler<>& h) { listeners_ = listeners_ - h; }
  size_t ListenerCount() const { return listeners_.size(); }

 private:
  bool on_ = false;
  int teamId_ = 0;
  Handler<> listeners_;
};

}  // namespace kestrel::battle
