#pragma once
// A reference to an asset loaded by path that also keeps the asset through the
// unload of unused assets between battles. For assets that no scene and no
// other asset refers to, which a long-lived asset needs again in the next battle.

#include <cstddef>
#include <utility>

#include "engine/Object.h"
#include "engine/Resources.h"

namespace kestrel::render {

template <class T>
class HeldAsset {
 public:
  HeldAsset() = default;
  HeldAsset(std::nullptr_t) {}                                   // NOLINT: a drop-in for a handle
  HeldAsset(engine::Ref<T> asset) { *this = std::move(asset); }  // NOLINT: a drop-in for a handle
  HeldAsset& operator=(engine::Ref<T> asset) {
    ref_ = std::move(asset);
    hold_ = engine::Ref<engine::Object>(ref_);
    return *this;
  }
  HeldAsset& operator=(std::nullptr_t) { return *this = engine::Ref<T>(); }

  T* get() const { return ref_.get(); }
  T* operator->() const { return ref_.operator->(); }
  explicit operator bool() const { return static_cast<bool>(ref_); }
  operator const engine::Ref<T>&() const { return ref_; }  // NOLINT: read where a handle is
  const engine::Ref<T>& ref() const { return ref_; }

  friend bool operator==(const HeldAsset& a, const HeldAsset& b) { return a.ref_ == b.ref_; }
  friend bool operator==(const HeldAsset& a, const engine::Ref<T>& b) { return a.ref_ == b; }

 private:
  engine::Ref<T> ref_;
  engine::AssetHold hold_;
};

}  // namespace kestrel::render
