/*
 * Checks the order in which ModuleManager initialises, updates and releases its modules. Modules
 * are registered with a priority, InitAll returns a coroutine that NestedCoroutine steps, the
 * update passes run in ascending priority and ReleaseAll in descending. Recorders write to one
 * shared trace, so a test can compare the whole sequence of calls. The manager is a singleton that
 * outlives each test, so the fixture empties it before and after.
 */
#include "core/ModuleManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/NestedCoroutine.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::EnumeratorPtr;
using engine::Routine;

// Records every call as "<name>.<hook>" into a shared trace.
class Recorder : public IModule {
 public:
  // The trace is borrowed and must outlive the recorder. With initFrames at 0, Init returns null
  // instead of a coroutine.
  Recorder(std::string name, std::vector<std::string>* trace, int initFrames = 0)
      : name_(std::move(name)), trace_(trace), initFrames_(initFrames) {}

  std::function<void()> onInit;  // runs inside Init, before the coroutine is made

  EnumeratorPtr Init() override {
    Note("Init");
    if (onInit) onInit();
    if (initFrames_ == 0) return nullptr;
    return Body().Share();
  }
  void Release() override { Note("Release"); }
  void EarlyUpdate() override { Note("EarlyUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void FixedUpdate() override { Note("FixedUpdate"); }

 private:
  // Yields null initFrames_ times and then notes its end, so the trace shows when an init finished
  // and not just when it began. It reads the recorder's members while running, so the recorder
  // must stay alive until then.
  Routine Body() {
    for (int i = 0; i < initFrames_; ++i) co_yield nullptr;
    Note("InitDone");
  }
  void Note(const char* hook) { trace_->push_back(name_ + "." + hook); }

  std::string name_;
  std::vector<std::string>* trace_;
  int initFrames_;
};

// f must be set before the first Update, because calling an empty std::function throws.
struct Adder : ModuleBase {
  std::function<void()> f;
  void Update() override { f(); }
};

// Init throws from the call itself, before any coroutine exists. Release throws only on request,
// so that TearDown can normally empty the manager.
struct Failing : ModuleBase {
  bool failRelease = false;
  EnumeratorPtr Init() override { throw std::runtime_error("cannot init"); }
  void Release() override {
    if (failRelease) throw std::runtime_error("cannot release");
  }
};

class ModuleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Manager().ReleaseAll(); }
  void TearDown() override {
    // An observer may capture a test's local variables by reference, and those are gone by now.
    Manager().SetInitObserver(nullptr);
    Manager().ReleaseAll();
  }
  static ModuleManager& Manager() { return ModuleManager::GetInstance(); }

  // Modules outlive TearDown's ReleaseAll.
  template <class T, class... Args>
  T& Own(Args&&... args) {
    auto m = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *m;
    // Moving the pointer does not move the module, so ref stays valid, also when the vector grows
    // later.
    owned.push_back(std::move(m));
    return ref;
  }
  Recorder& Rec(const char* name, int initFrames = 0) { return Own<Recorder>(name, &trace, initFrames); }

  // Runs InitAll one step per frame and returns the number of frames used.
  static int RunInit() {
    NestedCoroutine co(Manager().InitAll(), 1);
    int frames = 0;
    while (co.MoveNext()) ++frames;
    return frames;
  }

  std::vector<std::string> trace;
  std::vector<std::unique_ptr<IModule>> owned;
};

TEST_F(ModuleManagerTest, PassesAscendReleaseDescends) {
  Recorder &a = Rec("105"), &b = Rec("101"), &c = Rec("103");
  // Registered out of order on purpose: the trace must follow the priorities, not the order of
  // these calls.
  Manager().Register(a, 105);
  Manager().Register(b, 101);
  Manager().Register(c, 103);
  RunInit();
  Manager().EarlyUpdateAll();
  Manager().UpdateAll();
  Manager().LateUpdateAll();
  Manager().FixedUpdateAll();
  Manager().ReleaseAll();
  const std::vector<std::string> expected = {
      "101.Init",        "103.Init",        "105.Init",        "101.EarlyUpdate", "103.EarlyUpdate",
      "105.EarlyUpdate", "101.Update",      "103.Update",      "105.Update",      "101.LateUpdate",
      "103.LateUpdate",  "105.LateUpdate",  "101.FixedUpdate", "103.FixedUpdate", "105.FixedUpdate",
      "105.Release",     "103.Release",     "101.Release"};
  EXPECT_EQ(trace, expected);

  // Released: the manager is empty and the passes call nothing.
  trace.clear();
  EXPECT_EQ(Manager().Count(), 0u);
  Manager().UpdateAll();
  Manager().ReleaseAll();
  EXPECT_TRUE(trace.empty());
}

TEST_F(ModuleManagerTest, EachInitEndsBeforeTheNextStartsAndNullInitCostsOneStep) {
  Recorder &slow = Rec("slow", 2), &none = Rec("none"), &last = Rec("last");
  Manager().Register(slow, 1);
  Manager().Register(none, 2);
  Manager().Register(last, 3);
  std::vector<int> initFrame;
  int frame = 0;
  Manager().SetInitObserver([&](int32_t, IModule&) { initFrame.push_back(frame); });
  NestedCoroutine co(Manager().InitAll(), 1);
  while (true) {
    // Raised before the step, so an Init run by the first MoveNext is recorded as frame 1.
    ++frame;
    if (!co.MoveNext()) break;
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"slow.Init", "slow.InitDone", "none.Init", "last.Init"}));
  // slow: Init at 1, two nulls (2, 3), end and pop (4); none at 5; last one step later.
  EXPECT_EQ(initFrame, (std::vector<int>{1, 5, 6}));
}

TEST_F(ModuleManagerTest, DuplicateRegistrationGetsEveryCallTwice) {
  Recorder& m = Rec("m");
  Manager().Register(m, 10);
  // The second registration adds a second entry for the same module, and the manager does not
  // merge them.
  Manager().Register(m, 10);
  RunInit();
  Manager().UpdateAll();
  Manager().ReleaseAll();
  EXPECT_EQ(trace, (std::vector<std::string>{"m.Init", "m.Init", "m.Update", "m.Update", "m.Release", "m.Release"}));
}

TEST_F(ModuleManagerTest, ModuleRegisteredDuringInitIsInitialisedInTheSameRun) {
  Recorder &late = Rec("late", 1), &early = Rec("early", 1), &mid = Rec("mid");
  // Registers from inside Init, while InitAll is still under way. Priority 300 lies behind mid's
  // 200, so late is reached last, and its coroutine is run to the end as well.
  early.onInit = [&] { Manager().Register(late, 300); };
  Manager().Register(early, 100);
  Manager().Register(mid, 200);
  RunInit();
  EXPECT_EQ(trace,
            (std::vector<std::string>{"early.Init", "early.InitDone", "mid.Init", "late.Init", "late.InitDone"}));
}

TEST_F(ModuleManagerTest, ModuleRegisteredDuringAPassIsReachedInThatPass) {
  Recorder &later = Rec("later"), &first = Rec("first");
  bool added = false;
  Manager().Register(first, 1);
  RunInit();
  trace.clear();
  // A hook of `first` registers `later` with a higher priority.
  auto& adder = Own<Adder>();
  adder.f = [&] {
    // The flag keeps a further Update from registering the module again, which would double its
    // calls.
    if (!added) Manager().Register(later, 50);
    added = true;
  };
  // Added after RunInit, so neither this module nor the one it registers has had Init called;
  // UpdateAll calls them all the same.
  Manager().Register(adder, 2);
  Manager().UpdateAll();
  EXPECT_EQ(trace, (std::vector<std::string>{"first.Update", "later.Update"}));
}

TEST_F(ModuleManagerTest, InitErrorEndsTheRunAndReleaseErrorStopsRelease) {
  auto& failing = Own<Failing>();
  Recorder &before = Rec("before"), &after = Rec("after");
  Manager().Register(before, 1);
  Manager().Register(failing, 2);
  Manager().Register(after, 3);
  NestedCoroutine co(Manager().InitAll(), 1);
  EXPECT_THROW(
      {
        while (co.MoveNext()) {
        }
      },
      std::runtime_error);
  // The error leaves through MoveNext, and the module with priority 3 is never initialised.
  EXPECT_EQ(trace, (std::vector<std::string>{"before.Init"}));

  failing.failRelease = true;
  // Release starts at the highest priority: 3 is released, 2 throws and 1 is not reached. All
  // three entries stay registered.
  EXPECT_THROW(Manager().ReleaseAll(), std::runtime_error);
  EXPECT_EQ(trace, (std::vector<std::string>{"before.Init", "after.Release"}));
  EXPECT_EQ(Manager().Count(), 3u);
  // Without this, the ReleaseAll in TearDown would throw as well. That call starts from the top
  // again, so the module with priority 3 is released a second time.
  failing.failRelease = false;
}

// A module keeping two of ModuleBase's empty hooks, overriding one and
// overriding another with a body that starts with the base's empty one.
struct Partial : ModuleBase {
  int updates = 0, lates = 0;
  void Update() override { ++updates; }
  void LateUpdate() override {
    // The override begins just like an empty hook but goes on to count, so treating it as empty
    // would leave lates at 0.
    ModuleBase::LateUpdate();
    ++lates;
  }
};

TEST_F(ModuleManagerTest, EveryOverriddenHookIsCalledAndOnlyTheBasesEmptyOnesAreSkipped) {
  Partial& p = Own<Partial>();
  Recorder& r = Rec("r");
  Manager().Register(p, 1);
  Manager().Register(r, 2);
  for (int frame = 0; frame < 2; ++frame) {
    Manager().EarlyUpdateAll();
    Manager().FixedUpdateAll();
    Manager().UpdateAll();
    Manager().LateUpdateAll();
  }
  EXPECT_EQ(p.updates, 2);
  EXPECT_EQ(p.lates, 2);
  EXPECT_EQ(trace, (std::vector<std::string>{"r.EarlyUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate",
                                             "r.EarlyUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
  ASSERT_EQ(Manager().Count(), 2u);
  // Entries are kept in priority order, so index 1 is the recorder and index 0 the partial module.
  // emptyHooks is a bit mask of the hooks that the passes may skip.
  EXPECT_EQ(Manager().Modules()[1].emptyHooks, 0) << "a module of its own hooks has none skipped";
#if defined(__GNUC__) && !defined(__clang__)
  // The exact mask is checked on GCC alone; elsewhere the call counts and the trace above are the
  // test. Partial leaves two hooks to the base, so two bits are set.
  EXPECT_EQ(Manager().Modules()[0].emptyHooks, ModuleManager::kEarlyUpdate | ModuleManager::kFixedUpdate);
#endif
}

TEST_F(ModuleManagerTest, NullModuleIsRefused) {
  testing::LogCapture cap;
  // Refused with one logged error and no exception, and no entry is added.
  Manager().Register(nullptr, 5);
  EXPECT_EQ(Manager().Count(), 0u);
  EXPECT_EQ(cap.Errors(), 1u);
  // Even with no modules, InitAll takes one counted step before it ends.
  EXPECT_EQ(RunInit(), 1);
}

TEST(ModuleManagerCompareTest, ComparePriority) {
  using E = ModuleManager::Entry;
  // The result is just the sign of the comparison. It uses the priorities alone, so entries
  // without a module will do.
  EXPECT_EQ(ModuleManager::ComparePriority(E{2, nullptr}, E{1, nullptr}), 1);
  EXPECT_EQ(ModuleManager::ComparePriority(E{1, nullptr}, E{2, nullptr}), -1);
  EXPECT_EQ(ModuleManager::ComparePriority(E{-3, nullptr}, E{-3, nullptr}), 0);
}

}  // namespace
}  // namespace kestrel
