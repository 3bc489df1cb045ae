#pragma once
// The small tool kinds an item factory makes by stem: the three row layers
// (an extra row of ConfigTable84, 49 or 60 by equipment id, null when
// absent), the items whose presentation shows a value (an int or a float),
// the switch tool and the sound tool. Main thread only.

#include <cstdint>
#include <memory>

#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"

namespace kestrel::config {
class ConfigRow49;
class ConfigRow60;
class ConfigRow84;
}  // namespace kestrel::config

namespace kestrel::character {

class Row84Item : public Equipment {
 public:
  Row84Item(int32_t itemConfigId, Character* owner);
  const config::ConfigRow84* GetConfigRow84() const { return row84_; }
  /// Float columns 1 to 3; 0 without the row.
  float GetValue1() const;
  float GetValue2() const;
  float GetValue3() const;

 private:
  const config::ConfigRow84* row84_ = nullptr;
};

class Row49Item : public Equipment {
 public:
  Row49Item(int32_t itemConfigId, Character* owner);
  const config::ConfigRow49* GetConfigRow49() const { return row49_; }

 private:
  const config::ConfigRow49* row49_ = nullptr;
};

class Row60Item : public Equipment {
 public:
  Row60Item(int32_t itemConfigId, Character* owner);
  const config::ConfigRow60* GetConfigRow60() const { return row60_; }

 private:
  const config::ConfigRow60* row60_ = nullptr;
};

/// An item view that shows an int value.
class IValueView {
 public:
  virtual ~IValueView() = default;
  virtual void SetValue(int32_t value) = 0;
};

/// An item view that shows a float value.
class IFloatValueView {
 public:
  virtual ~IFloatValueView() = default;
  virtual void SetValue(float value) = 0;
};

/// Keeps an int its view shows.
class ValueToolItem : public Row84Item {
 public:
  /// `skipOtherViews`: a view that shows no value is passed over (otherwise it raises std::bad_cast).
  ValueToolItem(int32_t itemConfigId, Character* owner, bool skipOtherViews = false);
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value);

 private:
  int32_t value_ = 0;
  bool skipOtherViews_;
};

/// Shows an int on the item's view: a view without a value face raises std::bad_cast unless
/// `skipOtherViews`; no view shows nothing.
void ShowValue(const Equipment& item, int32_t value, bool skipOtherViews);

/// An int its view shows, on an item layer of its own choosing.
template <class Base>
class IntValueItem : public Base {
 public:
  using Base::Base;
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value) {
    value_ = value;
    ShowValue(*this, value, false);
  }

 private:
  int32_t value_ = 0;
};
/// The int kinds on the other layers: directly on the item and on the weapon-row item.
using PlainValueToolItem = IntValueItem<Equipment>;
using WeaponValueToolItem = IntValueItem<WeaponRowItem>;

/// Keeps a float its view shows; changes under 0.001 are not changes.
class FloatValueToolItem : public Equipment {
 public:
  static constexpr float kTolerance = 0.001f;
  using Equipment::Equipment;
  float GetValue() const { return value_; }
  void SetValue(float value);

 private:
  float value_ = 0;
};

/// What a switch tool acts on.
class ISwitchTarget {
 public:
  virtual ~ISwitchTarget() = default;
  virtual void SwitchA() {}
  virtual void SwitchB() {}
};

class SwitchToolItem : public Equipment {
 public:
  using Equipment::Equipment;
  /// Type 1 the target's first switch, 2 and 3 its second; other types (or no target) nothing.
  static void ApplySwitch(int32_t type, ISwitchTarget* target);
};

class SoundToolItem : public Equipment {
 public:
  using Equipment::Equipment;
  /// The first event sound id.
  uint32_t GetSoundId() const;
};

/// Makes an item of kind T (the factory's maker of a kind).
template <class T>
std::unique_ptr<Equipment> MakeItemOfKind(int32_t itemConfigId, Character* owner) {
  return std::make_unique<T>(itemConfigId, owner);
}
using ItemMaker = std::unique_ptr<Equipment> (*)(int32_t itemConfigId, Character* owner);
/// Registers a kind under its stem with the plain controller and remote module.
void RegisterPlainKind(const char* stem, ItemMaker make);

/// The item whose object its owner carries (kinds 16 and 25, the parcel): it makes the object from its
/// physics-object row and places it in the world where the server spawned it. The object stays in the
/// world when taken back (a replay's attach takes it up again; the battle's end frees it): the item only
/// has its holder let go of it.
class CarriedToolItem : public Equipment, public IItemObjectSource {
 public:
  using Equipment::Equipment;
  ISpawnedItemObject* CreateObject() override;
  void OnSpawned(ISpawnedItemObject* object, int32_t value, const std::any& a, const std::any& b,
                 const engine::Vector3& position, const engine::Vector3& angles) override;
  void Release(battle::IItemObject* object, int32_t reason) override;
};

/// Registers the kinds above under their stems ("Row84", "Row49", "Row60", "ValueTool",
/// "FloatValueTool", "SwitchTool", "SoundTool", "PlainValueTool", "WeaponValueTool", "CarriedTool").
void RegisterToolItemKinds();

}  // namespace kestrel::character
