#include "app/boot/MemoryOverlay.h"

#include <cstdint>
#include <functional>
#include <memory>

#include "core/Log.h"
#include "engine/Debug.h"
#include "engine/Profiler.h"
#include "engine/Resources.h"
#include "engine/Transform.h"

namespace kestrel::app {

namespace {

using Updater = std::function<void(std::string&)>;

Updater MakeUpdater(int64_t (*reading)()) {
  return [reading](std::string& value) { value = MemoryOverlay::FormatMegabytes(reading()); };
}

// Made once and shared by every overlay.
struct SharedActions {
  Updater updaters[5] = {MakeUpdater(&engine::Profiler::GetTotalReservedMemory),
                         MakeUpdater(&engine::Profiler::GetTotalAllocatedMemory),
                         MakeUpdater(&engine::Profiler::GetTotalUnusedReservedMemory),
                         MakeUpdater(&engine::Profiler::GetManagedHeapSize),
                         MakeUpdater(&engine::Profiler::GetManagedHeapUsed)};
  std::function<void()> unload = [] { engine::Resources::UnloadUnusedAssets(); };
  static const SharedActions& Get() {
    static const SharedActions actions;
    return actions;
  }
};

constexpr const char* kLabels[5] = {"Reserved", "Allocated", "Unused reserved", "Managed heap", "Managed used"};

void LogMemory() {
  engine::Debug::Log("memory: reserved " + MemoryOverlay::FormatMegabytes(engine::Profiler::GetTotalReservedMemory()) +
                     ", allocated " + MemoryOverlay::FormatMegabytes(engine::Profiler::GetTotalAllocatedMemory()) +
                     ", managed " + MemoryOverlay::FormatMegabytes(engine::Profiler::GetManagedHeapUsed()));
}

}  // namespace

std::string MemoryOverlay::FormatMegabytes(long long bytes) { return std::to_string(bytes / 1000000) + kUnit; }

void MemoryOverlay::Start() {
  auto find = [this](const char* path) { return transform()->Find(path); };
  if (auto t = find(kInfoPath)) infoPanel_ = t->gameObject()->GetComponent<util::DebugInfoPanel>();
  if (auto t = find(kButtonPath)) buttonPanel_ = t->gameObject()->GetComponent<util::DebugButtonList>();
  const SharedActions& shared = SharedActions::Get();
  if (infoPanel_) {
    for (int i = 0; i < 5; ++i) infoPanel_->AddRow(kLabels[i], "", shared.updaters[i]);
  } else {
    Log::Error(std::string("memory overlay: no info panel under ") + kInfoPath);
  }
  if (buttonPanel_) {
    buttonPanel_->AddButton(kUnloadCaption, shared.unload);
    buttonPanel_->AddButton(kLogCaption, &LogMemory);
  } else {
    Log::Error(std::string("memory overlay: no button list under ") + kButtonPath);
  }
}

namespace {

// The other platform's class handle, looked up once by name; this platform has none.
struct PlatformClass {
  explicit PlatformClass(const char* name) : name(name) {}
  void* RawHandle() const { return nullptr; }
  const char* name;
};

const PlatformClass& Platform() {
  static const PlatformClass platformClass(PlatformInfoProvider::kClassName);
  return platformClass;
}

std::unique_ptr<IPlatformInfo>& Instance() {
  static std::unique_ptr<IPlatformInfo> instance;
  return instance;
}

}  // namespace

bool PlatformInfoProvider::IsSupported() { return Platform().RawHandle() != nullptr; }

IPlatformInfo* PlatformInfoProvider::GetInstance() {
  // A supported platform would make its provider here; this one never is.
  if (!Instance() && !IsSupported()) return nullptr;
  return Instance().get();
}

engine::Routine PlatformInfoProvider::RunRequest() {
  if (!IsSupported()) {
    Log::Error(kUnsupportedText);
    co_return;
  }
  IPlatformInfo* info = GetInstance();
  if (info == nullptr) co_return;
  info->Request(kRequestText);
  if (info->GetResultA().empty()) {
    Log::Error(kNoResultText);
  } else {
    std::string result = info->GetResult();
    (void)info->GetResultB();
    if (result.empty()) info->Start();
  }
  co_yield nullptr;
  while (info->GetResult().empty()) co_yield nullptr;
}

}  // namespace kestrel::app
