#pragma once
// The session's commands in time: a queue of stamped commands waiting for their
// time (sorted by time, equal times in arrival order), the history of executed
// recorded commands over the last `window` seconds, and the replay list of a
// rewound span. Commands in the queue or the history belong to the timeline,
// which disposes each exactly once; the replay list only borrows from the
// history. Main thread only.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "battle/session/ITimelineCommand.h"
#include "core/RingBuffer.h"

namespace kestrel::battle {

class CommandTimeline {
 public:
  using CommandCallback = std::function<void(ITimelineCommand&)>;
  using FinishedCallback = std::function<void()>;
  static constexpr int kHistoryCapacity = 256;

  explicit CommandTimeline(float window);
  ~CommandTimeline();
  CommandTimeline(const CommandTimeline&) = delete;
  CommandTimeline& operator=(const CommandTimeline&) = delete;

  float GetWindow() const { return window_; }
  float GetTime() const { return time_; }

  /// Runs the command now; a recorded one goes to the history first, others are disposed after.
  void ExecuteAndRecord(ITimelineCommand* command);
  /// Queues a stamped command behind every queued one that is not later.
  void Schedule(ITimelineCommand* command);
  /// Moves the time forward and runs every queued command due by it (stamped
  /// exactly `time` included); a call from inside a command only moves the time.
  void AdvanceTo(float time);
  /// Drops history older than time - window (a command exactly at the limit stays).
  void TrimHistory();
  std::optional<float> GetEarliestPendingTime() const;

  /// Copies the history from `startTime` on into the replay list and prepares
  /// it newest first, calling `callback` before each command prepares itself.
  /// A start at or before the newest stamp the window has dropped moves just
  /// past it, so no replayed span lacks commands; returns the start used.
  float BeginReplay(const CommandCallback& callback, float startTime);
  /// Executes the replay commands due by `time`; once the list is empty and
  /// `time` is past the live time the replay began at, the finished callbacks fire.
  void PlayReplayUntil(float time);
  /// Executes the rest of the replay list at once.
  void EndReplay(const CommandCallback& callback);

  /// Returns a token for RemoveReplayFinished.
  int AddReplayFinished(FinishedCallback callback);
  void RemoveReplayFinished(int token);
  /// Calls the finished callbacks in the order added, then forgets them.
  void FireReplayFinished();

  /// Disposes every queued, history and replay command whose target object
  /// `owned` names (a removed player's), so none of them runs again; callable
  /// from a command's PrepareReplay during BeginReplay. Returns the count.
  int DropTargeting(const std::function<bool(const void*)>& owned);
  /// The queued and history commands whose target object `owned` names.
  int CountTargeting(const std::function<bool(const void*)>& owned) const;

  /// Disposes every queued and history command once; time, window and the finished callbacks stay.
  void Clear();
  /// The newest stamp among the commands the window dropped from the history; none since the last Clear.
  std::optional<float> GetDroppedUntil() const { return droppedUntil_; }

  int PendingCount() const { return pending_.GetCount(); }
  int HistoryCount() const { return history_.GetCount(); }
  int ReplayCount() const {
    return static_cast<int>(std::count_if(replay_.begin() + static_cast<std::ptrdiff_t>(replayHead_), replay_.end(),
                                          [](ITimelineCommand* c) { return c != nullptr; }));
  }
  const RingBuffer<ITimelineCommand*>& GetHistory() const { return history_; }
  /// The queued commands, earliest first.
  const RingBuffer<ITimelineCommand*>& GetPending() const { return pending_; }

  /// The queue's order: by time, null last.
  static int CompareTimes(ITimelineCommand* const& a, ITimelineCommand* const& b);

 private:
  float time_ = 0;
  float window_;
  std::optional<float> droppedUntil_;
  std::vector<std::pair<int, FinishedCallback>> finished_;
  int nextToken_ = 1;
  RingBuffer<ITimelineCommand*> pending_;
  bool busy_ = false;
  RingBuffer<ITimelineCommand*> history_;
  // The replay list: entries from replayHead_ on are still to run; a dropped
  // entry is null. Its storage is kept between replays, so a replay allocates
  // only when it is longer.
  std::vector<ITimelineCommand*> replay_;
  size_t replayHead_ = 0;
};

/// A presentation object told when the session rewinds and when it is back at live time.
class IReplayListener {
 public:
  virtual ~IReplayListener() = default;
  virtual void OnReplayStart(float startTime) = 0;
  virtual void OnReplayEnd(float now) = 0;
};

/// Process-wide registry of replay listeners. A registration change made by a
/// listener during a broadcast ends that broadcast after the current listener.
class ReplayListeners {
 public:
  static ReplayListeners& GetInstance();
  void Register(IReplayListener* listener);
  void Unregister(IReplayListener* listener);
  void Clear();
  void NotifyReplayStart(float startTime);
  void NotifyReplayEnd(float now);
  int Count() const { return static_cast<int>(members_.size()); }

 private:
  template <class F>
  void Broadcast(F&& send);
  std::vector<IReplayListener*> members_;
  std::vector<IReplayListener*> snapshot_;
};

}  // namespace kestrel::battle
