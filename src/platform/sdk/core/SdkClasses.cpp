#include "platform/sdk/core/SdkClasses.h"

#include <mutex>

#include "platform/sdk/core/SDKProxy.h"

namespace kestrel::platform::sdk {

namespace {

struct ClassEntry {
  ProxyFactory factory;
  std::map<std::string, ClassOperation> operations;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, ClassEntry> classes;
  bool builtins = false;
};

Registry& Reg() {
  static auto* r = new Registry();
  return *r;
}

// Registers the built-in classes once, outside the lock (they call back in).
void EnsureBuiltins() {
  auto& r = Reg();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.builtins) return;
    r.builtins = true;
  }
  RegisterBuiltinSdkClasses();
}

}  // namespace

void SdkClasses::RegisterFactory(const std::string& className, ProxyFactory factory) {
  EnsureBuiltins();
  auto& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.classes[className].factory = std::move(factory);
}

void SdkClasses::RegisterOperation(const std::string& className, const std::string& operation, ClassOperation op) {
  EnsureBuiltins();
  auto& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.classes[className].operations[operation] = std::move(op);
}

void SdkClasses::RegisterVersion(const std::string& name, const std::string& version) {
  RegisterOperation(VersionMarker(name), kGetVersion,
                    [version](const ClassArgs&) -> std::optional<std::string> { return version; });
}

void SdkClasses::Remove(const std::string& className) {
  EnsureBuiltins();
  auto& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.classes.erase(className);
}

std::unique_ptr<SDKProxy> SdkClasses::Create(const std::string& className) {
  EnsureBuiltins();
  ProxyFactory factory;
  {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.classes.find(className);
    if (it == r.classes.end() || !it->second.factory) return nullptr;
    factory = it->second.factory;
  }
  return factory();
}

bool SdkClasses::Responds(const std::string& className, const std::string& operation) {
  EnsureBuiltins();
  auto& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.classes.find(className);
  return it != r.classes.end() && it->second.operations.count(operation) != 0;
}

std::optional<std::string> SdkClasses::Call(const std::string& className, const std::string& operation,
                                            const ClassArgs& args) {
  EnsureBuiltins();
  ClassOperation op;
  {
    auto& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.classes.find(className);
    if (it == r.classes.end()) return std::nullopt;
    auto o = it->second.operations.find(operation);
    if (o == it->second.operations.end()) return std::nullopt;
    op = o->second;
  }
  return op ? op(args) : std::nullopt;
}

void SdkClasses::ResetToBuiltins() {
  auto& r = Reg();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.classes.clear();
    r.builtins = false;
  }
  EnsureBuiltins();
}

}  // namespace kestrel::platform::sdk
