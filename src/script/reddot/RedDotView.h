#pragma once
// Red-dot views: small objects (not components) that show one tree path on
// an interface element. A view loads its marker prefab under a parent (the
// load completes in a later frame) or takes a transform the caller has, then
// follows its path; while any of its suppressing paths is marked, its own
// mark is hidden. The tree's subscriptions hold the view: one dropped without
// Release stays alive, and is never freed, while it is subscribed.
//
// Kinds for the factories: 1 a mark view, 2 a count view, anything else the
// flag indicator. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "script/reddot/RedDotTree.h"
#include "session/AssetProvider.h"

namespace kestrel::script {

class RedDotView : public std::enable_shared_from_this<RedDotView> {
 public:
  static constexpr int kMarkKind = 1;
  static constexpr int kCountKind = 2;

  virtual ~RedDotView() = default;

  /// Builds the kind's view and starts loading its prefab under `parent`.
  static std::shared_ptr<RedDotView> Create(int kind, const engine::Ref<engine::Transform>& parent);
  /// Builds the kind's view on a marker the caller has; it is never moved or scaled.
  static std::shared_ptr<RedDotView> CreateOn(int kind, const engine::Ref<engine::Transform>& marker);
  static std::shared_ptr<RedDotView> CreateByKind(int kind);

  /// Drives the view without a path.
  virtual void SetValue(bool marked, int32_t count);
  /// Follows the path (subscribing again even for the same one) and refreshes.
  virtual void SetKey(const std::string& path);
  virtual void ClearKey();
  virtual void AddKey(const std::string& path);
  virtual void RemoveKey(const std::string& path);
  virtual void ClearKeys();
  /// Unsubscribes everything and forgets the marker (which stays); a late load is dropped.
  virtual void Release();
  virtual void Init(const engine::Ref<engine::Transform>& parent);
  virtual void Refresh();
  virtual void ResetValue();
  virtual void OnKeyAdded() { RefreshSuppression(); }
  virtual void OnKeyRemoved() { RefreshSuppression(); }
  virtual void OnKeyState(RedDotState state);
  virtual void OnSuppressorState(RedDotState state) {
    (void)state;
    RefreshSuppression();
  }
  virtual void RefreshSuppression();
  virtual bool AnyKeyMarked() const;
  virtual std::string GetPrefabPath() const = 0;
  virtual void Apply(RedDotState state) = 0;
  virtual void SetInstance(const engine::Ref<engine::Transform>& instance);
  virtual void OnInstanceReady() { Fit(); }

  const std::string& Key() const { return key_; }
  const std::vector<std::string>& Keys() const { return keys_; }
  bool Suppressed() const { return suppressed_; }
  bool Released() const { return released_; }
  RedDotState Value() const { return value_; }
  const engine::Ref<engine::Transform>& Instance() const { return instance_; }
  bool KeepLayout() const { return keepLayout_; }

 protected:
  RedDotView() = default;
  /// Places the marker under the parent, at rest, scaled to fill it (unless the layout is kept).
  void Fit();
  /// Shows the marker exactly when marked and not suppressed.
  void ShowMarker(RedDotState state);

  engine::Ref<engine::Transform> parent_;
  engine::Ref<engine::Transform> instance_;
  bool released_ = false;
  std::string key_;
  std::vector<std::string> keys_;
  bool suppressed_ = false;
  RedDotState value_;
  bool keepLayout_ = false;
  session::AssetHolder holder_;

 private:
  const RedDotTree::Listener& KeyListener();
  const RedDotTree::Listener& SuppressorListener();
  void DropListenersWhenIdle();
  RedDotTree::Listener keyListener_, suppressorListener_;
};

class RedDotMarkView : public RedDotView {
 public:
  static constexpr const char* kPrefabPath = "ui/reddot/MarkDot";
  std::string GetPrefabPath() const override { return kPrefabPath; }
  void Apply(RedDotState state) override { ShowMarker(state); }
};

class RedDotCountView : public RedDotView {
 public:
  static constexpr const char* kPrefabPath = "ui/reddot/CountDot";
  static constexpr const char* kCountChild = "Count";
  static constexpr const char* kOverflowText = "99+";
  static constexpr int32_t kMaxShown = 99;

  std::string GetPrefabPath() const override { return kPrefabPath; }
  void OnInstanceReady() override;
  void Apply(RedDotState state) override;
  void Release() override;
  const engine::Ref<engine::Text>& CountText() const { return countText_; }

 private:
  engine::Ref<engine::Text> countText_;
};

/// The mark view of every other kind, with a prefab of its own: shown
/// exactly when its keys are marked and it is not suppressed. It counts its
/// refreshes.
class FlagIndicator : public RedDotView {
 public:
  static constexpr const char* kPrefabPath = "ui/reddot/FlagDot";
  std::string GetPrefabPath() const override { return kPrefabPath; }
  void Apply(RedDotState state) override {
    ++applied_;
    ShowMarker(state);
  }
  int AppliedCount() const { return applied_; }

 private:
  int applied_ = 0;
};

}  // namespace kestrel::script
