#pragma once
// A short stack of hint entries inside one view: each Show builds one group
// with an entry per hint id (an instance of the row's prefab showing the
// row's text), stacked downwards 50 units apart. Entry instances are pooled
// per prefab path and groups are pooled too, and the usual rows are made up
// front, so a warm feed creates nothing. When a group leaves, the rest slide
// up. The owning view enables it, calls Tick each frame and Dispose before it
// is destroyed. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "session/AssetProvider.h"
#include "ui/panels/hints/HintPool.h"

namespace kestrel::config {
class HintRow;
}

namespace kestrel::ui {

class HintFeed;

class HintFeedGroup {
 public:
  static constexpr float kSpacing = 50;
  static constexpr const char* kShowState = "Show";
  static constexpr const char* kHideState = "Hide";

  /// Entries top first, placed 50 apart; shown until replaced.
  void Fill(const std::vector<engine::Ref<engine::GameObject>>& instances, HintFeed* owner);
  engine::Vector3 GetTop() const;
  /// Where a group below this one starts.
  engine::Vector3 GetNextAnchor() const;
  void MoveBy(engine::Vector3 delta);
  /// True once finished.
  bool Tick(float dt);
  /// Back to the owner's pools, or destroyed without an owner.
  void Release();
  void Reset();

  float duration() const { return duration_; }
  void SetDuration(float seconds) { duration_ = seconds; }
  float elapsed() const { return elapsed_; }
  int state() const { return state_; }
  float height() const { return height_; }
  bool recycled() const { return recycled_; }
  void SetRecycled(bool on) { recycled_ = on; }
  void SetState(int state) { state_ = state; }
  const std::vector<engine::Ref<engine::GameObject>>& instances() const { return instances_; }
  const std::map<std::string, std::vector<engine::Ref<engine::GameObject>>, std::less<>>& registry() const {
    return registry_;
  }

 private:
  void Play(const char* state);
  float duration_ = 0;
  float elapsed_ = 0;
  int state_ = 0;
  std::vector<engine::Ref<engine::GameObject>> instances_;
  std::vector<engine::Ref<engine::Transform>> transforms_;
  float height_ = 0;
  HintFeed* owner_ = nullptr;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>, std::less<>> registry_;
  bool recycled_ = false;
};

class HintFeed {
 public:
  static constexpr const char* kContent = "Content";
  static constexpr const char* kText = "Text";
  /// Rows made up front and how many instances of each.
  static const std::vector<std::pair<int, int>>& PrewarmTable();

  /// Over the root's "Content" child; makes the pre-warm instances.
  explicit HintFeed(engine::Ref<engine::Transform> root);
  HintFeed(const HintFeed&) = delete;
  HintFeed& operator=(const HintFeed&) = delete;

  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool IsEnabled() const { return enabled_; }
  /// One group for the ids (replacing what is shown); an empty list keeps
  /// what is shown, a disabled feed only clears. Ids without a row are skipped with a log.
  void Show(const std::vector<int>& ids);
  void Clear();
  void Tick();
  void Tick(float dt);
  void Dispose();

  engine::Ref<engine::GameObject> GetInstance(const config::HintRow& row, const engine::Ref<engine::Transform>& parent);
  void ReturnInstance(const std::string& path, const engine::Ref<engine::GameObject>& instance);
  void SetEntryText(const config::HintRow& row, const engine::Ref<engine::GameObject>& instance);
  void Recycle(HintFeedGroup& group);

  void SetSlideSpeed(float speed) { slideSpeed_ = speed; }
  float slideSpeed() const { return slideSpeed_; }
  bool slideDone() const { return slideDone_; }
  engine::Vector3 slideCurrent() const { return slideCurrent_; }
  const std::vector<HintFeedGroup*>& activeGroups() const { return activeGroups_; }
  size_t IdleInstances(const std::string& path) const;
  size_t IdleGroups() const { return groupPool_.size(); }
  const engine::Ref<engine::RectTransform>& content() const { return content_; }

 private:
  engine::Ref<engine::GameObject> MakeInstance(const std::string& path);

  session::AssetHolder assets_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::RectTransform> content_;
  std::vector<HintFeedGroup*> activeGroups_;
  std::vector<HintFeedGroup*> tickGroups_;
  std::map<std::string, HintQueue<engine::Ref<engine::GameObject>>, std::less<>> instancePools_;
  HintQueue<HintFeedGroup*> groupPool_;
  std::vector<std::unique_ptr<HintFeedGroup>> groups_;  // every group made, pooled or shown
  std::vector<engine::Ref<engine::GameObject>> scratch_;
  bool enabled_ = false;
  bool dirty_ = false;
  engine::Vector3 slideTarget_;
  engine::Vector3 slideCurrent_;
  float slideSpeed_ = 5.0f;
  bool slideDone_ = true;
};

}  // namespace kestrel::ui
