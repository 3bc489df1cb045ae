// A synthetic battle through the session beside a naive build of the same
// rules (commands made with new, a std::deque history and a std::multimap
// queue): 10 characters submit 20 value commands each per frame at 60 frames
// a second with a 10 s history. Each measured benchmark reports "allocs" per
// iteration: once warm the session allocates nothing per frame.
#include <benchmark/benchmark.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "core/RingBuffer.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;
using namespace kestrel::battle;

// Plays the same synthetic load through the real session and through a plain build, then measures
// replay and sorted insertion by themselves. Ten characters with twenty commands make 200 commands
// a frame, so a ten-second window at 60 frames a second holds about 120,000. Both battle types
// fill their history in the constructor, so the timed frames add new commands while old ones
// expire. The session is reached through global state that Battle sets up and clears, so one
// Battle may be alive at a time.
constexpr int kCharacters = 10;
constexpr int kCommandsPerFrame = 20;
constexpr float kStep = 1.0f / 60;
constexpr float kWindow = 10;

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

// One float is the whole state of a character; commands reach it through the property interface.
struct Character : IProperty<prop::SetFloatB> {
  float Get(prop::SetFloatB) const override { return value; }
  void Set(prop::SetFloatB, const float& v) override { value = v; }
  float value = 0;
};

/// A live session with its history filled to the window.
struct Battle {
  Battle() : player(std::make_shared<engine::ManualClock>()) {
    ActiveBattle::SetContext(std::make_unique<BattleContext>());
    ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
    session().SetState(BattleSession::kLive);
    // Makes room for twelve seconds, about 720 frames or 144,000 commands. The loop below submits
    // eleven seconds' worth, about 132,000, so filling the history stays within the prewarmed
    // number.
    SetFloatBCommand::Prewarm(static_cast<int>((kWindow + 2) / kStep) * kCharacters * kCommandsPerFrame);
    // One second more than the window, so the oldest commands are already past it when measuring
    // starts.
    for (int i = 0; i < static_cast<int>((kWindow + 1) / kStep); ++i) Frame();
  }
  ~Battle() { ActiveBattle::Clear(); }
  static BattleSession& session() { return *ActiveBattle::GetSession(); }
  void Frame() {
    now += kStep;
    // The commands are submitted without a time, so the session clock has to show this frame's
    // time before the first is made. The timeline advances to the same time after the last.
    session().GetClock().SetTime(now);
    for (Character& c : characters) {
      for (int k = 0; k < kCommandsPerFrame; ++k) CommandCenter::SetFloatB(&c, now + static_cast<float>(k));
    }
    session().GetTimeline().AdvanceTo(now);
  }
  engine::Player player;
  Character characters[kCharacters];
  float now = 0;
};

// The same rules, built the obvious way.
struct NaiveCommand {
  virtual ~NaiveCommand() = default;
  float time = -1;
  Character* target = nullptr;
  float value = 0;
  float previous = 0;
  bool executed = false;
  // Saves the old value on the first run only. If the value is 3 and the command writes 8, a
  // second run finds 8 there but previous stays 3.
  void Execute() {
    if (!executed) previous = target->value, executed = true;
    target->value = value;
  }
  void PrepareReplay() { target->value = previous; }
};

struct NaiveBattle {
  NaiveBattle() {
    for (int i = 0; i < static_cast<int>((kWindow + 1) / kStep); ++i) Frame();
  }
  // A command is in either pending or history, never both, so the two loops delete each one once.
  ~NaiveBattle() {
    for (NaiveCommand* c : history) delete c;
    for (auto& [t, c] : pending) delete c;
  }
  void Frame() {
    now += kStep;
    for (Character& c : characters) {
      for (int k = 0; k < kCommandsPerFrame; ++k) {
        auto* command = new NaiveCommand();
        command->target = &c;
        command->value = now + static_cast<float>(k);
        command->time = now;
        pending.emplace(now, command);
      }
    }
    // The commands carry this frame's time, so they all run in the frame that made them. A
    // multimap keeps equal keys in insertion order, which preserves the order of submission.
    while (!pending.empty() && pending.begin()->first <= now) {
      NaiveCommand* command = pending.begin()->second;
      pending.erase(pending.begin());
      history.push_back(command);
      command->Execute();
    }
    // History is in time order, so the walk can stop at the first command young enough. The
    // comparison is strict: a command exactly at the edge of the window stays.
    while (!history.empty() && history.front()->time < now - kWindow) {
      delete history.front();
      history.pop_front();
    }
  }
  Character characters[kCharacters];
  std::deque<NaiveCommand*> history;
  std::multimap<float, NaiveCommand*> pending;
  float now = 0;
};

void BattleFrame_Baseline(benchmark::State& state) {
  NaiveBattle battle;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) battle.Frame();
  ReportAllocs(state, before);
}
BENCHMARK(BattleFrame_Baseline);

void BattleFrame(benchmark::State& state) {
  Battle battle;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) battle.Frame();
  ReportAllocs(state, before);
  state.counters["history"] = static_cast<double>(Battle::session().GetTimeline().HistoryCount());
}
BENCHMARK(BattleFrame);

// Preparing a full window newest first, then replaying it: the plain loop
// over a vector of the same commands is the floor.
void BeginReplay_Baseline(benchmark::State& state) {
  Battle battle;
  std::vector<ITimelineCommand*> commands;
  const auto& history = Battle::session().GetTimeline().GetHistory();
  // The pointers are borrowed from the timeline. No frame runs during the loop, so no command
  // expires while the vector refers to it.
  for (int i = 0; i < history.GetCount(); ++i) commands.push_back(history.GetItem(i));
  for (auto _ : state) {
    // Undoing has to run backwards: if two commands took a value from 3 to 8 to 9, restoring 8 and
    // then 3 ends at 3, while the forward order would end at 8.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) (*it)->PrepareReplay();
    for (ITimelineCommand* c : commands) c->Execute();
  }
}
BENCHMARK(BeginReplay_Baseline)->Unit(benchmark::kMillisecond);

void BeginReplay(benchmark::State& state) {
  Battle battle;
  CommandTimeline& timeline = Battle::session().GetTimeline();
  settings::SessionClock& clock = Battle::session().GetClock();
  const float now = battle.now;
  timeline.BeginReplay([&](ITimelineCommand& c) { clock.SetTime(c.GetTime()); }, now - kWindow);  // warm the list
  // Plays the replay to its end, so the next BeginReplay starts from the present state and covers
  // the same window again.
  timeline.PlayReplayUntil(now);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    timeline.BeginReplay([&](ITimelineCommand& c) { clock.SetTime(c.GetTime()); }, now - kWindow);
    timeline.PlayReplayUntil(now);
  }
  ReportAllocs(state, before);
  state.counters["commands"] = static_cast<double>(timeline.HistoryCount());
}
BENCHMARK(BeginReplay)->Unit(benchmark::kMillisecond);

// Sorted insertion of stamps that mostly arrive in order.
std::vector<float> Stamps() {
  std::vector<float> stamps;
  // The integer division gives runs of four equal stamps, and every seventh stamp is set back by
  // two: i = 6 gives 1, i = 7 gives -1 and i = 8 gives 2.
  for (int i = 0; i < 1000; ++i) stamps.push_back(static_cast<float>(i / 4) + (i % 7 == 0 ? -2.0f : 0.0f));
  return stamps;
}

void InsertSorted_Baseline(benchmark::State& state) {
  const std::vector<float> stamps = Stamps();
  std::multimap<float, int> map;
  for (auto _ : state) {
    for (float t : stamps) map.emplace(t, 0);
    // Frees the nodes, so each iteration allocates all 1,000 again.
    map.clear();
  }
}
BENCHMARK(InsertSorted_Baseline);

void InsertSorted(benchmark::State& state) {
  const std::vector<float> stamps = Stamps();
  RingBuffer<float> ring;
  // Three-way order: positive when a belongs after b, zero for equal stamps.
  auto compare = [](float a, float b) { return a > b ? 1 : (a < b ? -1 : 0); };
  // One full pass before the counter is read lets the ring grow to its working size uncounted.
  for (float t : stamps) ring.InsertSorted(t, compare);
  ring.Clear();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (float t : stamps) ring.InsertSorted(t, compare);
    ring.Clear();
  }
  ReportAllocs(state, before);
}
BENCHMARK(InsertSorted);

}  // namespace
