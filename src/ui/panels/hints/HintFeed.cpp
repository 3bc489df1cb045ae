/*
 * Shows a list of hints as a vertical stack under the "Content" child. Show clears the current
 * stack, takes an instance per row from the pools or makes one, and bundles them into a group;
 * Tick then advances the group's animation states and slides the stack towards its target. Groups
 * are owned by groups_, while the pooled, active and tick lists hold plain pointers to them.
 * Changes go to activeGroups_ and set dirty_, and the next Tick copies them into tickGroups_, the
 * list it walks.
 */
#include "ui/panels/hints/HintFeed.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Mathf.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

namespace {
const config::HintRow* RowOf(int hintId) {
  auto hints = config::ConfigTables::GetHintTable();
  return hints ? hints->GetRow(hintId) : nullptr;
}

void PlaceUnder(const engine::Ref<engine::GameObject>& go, const engine::Ref<engine::Transform>& parent) {
  engine::Ref<engine::Transform> t = go->transform();
  // The parent comes first, as the local values set next are relative to it.
  t->SetParent(parent, false);
  t->SetLocalScale({1, 1, 1});
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalPosition({0, 0, 0});
}
}  // namespace

// ---- group ----

void HintFeedGroup::Fill(const std::vector<engine::Ref<engine::GameObject>>& instances, HintFeed* owner) {
  instances_.assign(instances.begin(), instances.end());
  transforms_.clear();
  for (auto& [path, list] : registry_) list.clear();
  owner_ = owner;
  for (size_t i = 0; i < instances_.size(); ++i) {
    const engine::Ref<engine::GameObject>& go = instances_[i];
    // Filed by object name, which MakeInstance sets to the prefab path. Recycle uses the same key
    // to choose the pool, so an instance must not be renamed while it is in a group.
    registry_[go->name()].push_back(go);
    transforms_.push_back(go->transform());
    transforms_.back()->SetLocalPosition({0, -kSpacing * static_cast<float>(i), 0});
  }
  // While this value stands, Tick does not get past state 1 by time, and the group stays until the
  // next Show or Clear.
  duration_ = 3.4028235e38f;
  height_ = kSpacing * static_cast<float>(instances_.size());
}

engine::Vector3 HintFeedGroup::GetTop() const {
  return transforms_.empty() || !transforms_.front() ? engine::Vector3() : transforms_.front()->localPosition();
}

// One spacing below the last entry: with three entries starting at y 0, the last is at -2 *
// kSpacing and the anchor at -3 * kSpacing.
engine::Vector3 HintFeedGroup::GetNextAnchor() const {
  if (transforms_.empty() || !transforms_.back()) return {0, -kSpacing, 0};
  return transforms_.back()->localPosition() - engine::Vector3(0, kSpacing, 0);
}

void HintFeedGroup::MoveBy(engine::Vector3 delta) {
  for (const auto& t : transforms_) {
    if (t) t->SetLocalPosition(t->localPosition() + delta);
  }
}

void HintFeedGroup::Play(const char* state) {
  for (const auto& go : instances_) {
    if (!go) continue;
    if (engine::Ref<engine::Animator> animator = go->GetComponent<engine::Animator>()) animator->Play(state);
  }
}

// Makes one transition per call and returns true once state 4 was reached on an earlier call. With
// a duration of 3, the hide animation starts when more than 2.5 s have passed, state 3 follows
// after 3 s and state 4 one tick later.
bool HintFeedGroup::Tick(float dt) {
  switch (state_) {
    case 0:
      Play(kShowState);
      state_ = 1;
      break;
    case 1:
      if (elapsed_ > duration_ - 0.5f) {
        Play(kHideState);
        state_ = 2;
      }
      break;
    case 2:
      if (elapsed_ > duration_) state_ = 3;
      break;
    case 3:
      state_ = 4;
      break;
    default:
      return true;
  }
  elapsed_ += dt;
  return false;
}

void HintFeedGroup::Release() {
  if (owner_) {
    // Recycle also resets this group, so its lists are empty on return.
    owner_->Recycle(*this);
    return;
  }
  for (const auto& go : instances_) {
    if (go) engine::Object::Destroy(go.get());
  }
  instances_.clear();
  transforms_.clear();
}

void HintFeedGroup::Reset() {
  elapsed_ = 0;
  state_ = 0;
  instances_.clear();
  transforms_.clear();
  height_ = 0;
  for (auto& [path, list] : registry_) list.clear();
  // Makes the feed's Tick pass over the group. Fill does not clear the flag; Show does so after
  // filling.
  recycled_ = true;
}

// ---- feed ----

const std::vector<std::pair<int, int>>& HintFeed::PrewarmTable() {
  // Pairs of a hint id and the number of instances made up front, so 601 gets two. These are no
  // limits: GetInstance makes another when a pool runs dry.
  static const std::vector<std::pair<int, int>> table = {{601, 2}, {602, 1}, {603, 1}, {604, 2}, {605, 2}, {606, 1}};
  return table;
}

HintFeed::HintFeed(engine::Ref<engine::Transform> root) : root_(std::move(root)) {
  engine::Ref<engine::Transform> content = root_ ? root_->Find(kContent) : nullptr;
  if (!content) {
    Log::Error("hint feed: no \"Content\" child to place entries in");
    // content_ stays null, and Show then returns before making entries.
    return;
  }
  content_ = engine::RectTransform::Of(content->gameObject());
  for (const auto& [id, count] : PrewarmTable()) {
    const config::HintRow* row = RowOf(id);
    if (!row) {
      Log::Error("hint feed: no hint row " + std::to_string(id) + " to make entries of");
      continue;
    }
    for (int i = 0; i < count; ++i) {
      engine::Ref<engine::GameObject> go = MakeInstance(row->GetPrefabName());
      // A prefab that gave nothing is not tried again for this row; the loop goes on with the next
      // id.
      if (!go) break;
      // Must come before ReturnInstance: this sets the scale to 1 and would undo the hiding done
      // there.
      PlaceUnder(go, content);
      ReturnInstance(row->GetPrefabName(), go);
    }
  }
}

engine::Ref<engine::GameObject> HintFeed::MakeInstance(const std::string& path) {
  engine::Ref<engine::GameObject> prefab = assets_.Load<engine::GameObject>(HintPresenterPool::kPrefabFolder + path);
  if (!prefab) return nullptr;
  engine::Ref<engine::GameObject> go = engine::Object::Instantiate(prefab);
  // The name is the path without the folder prefix, the same string that keys the instance pools.
  if (go) go->SetName(path);
  return go;
}

engine::Ref<engine::GameObject> HintFeed::GetInstance(const config::HintRow& row,
                                                      const engine::Ref<engine::Transform>& parent) {
  engine::Ref<engine::GameObject> go;
  // The loop below also drops pooled references that have become null, and stops at the first
  // usable one or when the pool is empty.
  auto pool = instancePools_.find(row.GetPrefabName());
  while (!go && pool != instancePools_.end() && !pool->second.empty()) go = pool->second.take_front();
  if (!go) go = MakeInstance(row.GetPrefabName());
  if (!go) return nullptr;
  go->SetActive(true);
  PlaceUnder(go, parent);
  return go;
}

void HintFeed::ReturnInstance(const std::string& path, const engine::Ref<engine::GameObject>& instance) {
  if (!instance) return;
  UIHelper::SetShownByScale(instance->transform(), false);
  instancePools_[path].push_back(instance);
  if (instance->name() != path) instance->SetName(path);
}

void HintFeed::SetEntryText(const config::HintRow& row, const engine::Ref<engine::GameObject>& instance) {
  engine::Ref<engine::Transform> child = instance->transform()->Find(kText);
  engine::Ref<engine::Text> text = child ? child->gameObject()->GetComponent<engine::Text>() : nullptr;
  if (!text) return;
  // Stays empty when the text id is rejected, so a reused entry shows nothing rather than its
  // previous text.
  std::string value;
  try {
    value = LanguageManagerExt::GetText(row.GetTextId());
  } catch (const std::invalid_argument&) {
    Log::ErrorFormat("hint {0} names text {1}; text ids are 0 or more", row.GetId(), row.GetTextId());
  }
  if (text->text() != value) text->SetText(value);
}

void HintFeed::Recycle(HintFeedGroup& group) {
  for (const auto& [path, list] : group.registry()) {
    for (const auto& go : list) {
      if (!go) continue;
      UIHelper::SetShownByScale(go->transform(), false);
      instancePools_[path].push_back(go);
    }
  }
  // Only after the instances are back in their pools, since Reset empties the registry being
  // walked above. The group is not taken off activeGroups_ here; callers do that.
  group.Reset();
  groupPool_.push_back(&group);
}

void HintFeed::Show(const std::vector<int>& ids) {
  if (ids.empty()) return;
  // Runs before the enabled check, so a call on a disabled feed still removes the current stack,
  // while an empty id list leaves it alone.
  Clear();
  if (!enabled_ || !content_) return;
  scratch_.clear();
  engine::Ref<engine::Transform> parent = content_->transform();
  for (int id : ids) {
    const config::HintRow* row = RowOf(id);
    if (!row) {
      Log::Error("hint feed: no hint row " + std::to_string(id) + "; skipped");
      continue;
    }
    engine::Ref<engine::GameObject> go = GetInstance(*row, parent);
    if (!go) continue;
    UIHelper::SetShownByScale(go->transform(), true);
    SetEntryText(*row, go);
    scratch_.push_back(go);
  }
  // When no id gave an entry, no group is taken and the feed stays empty.
  if (scratch_.empty()) return;
  HintFeedGroup* group = nullptr;
  if (!groupPool_.empty()) {
    group = groupPool_.take_front();
  } else {
    // Held by pointer, so a group keeps its address when the vector grows and the plain pointers
    // in the other lists stay valid.
    groups_.push_back(std::make_unique<HintFeedGroup>());
    group = groups_.back().get();
  }
  group->Fill(scratch_, this);
  scratch_.clear();
  const engine::Vector3 anchor = activeGroups_.empty() ? engine::Vector3() : activeGroups_.back()->GetNextAnchor();
  // Clear has emptied the active list, so the anchor is the zero vector. The first entry lands
  // there and the others keep their spacing below it.
  group->MoveBy(anchor - group->GetTop());
  group->SetRecycled(false);
  group->SetState(0);
  activeGroups_.push_back(group);
  dirty_ = true;
}

void HintFeed::Clear() {
  // A group shown since the last Tick is only in activeGroups_, and one released during it is
  // still in tickGroups_. Copying first releases the former and keeps the latter from being queued
  // twice.
  if (dirty_) tickGroups_.assign(activeGroups_.begin(), activeGroups_.end());
  for (HintFeedGroup* g : tickGroups_) g->Release();
  activeGroups_.clear();
  tickGroups_.clear();
  dirty_ = false;
  slideDone_ = false;
}

void HintFeed::Tick() { Tick(engine::Time::unscaledDeltaTime()); }

void HintFeed::Tick(float dt) {
  if (dirty_) {
    dirty_ = false;
    tickGroups_.assign(activeGroups_.begin(), activeGroups_.end());
  }
  if (tickGroups_.empty()) {
    slideTarget_ = {};
    slideCurrent_ = {};
    return;
  }
  for (HintFeedGroup* g : tickGroups_) {
    if (g->recycled() || !g->Tick(dt)) continue;
    g->Release();
    // Erased from the active list only, because the loop is walking tickGroups_; dirty_ makes the
    // next Tick rebuild that one.
    activeGroups_.erase(std::remove(activeGroups_.begin(), activeGroups_.end(), g), activeGroups_.end());
    dirty_ = true;
    if (!activeGroups_.empty()) {
      // The slide starts again from where the first remaining group is now.
      slideCurrent_ = activeGroups_.front()->GetTop();
      slideDone_ = false;
    }
  }
  if (slideDone_) return;
  // Covers a share of the remaining way each tick. From -100 to 0 with a share of 0.1, the steps
  // are 10, then 9. The clamp makes a long frame land on the target instead of passing it.
  const engine::Vector3 next = engine::Vector3::Lerp(slideCurrent_, slideTarget_, std::clamp(slideSpeed_ * dt, 0.0f, 1.0f));
  engine::Vector3 step = next - slideCurrent_;
  // Shrinking steps would approach the target very slowly at the end, so the rest is covered at
  // once when the vertical step falls below 0.01.
  if (std::fabs(step.y) < 0.01f) {
    slideDone_ = true;
    step = slideTarget_ - slideCurrent_;
  }
  for (HintFeedGroup* g : tickGroups_) {
    // Groups released in the loop above are still in this list.
    if (!g->recycled()) g->MoveBy(step);
  }
  slideCurrent_ = next;
}

void HintFeed::Dispose() {
  // Active groups are dropped without Release, so nothing is put back into the pools cleared
  // below.
  activeGroups_.clear();
  tickGroups_.clear();
  instancePools_.clear();
  groupPool_.clear();
  assets_.ReleaseAll();
}

size_t HintFeed::IdleInstances(const std::string& path) const {
  // Uses find so that asking about an unknown path gives 0 and adds no empty pool.
  auto it = instancePools_.find(path);
  return it == instancePools_.end() ? 0 : it->second.size();
}

}  // namespace kestrel::ui
