/*
 * Builds object trees at the paths the page classes declare as constants, so a changed path moves
 * the test tree with it. Everything rests on MakePath, which reuses objects that exist and creates
 * the rest; the page builders add the toggles, sliders, texts and buttons on top.
 * SettingsPagesInto puts the pages together under one container, and each builder can also be used
 * alone.
 */
#pragma once
// The settings screen's page panels and the floating tooltip made in code,
// for the page tests and the settings view's test.

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "ui/panels/settings/GeneralSettingsPage.h"
#include "ui/panels/settings/OperationSettingsPage.h"
#include "ui/panels/settings/ReminderSettingsPage.h"
#include "ui/panels/settings/SensitivitySettingsPage.h"
#include "ui/panels/widgets/FloatingTooltipView.h"

namespace kestrel::ui::testing {

/// The object at a slash path below `parent`, made (with rect transforms) where missing.
inline engine::Ref<engine::GameObject> MakePath(const std::string& path, engine::Ref<engine::GameObject> at) {
  // Walks one name at a time. For "A/B" the first pass finds or makes A and steps into it, and the
  // second does the same for B and returns it. Empty names are not skipped, so "A/" asks for a
  // child with an empty name below A.
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Without a parent there is nothing to search, so the first name makes a new root on each
    // call.
    engine::Ref<engine::Transform> found = at ? at->transform()->Find(name) : nullptr;
    if (!found) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
      if (at) go->transform()->SetParent(at->transform(), false);
      // Only objects made here are given a rect transform; one that was found stays as it is.
      engine::RectTransform::Of(go);
      found = go->transform();
    }
    at = found->gameObject();
    if (slash == std::string::npos) return at;
    start = slash + 1;
  }
}

// Reads n entries from names without a check, so the array must hold at least that many. A toggle
// is added even where the object already existed, so build each group once.
inline void Toggles(const engine::Ref<engine::GameObject>& parent, const std::string& group, const char* const* names,
                    int n) {
  for (int i = 0; i < n; ++i) MakePath(group + "/" + names[i], parent)->AddComponent<engine::Toggle>();
}

/// The account types the general page's prefab has buttons for.
constexpr const char* kAccountTypes[3] = {"device", "mail", "social"};

// Most of the page hangs below the content object, but the secondary account objects and the popup
// sit directly under the page root. Objects made without a component, such as the help and restart
// ones, are bare.
inline void GeneralPageInto(const engine::Ref<engine::GameObject>& root) {
  using P = GeneralSettingsPage;
  auto c = MakePath(P::kContentPath, root);
  Toggles(c, P::kFrameRatePath, P::kFrameRateOptions, 4);
  Toggles(c, P::kQualityPath, P::kQualityOptions, 4);
  for (const char* g : {P::kFlagAPath, P::kFlagCPath, P::kFlagBPath, P::kFlagDPath}) Toggles(c, g, P::kOnOff, 2);
  for (const char* g : {P::kChoiceAPath, P::kChoiceBPath}) Toggles(c, g, P::kThreeWay, 3);
  for (const char* h : P::kHelpPaths) MakePath(h, c);
  auto account = MakePath(P::kAccountPath, c);
  for (const char* t : {P::kPlayerIdPath, P::kLabelPath, P::kStatusPath}) MakePath(t, account)->AddComponent<engine::Text>();
  for (const char* o : {P::kRestartPath, P::kMorePath, P::kBoundPath}) MakePath(o, account);
  for (const char* t : kAccountTypes) {
    // Each account type yields two objects: a primary one with a button inside the account block,
    // and a secondary one without a component at the page root.
    MakePath(std::string(P::kPrimaryPrefix) + t, account)->AddComponent<engine::Button>();
    MakePath(std::string(P::kSecondaryPrefix) + t, root);
  }
  MakePath(P::kPopupPath, root);
}

// This page has no content container. The three option toggles and the button objects share one
// parent, the modes object, and the button objects get no button component here.
inline void OperationPageInto(const engine::Ref<engine::GameObject>& root) {
  using P = OperationSettingsPage;
  Toggles(root, P::kModesPath, P::kOptionNames, 3);
  for (const char* n : P::kButtonNames) MakePath(std::string(P::kModesPath) + "/" + n, root);
}

// The slider and the label get their components; minus and plus are left as bare objects.
inline void SliderSlotInto(const engine::Ref<engine::GameObject>& slot) {
  MakePath(SliderItem::kRangePath, slot)->AddComponent<engine::Slider>();
  MakePath(SliderItem::kLabelPath, slot)->AddComponent<engine::Text>();
  MakePath(SliderItem::kMinusPath, slot);
  MakePath(SliderItem::kPlusPath, slot);
}

/// A slider group's root: its slots under the sliders container and, when asked, the mode options.
inline engine::Ref<engine::GameObject> SliderGroupInto(const engine::Ref<engine::GameObject>& parent, const std::string& name,
                                                       std::initializer_list<std::string> slots, bool modes) {
  auto g = MakePath(name, parent);
  // The first slot creates the sliders container and the later ones find it, so all slots end up
  // as siblings. With an empty slot list the container isn't made at all.
  for (const std::string& s : slots) SliderSlotInto(MakePath(std::string(SensitivityGroup::kSlidersPath) + "/" + s, g));
  if (modes) Toggles(g, SensitivityGroup::kModesPath, SensitivityGroup::kModeNames, 4);
  return g;
}

// Makes four groups of six slots each. The first three groups have mode options, and the fourth
// has them only when lastWithModes is set, so a test can build either shape.
inline void SensitivityPageInto(const engine::Ref<engine::GameObject>& root, bool lastWithModes = false) {
  using P = SensitivitySettingsPage;
  auto content = MakePath(P::kContentPath, root);
  for (int g = 0; g < 4; ++g) {
    SliderGroupInto(content, P::kGroupNames[g], {"Slot1", "Slot2", "Slot3", "Slot4", "Slot5", "Slot6"},
                    g != 3 || lastWithModes);
  }
}

// The two groups differ in size, four slots and two, and neither has mode options.
inline void AudioPageInto(const engine::Ref<engine::GameObject>& root) {
  using P = AudioSettingsPage;
  auto content = MakePath(P::kContentPath, root);
  SliderGroupInto(content, P::kGroupNames[0], {"SlotA", "SlotB", "SlotC", "SlotD"}, false);
  SliderGroupInto(content, P::kGroupNames[1], {"SlotA", "SlotB"}, false);
}

// Each of the two groups gets its own pair of on and off toggles below the content object.
inline void ReminderPageInto(const engine::Ref<engine::GameObject>& root) {
  using P = ReminderSettingsPage;
  auto content = MakePath(P::kContentPath, root);
  for (const char* g : {P::kReminderAPath, P::kReminderBPath}) Toggles(content, g, P::kOnOff, 2);
}

/// The six pages under `content` as Page0 ... Page5.
inline void SettingsPagesInto(const engine::Ref<engine::GameObject>& content, const std::string& prefix) {
  // The digit after the prefix is the page's position, so with the prefix "Page" the audio page is
  // Page3.
  GeneralPageInto(MakePath(prefix + "0", content));
  OperationPageInto(MakePath(prefix + "1", content));
  SensitivityPageInto(MakePath(prefix + "2", content));
  AudioPageInto(MakePath(prefix + "3", content));
  // Stays empty, but holds its place so that the number after it still belongs to the reminder
  // page.
  MakePath(prefix + "4", content);
  ReminderPageInto(MakePath(prefix + "5", content));
}

inline engine::Ref<engine::GameObject> TooltipPrefab() {
  using V = FloatingTooltipView;
  // The null parent makes this a new root on each call. MakePath returns the last object of a
  // path, so the prefab name must not contain a slash, or the paths below would start from a
  // child.
  auto root = MakePath(V::kPrefabName, nullptr);
  MakePath(std::string(V::kAreaPath) + "/" + V::kTipPath + "/" + V::kTextPath, root)->AddComponent<engine::Text>();
  // The area was made by the line above and is found again here, so the tip and the catcher share
  // one parent.
  MakePath(std::string(V::kAreaPath) + "/" + V::kCatcherPath, root);
  return root;
}

}  // namespace kestrel::ui::testing
