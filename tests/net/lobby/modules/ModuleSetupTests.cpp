/*
 * Registers the network group at base 300 and checks that four modules appear at offsets 0, 1, 2
 * and 6, the first three being the shared singletons.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ModuleSetup.h"
#include "core/ModuleManager.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::net {
namespace {

TEST(NetworkModuleGroup, RegistersAt300301302And306) {
  ModuleManager& manager = ModuleManager::GetInstance();
  const size_t before = manager.Count();
  app::ModuleSetup::RegisterNetwork(300);
  std::vector<int> priorities;
  for (const auto& e : manager.Modules()) priorities.push_back(e.priority);
  ASSERT_EQ(manager.Count(), before + 4);
  // The comparison covers the manager's whole list, so it needs a manager that held no modules
  // before this test.
  EXPECT_EQ(priorities, (std::vector<int>{300, 301, 302, 306}));
  EXPECT_EQ(manager.Modules()[0].module, &ConnectionHolder::GetInstance());
  EXPECT_EQ(manager.Modules()[1].module, &LobbyConnectionManager::GetInstance());
  EXPECT_EQ(manager.Modules()[2].module, &NetworkManager::GetInstance());
}

}  // namespace
}  // namespace kestrel::net
