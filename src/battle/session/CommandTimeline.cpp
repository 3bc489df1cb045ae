/*
 * Drives stamped commands from a waiting queue through execution into a history that can be
 * rewound and run again. AdvanceTo takes due commands from the front of the queue, passes them to
 * ExecuteAndRecord and then trims the history against the new time. A replay borrows pointers from
 * that history: BeginReplay fills and rewinds the list, PlayReplayUntil runs it forward step by
 * step, and EndReplay runs whatever is left. DropTargeting and Clear have to keep the borrowed
 * list in step with the two owning buffers. A separate registry broadcasts the start and end of a
 * replay to listeners.
 */
#include "battle/session/CommandTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <exception>
#include <string>

#include "core/Log.h"

namespace kestrel::battle {

CommandTimeline::CommandTimeline(float window) : window_(window), history_(kHistoryCapacity) {}

CommandTimeline::~CommandTimeline() { Clear(); }

// Null sorts behind every command and equal stamps compare as 0, which leaves their order to the
// insertion.
int CommandTimeline::CompareTimes(ITimelineCommand* const& a, ITimelineCommand* const& b) {
  if (a == b) return 0;
  if (!a) return 1;
  if (!b) return -1;
  const float ta = a->GetTime();
  const float tb = b->GetTime();
  return ta > tb ? 1 : (ta < tb ? -1 : 0);
}

namespace {
/// Runs one step of a command; a step that raises is logged and reported false,
/// so one bad command never stops a frame or a replay.
template <class F>
bool Guarded(ITimelineCommand& command, const char* step, F&& run) {
  try {
    run();
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("CommandTimeline: ") + command.Describe() + " failed in " + step + ": " + e.what());
  } catch (...) {
    Log::Error(std::string("CommandTimeline: ") + command.Describe() + " failed in " + step);
  }
  return false;
}
}  // namespace

void CommandTimeline::ExecuteAndRecord(ITimelineCommand* command) {
  const bool recorded = command->IsRecorded();
  // The command enters the history before it runs, so a command executed from inside it is
  // recorded after it and the history keeps the order in which execution began.
  if (recorded) history_.PushBack(command);
  const bool ran = Guarded(*command, "Execute", [command] { command->Execute(); });
  if (!recorded) {
    command->Dispose();
  } else if (!ran) {
    // A command that failed is not kept for a replay.
    history_.RemoveLast(command);
    command->Dispose();
  }
}

void CommandTimeline::Schedule(ITimelineCommand* command) { pending_.InsertSorted(command, &CompareTimes); }

// Commands stamped 4.9 and 5.0 run on AdvanceTo(5.0), while one stamped 5.1 stays queued. The loop
// compares with its own argument, so when a nested call moves time_ further, the commands due by
// that later time wait for the next outer call.
void CommandTimeline::AdvanceTo(float time) {
  time_ = time;
  if (busy_) return;
  busy_ = true;
  try {
    while (!pending_.Empty()) {
      if (pending_.PeekFront()->GetTime() > time) break;
      ExecuteAndRecord(pending_.PopFront());
    }
  } catch (...) {
    // The flag is reset before the exception goes on; left set, it would make every later call
    // move the time without running anything.
    busy_ = false;
    throw;
  }
  TrimHistory();
  busy_ = false;
}

// Trimming stops at the first front command inside the window, so an older stamp that ran after a
// newer one stays until the newer one has gone.
void CommandTimeline::TrimHistory() {
  const float limit = time_ - window_;
  while (!history_.Empty() && history_.PeekFront()->GetTime() < limit) {
    ITimelineCommand* dropped = history_.PopFront();
    // Trimmed in the order they ran, so a late command's older stamp can follow a newer one.
    droppedUntil_ = std::max(droppedUntil_.value_or(dropped->GetTime()), dropped->GetTime());
    dropped->Dispose();
  }
}

std::optional<float> CommandTimeline::GetEarliestPendingTime() const {
  if (pending_.Empty()) return std::nullopt;
  return pending_.GetItem(0)->GetTime();
}

float CommandTimeline::BeginReplay(const CommandCallback& callback, float startTime) {
  // With a newest dropped stamp of 12.5, a start of 12.0 or of exactly 12.5 becomes the next float
  // above 12.5. Commands stamped 12.5 that are still held are left out as well, because others
  // with the same stamp may already be gone.
  if (droppedUntil_ && startTime <= *droppedUntil_)
    startTime = std::nextafter(*droppedUntil_, std::numeric_limits<float>::infinity());
  replay_.clear();
  replayHead_ = 0;
  for (int i = 0; i < history_.GetCount(); ++i) {
    ITimelineCommand* command = history_.GetItem(i);
    if (command->GetTime() >= startTime) replay_.push_back(command);
  }
  // Newest first: every property ends at its value from before the oldest replayed command. By index:
  // a command's PrepareReplay may drop entries (a player's removal).
  for (size_t i = replay_.size(); i-- > 0;) {
    ITimelineCommand* command = replay_[i];
    if (!command) continue;
    callback(*command);
    Guarded(*command, "PrepareReplay", [command] { command->PrepareReplay(); });
  }
  return startTime;
}

// Stops at the first entry that is not yet due, even if a later entry has an older stamp, so the
// replay keeps the recorded execution order.
void CommandTimeline::PlayReplayUntil(float time) {
  while (replayHead_ < replay_.size()) {
    ITimelineCommand* command = replay_[replayHead_];
    if (!command) {
      ++replayHead_;
      continue;
    }
    if (command->GetTime() > time) return;
    // The head moves on before the command runs, so a nested call cannot run the same entry twice.
    ++replayHead_;
    Guarded(*command, "Execute", [command] { command->Execute(); });
  }
  // The comparison is strict: reaching exactly time_ does not finish the replay. Further calls
  // past it find no callbacks, since firing forgets them.
  if (time_ < time) FireReplayFinished();
}

// Stamps are ignored here, and the finished callbacks are not fired by this path.
void CommandTimeline::EndReplay(const CommandCallback& callback) {
  while (replayHead_ < replay_.size()) {
    ITimelineCommand* command = replay_[replayHead_++];
    if (!command) continue;
    callback(*command);
    Guarded(*command, "Execute", [command] { command->Execute(); });
  }
}

int CommandTimeline::AddReplayFinished(FinishedCallback callback) {
  finished_.emplace_back(nextToken_, std::move(callback));
  return nextToken_++;
}

void CommandTimeline::RemoveReplayFinished(int token) {
  finished_.erase(std::remove_if(finished_.begin(), finished_.end(), [&](const auto& e) { return e.first == token; }),
                  finished_.end());
}

void CommandTimeline::FireReplayFinished() {
  if (finished_.empty()) return;
  // The list is moved out first, so a callback may register another one, which then waits for the
  // next firing. Removing a token from inside a callback no longer affects the round in progress.
  auto callbacks = std::move(finished_);
  finished_.clear();
  for (auto& entry : callbacks) {
    if (entry.second) entry.second();
  }
}

int CommandTimeline::DropTargeting(const std::function<bool(const void*)>& owned) {
  auto targeted = [&](ITimelineCommand* command) {
    const void* object = command ? command->GetTargetObject() : nullptr;
    return object && owned(object);
  };
  // The replay list only borrows: its entries are nulled here and disposed with the history below.
  for (ITimelineCommand*& command : replay_) {
    if (targeted(command)) command = nullptr;
  }
  int dropped = 0;
  for (RingBuffer<ITimelineCommand*>* list : {&pending_, &history_}) {
    // Walking backwards keeps the indices still to be visited valid after RemoveAt.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
      ITimelineCommand* command = list->GetItem(i);
      if (!targeted(command)) continue;
      list->RemoveAt(i);
      command->Dispose();
      ++dropped;
    }
  }
  return dropped;
}

// Uses the same target test as DropTargeting but changes nothing; the replay list is not counted,
// since its commands are history commands already.
int CommandTimeline::CountTargeting(const std::function<bool(const void*)>& owned) const {
  int count = 0;
  for (const RingBuffer<ITimelineCommand*>* list : {&pending_, &history_}) {
    for (int i = 0; i < list->GetCount(); ++i) {
      const void* object = list->GetItem(i) ? list->GetItem(i)->GetTargetObject() : nullptr;
      if (object && owned(object)) ++count;
    }
  }
  return count;
}

void CommandTimeline::Clear() {
  // The borrowed pointers go first, before the commands they point to are disposed.
  replay_.clear();
  replayHead_ = 0;
  for (int i = 0; i < pending_.GetCount(); ++i) pending_.GetItem(i)->Dispose();
  pending_.Clear();
  for (int i = 0; i < history_.GetCount(); ++i) history_.GetItem(i)->Dispose();
  history_.Clear();
  droppedUntil_.reset();
}

ReplayListeners& ReplayListeners::GetInstance() {
  static ReplayListeners instance;
  return instance;
}

// A listener registered twice is kept once. Clearing the snapshot makes the next broadcast copy
// the member list again.
void ReplayListeners::Register(IReplayListener* listener) {
  if (std::find(members_.begin(), members_.end(), listener) != members_.end()) return;
  members_.push_back(listener);
  snapshot_.clear();
}

void ReplayListeners::Unregister(IReplayListener* listener) {
  auto it = std::find(members_.begin(), members_.end(), listener);
  if (it == members_.end()) return;
  members_.erase(it);
  snapshot_.clear();
}

void ReplayListeners::Clear() {
  members_.clear();
  snapshot_.clear();
}

// The loop reads the snapshot's size at each step, and a registration change empties the snapshot.
// With listeners A, B and C, if B unregisters itself during its call, the loop ends and C is not
// told in this round.
template <class F>
void ReplayListeners::Broadcast(F&& send) {
  if (members_.empty()) return;
  if (snapshot_.empty()) snapshot_ = members_;
  for (size_t i = 0; i < snapshot_.size(); ++i) send(*snapshot_[i]);
}

void ReplayListeners::NotifyReplayStart(float startTime) {
  Broadcast([&](IReplayListener& l) { l.OnReplayStart(startTime); });
}
void ReplayListeners::NotifyReplayEnd(float now) {
  Broadcast([&](IReplayListener& l) { l.OnReplayEnd(now); });
}

}  // namespace kestrel::battle
