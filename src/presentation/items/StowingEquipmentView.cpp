/*
 * Ties an item view to the stow motion on its character view's item object and drives the level
 * renderers. Action and equipment changes lead to UpdateStow, which starts or stops the motion;
 * the motion then runs in its own frame updates. Level changes lead to OnLevelValueChanged, which
 * rebuilds levelMask_ from a seeded pick order, and GetRendererEnabled reads that mask. Bit i of
 * the mask belongs to levelRenderers_[i], so the order of that list matters.
 */
#include "presentation/items/StowingEquipmentView.h"

#include <algorithm>

#include "battle/audio/BattleAudio.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "presentation/items/ItemViewCounts.h"
#include "platform/SoundEngine.h"
#include "ui/AudioHelper.h"

namespace kestrel::presentation {

namespace {

int Hash(const char* name) { return engine::Animator::StringToHash(name); }

/// The level renderers' pick order: a generator of its own (the engine's shared one is left
/// alone), the same on every client for the same seed.
class LevelPicker {
 public:
  // Spreads one seed over four words. They cannot all be 0, a state the generator would never
  // leave: a word of 0 makes the next one 1.
  explicit LevelPicker(uint32_t seed) {
    uint32_t v = seed;
    for (uint32_t* word : {&x_, &y_, &z_, &w_}) {
      v = 1812433253u * (v ^ (v >> 30)) + 1u;
      *word = v;
    }
  }
  /// 0 to count - 1.
  int Next(int count) {
    // A xorshift step: the words move down one place and the new last word gives the result. The
    // count must be above 0, since it is the divisor.
    const uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return static_cast<int>(w_ % static_cast<uint32_t>(count));
  }

 private:
  uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

bool HasMarker(const std::string& name, const char* marker) { return name.find(marker) != std::string::npos; }

}  // namespace

bool StowingEquipmentView::ShouldShow() const {
  character::Character* c = GetCharacter();
  return c && c->GetFlagB() && !c->IsBlocked();
}

void StowingEquipmentView::Awake() {
  PartsEquipmentView::Awake();
  if (levelRenderers_.size() > kMaxLevelRenderers)
    Log::ErrorFormatWithContext(this, "StowingEquipmentView: {0} has {1} level renderers; only the first {2} show",
                                gameObject()->name(), levelRenderers_.size(), kMaxLevelRenderers);
  std::vector<engine::Ref<engine::Transform>>& bones = GetBones();
  // Inactive children are searched too. It is the parent of a marked child that becomes a bone,
  // and the search in the list keeps a parent with several marked children from being added twice.
  for (const engine::Ref<engine::Transform>& t : gameObject()->GetComponentsInChildren<engine::Transform>(true)) {
    if (!HasMarker(t->name(), kBoneMarker)) continue;
    engine::Ref<engine::Transform> parent = t->parent();
    if (parent && std::find(bones.begin(), bones.end(), parent) == bones.end()) bones.push_back(parent);
  }
}

void StowingEquipmentView::OnDestroy() {
  // Another view may have taken over the motion on the same object since; its ownership must not
  // be cleared here.
  if (stow_ && stow_->GetOwner() == this) stow_->SetOwner(nullptr);
  stow_ = nullptr;
  PartsEquipmentView::OnDestroy();
}

void StowingEquipmentView::Subscribe(character::Character* c) {
  PartsEquipmentView::Subscribe(c);
  c->BlockedStateChanged.Add(Handler<>::Bind<&StowingEquipmentView::UpdateVisibilityOnBlock>(*this));
  c->ValueFChanged.Add(Handler<float>::Bind<&StowingEquipmentView::OnLevelValueChanged>(*this));
  c->FlagAChanged.Add(Handler<>::Bind<&StowingEquipmentView::SyncColliders>(*this));
  // The events tell only of later changes, so the current level and collider state are brought in
  // by hand. The 0 passed as the previous value makes any level above 0 count as raised.
  OnLevelValueChanged(0);
  SyncColliders();
}

// Each handler added in Subscribe is removed here; a new one needs a line in both, or the
// character would go on calling a view it has left.
void StowingEquipmentView::Unsubscribe(character::Character* c) {
  PartsEquipmentView::Unsubscribe(c);
  c->BlockedStateChanged.Remove(Handler<>::Bind<&StowingEquipmentView::UpdateVisibilityOnBlock>(*this));
  c->ValueFChanged.Remove(Handler<float>::Bind<&StowingEquipmentView::OnLevelValueChanged>(*this));
  c->FlagAChanged.Remove(Handler<>::Bind<&StowingEquipmentView::SyncColliders>(*this));
}

void StowingEquipmentView::OnActionChanged() {
  PartsEquipmentView::OnActionChanged();
  character::Character* c = GetCharacter();
  if (engine::Ref<engine::Animator> animator = GetAnimator(); animator && c) {
    static const int actionId = Hash(kActionIdName);
    // Hashed once for all views, on the first call that has an animator and a character.
    static const int trigger = Hash(kActionTriggerName);
    animator->SetInteger(actionId, c->GetActionId());
    animator->SetTrigger(trigger);
  }
  UpdateStow();
}

void StowingEquipmentView::OnEquipmentChanged() {
  UpdateStow();
  ApplyControllerOverride();
}

bool StowingEquipmentView::GetRendererEnabled(const engine::Ref<engine::Renderer>& renderer, bool visible) {
  if (!visible) return false;
  for (size_t i = 0; i < levelRenderers_.size() && i < kMaxLevelRenderers; ++i) {
    // With mask 5 (binary 101) the renderers at index 0 and 2 are enabled and the one at 1 is not.
    if (levelRenderers_[i] == renderer) return (levelMask_ >> i) & 1u;
  }
  return true;
}

void StowingEquipmentView::AttachToView() {
  PartsEquipmentView::AttachToView();
  // The view's item object may be a different one now, so the motion is looked up again even if
  // stow_ is set.
  CreateStow();
}

void StowingEquipmentView::CollectRenderers() {
  PartsEquipmentView::CollectRenderers();
  levelRenderers_.clear();
  for (const engine::Ref<engine::Renderer>& r : GetRenderers()) {
    if (r && HasMarker(r->name(), kLevelMarker)) levelRenderers_.push_back(r);
  }
}

engine::Ref<engine::Transform> StowingEquipmentView::FindViewAnchor() const {
  character::Character* c = GetCharacter();
  character::ICharacterView* view = c ? c->GetView() : nullptr;
  if (!view) return nullptr;
  engine::Ref<engine::Transform> root = view->GetItemRoot();
  engine::Ref<engine::Transform> anchor = root ? TransformUtil::FindDeep(root, kViewAnchorName) : nullptr;
  // A missing root is logged the same way as a missing anchor; only a missing view returns
  // silently.
  if (!anchor) Log::ErrorFormatWithContext(this, "StowingEquipmentView: the character view has no '{0}'", kViewAnchorName);
  return anchor;
}

// Can still return null when there is no item object or the component cannot be added, so callers
// must check.
StowMotion* StowingEquipmentView::GetStow() {
  if (!stow_) CreateStow();
  return stow_.get();
}

void StowingEquipmentView::CreateStow() {
  engine::Ref<StowMotion> old = stow_;
  // Cleared before the lookup, so a failure below leaves no motion rather than one on the old
  // object.
  stow_ = nullptr;
  engine::Ref<engine::Transform> target = GetAttachParent();
  if (!target) {
    Log::ErrorFormatWithContext(this, "StowingEquipmentView: {0} finds no item object on its character's view",
                                gameObject()->name());
    return;
  }
  stow_ = TransformUtil::GetOrAddComponent<StowMotion>(target);
  if (!stow_) {
    Log::ErrorFormatWithContext(this, "StowingEquipmentView: {0} could not add its stow motion", gameObject()->name());
    return;
  }
  // On the same object the component found is the old one and needs no copy. On a new object the
  // copy lets a running move go on instead of starting over.
  if (old && old != stow_) stow_->CopyFrom(*old);
  stow_->SetOwner(this);
  // Must follow SetOwner: the settings pose is chosen from the owner's view and its character's
  // motion state.
  stow_->TargetPose = stow_->GetSettingsPose();
}

engine::Ref<engine::Transform> StowingEquipmentView::GetAttachParent() const {
  // The model rides on the object its stow motion moves, not on the view itself.
  character::Character* c = GetCharacter();
  engine::Ref<engine::GameObject> itemObject = c && c->GetView() ? c->GetView()->GetModelObject() : nullptr;
  return itemObject ? itemObject->transform() : nullptr;
}

void StowingEquipmentView::UpdateStow() {
  character::Character* c = GetCharacter();
  character::Equipment* item = GetItem();
  if (!item || !c || !c->GetView()) return;
  StowMotion* stow = GetStow();
  if (!stow) return;
  if (item == c->GetSelectedEquipment() || item == c->GetActiveEquipment()) {
    // For an item in hand or selected, the stow action alone starts the move; any other action
    // sets the motion idle, which also lets a later BeginStow start again.
    if (c->GetActionId() == kStowAction) {
      stow->BeginStow();
    } else {
      if (stow->State != StowMotion::kIdle) ++ItemViewCounters().stowsStopped;
      stow->State = StowMotion::kIdle;
    }
    return;
  }
  // Neither selected nor active: this may be called on each change, since BeginStow ignores a
  // motion that is already moving or settled.
  stow->BeginStow();
}

void StowingEquipmentView::SyncColliders() {
  character::Character* c = GetCharacter();
  // Without a character the colliders are switched off.
  const bool on = c && c->GetFlagA();
  for (const engine::Ref<engine::Collider>& collider : Colliders) {
    if (collider) collider->SetEnabled(on);
  }
}

void StowingEquipmentView::OnLevelValueChanged(float previous) {
  character::Character* c = GetCharacter();
  character::Equipment* item = GetItem();
  character::ICharacterView* view = c ? c->GetView() : nullptr;
  if (levelRenderers_.empty() || !view || !item) return;
  const bool shown = !view->GetItemRenderFlag();
  const uint32_t oldMask = levelMask_;
  // The mask is built from nothing each time, so a falling level takes renderers away again. The
  // early return above leaves the old mask in place.
  levelMask_ = 0;
  for (const engine::Ref<engine::Renderer>& r : levelRenderers_) {
    if (r) r->SetEnabled(false);
  }
  // Capped at 32, so a pick is always a valid shift for the mask.
  const int count = static_cast<int>(std::min<size_t>(levelRenderers_.size(), kMaxLevelRenderers));
  const int characterId = c->GetSpawnInfo() ? c->GetSpawnInfo()->GetCharacterId() : 0;
  // The same character and slot give the same seed, and so the same picks in the same order:
  // character 5 with slot 2 gives 5 * 256 + 2 = 1282.
  LevelPicker picker((static_cast<uint32_t>(characterId) << 8) | item->GetSlotId());
  const float level = c->GetValueF();
  const size_t steps = std::min(LevelThresholds.size(), static_cast<size_t>(count));
  for (size_t j = 0; j < steps; ++j) {
    // Thresholds not reached use up no pick. With 10, 20 and 30, level 25 makes two picks; level
    // 30 repeats those two and adds a third.
    if (!(LevelThresholds[j] <= level)) continue;
    // At most `count` picks of `count` renderers: a free one always remains.
    int pick = picker.Next(count);
    while ((levelMask_ >> pick) & 1u) pick = picker.Next(count);
    levelMask_ |= 1u << pick;
    ++ItemViewCounters().levelRenderersShown;
    if (const engine::Ref<engine::Renderer>& r = levelRenderers_[static_cast<size_t>(pick)]) r->SetEnabled(shown);
  }
  if (view->IsFirstMode()) return;
  static const uint32_t shownEvent = platform::SoundIdFromName(kLevelShownEvent);
  static const uint32_t raisedEvent = platform::SoundIdFromName(kLevelRaisedEvent);
  // For the same seed and count, a higher level keeps the earlier picks and adds bits, so a
  // greater number means a renderer was added. The raised sound below needs only a higher level,
  // not a new renderer.
  if (levelMask_ > oldMask) battle::BattleAudio::PlayOnDefault(shownEvent);
  if (previous < level) ui::AudioHelper::PostEventById(raisedEvent, GetCachedGameObject());
}

void StowingEquipmentView::SyncThresholds() {
  if (levelRenderers_.empty()) {
    LevelThresholds.clear();
    return;
  }
  // New entries are 0, which a level of 0 already reaches; when there are fewer renderers, the
  // last thresholds are dropped.
  LevelThresholds.resize(levelRenderers_.size(), 0.0f);
}

}  // namespace kestrel::presentation
