/*
 * Sends events from C++ and reads back what the script's NotifyWithTable received. The id and the
 * key/value pairs must arrive as fields of one table, in one call per event. A missing environment
 * is reported as an error, while a missing function is passed over silently.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "ScriptTestSupport.h"

namespace kestrel::script {
namespace {

class SendEventTest : public testing::HostCallbacksTest {};

TEST_F(SendEventTest, OneTableWithTheIdAndThePairsInOneCall) {
  // pairs visits keys in no fixed order, so they are sorted before being joined. Fields that were
  // not sent print as "nil".
  Start(R"(
    seen = {}
    function NotifyWithTable(t)
      local keys = {}
      for k in pairs(t) do keys[#keys + 1] = tostring(k) end
      table.sort(keys)
      seen[#seen + 1] = table.concat(keys, ",") .. "|" .. tostring(t.id) .. "|" .. tostring(t.count) .. "|" .. tostring(t.name)
      last = t
    end
  )");
  LuaCallbacks::SendEvent(107, LuaValue("count"), int64_t{3});
  LuaCallbacks::SendEvent(13, LuaValue("count"), 2.5, LuaValue("name"), std::string("ann"));
  // With no pairs the table still comes, holding just the id.
  LuaCallbacks::SendEvent(401);
  auto r = Run("return #seen, seen[1], seen[2], seen[3]");
  ASSERT_EQ(r[0].AsInteger(), 3);
  EXPECT_EQ(r[1].AsString(), "count,id|107|3|nil");
  EXPECT_EQ(r[2].AsString(), "count,id,name|13|2.5|ann");
  EXPECT_EQ(r[3].AsString(), "id|401|nil|nil");
}

TEST_F(SendEventTest, MissingFunctionOrEnvironmentCallsNothing) {
  {
    // Scoped so that this expected error stays out of the second capture, which must remain empty.
    testing::LogCapture log;
    LuaCallbacks::SendEvent(107, LuaValue("count"), 1);  // no environment yet
    EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  }
  Start("x = 1");
  testing::LogCapture log;
  LuaCallbacks::SendEvent(107, LuaValue("count"), 1);  // the scripts define no event function
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::script
