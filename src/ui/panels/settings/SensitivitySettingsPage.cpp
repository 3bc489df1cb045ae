/*
 * Fills the slider groups of the sensitivity and audio pages from the store, with table defaults
 * for missing values, and writes slider moves back. Sensitivity values are only stored here, while
 * audio values are also applied at once. Both constructors read the store once, so later changes
 * made elsewhere do not reach the sliders.
 */
#include "ui/panels/settings/SensitivitySettingsPage.h"

#include <span>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/InterfaceRules.h"
#include "config/tables/interface_tables.gen.h"
#include "session/AppHooks.h"
#include "ui/AudioHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

namespace {

float Default75(int id) { return config::FirstPanelDefault(config::ConfigTables::GetConfigTable75().get(), id); }

float Default79(int id) { return config::SecondPanelDefault(config::ConfigTables::GetConfigTable79().get(), id); }

/// Where a slider id of 2200 to 2215 is kept: (group, position in the group's floats).
std::pair<int, int> SensitivitySlot(int id) {
  // The inverse of GroupIds: the third id of group 1 gives (1, 2). An id found in no group gives
  // (-1, -1), which callers must test before indexing.
  for (int g = 0; g < 4; ++g) {
    const std::vector<int>& ids = SensitivitySettingsPage::GroupIds(g);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == id) return {g, static_cast<int>(i)};
    }
  }
  return {-1, -1};
}

}  // namespace

// Built once from the configuration rules and shared. An id's position here is also its position
// in the stored values, so a changed order would assign saved values to other sliders. The group
// must be 0 to 3.
const std::vector<int>& SensitivitySettingsPage::GroupIds(int group) {
  static const std::vector<int> ids[4] = {
      {config::FirstPanelGroupIds(0).begin(), config::FirstPanelGroupIds(0).end()},
      {config::FirstPanelGroupIds(1).begin(), config::FirstPanelGroupIds(1).end()},
      {config::FirstPanelGroupIds(2).begin(), config::FirstPanelGroupIds(2).end()},
      {config::FirstPanelGroupIds(3).begin(), config::FirstPanelGroupIds(3).end()}};
  return ids[group];
}

SensitivitySettingsPage::SensitivitySettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner)
    : SettingsPageBase(std::move(root), index, owner) {
  util::SettingsStore* store = Store();
  engine::Ref<engine::Transform> content = BindChild(root_, kContentPath);
  for (int g = 0; g < 4; ++g) {
    const util::SensitivityGroup* stored = store ? &store->Record().sensitivity.groups[g] : nullptr;
    auto group = std::make_unique<SensitivityGroup>(BindChild(content, kGroupNames[g]), g, stored ? stored->mode : 0);
    const std::vector<int>& ids = GroupIds(g);
    for (size_t i = 0; i < ids.size(); ++i) {
      // Groups of two use slots 1 and 3.
      const int slot = ids.size() == 2 ? static_cast<int>(1 + 2 * i) : static_cast<int>(1 + i);
      // A stored list may be shorter than the id list; each missing position takes its table
      // default.
      const float value = stored && i < stored->values.size() ? stored->values[i] : Default75(ids[i]);
      // The default is passed beside the current value, so the slider knows both even when they
      // differ.
      group->AddSlider(BindChild(group->sliderContainer(), kSlotPrefix + std::to_string(slot))->gameObject(), ids[i],
                       value, Default75(ids[i]), config::kFirstPanelMin, config::kFirstPanelMax);
    }
    group->SliderChanged = [this](int id, float value) { SetSensitivity(id, value); };
    group->ModeChanged = [this](int g2, int mode) { SetGroupMode(g2, mode); };
    groups_[static_cast<size_t>(g)] = std::move(group);
  }
}

void SensitivitySettingsPage::SetSensitivity(int id, float value) {
  if (id < kFirstId || id > kLastId) return;
  util::SettingsStore* store = Store();
  const auto [g, i] = SensitivitySlot(id);
  // The id range alone does not prove that a group holds the id, hence the second test before the
  // index is used.
  if (!store || g < 0) return;
  std::vector<float>& values = store->Record().sensitivity.groups[g].values;
  // Grows just far enough for this position: position 2 in an empty list makes the size 3.
  if (static_cast<size_t>(i) >= values.size()) values.resize(static_cast<size_t>(i) + 1);
  values[static_cast<size_t>(i)] = value;
}

void SensitivitySettingsPage::SetGroupMode(int group, int mode) {
  if (group < 0 || group > 3) return;
  if (util::SettingsStore* store = Store()) store->Record().sensitivity.groups[group].mode = mode;
}

AudioSettingsPage::AudioSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner)
    : SettingsPageBase(std::move(root), index, owner) {
  util::SettingsStore* store = Store();
  engine::Ref<engine::Transform> content = BindChild(root_, kContentPath);
  // Ids start at 1 and kStoreSlots starts at 0, hence the subtraction. The table gives the
  // position in the stored volumes, which need not follow the id order.
  auto stored = [store](int id) {
    const std::vector<float>* v = store ? &store->Record().audio.volumes : nullptr;
    const size_t at = static_cast<size_t>(kStoreSlots[id - 1]);
    return v && at < v->size() ? (*v)[at] : Default79(id);
  };
  // The panel's ids in order: the first four are the sound group, the rest the voice group.
  const std::span<const int32_t> ids = config::SecondPanelDefaultIds();
  for (int g = 0; g < 2; ++g) {
    // The audio groups have a fixed mode and no ModeChanged handler, as no mode is stored for
    // them.
    auto group = std::make_unique<SensitivityGroup>(BindChild(content, kGroupNames[g]), g, SensitivityGroup::kCustom);
    // The split relies on the configuration listing at least four ids, sound first.
    const std::span<const int32_t> own = g == 0 ? ids.first(4) : ids.subspan(4);
    for (size_t k = 0; k < own.size(); ++k) {
      const int id = own[k];
      group->AddSlider(BindChild(group->sliderContainer(), kSlotNames[k])->gameObject(), id, stored(id), Default79(id),
                       config::kSecondPanelMin, config::kSecondPanelMax);
    }
    group->SliderChanged = [this](int id, float value) { OnSliderChanged(id, value); };
    groups_[static_cast<size_t>(g)] = std::move(group);
  }
}

void AudioSettingsPage::OnSliderChanged(int id, float value) {
  // Keeps the lookups in kStoreSlots and kParameters within bounds.
  if (id < 1 || id > 6) return;
  if (util::SettingsStore* store = Store()) {
    std::vector<float>& v = store->Record().audio.volumes;
    const size_t at = static_cast<size_t>(kStoreSlots[id - 1]);
    if (at >= v.size()) v.resize(at + 1);
    v[at] = value;
  }
  // The fraction is cut off for playback only: 72.9 is stored as it is but applied as 72.
  const int whole = static_cast<int>(value);
  // Ids 1 to 4 each set their own audio parameter; ids 5 and 6 become voice channels 0 and 1. This
  // happens even without a store.
  if (id <= 4) {
    AudioHelper::SetRtpcValue(kParameters[id - 1], static_cast<float>(whole));
  } else {
    session::AppHooks::SetVoiceVolume(id == 5 ? 0 : 1, whole);
  }
}

}  // namespace kestrel::ui
