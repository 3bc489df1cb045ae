#pragma once
// An asset source over a table of objects by path, for the session's asset
// provider: every load is counted, and the holders it makes count what they
// hold and give back.
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/Object.h"
#include "session/AssetProvider.h"

namespace kestrel::testing {

class AssetTableSource final : public session::IAssetSource {
 public:
  std::map<std::string, engine::Ref<engine::Object>> assets;
  int loads = 0, released = 0;

  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info& type) override {
    return LoadResource(name, type);
  }
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string& path, const std::type_info&) override {
    ++loads;
    auto it = assets.find(path);
    return it == assets.end() ? engine::Ref<engine::Object>() : it->second;
  }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
  std::unique_ptr<session::IAssetHolder> CreateHolder() override { return std::make_unique<Ledger>(this); }

 private:
  class Ledger final : public session::IAssetHolder {
   public:
    explicit Ledger(AssetTableSource* s) : source_(s) {}
    engine::Ref<engine::Object> Load(const std::string& path, const std::type_info& type) override {
      ++count_;
      return source_->LoadResource(path, type);
    }
    bool Has(const std::string&, const std::type_info&) const override { return count_ > 0; }
    void ReleaseAll() override {
      source_->released += count_;
      count_ = 0;
    }
    int Count() const override { return count_; }

   private:
    AssetTableSource* source_;
    int count_ = 0;
  };
};

}  // namespace kestrel::testing
