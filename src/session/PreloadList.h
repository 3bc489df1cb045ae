#pragma once
// Assets to preload, at most one request per (name, type). Requests are
// appended by PreloadList::Request<T> and loaded later by LoadPending, which
// hands what it found to the asset provider.

#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "session/AssetProvider.h"

namespace kestrel::session {

class PreloadRequest {
 public:
  PreloadRequest(std::string path, int argument) : path_(std::move(path)), argument_(argument) {}
  virtual ~PreloadRequest() = default;

  const std::string& GetPath() const { return path_; }
  int GetArgument() const { return argument_; }
  bool IsDone() const { return done_; }
  float GetProgress() const { return progress_; }

  virtual const std::type_info& GetAssetType() const = 0;
  /// What a message names the request by.
  virtual std::string Describe() const;
  virtual void Load() = 0;

 protected:
  void Finish() {
    done_ = true;
    progress_ = 1.0f;
  }

 private:
  std::string path_;
  int argument_;
  bool done_ = false;
  float progress_ = 0.0f;
};

/// Loads a T by path through the provider's resources and records it there.
template <class T>
class AssetPreloadRequest final : public PreloadRequest {
 public:
  static constexpr const char* kMissingNotice = "preload found no asset: ";

  AssetPreloadRequest(std::string path, int argument) : PreloadRequest(std::move(path), argument) {}
  const std::type_info& GetAssetType() const override { return typeid(T); }

  void Load() override {
    AssetProvider& provider = AssetProvider::GetInstance();
    engine::Ref<T> asset = provider.LoadResource<T>(GetPath());
    Finish();
    if (asset) {
      provider.Record(GetPath(), typeid(T), asset);
    } else {
      Log::Notice(kMissingNotice + GetPath() + " (" + Describe() + ")");
    }
  }
};

class PreloadList {
 public:
  /// Whether a request for (name, type) is in the list.
  bool Contains(const std::string& name, const std::type_info& type) const {
    return keys_.count({name, std::type_index(type)}) != 0;
  }
  /// Appends the request and enters it under its (path, type); a null request is ignored.
  void Add(std::unique_ptr<PreloadRequest> request);

  /// Appends a request for a T unless the name is empty, the list holds one
  /// for (name, T) already or the provider has the asset loaded.
  template <class T>
  static void Request(const std::string& name, PreloadList& list, int argument) {
    if (name.empty() || list.Contains(name, typeid(T)) || AssetProvider::GetInstance().IsLoaded<T>(name)) return;
    list.Add(std::make_unique<AssetPreloadRequest<T>>(name, argument));
  }

  /// Loads every request not done yet, in list order.
  void LoadPending();
  int GetCount() const { return static_cast<int>(requests_.size()); }
  const PreloadRequest& At(int index) const { return *requests_.at(static_cast<size_t>(index)); }
  /// Done requests over all requests; 1 for an empty list.
  float GetProgress() const;
  void Clear() {
    requests_.clear();
    keys_.clear();
  }

 private:
  std::vector<std::unique_ptr<PreloadRequest>> requests_;
  std::set<std::pair<std::string, std::type_index>> keys_;
};

/// Preloads the assets that config rows name, all under one folder.
class ConfigAssetPreloader {
 public:
  static constexpr const char* kFolderPrefix = "battle/";

  template <class T>
  static void RequestPrefixed(const std::string& name, PreloadList& list) {
    if (name.empty()) return;
    PreloadList::Request<T>(kFolderPrefix + name, list, 1);
  }
};

}  // namespace kestrel::session
