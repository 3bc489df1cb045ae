/*
 * Connects the native SDK bridge to the Lua environment and reads texts back from the scripts' SDK
 * table. Attach has to succeed first, since it fills the bridge, environment and table; until then
 * the text getters answer with an empty string. Both getters go through CallText, which turns the
 * first Lua result into text with TextOf.
 */
#include "platform/sdk/SdkBridgeModule.h"

#include <cmath>

#include "core/Log.h"
#include "core/StepOnceInit.h"
#include "platform/sdk/core/SdkBridge.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"

namespace kestrel::platform {

namespace {

std::string TextOf(const script::LuaValue& v) {
  if (v.IsString()) return v.AsString();
  if (v.IsInteger()) return std::to_string(v.AsInteger());
  if (v.IsNumber()) {
    double d = v.AsNumber();
    // Whole floats print without a fraction: 42.0 gives "42", while 0.5 goes on to the 17-digit
    // format and gives "0.5". The finite and size tests keep the cast to int64_t in range.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<int64_t>(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    return buf;
  }
  if (v.IsBoolean()) return v.AsBoolean() ? "True" : "False";
  return v.Describe();
}

}  // namespace

// Defined here because the header only forward-declares SdkBridge, and unique_ptr needs the
// complete type to destroy it.
SdkBridgeModule::SdkBridgeModule() = default;
SdkBridgeModule::~SdkBridgeModule() = default;

engine::EnumeratorPtr SdkBridgeModule::Init() {
  return std::make_shared<StepOnceInit>([this] { Attach(); }, "the SDK bridge's init cannot be reset");
}

void SdkBridgeModule::Attach() {
  bridge_ = std::make_unique<sdk::SdkBridge>();
  bridge_->SetBinding(std::make_unique<sdk::NativeSdkBinding>());
  env_ = script::LuaHost::GetInstance().GetEnv();
  if (!env_) throw script::NullReferenceError("the SDK bridge needs the script environment");
  bridge_->Attach(*env_);
  sdkTable_ = script::LuaHost::GetInstance().GetTable(sdk::kSdkTableName);
  if (sdkTable_ && sdkTable_->IsNull()) sdkTable_.reset();
}

std::string SdkBridgeModule::GetScriptText() { return CallText(sdk::kScriptTextFunction); }
std::string SdkBridgeModule::GetScriptText2() { return CallText(sdk::kScriptTextFunction2); }

std::string SdkBridgeModule::CallText(const char* function) {
  if (!sdkTable_ || sdkTable_->IsNull()) return {};
  auto fn = sdkTable_->GetFunction(function);
  if (!fn || fn->IsNull()) return {};
  // Passes the table itself as the first argument, as a Lua colon call does with self.
  script::LuaArgs results = fn->Call({script::LuaValue(sdkTable_->RawTable())});
  if (results.empty() || results.front().IsNil()) {
    // A text function that returns nothing must not fail its caller (the sign-in report).
    Log::Error(kNoResultLine);
    return {};
  }
  return TextOf(results.front());
}

}  // namespace kestrel::platform
