/*
 * Passes asset requests to the installed source and gives each owner a ledger of its own loads.
 * AssetHolder obtains that ledger through AssetProvider::CreateHolder when it first loads, and the
 * interface defaults here build asynchronous loads from the synchronous ones. Asynchronous results
 * arrive through a request or the main task queue.
 */
#include "session/AssetProvider.h"

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Resources.h"
#include "engine/TaskQueue.h"

namespace kestrel::session {

engine::Ref<engine::Object> AssetProvider::Load(const std::string& name, const std::type_info& type) {
  if (!source_) {
    Log::ErrorConcat(kNoSource, name + " (" + TypeName(type) + ")");
    return nullptr;
  }
  return source_->Load(name, type);
}

bool AssetProvider::IsLoaded(const std::string& name, const std::type_info& type) {
  return source_ && source_->IsLoaded(name, type);
}

engine::Ref<engine::Object> AssetProvider::LoadResource(const std::string& path, const std::type_info& type) {
  if (!source_) {
    Log::ErrorConcat(kNoSource, path + " (" + TypeName(type) + ")");
    return nullptr;
  }
  return source_->LoadResource(path, type);
}

std::shared_ptr<engine::ResourceRequest> AssetProvider::LoadResourceAsync(const std::string& path,
                                                                          const std::type_info& type) {
  if (source_) return source_->LoadResourceAsync(path, type);
  Log::ErrorConcat(kNoSource, path + " (" + TypeName(type) + ")");
  // A request is returned even without a source, so code waiting on it still sees it finish
  // instead of having to handle null.
  auto request = std::make_shared<engine::ResourceRequest>(path);
  engine::ResourceRequest::FinishNextFrame(request, nullptr);
  return request;
}

std::shared_ptr<engine::ResourceRequest> IAssetSource::LoadResourceAsync(const std::string& path,
                                                                         const std::type_info& type) {
  auto request = std::make_shared<engine::ResourceRequest>(path);
  // The load itself runs inside this call and blocks it; only the completion waits for the next
  // frame. A source that can load in the background overrides this.
  engine::ResourceRequest::FinishNextFrame(request, LoadResource(path, type));
  return request;
}

void AssetProvider::Record(const std::string& path, const std::type_info& type, engine::Ref<engine::Object> asset) {
  // Checked before the source, so a null asset is dropped without an error and never reaches the
  // cache.
  if (!asset) return;
  if (!source_) {
    Log::ErrorConcat(kNoSource, path + " (" + TypeName(type) + ")");
    return;
  }
  source_->Record(path, type, std::move(asset));
}

void AssetProvider::Unload(const std::string& path, const std::type_info& type) {
  if (source_) source_->Unload(path, type);
}

std::unique_ptr<IAssetHolder> AssetProvider::CreateHolder() {
  // Silent here; AssetHolder::Ledger logs the failure together with the path that was asked for.
  if (!source_) return nullptr;
  std::unique_ptr<IAssetHolder> holder = source_->CreateHolder();
  if (!holder) Log::Error("asset source keeps no holders");
  return holder;
}

void IAssetHolder::LoadAsync(const std::string& path, const std::type_info& type, LoadedCallback done) {
  engine::Ref<engine::Object> asset = Load(path, type);
  // Posted also when the asset is null, so the callback hears of a failed load too. Without a
  // callback the load is still recorded.
  if (done) engine::TaskQueue::Main().Post([done = std::move(done), asset] { done(asset); });
}

IAssetHolder* AssetHolder::Ledger(const std::string& path, const std::type_info& type) {
  // Tried again on each load while there is no ledger, so an early failure is not remembered, but
  // each such load logs its own error.
  if (!ledger_) ledger_ = AssetProvider::GetInstance().CreateHolder();
  if (!ledger_) Log::ErrorConcat(AssetProvider::kNoSource, path + " (" + TypeName(type) + ")");
  return ledger_.get();
}

engine::Ref<engine::Object> AssetHolder::Load(const std::string& path, const std::type_info& type) {
  IAssetHolder* ledger = Ledger(path, type);
  return ledger ? ledger->Load(path, type) : nullptr;
}

void AssetHolder::LoadAsync(const std::string& path, const std::type_info& type, IAssetHolder::LoadedCallback done) {
  if (IAssetHolder* ledger = Ledger(path, type)) {
    ledger->LoadAsync(path, type, std::move(done));
  } else if (done) {
    // Queued, not called directly, to keep the rule that done never runs inside LoadAsync.
    engine::TaskQueue::Main().Post([done = std::move(done)] { done(nullptr); });
  }
}

void AssetHolder::ReleaseAll() {
  // The next load asks the provider again, so a holder follows a source that was replaced.
  if (ledger_) ledger_->ReleaseAll();
  // Comes after ReleaseAll because IAssetHolder does not promise that destroying a ledger gives
  // its references back. A second call finds no ledger and does nothing.
  ledger_.reset();
}

}  // namespace kestrel::session
