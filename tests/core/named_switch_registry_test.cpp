#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NamedSwitchRegistry.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(NamedSwitchRegistryTest, MakingANameCurrentSwitchesTheOldOffAndTheNewOn) {
  NamedSwitchRegistry& registry = *NamedSwitchRegistry::Create();
  std::vector<std::string> told;
  auto record = [&](const std::string& name) {
    return [&told, name](bool on) { told.push_back(name + (on ? "+" : "-")); };
  };
  registry.Register("a", record("a"));
  registry.Register("b", record("b"));
  registry.SetCurrent("a");
  registry.SetCurrent("a");
  registry.SetCurrent("b");
  registry.SetCurrent("none");  // no callback: nothing, no error
  registry.SetCurrent("");
  registry.SetCurrent("b");
  EXPECT_EQ(told, (std::vector<std::string>{"a+", "a-", "b+", "b-", "b+"}));

  // A later registration replaces, Unregister removes, a missing callback is refused.
  registry.Register("b", record("B"));
  registry.Notify("b", false);
  registry.Unregister("b");
  registry.Unregister("b");
  registry.Notify("b", true);
  testing::LogCapture log;
  registry.Register("c", nullptr);
  registry.Notify("c", true);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(told.back(), "B-");
  EXPECT_EQ(told.size(), 6u);
}

TEST(NamedSwitchRegistryTest, ALaterRegistryBecomesTheInstance) {
  auto first = NamedSwitchRegistry::Create();
  EXPECT_EQ(&NamedSwitchRegistry::GetInstance(), first.get());
  first->SetCurrent("x");
  auto second = NamedSwitchRegistry::Create();
  EXPECT_EQ(&NamedSwitchRegistry::GetInstance(), second.get());
  EXPECT_EQ(second->GetCurrent(), "");
  EXPECT_EQ(first->GetCurrent(), "x");
}

}  // namespace
}  // namespace kestrel
