#pragma once
// Which character views the renderer-visibility pass walks, and its detail
// level (0 to 4 keep the per-side view sets). Main thread only.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kestrel::render {

/// A view the visibility pass can hide (the character views implement it).
class IRenderedView {
 public:
  virtual ~IRenderedView() = default;
};

/// A set of views, in insertion order; adding twice keeps one.
class ViewSet {
 public:
  void Add(IRenderedView* view) {
    if (view && !Contains(view)) views_.push_back(view);
  }
  void Remove(IRenderedView* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }
  bool Contains(const IRenderedView* view) const {
    return std::find(views_.begin(), views_.end(), view) != views_.end();
  }
  size_t Count() const { return views_.size(); }
  void Clear() { views_.clear(); }

 private:
  std::vector<IRenderedView*> views_;
};

class RendererVisibility {
 public:
  static int GetDetailLevel() { return DetailLevel(); }
  static void SetDetailLevel(int level) { DetailLevel() = level; }
  /// The active character views.
  static ViewSet& ActiveViews() {
    static auto* set = new ViewSet;  // kept to the end: views leave it from the engine's own teardown
    return *set;
  }

 private:
  static int& DetailLevel() {
    static int level = 0;
    return level;
  }
};

/// Two renderer switches a kill's camera turns on while it looks at the
/// killer and then restores (both on at start).
struct RendererVisibilitySwitches {
  static inline uint8_t First = 1;
  static inline uint8_t Second = 1;
};

}  // namespace kestrel::render
