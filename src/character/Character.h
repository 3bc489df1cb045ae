#pragma once
// The character core as its controllers see it so far: the motion state
// (1 to 49) with a change event that carries the previous state.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

namespace kestrel::character {

class Character {
 public:
  static constexpr int kMinMotionState = 1;
  static constexpr int kMaxMotionState = 49;
  using MotionStateHandler = std::function<void(int previous)>;

  int GetMotionState() const { return motionState_; }
  /// Ids outside 1..49 are logged and ignored; a change raises the event with the previous id.
  void SetMotionState(int id);
  /// Returns a token for RemoveMotionStateChanged.
  int AddMotionStateChanged(MotionStateHandler handler);
  void RemoveMotionStateChanged(int token);

 private:
  int motionState_ = kMinMotionState;
  int nextToken_ = 1;
  std::vector<std::pair<int, std::shared_ptr<MotionStateHandler>>> handlers_;
};

}  // namespace kestrel::character
