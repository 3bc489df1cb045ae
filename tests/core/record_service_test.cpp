// Keyed record services, delayed actions and the timer service over a manual
// frame clock; battle-scoped singletons over real engine components.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BattleSingleton.h"
#include "core/DelayedAction.h"
#include "core/RecordService.h"
#include "core/TimerService.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

struct Note {
  std::string Text;
};

// Visits log their record; a record "self" removes itself, "kill:N" removes
// id N, "spawn" adds a record.
class NoteService final : public AutoIdRecordService<NoteService, Note> {
 public:
  std::vector<std::string> visited;
  void Visit(Entry& e) override {
    visited.push_back(e.RecordValue.Text);
    const std::string& t = e.RecordValue.Text;
    if (t == "self") Remove(e.RecordId);
    if (t.rfind("kill:", 0) == 0) Remove(std::stoi(t.substr(5)));
    if (t == "spawn") Add(Note{"child"});
  }

 private:
  friend class Singleton<NoteService>;
  NoteService() = default;
};

// Keys its records by their text length: a second record of one length replaces the first.
class LengthService final : public RecordService<LengthService, Note> {
 public:
  int32_t GetId(const Note& n) override { return static_cast<int32_t>(n.Text.size()); }
  void Visit(Entry&) override {}

 private:
  friend class Singleton<LengthService>;
  LengthService() = default;
};

class FrameClock : public ::testing::Test {
 protected:
  FrameClock() : clock(std::make_shared<engine::ManualClock>()), player(clock) { player.Tick(); }
  void Frame(double seconds) {
    clock->AdvanceSeconds(seconds);
    player.Tick();
  }
  std::shared_ptr<engine::ManualClock> clock;
  engine::Player player;
};

TEST(RecordServiceTest, IdsCountOnAfterClearAndLookupsOfUnknownIdsFail) {
  auto& s = NoteService::GetInstance();
  s.Init();
  s.Clear();
  const int32_t base = s.LastId();
  EXPECT_EQ(s.Add({"a"}), base + 1);
  EXPECT_EQ(s.Add({"b"}), base + 2);
  EXPECT_EQ(s.Add({"c"}), base + 3);
  s.Clear();
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Add({"d"}), base + 4);
  NoteService::Entry* e = nullptr;
  EXPECT_TRUE(s.TryGet(base + 4, e));
  EXPECT_EQ(e->RecordValue.Text, "d");
  EXPECT_FALSE(s.Contains(base + 1));
  EXPECT_FALSE(s.TryGet(base + 99, e));
  EXPECT_EQ(e, nullptr);
  s.Remove(base + 99);
  EXPECT_EQ(s.Count(), 1);
  EXPECT_FALSE(s.Replace(base + 99, {"x"}));
  s.Clear();
}

TEST(RecordServiceTest, AnOwnIdReplacesTheRecordOfThatId) {
  auto& s = LengthService::GetInstance();
  s.Clear();
  EXPECT_EQ(s.Add({"ab"}), 2);
  EXPECT_EQ(s.Add({"cd"}), 2);
  EXPECT_EQ(s.Count(), 1);
  LengthService::Entry* e = nullptr;
  ASSERT_TRUE(s.TryGet(2, e));
  EXPECT_EQ(e->RecordValue.Text, "cd");
  s.Clear();
}

TEST(RecordServiceTest, VisitsThatRemoveOrAddKeepTheWalkWhole) {
  auto& s = NoteService::GetInstance();
  s.Clear();
  s.visited.clear();
  const int32_t first = s.Add({"self"});
  s.Add({"spawn"});
  const int32_t killer = s.Add({"kill:" + std::to_string(first + 3)});
  s.Add({"victim"});
  s.Add({"last"});
  s.Update();
  // Each present entry once; the removed one not reached; the added one waits.
  EXPECT_EQ(s.visited, (std::vector<std::string>{"self", "spawn", "kill:" + std::to_string(first + 3), "last"}));
  EXPECT_FALSE(s.Contains(first));
  EXPECT_TRUE(s.Contains(killer));
  EXPECT_EQ(s.Count(), 4);  // spawn, kill, last, child
  s.visited.clear();
  s.Remove(killer);
  s.Update();
  EXPECT_EQ(s.visited.size(), 3u);
  EXPECT_EQ(std::count(s.visited.begin(), s.visited.end(), "child"), 1);
  s.Clear();
}

TEST(RecordServiceTest, RemovedEntriesGoBackToThePool) {
  auto& s = NoteService::GetInstance();
  s.Init();
  s.Clear();
  auto& pool = TypePool<NoteService::Entry>::GetInstance();
  const size_t idle = pool.Count();
  const int32_t a = s.Add({"a"});
  EXPECT_EQ(pool.Count(), idle - 1);
  s.Remove(a);
  EXPECT_EQ(pool.Count(), idle);
  s.Add({"self"});
  s.Update();  // removed during the walk: back once the walk ends
  EXPECT_EQ(pool.Count(), idle);
}

TEST_F(FrameClock, DelayedActionsFireOnceTheSummedDeltasExceedTheirDelay) {
  auto& runner = IntTimerService::GetInstance();
  runner.Init();
  runner.Clear();
  std::vector<int> fired;
  runner.Schedule(0.5f, [&](int v) { fired.push_back(v); }, 7);
  runner.Schedule(0.25f, nullptr, 8);
  Frame(0.25);
  runner.Update();
  Frame(0.25);
  runner.Update();  // 0.5 exactly: not yet; the null callback's record is dropped
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(runner.Count(), 1);
  Frame(0.25);
  runner.Update();
  EXPECT_EQ(fired, std::vector<int>{7});
  EXPECT_EQ(runner.Count(), 0);

  // Two arguments.
  auto& pair = IdObjectTimerService::GetInstance();
  pair.Clear();
  auto go = engine::GameObject::Create("arg");
  engine::Ref<engine::Object> seen;
  uint32_t id = 0;
  pair.Schedule(0, [&](uint32_t i, engine::Ref<engine::Object> o) { id = i, seen = o; }, 9u, go);
  Frame(0.1);
  pair.Update();
  EXPECT_EQ(id, 9u);
  EXPECT_EQ(seen, go);
  engine::Object::DestroyImmediate(go);
}

TEST_F(FrameClock, TimersRunAfterTheirDelayCancelAndSurviveAThrowingCallback) {
  auto& timers = TimerService::GetInstance();
  timers.Clear();
  std::vector<int> order;
  timers.Schedule(0.5f, [&] { order.push_back(2); });
  const int32_t cancelled = timers.Schedule(0.1f, [&] { order.push_back(99); });
  timers.Schedule(0.2f, [&] { throw std::runtime_error("boom"); });
  timers.Schedule(0.2f, [&] {
    order.push_back(1);
    timers.Schedule(0, [&] { order.push_back(3); });  // waits for the next update
  });
  EXPECT_EQ(timers.Schedule(1, nullptr), 0);
  timers.Cancel(cancelled);
  timers.Cancel(cancelled);
  testing::LogCapture log;
  Frame(0.3);
  timers.Update();
  EXPECT_EQ(order, (std::vector<int>{1}));
  EXPECT_EQ(log.Errors(), 1u);
  Frame(0.3);
  timers.Update();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(timers.PendingCount(), 0);
}

class Manager final : public BattleSingleton<Manager> {
 public:
  static inline int inits = 0, releases = 0;

 protected:
  void OnInit() override {
    BattleSingleton::OnInit();
    ++inits;
  }
  void OnRelease() override {
    ++releases;
    BattleSingleton::OnRelease();
  }
};

TEST(BattleSingletonTest, RegistersTheFirstComponentUntilItIsDestroyed) {
  Manager::inits = Manager::releases = 0;
  EXPECT_EQ(Manager::GetInstance(), nullptr);
  auto a = engine::GameObject::Create("a");
  auto first = a->AddComponent<Manager>();
  EXPECT_EQ(Manager::GetInstance(), first.get());
  testing::LogCapture log;
  auto b = engine::GameObject::Create("b");
  b->AddComponent<Manager>();
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(Manager::inits, 1);
  engine::Object::DestroyImmediate(b);
  EXPECT_EQ(Manager::GetInstance(), first.get());
  EXPECT_EQ(Manager::releases, 0);
  engine::Object::DestroyImmediate(a);
  EXPECT_EQ(Manager::GetInstance(), nullptr);
  EXPECT_EQ(Manager::releases, 1);
  auto c = engine::GameObject::Create("c");
  auto again = c->AddComponent<Manager>();
  EXPECT_EQ(Manager::GetInstance(), again.get());
  EXPECT_EQ(Manager::inits, 2);
  engine::Object::DestroyImmediate(c);
}

}  // namespace
}  // namespace kestrel
