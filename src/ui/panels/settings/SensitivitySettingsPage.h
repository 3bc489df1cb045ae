#pragma once
// Pages 2 and 3 of the settings screen. The sensitivity page: four slider
// groups editing the store's sensitivity floats (by slider id 2200 to 2215)
// with a mode each (three presets from the defaults table, or custom). The
// audio page: six volume sliders in two groups without presets, applied at
// once to the sound engine's parameters or to the voice scripts. Neither
// re-reads the store on show. Main thread only.

#include <array>
#include <memory>

#include "ui/panels/settings/SettingsPageBase.h"
#include "ui/panels/settings/SliderGroups.h"

namespace kestrel::ui {

class SensitivitySettingsPage final : public SettingsPageBase {
 public:
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kGroupNames[4] = {"GroupA", "GroupB", "GroupC", "GroupD"};
  static constexpr const char* kSlotPrefix = "Slot";
  static constexpr int kFirstId = 2200;
  static constexpr int kLastId = 2215;

  SensitivitySettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner);

  void SetSensitivity(int id, float value);
  void SetGroupMode(int group, int mode);
  SensitivityGroup& group(int g) { return *groups_[static_cast<size_t>(g)]; }
  /// The slider ids of a group, in their store order.
  static const std::vector<int>& GroupIds(int group);

 private:
  std::array<std::unique_ptr<SensitivityGroup>, 4> groups_;
};

class AudioSettingsPage final : public SettingsPageBase {
 public:
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kGroupNames[2] = {"Sound", "Voice"};
  static constexpr const char* kSlotNames[4] = {"SlotA", "SlotB", "SlotC", "SlotD"};
  /// The sound parameters of sliders 1 to 4.
  static constexpr uint32_t kParameters[4] = {2546141212u, 363586377u, 2256065493u, 553353250u};
  /// Where sliders 1 to 6 are kept among the audio section's floats.
  static constexpr int kStoreSlots[6] = {0, 2, 1, 3, 4, 5};

  AudioSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner);

  void OnSliderChanged(int id, float value);
  SensitivityGroup& group(int g) { return *groups_[static_cast<size_t>(g)]; }

 private:
  std::array<std::unique_ptr<SensitivityGroup>, 2> groups_;
};

}  // namespace kestrel::ui
