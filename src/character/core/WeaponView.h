#pragma once
// The views a firearm and its sight talk to (the presentation's weapon views
// implement them): the weapon's reset and start-up, the chambered round's
// change, the mounting matrix of the sight, and the linked weapon's refresh on
// a mode change. Every answer is neutral until a presentation overrides it.

#include "character/core/ItemView.h"
#include "character/core/WeaponPart.h"
#include "engine/Matrix4x4.h"

namespace kestrel::character {

class IWeaponView : public IItemView {
 public:
  /// Back to the weapon's resting look (a mounted weapon left without a character).
  virtual void ResetView() {}
  /// Once the item has prepared its model.
  virtual void InitialiseView() {}
  virtual void OnChamberChanged(bool previous, bool current) { (void)previous, (void)current; }
  /// A shot of the fire kind (1 single, 2 a shot of a series); `local` for the local player's.
  virtual void OnShot(int32_t kind, bool local) { (void)kind, (void)local; }
  /// Where the sight sits on the weapon.
  virtual engine::Matrix4x4 GetMountMatrix() const { return engine::Matrix4x4::identity(); }
};

/// The linked weapon's view: it follows the item's mode.
class ILinkedWeaponView : public IWeaponView {
 public:
  virtual void OnModeChanged() {}
};

/// A sight part's view: the sight's own placement on its mount.
class ISightView : public IPartView {
 public:
  virtual engine::Matrix4x4 GetSightMatrix() const { return engine::Matrix4x4::identity(); }
};

}  // namespace kestrel::character
