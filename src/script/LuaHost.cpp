/*
 * Owns the one script environment and tests env_ in each service, so calls before creation or
 * after Release give empty results instead of failing.
 */
#include "script/LuaHost.h"

#include <lua.hpp>
#include <malloc.h>

#include "core/StepOnceInit.h"
#include "script/LuaFileSearcher.h"

namespace kestrel::script {

// This only builds the coroutine; options set before its first step still reach the environment.
engine::EnumeratorPtr LuaHost::Init() {
  return std::make_shared<StepOnceInit>([this] { CreateEnv(); }, "the script host's init cannot be reset");
}

void LuaHost::CreateEnv() {
  // The environment is built in a local and stored only after the searcher is added, so an
  // exception on the way leaves env_ as it was.
  auto env = std::make_unique<LuaEnv>(options_);
  env->AddSearcher(LuaFileSearcher::Load, kGameSearcherPosition);
  env_ = std::move(env);
}

void LuaHost::Release() {
  if (!env_) return;
  // This last tick returns references still queued for release while the script heap exists.
  env_->Tick();
  env_->Dispose();
  env_.reset();
  // The closest thing to a full collection of the game's own heap.
  malloc_trim(0);
}

void LuaHost::Update() {
  if (env_) env_->Tick();
}

LuaArgs LuaHost::DoString(std::string_view chunk, const std::string& chunkName, const ILuaTable* env) {
  if (!env_) return {};
  return env_->DoString(chunk, chunkName, env ? env->RawTable() : LuaRef());
}

LuaArgs LuaHost::DoString(std::string_view chunk, const std::string& chunkName, const LuaValue& env) {
  if (!env_) return {};
  // IsTable is tested first because AsRef throws on a value that is not a reference.
  return env_->DoString(chunk, chunkName, env.IsTable() ? env.AsRef() : LuaRef());
}

std::shared_ptr<LuaTableRef> LuaHost::NewTable() {
  if (!env_) return nullptr;
  return std::make_shared<LuaTableRef>(env_->NewTable());
}

std::shared_ptr<LuaTableRef> LuaHost::GetTable(std::string_view name) {
  if (!env_) return nullptr;
  // The pointer is non-null even for a missing global, so callers must also test IsNull on the
  // result.
  return std::make_shared<LuaTableRef>(env_->GetGlobal(name));
}

std::shared_ptr<LuaFunctionRef> LuaHost::GetFunction(std::string_view name) {
  if (!env_) return nullptr;
  return std::make_shared<LuaFunctionRef>(env_->GetGlobal(name));
}

}  // namespace kestrel::script
