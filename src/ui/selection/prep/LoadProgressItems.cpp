/*
 * Draws players' loading progress in two item forms, one with a percent text and one with an icon.
 * Init must run first, as the other methods use the parts it binds. SetEntry takes a player, draws
 * it at once and shows the item, while a null entry hides it. Later values are pulled from the
 * shared progress table whenever the owner calls Refresh.
 */
#include "ui/selection/prep/LoadProgressItems.h"

#include <cmath>
#include <string>

#include "session/LoadProgressTable.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/DisplayWidgets.h"

namespace kestrel::ui {

namespace {
constexpr int kDone = 100;

// Shows or hides an item's root by scale when that changes its shown flag.
void ShowRoot(const engine::Ref<engine::Transform>& root, bool& shown, bool value) {
  // The flag is compared, not the root's real scale, so each show or hide of a root has to go
  // through here.
  if (value == shown) return;
  shown = value;
  UIHelper::SetShownByScale(root, value);
}
}  // namespace

int LoadProgressItem::PercentOf(int id) {
  // Rounding down keeps the done mark back until loading is complete: 0.999 gives 99, and 1.0
  // gives 100.
  const double p = std::floor(static_cast<double>(session::LoadProgressTable::GetInstance().GetProgress(id)) * 100.0);
  // Progress is 0 to 1; anything else (or NaN) is kept inside what an int holds.
  if (!(p > 0)) return 0;
  return p > 1e6 ? 1000000 : static_cast<int>(p);
}

LoadProgressItem& LoadProgressItem::Init(const engine::Ref<engine::Transform>& root) {
  root_ = root;
  done_ = BindChild(root, kDonePath);
  second_ = BindChild(root, kSecondPath);
  text_ = BindChild<engine::Text>(root, kTextPath);
  return *this;
}

void LoadProgressItem::SetEntry(std::shared_ptr<const LoadPlayerEntry> entry) {
  entry_ = std::move(entry);
  if (entry_) {
    UIHelper::SetShownByScale(second_, false);
    UpdatePercent(entry_->id);
  }
  ShowRoot(root_, shown_, entry_ != nullptr);
}

void LoadProgressItem::UpdatePercent(int id) {
  const int percent = PercentOf(id);
  // The stored value starts at -1, so a first 0 is still drawn. For a new player at the same
  // percent the widgets are already right.
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  const bool done = percent >= kDone;
  if (!done) text_->SetText(std::to_string(percent) + "%");
  UIHelper::SetShownByScale(text_->transform(), !done);
  UIHelper::SetShownByScale(done_, done);
}

void LoadProgressItem::Refresh() {
  if (entry_) UpdatePercent(entry_->id);
}

void LoadProgressItem::SetShown(bool shown) { ShowRoot(root_, shown_, shown); }

LoadProgressIconItem& LoadProgressIconItem::Init(const engine::Ref<engine::Transform>& root) {
  root_ = root;
  engine::Ref<engine::GameObject> iconObject = BindChild(root, kIconPath)->gameObject();
  icon_ = iconObject->GetComponent<ConfigIcon>();
  if (!icon_) icon_ = iconObject->AddComponent<ConfigIcon>();
  done_ = BindChild(root, kDonePath);
  flag_ = BindChild(root, kFlagPath);
  return *this;
}

void LoadProgressIconItem::SetEntry(std::shared_ptr<const LoadPlayerEntry> entry) {
  entry_ = std::move(entry);
  if (entry_) {
    icon_->SetIconId(entry_->iconId);
    UIHelper::SetShownByScale(flag_, entry_->flag);
    UIHelper::SetShownByScale(done_, LoadProgressItem::PercentOf(entry_->id) >= kDone);
  }
  ShowRoot(root_, shown_, entry_ != nullptr);
}

void LoadProgressIconItem::Refresh() {
  if (entry_) UIHelper::SetShownByScale(done_, LoadProgressItem::PercentOf(entry_->id) >= kDone);
}

void LoadProgressIconItem::SetShown(bool shown) { ShowRoot(root_, shown_, shown); }

}  // namespace kestrel::ui
