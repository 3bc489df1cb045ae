#include "app/ModuleSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Startup.h"
#include "config/ConfigTables.h"
#include "core/ModuleManager.h"
#include "core/TypeName.h"
#include "engine/Debug.h"

namespace kestrel::app {
namespace {

class ModuleSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { ModuleManager::GetInstance().ReleaseAll(); }
  void TearDown() override {
    ModuleManager::GetInstance().ReleaseAll();
    engine::Debug::SetLogEnabled(true);
  }
};

TEST_F(ModuleSetupTest, GroupsRegisterThePriorityTable) {
  ASSERT_TRUE(engine::Debug::LogEnabled());
  // Flow first: the order of the groups does not matter, priorities do.
  ModuleSetup::RegisterFlow(400);
  ModuleSetup::RegisterConfig(200);
  EXPECT_TRUE(engine::Debug::LogEnabled());
  ModuleSetup::RegisterCore(100);
  EXPECT_FALSE(engine::Debug::LogEnabled());

  std::vector<std::pair<int, std::string>> got;
  for (const auto& e : ModuleManager::GetInstance().Modules()) got.emplace_back(e.priority, TypeName(typeid(*e.module)));
  const std::vector<std::pair<int, std::string>> expected = {
      {101, "kestrel::script::LuaHost"},      {102, "kestrel::render::QualityManager"},
      {103, "kestrel::CallbackScheduler"},    {104, "kestrel::app::BundleCache"},
      {105, "kestrel::app::ResourceManager"}, {106, "kestrel::app::SceneLoader"},
      {201, "kestrel::config::ConfigLoader"}, {400, "kestrel::app::GameFlow"},
      {401, "kestrel::app::GameApp"}};
  EXPECT_EQ(got, expected);
}

TEST_F(ModuleSetupTest, StartupInitialisesEveryModuleThenStartsTheFlow) {
  std::vector<int> inits;
  Startup startup;
  startup.Begin(nullptr, [&](int32_t priority, IModule&) { inits.push_back(priority); });
  int frames = 0;
  while (startup.Frame() == Startup::State::Starting && frames < 1000) ++frames;
  ASSERT_EQ(startup.state(), Startup::State::Running);
  EXPECT_EQ(inits, (std::vector<int>{101, 102, 103, 104, 105, 106, 201, 400, 401}));
  EXPECT_EQ(config::ConfigTables::LoadCount(), 1u);
  EXPECT_TRUE(GameApp::GetInstance().Bootstrapped());
  startup.Frame();
  startup.LateFrame();
  startup.FixedFrame();
  startup.Shutdown();
  EXPECT_EQ(ModuleManager::GetInstance().Count(), 0u);
  EXPECT_FALSE(GameApp::GetInstance().Bootstrapped());
}

// Counts its hooks and notes whether any ran while some module was still initialising.
struct Probe : ModuleBase {
  int initFrames = 0;
  int* pendingInits = nullptr;
  bool hookDuringInit = false;
  int updates = 0, lates = 0, fixeds = 0;
  bool failInit = false;

  engine::EnumeratorPtr Init() override {
    if (failInit) throw std::runtime_error("probe cannot start");
    ++*pendingInits;
    return Body().Share();
  }
  engine::Routine Body() {
    for (int i = 0; i < initFrames; ++i) co_yield nullptr;
    --*pendingInits;
  }
  void Check() {
    if (*pendingInits != 0) hookDuringInit = true;
  }
  void EarlyUpdate() override { Check(); }
  void Update() override {
    Check();
    ++updates;
  }
  void LateUpdate() override {
    Check();
    ++lates;
  }
  void FixedUpdate() override {
    Check();
    ++fixeds;
  }
};

TEST_F(ModuleSetupTest, NoHookRunsBeforeEveryInitHasEnded) {
  int pending = 0;
  Probe fast, slow;
  fast.pendingInits = slow.pendingInits = &pending;
  slow.initFrames = 4;
  Startup startup;
  startup.Begin([&] {
    ModuleManager::GetInstance().Register(fast, 1);
    ModuleManager::GetInstance().Register(slow, 2);
  });
  // The host drives every kind of frame from the start.
  for (int i = 0; i < 20; ++i) {
    startup.Frame();
    startup.LateFrame();
    startup.FixedFrame();
  }
  EXPECT_TRUE(startup.Running());
  EXPECT_FALSE(fast.hookDuringInit);
  EXPECT_FALSE(slow.hookDuringInit);
  EXPECT_GT(fast.updates, 0);
  EXPECT_EQ(fast.updates, 20 - startup.StartupFrames());
  EXPECT_EQ(fast.lates, fast.updates);
  EXPECT_EQ(fast.fixeds, fast.updates);
  startup.Shutdown();
}

TEST_F(ModuleSetupTest, InitErrorStopsTheStartupForGood) {
  int pending = 0;
  Probe first, broken, never;
  first.pendingInits = broken.pendingInits = never.pendingInits = &pending;
  broken.failInit = true;
  bool neverInitialised = true;
  Startup startup;
  startup.Begin(
      [&] {
        ModuleManager::GetInstance().Register(first, 1);
        ModuleManager::GetInstance().Register(broken, 2);
        ModuleManager::GetInstance().Register(never, 3);
      },
      [&](int32_t priority, IModule&) {
        if (priority == 3) neverInitialised = false;
      });
  for (int i = 0; i < 10; ++i) startup.Frame();
  EXPECT_EQ(startup.state(), Startup::State::Failed);
  EXPECT_TRUE(neverInitialised);
  EXPECT_EQ(first.updates, 0);
  startup.Shutdown();
}

}  // namespace
}  // namespace kestrel::app
