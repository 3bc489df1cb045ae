#pragma once
// An item's presentation object as the character layer reaches it (the
// presentation's item views implement these): its two scene objects, its two
// sound ids and view factor, the item's notices (attached, detached, owner
// changed, visibility, refresh, range, model released), and the view as the
// target of recorded commands (its active flag, its engine object). Every
// answer is neutral until a presentation overrides it. The view is the item's
// linked view object implementing this interface. Main thread only.

#include <any>
#include <cstdint>
#include <optional>

#include "battle/commands/Properties.h"
#include "character/core/HandProfile.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::character {

class Character;
class Equipment;
class IPlaceableObject;
class LocalCharacterAgent;
class ViewRuleSet;

/// The engine object of an item view, as commands move and show it.
class IItemViewObject : public battle::IProperty<battle::prop::SetActive>,
                        public battle::IProperty<battle::prop::SetPosition>,
                        public battle::IProperty<battle::prop::SetRotation> {};

/// An item's view; "the view" as a command target is its own active flag.
class IItemView : public battle::IProperty<battle::prop::SetActive> {
 public:
  using ActiveValue = battle::prop::SetActive::Value;

  virtual engine::Ref<engine::Object> GetPrimaryObject() const { return {}; }
  virtual engine::Ref<engine::Object> GetSecondaryObject() const { return {}; }
  /// 0 for none.
  virtual uint32_t GetSoundIdA() const { return 0; }
  virtual uint32_t GetSoundIdB() const { return 0; }
  virtual float GetViewFactor() const { return 1.0f; }
  virtual void OnAttached(Equipment& item) { (void)item; }
  virtual void OnDetached() {}
  virtual void RefreshVisibility() {}
  virtual void OnRefresh() {}
  virtual void ApplyRange() {}
  virtual void OnOwnerChanged(Character* previousOwner) { (void)previousOwner; }
  virtual void ReleaseModel() {}
  /// Re-derives the view from its item and brings its animator up to date.
  virtual void RefreshAndUpdateAnimator() {}
  /// The rule set of the character view's flags for this item as its current
  /// item (first) or its second item; none gives the table's default entry.
  virtual ViewRuleSet* GetViewRules(bool second) const { (void)second; return nullptr; }

  /// How the character's first and second hand hold the item's model.
  virtual HandProfile& GetFirstHandProfile() const { return HandProfiles::Default(0); }
  virtual HandProfile& GetSecondHandProfile() const { return HandProfiles::Default(0); }

  /// The view's refresh on a notice about its item.
  virtual void OnItemNotice() {}
  /// The item the view shows; none without one.
  virtual Equipment* GetViewItem() const { return nullptr; }
  /// The view's engine object; none while it has none.
  virtual IItemViewObject* GetViewObject() { return nullptr; }
  virtual void SetPrepared(bool prepared) { (void)prepared; }
  /// Takes over an object the module kept while attached.
  virtual void TakeAttached(IPlaceableObject* object) { (void)object; }
  virtual void OnFinished() {}
  /// What the submitted detach command runs (and a replay runs again).
  virtual void OnDetachCommand() {}

  // The active flag as a command target; a view without one reads inactive.
  ActiveValue Get(battle::prop::SetActive) const override { return ActiveValue{}; }
  void Set(battle::prop::SetActive, const ActiveValue& value) override { (void)value; }
};

/// The second view interface some item views add: two queries of their own.
class ISecondaryItemView {
 public:
  virtual ~ISecondaryItemView() = default;
  virtual engine::Ref<engine::Object> QueryA() const { return {}; }
  virtual engine::Ref<engine::Object> QueryB() const { return {}; }
};

/// What an item view's module asks of the local agent (the local agent implements it).
class IItemViewAgent {
 public:
  virtual ~IItemViewAgent() = default;
  virtual void SetItemViewValue(float value) = 0;
  virtual std::any GetItemViewState() const = 0;
  virtual void ClearItemView() = 0;
};

}  // namespace kestrel::character
