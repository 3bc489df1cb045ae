#include "script/LuaHost.h"

#include <lua.hpp>
#include <malloc.h>

#include "script/LuaFileSearcher.h"

namespace kestrel::script {
namespace {

// State 0 at creation, 1 after the first step, -1 when finished.
class HostInit final : public engine::IEnumerator {
 public:
  explicit HostInit(LuaHost* host) : host_(host) {}
  bool MoveNext() override {
    if (state_ == 0) {
      state_ = -1;
      host_->CreateEnv();
      current_ = engine::YieldValue();
      state_ = 1;
      return true;
    }
    state_ = -1;
    return false;
  }
  const engine::YieldValue& Current() const override { return current_; }
  void Reset() override { throw engine::NotSupportedError("the script host's init cannot be reset"); }

 private:
  int state_ = 0;
  engine::YieldValue current_;
  LuaHost* host_;
};

}  // namespace

engine::EnumeratorPtr LuaHost::Init() { return std::make_shared<HostInit>(this); }

void LuaHost::CreateEnv() {
  auto env = std::make_unique<LuaEnv>(options_);
  env->AddSearcher(LuaFileSearcher::Load, kGameSearcherPosition);
  env_ = std::move(env);
}

void LuaHost::Release() {
  if (!env_) return;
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
  return env_->DoString(chunk, chunkName, env.IsTable() ? env.AsRef() : LuaRef());
}

std::shared_ptr<LuaTableRef> LuaHost::NewTable() {
  if (!env_) return nullptr;
  return std::make_shared<LuaTableRef>(env_->NewTable());
}

std::shared_ptr<LuaTableRef> LuaHost::GetTable(std::string_view name) {
  if (!env_) return nullptr;
  return std::make_shared<LuaTableRef>(env_->GetGlobal(name));
}

std::shared_ptr<LuaFunctionRef> LuaHost::GetFunction(std::string_view name) {
  if (!env_) return nullptr;
  return std::make_shared<LuaFunctionRef>(env_->GetGlobal(name));
}

}  // namespace kestrel::script
