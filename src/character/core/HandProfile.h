#pragma once
// How an item holds a character's hand: whether the hand is engaged, and
// hooks the full-body view calls when a value the hand depends on changes.
// The view owns the hand's timing (HandState); a profile only decides.
// Main thread only.

#include <array>

namespace kestrel::character {

class ICharacterView;

/// One hand's blend: a profile's decision bits, whether engagement must be
/// read again, the IK weight and whether the hand is engaged.
class HandState {
 public:
  int Bits = 0;
  bool Dirty = true;
  float Weight = 0.0f;
  bool Active = false;
};

class HandProfile {
 public:
  virtual ~HandProfile() = default;
  virtual bool IsEngaged(ICharacterView& view) { (void)view; return false; }
  virtual void OnTurnRate(ICharacterView& view) { (void)view; }
  virtual void OnWallProximity(ICharacterView& view) { (void)view; }
  virtual void OnMoveVector(ICharacterView& view) { (void)view; }
  virtual void OnMotionState(ICharacterView& view) { (void)view; }
  virtual void OnAction(ICharacterView& view) { (void)view; }
  virtual void OnRefresh(ICharacterView& view) { (void)view; }

  /// Starts the hand afresh under `profile` and lets it react to the view's current values.
  static void Apply(HandProfile& profile, ICharacterView& view, HandState& state) {
    state.Bits = 0;
    state.Weight = 0.0f;
    state.Dirty = true;
    state.Active = false;
    profile.OnTurnRate(view);
    profile.OnWallProximity(view);
    profile.OnMoveVector(view);
    profile.OnMotionState(view);
    profile.OnAction(view);
    profile.OnRefresh(view);
  }
};

/// The shared default profiles (hands never engaged), by kind 0 to 8.
class HandProfiles {
 public:
  static constexpr int kCount = 9;
  /// Kind 0 for a kind outside the range.
  static HandProfile& Default(int kind) {
    static std::array<HandProfile, kCount> profiles;
    return profiles[kind >= 0 && kind < kCount ? static_cast<size_t>(kind) : 0];
  }
};

}  // namespace kestrel::character
