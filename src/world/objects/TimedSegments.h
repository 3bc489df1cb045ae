#pragma once
// Server snapshots played as segments of one fixed length on a catch-up clock.
// A snapshot received at `now` ends one segment length later and starts no
// earlier than the previous one ends, so a burst of snapshots plays back to
// back. The clock runs at real speed, faster (up to one segment's worth per
// segment length of lag) while it is behind the newest end. Playing walks the
// queue up to the clock: a segment begins, steps with its progress, and
// finishes at its end; segments already overdue finish at once. Shared by the
// remote scout drone and the surveillance camera's look. Main thread only.

#include <algorithm>
#include <deque>

namespace kestrel::world {

/// Snapshot carries `float startTime, endTime`.
template <class Snapshot>
class TimedSegments {
 public:
  explicit TimedSegments(float length) : length_(length) {}

  void Push(Snapshot s, float now) {
    s.endTime = now + length_;
    s.startTime = std::max(lastEnd_, now);
    if (queue_.empty() && clock_ > now) clock_ = now;
    queue_.push_back(s);
    lastEnd_ = s.endTime;
  }

  void Advance(float unscaledDeltaTime) {
    clock_ += unscaledDeltaTime * std::max((lastEnd_ - clock_) / length_, 1.0f);
  }

  /// begin(s) as a segment starts, step(s, t) with t in [0, 1) inside it, finish(s) at its end.
  template <class Begin, class Step, class Finish>
  void Play(Begin&& begin, Step&& step, Finish&& finish) {
    while (!queue_.empty()) {
      const Snapshot& front = queue_.front();
      if (clock_ < front.endTime) {
        if (!playing_) {
          playing_ = true;
          begin(front);
        }
        step(front, Progress(front));
        return;
      }
      finish(front);
      playing_ = false;
      queue_.pop_front();
    }
  }

  void ResetClock() { clock_ = 0; }
  float GetClock() const { return clock_; }
  float GetLastEnd() const { return lastEnd_; }
  bool Empty() const { return queue_.empty(); }
  size_t Size() const { return queue_.size(); }

 private:
  float Progress(const Snapshot& s) const {
    if (s.endTime == s.startTime) return 0.0f;
    return std::clamp((clock_ - s.startTime) / (s.endTime - s.startTime), 0.0f, 1.0f);
  }

  float length_;
  float clock_ = 0;
  float lastEnd_ = 0;
  std::deque<Snapshot> queue_;
  bool playing_ = false;
};

}  // namespace kestrel::world
