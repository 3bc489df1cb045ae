#pragma once
// An attachment part mounted on an item: its part row (ConfigTable35), its
// kind row (ConfigTable36, keyed by the part row's column 2) and the item it
// is on. The kind row's kind 1 to 5 names the part's class and its slot
// (kind - 1); the sight (kind 3) also keeps its field-of-view row
// (ConfigTable40). A part's presentation is its view. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "config/tables/tables_fwd.gen.h"
#include "engine/Matrix4x4.h"
#include "engine/Renderer.h"

namespace kestrel::character {

class Equipment;
class WeaponItem;
class WeaponPart;

/// What a part's presentation does for it; neutral until a presentation overrides it.
class ISightView;

class IPartView {
 public:
  virtual ~IPartView() = default;
  virtual void OnAttached(WeaponPart& part) { (void)part; }
  virtual void OnDetached() {}
  virtual void Show() {}
  virtual void Hide() {}
  /// The renderers of the part's model, which the item's view shows and hides with its own.
  virtual std::vector<engine::Ref<engine::Renderer>> GetRenderers() const { return {}; }
};

class WeaponPart {
 public:
  /// The slot count of an item and the kind of the sight.
  static constexpr int kSlots = 5;
  static constexpr int kSightKind = 3;

  WeaponPart(Equipment* owner, const config::ConfigRow35* partRow);
  /// The view hears it is detached.
  virtual ~WeaponPart();
  WeaponPart(const WeaponPart&) = delete;
  WeaponPart& operator=(const WeaponPart&) = delete;

  /// The part of a kind (1 to 5); another kind raises std::out_of_range.
  static std::unique_ptr<WeaponPart> Create(int32_t kind, Equipment* owner, const config::ConfigRow35* partRow);

  const config::ConfigRow35* GetPartRow() const { return partRow_; }
  /// Null when the kind table has no row for the part.
  const config::ConfigRow36* GetKindRow() const { return kindRow_; }
  Equipment* GetOwner() const { return owner_; }
  IPartView* GetView() const { return view_; }
  /// The previous view hears it is detached, the new one that it is attached; the same view changes nothing.
  void SetView(IPartView* view);
  void Show();
  void Hide();

 private:
  Equipment* owner_;
  const config::ConfigRow35* partRow_;
  const config::ConfigRow36* kindRow_ = nullptr;
  IPartView* view_ = nullptr;
};

class SlotPart1 final : public WeaponPart {
 public:
  using WeaponPart::WeaponPart;
};
class SlotPart2 final : public WeaponPart {
 public:
  using WeaponPart::WeaponPart;
};
class SlotPart4 final : public WeaponPart {
 public:
  using WeaponPart::WeaponPart;
};
class SlotPart5 final : public WeaponPart {
 public:
  using WeaponPart::WeaponPart;
};

/// The sight.
class ScopePart final : public WeaponPart {
 public:
  ScopePart(Equipment* owner, const config::ConfigRow35* partRow);
  /// Null when the field-of-view table has no row for the part.
  const config::ConfigRow40* GetSightRow() const { return sightRow_; }
  /// The item as a weapon; null for another item.
  WeaponItem* GetOwnerWeapon() const;
  /// The view as a sight view: null without a view; a view of another kind raises std::bad_cast.
  ISightView* GetPartView() const;
  /// The weapon view's mount times the sight view's placement; identity while the weapon has no
  /// view (a missing sight view counts as identity).
  engine::Matrix4x4 GetAlignment() const;

 private:
  const config::ConfigRow40* sightRow_ = nullptr;
};

}  // namespace kestrel::character
