#pragma once
// One equipment slot of the battle interface: icon (or two icons), name and
// count line, tinted and faded by look (current, switchable, unavailable) and
// clickable only when switchable. The view owns the interface objects; the
// binder feeds it from one equipment item through a slot source, chosen by
// the loadout kind of the item.
//
// The character layer adapts its equipment to IEquipSlotEquipment, which is
// all the sources read.

#include <memory>
#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "settings/BattleSettings.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui {

using settings::HudSlotColors;

class IEquipSlotEquipment {
 public:
  virtual ~IEquipSlotEquipment() = default;
  virtual bool IsWeapon() const = 0;
  /// Icon name of the held item (a weapon's: of its weapon item), before the prefix.
  virtual std::string IconName() const = 0;
  /// Localized name of the equipment row.
  virtual std::string NameText() const = 0;
  /// The two numbers of the weapon's ammunition state (0, 0 for other items).
  virtual int FirstCount() const = 0;
  virtual int SecondCount() const = 0;
  virtual bool CanUseNow() const = 0;
  /// 0 own item, 1 first loadout item, 2 second loadout item.
  virtual int LoadoutKind() const = 0;
  /// The loadout item the equipment holds (kinds 1 and 2).
  virtual std::shared_ptr<const IEquipSlotEquipment> LoadoutItem() const = 0;
};

class IEquipSlotSource {
 public:
  virtual ~IEquipSlotSource() = default;
  virtual bool TwoIcons() const = 0;
  virtual std::string FirstIcon() const = 0;
  virtual std::string DisplayName() const = 0;
  virtual std::string SecondIcon() const = 0;
  virtual int FirstCount() const = 0;
  virtual int SecondCount() const = 0;
  virtual bool CountShown() const = 0;
  virtual bool Switchable() const = 0;
};

using EquipmentPtr = std::shared_ptr<const IEquipSlotEquipment>;

class WeaponSlotSource final : public IEquipSlotSource {
 public:
  explicit WeaponSlotSource(EquipmentPtr own) : own_(std::move(own)) {}
  bool TwoIcons() const override { return false; }
  std::string FirstIcon() const override { return own_->IconName(); }
  std::string DisplayName() const override { return own_->NameText(); }
  std::string SecondIcon() const override { return {}; }
  int FirstCount() const override { return own_->FirstCount(); }
  int SecondCount() const override { return own_->SecondCount(); }
  bool CountShown() const override { return true; }
  bool Switchable() const override { return own_->CanUseNow(); }

 private:
  EquipmentPtr own_;
};

class ItemSlotSource final : public IEquipSlotSource {
 public:
  explicit ItemSlotSource(EquipmentPtr own) : own_(std::move(own)) {}
  bool TwoIcons() const override { return false; }
  std::string FirstIcon() const override { return own_->IconName(); }
  std::string DisplayName() const override { return own_->NameText(); }
  std::string SecondIcon() const override { return {}; }
  int FirstCount() const override { return 0; }
  int SecondCount() const override { return 0; }
  bool CountShown() const override { return false; }
  bool Switchable() const override { return own_->CanUseNow(); }

 private:
  EquipmentPtr own_;
};

class LoadoutWeaponSlotSource final : public IEquipSlotSource {
 public:
  LoadoutWeaponSlotSource(EquipmentPtr item, EquipmentPtr owner) : item_(std::move(item)), owner_(std::move(owner)) {}
  bool TwoIcons() const override { return true; }
  std::string FirstIcon() const override { return owner_->IconName(); }
  std::string DisplayName() const override { return owner_->NameText(); }
  std::string SecondIcon() const override { return item_->IconName(); }
  int FirstCount() const override { return item_->FirstCount(); }
  int SecondCount() const override { return item_->SecondCount(); }
  bool CountShown() const override { return true; }
  bool Switchable() const override { return owner_->CanUseNow(); }

 private:
  EquipmentPtr item_, owner_;
};

class LoadoutItemSlotSource final : public IEquipSlotSource {
 public:
  LoadoutItemSlotSource(EquipmentPtr item, EquipmentPtr owner) : item_(std::move(item)), owner_(std::move(owner)) {}
  bool TwoIcons() const override { return true; }
  std::string FirstIcon() const override { return owner_->IconName(); }
  std::string DisplayName() const override { return owner_->NameText(); }
  std::string SecondIcon() const override { return item_->IconName(); }
  int FirstCount() const override { return 0; }
  int SecondCount() const override { return 0; }
  bool CountShown() const override { return false; }
  bool Switchable() const override { return owner_->CanUseNow(); }

 private:
  EquipmentPtr item_, owner_;
};

/// The source for an equipment by its loadout kind; null for other kinds (and
/// for a loadout kind without a loadout item, which is logged).
std::shared_ptr<IEquipSlotSource> CreateEquipSlotSource(const EquipmentPtr& equipment);

/// Not copyable: the click handler on the slot's listener is this view's and
/// is taken off when the view is destroyed or initialised again.
class EquipSlotView {
 public:
  EquipSlotView();
  ~EquipSlotView();
  EquipSlotView(const EquipSlotView&) = delete;
  EquipSlotView& operator=(const EquipSlotView&) = delete;

  // Child names inside the slot prefab.
  static constexpr const char* kRoot = "Root";
  static constexpr const char* kIcon = "Root/Icon";
  static constexpr const char* kIcon1 = "Root/Icon1";
  static constexpr const char* kIcon2 = "Root/Icon2";
  static constexpr const char* kBackground = "Root/Background";
  static constexpr const char* kNameLabel = "Root/Name";
  static constexpr const char* kCountLabel = "Root/Count";
  static constexpr const char* kIndicator = "Root/Indicator";
  static constexpr const char* kCountFormat = "{0}/{1}";
  static constexpr const char* kNoSecondCount = "--";

  enum class Look { None, Unavailable, Current, Switchable };

  /// Finds the parts (a missing root, label or image is an error and leaves the
  /// view unusable). Without colours, the battle settings' slot colours apply.
  bool Init(const engine::Ref<engine::GameObject>& slot, const HudSlotColors* colors = nullptr);
  bool ready() const { return ready_; }

  void SetShown(bool shown);
  bool Shown() const { return shown_; }
  void SetTexts(const std::string& name, const std::string& icon1, const std::string& icon2, bool twoIcons);
  void SetCountShown(bool shown);
  static void SetCountShown(const engine::Ref<engine::Text>& label, bool shown);
  /// Each changed count marks the count line dirty.
  void SetCounts(int first, int second);
  void RefreshCount();
  bool countDirty() const { return countDirty_; }

  void ShowUnavailable();
  void ShowCurrent();
  void ShowSwitchable();
  Look look() const { return look_; }

  int AddClickListener(std::function<void()> f) { return clicked_.AddListener(std::move(f)); }
  bool RemoveClickListener(int token) { return clicked_.RemoveListener(token); }

  /// Reads null once the view is destroyed (binders hold it, not the view).
  std::weak_ptr<EquipSlotView*> Handle() const { return self_; }

  // Parts, for owners and tests.
  engine::Ref<engine::RectTransform> root;
  engine::Ref<engine::CanvasGroup> group;
  engine::Ref<AtlasImage> icon, icon1, icon2;
  engine::Ref<engine::Image> background;
  engine::Ref<engine::Text> nameLabel, countLabel;
  engine::Ref<PointerEventListener> listener;
  engine::Ref<engine::Behaviour> indicator;

 private:
  void ApplyLook(Look look, float alpha, bool clickable, engine::Color fg, engine::Color bg, bool indicatorOn);
  void DetachClick();

  std::shared_ptr<EquipSlotView*> self_;
  int clickToken_ = 0;
  HudSlotColors colors_;
  int first_ = 0, second_ = 0;
  bool countDirty_ = false;
  bool shown_ = false;
  bool ready_ = false;
  Look look_ = Look::None;
  engine::UiEvent<> clicked_;
};

/// Not copyable; unsubscribes from its view when destroyed, and a view
/// destroyed first is simply no longer fed.
class EquipSlotBinder {
 public:
  static constexpr const char* kIconPrefix = "icon_";

  EquipSlotBinder() = default;
  ~EquipSlotBinder();
  EquipSlotBinder(const EquipSlotBinder&) = delete;
  EquipSlotBinder& operator=(const EquipSlotBinder&) = delete;

  /// The slot the player has selected (kept by the equipment code).
  static void SetSelectedSlot(std::optional<int> slot);
  static std::optional<int> SelectedSlot();

  void Init(EquipSlotView* view, EquipmentPtr equipment, std::optional<int> slotKey);
  void SetEquipment(EquipmentPtr equipment);
  void Refresh();

  bool Visible() const { return visible_; }
  const std::shared_ptr<IEquipSlotSource>& source() const { return source_; }
  int AddClickListener(std::function<void()> f) { return clicked_.AddListener(std::move(f)); }

 private:
  /// The view while it exists.
  EquipSlotView* View() const;
  void Detach();

  std::weak_ptr<EquipSlotView*> view_;
  int viewToken_ = 0;
  bool visible_ = false;
  std::shared_ptr<IEquipSlotSource> source_;
  std::optional<int> slotKey_;
  engine::UiEvent<> clicked_;
};

}  // namespace kestrel::ui
