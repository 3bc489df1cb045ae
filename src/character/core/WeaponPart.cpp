/*
 * Builds attachment parts from their config rows, passes their show and hide calls to a view, and
 * places the sight on its weapon. Create picks the class by kind, the constructors look up the
 * rows, and Show and Hide go to the view that SetView last installed. The view is a raw pointer
 * that the destructor still calls, so it has to outlive the part or be taken off with
 * SetView(nullptr) first.
 */
#include "character/core/WeaponPart.h"

#include <stdexcept>
#include <string>

#include "character/core/WeaponItem.h"
#include "character/core/WeaponView.h"
#include "config/ConfigTables.h"
#include "config/tables/weapon_part_tables.gen.h"

namespace kestrel::character {

WeaponPart::WeaponPart(Equipment* owner, const config::ConfigRow35* partRow) : owner_(owner), partRow_(partRow) {
  auto kinds = config::ConfigTables::GetConfigTable36();
  // A null part row is accepted here and in ScopePart: the looked-up rows just stay null.
  kindRow_ = kinds && partRow_ ? kinds->GetRow(partRow_->GetColumn2()) : nullptr;
}

std::unique_ptr<WeaponPart> WeaponPart::Create(int32_t kind, Equipment* owner, const config::ConfigRow35* partRow) {
  switch (kind) {
    case 1: return std::make_unique<SlotPart1>(owner, partRow);
    case 2: return std::make_unique<SlotPart2>(owner, partRow);
    case 3: return std::make_unique<ScopePart>(owner, partRow);
    case 4: return std::make_unique<SlotPart4>(owner, partRow);
    case 5: return std::make_unique<SlotPart5>(owner, partRow);
    default: throw std::out_of_range("WeaponPart: no part class for kind " + std::to_string(kind));
  }
}

WeaponPart::~WeaponPart() {
  if (view_) view_->OnDetached();
}

void WeaponPart::SetView(IPartView* view) {
  // Without this return, setting the same view again would detach and reattach it.
  if (view == view_) return;
  if (view_) view_->OnDetached();
  // Stored before OnAttached runs, so a callback that asks the part for GetView already gets the
  // new view.
  view_ = view;
  if (view_) view_->OnAttached(*this);
}

void WeaponPart::Show() {
  if (view_) view_->Show();
}

void WeaponPart::Hide() {
  if (view_) view_->Hide();
}

ScopePart::ScopePart(Equipment* owner, const config::ConfigRow35* partRow) : WeaponPart(owner, partRow) {
  auto sights = config::ConfigTables::GetConfigTable40();
  sightRow_ = sights && partRow ? sights->GetRow(partRow->GetColumn2()) : nullptr;
}

WeaponItem* ScopePart::GetOwnerWeapon() const { return dynamic_cast<WeaponItem*>(GetOwner()); }

ISightView* ScopePart::GetPartView() const {
  IPartView* view = GetView();
  if (!view) return nullptr;
  // The reference cast throws on a view of another type, where GetAlignment's pointer cast turns
  // the same case into identity.
  return &dynamic_cast<ISightView&>(*view);
}

engine::Matrix4x4 ScopePart::GetAlignment() const {
  const WeaponItem* weapon = GetOwnerWeapon();
  const IWeaponView* mount = weapon ? weapon->FindWeaponView() : nullptr;
  if (!mount) return engine::Matrix4x4::identity();
  const auto* sight = dynamic_cast<const ISightView*>(GetView());
  return mount->GetMountMatrix() * (sight ? sight->GetSightMatrix() : engine::Matrix4x4::identity());
}

}  // namespace kestrel::character
