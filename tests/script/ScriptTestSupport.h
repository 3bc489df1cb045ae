#pragma once
// Helpers the script tests share.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/LuaCallbacks.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"

namespace kestrel::testing {

/// The message of the script error `run` throws, or "(no error)".
inline std::string LuaErrorOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const script::LuaError& e) {
    return e.what();
  }
  return "(no error)";
}

/// The shared host started with a boot chunk, then the callbacks bound to it.
class HostCallbacksTest : public ::testing::Test {
 protected:
  void Start(const std::string& code) {
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    script::LuaHost::GetInstance().DoString(code, "=boot");
    script::LuaCallbacks::Init();
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=check"); }
  void TearDown() override { script::LuaHost::GetInstance().Release(); }
};

}  // namespace kestrel::testing
