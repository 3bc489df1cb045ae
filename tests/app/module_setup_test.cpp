/*
 * Registers the module groups in an order unlike their priorities and checks that the manager
 * lists the modules by ascending priority, and that only the core group turns logging off. The
 * manager and the log switch outlive a single test, so the fixture empties the manager before and
 * after and turns logging on again.
 */
#include "app/ModuleSetup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // Dereferencing the module makes typeid report its concrete class, not the type the manager
  // stores it as.
  for (const auto& e : ModuleManager::GetInstance().Modules()) got.emplace_back(e.priority, TypeName(typeid(*e.module)));
  const std::vector<std::pair<int, std::string>> expected = {
      {101, "kestrel::script::LuaHost"},      {102, "kestrel::render::QualityManager"},
      {103, "kestrel::CallbackScheduler"},    {104, "kestrel::app::BundleCache"},
      {105, "kestrel::app::ResourceManager"}, {106, "kestrel::app::SceneLoader"},
      {201, "kestrel::config::ConfigLoader"}, {400, "kestrel::app::GameFlow"},
      {401, "kestrel::app::GameApp"}};
  // Compares order as well as content. Numbering differs by group: base 100 starts at 101, while
  // base 400 starts at 400.
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace kestrel::app
