/*
 * Shows the stored general settings in eight option groups and writes each choice back to the
 * store's record. The constructor binds the groups to the prefab, attaches the store handlers,
 * then prepares the tooltip. Refresh selects options silently, so reading the store never triggers
 * a write. The account section is filled separately, by RefreshAccount: once while binding and
 * again after a successful account binding.
 */
#include "ui/panels/settings/GeneralSettingsPage.h"

#include <charconv>
#include <exception>
#include <vector>

#include "core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "render/quality/QualityManager.h"
#include "script/LuaCallbacks.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewManager.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/FloatingTooltipView.h"
#include "util/SettingsStore.h"

namespace kestrel::ui {

namespace {

// Points into the store's own record, so a write through it changes the setting directly. Null
// when there is no store, which callers test.
util::GeneralSettings* Display() {
  util::SettingsStore* store = SettingsView::GetStore();  // the pages' store
  return store ? &store->Record().general : nullptr;
}

void SetActive(const engine::Ref<engine::Transform>& t, bool active) {
  if (t && t->gameObject()->activeSelf() != active) t->gameObject()->SetActive(active);
}

engine::Ref<engine::Text> TextAt(const engine::Ref<engine::Transform>& root, const char* path) {
  return BindChild<engine::Text>(root, path);
}

// The store handlers, one of each for every page: values change in memory only.
void StoreFrameRate(int index) {
  // The index picks from kFrameRates: option 2 stores 50. Without a store the rate is not applied
  // to the quality manager either.
  util::GeneralSettings* d = Display();
  if (!d || index < 0 || index > 3) return;
  d->frameRate = GeneralSettingsPage::kFrameRates[index];
  render::QualityManager& quality = render::QualityManager::GetInstance();
  if (quality.GetTargetFrameRate() != d->frameRate) quality.SetTargetFrameRate(d->frameRate);
}

void StoreQuality(int index) {
  render::QualityManager& quality = render::QualityManager::GetInstance();
  // Choosing the level already in force does nothing.
  if (index == quality.GetQualityOption() || index < 0 || index > 3) return;
  // Read before the level changes and set again after it, so the frame rate in force survives even
  // if a quality level brings its own.
  const int rate = quality.GetTargetFrameRate();
  quality.SetQualityOption(index);
  quality.SetTargetFrameRate(rate);
}

// On is option 0 and Off is option 1, so only index 0 stores true. Taking the field as a template
// argument gives each flag a plain function that needs no page.
template <bool util::GeneralSettings::*Flag>
void StoreFlag(int index) {
  if (util::GeneralSettings* d = Display()) d->*Flag = index == 0;
}

// Keeps the option index itself, 0 to 2 for the three-way rows.
template <int32_t util::GeneralSettings::*Choice>
void StoreChoice(int index) {
  if (util::GeneralSettings* d = Display()) d->*Choice = index;
}

// The table is indexed by the Group enum, so both must keep the same order: position 3 is
// kFlagCGroup with interfaceOption, position 4 is kFlagBGroup with startupStep. Moving one side
// alone would store clicks in another field. The handlers hold no page pointer, which lets all
// pages share them.
const Callback<int>& Handler(int group) {
  static const std::array<Callback<int>, 8> handlers = {
      Callback<int>(&StoreFrameRate),
      Callback<int>(&StoreQuality),
      Callback<int>(&StoreFlag<&util::GeneralSettings::controlOption>),
      Callback<int>(&StoreFlag<&util::GeneralSettings::interfaceOption>),
      Callback<int>(&StoreFlag<&util::GeneralSettings::startupStep>),
      Callback<int>(&StoreChoice<&util::GeneralSettings::choiceA>),
      Callback<int>(&StoreChoice<&util::GeneralSettings::choiceB>),
      Callback<int>(&StoreFlag<&util::GeneralSettings::stateOption>),
  };
  return handlers[static_cast<size_t>(group)];
}

/// The offered account types; none when the scripts have no list (a failing script is logged).
std::vector<std::string> AccountTypes() {
  // Catching here lets the rest of the account section, and with it the page's construction, go on
  // with an empty list.
  try {
    return script::LuaCallbacks::GetAccountTypes().value_or(std::vector<std::string>());
  } catch (const std::exception& e) {
    Log::Error(std::string("general settings: no account types: ") + e.what());
    return {};
  }
}

}  // namespace

GeneralSettingsPage::GeneralSettingsPage(engine::Ref<engine::Transform> root, int index, BaseView* owner)
    : SettingsPageBase(std::move(root), index, owner) {
  // Bind comes first because Subscribe dereferences the groups it creates. No option is selected
  // here; that waits for Show.
  Bind();
  Subscribe();
  PrepareTooltip();
}

// Covers a completion that arrives while the members are being destroyed; after that the weak
// pointer held by the callback has expired.
GeneralSettingsPage::~GeneralSettingsPage() { *alive_ = false; }

engine::Ref<engine::Transform> GeneralSettingsPage::content() const { return BindChild(root_, kContentPath); }

void GeneralSettingsPage::Bind() {
  engine::Ref<engine::Transform> c = content();
  // The position in the name list becomes the option's index and thus the value a handler
  // receives, so kFrameRateOptions must stay in step with kFrameRates.
  auto build = [&c](const char* path, const char* const* names, int count) {
    auto group = std::make_unique<OptionGroup>();
    engine::Ref<engine::Transform> holder = BindChild(c, path);
    for (int i = 0; i < count; ++i) group->AddOption(BindChild(holder, names[i])->gameObject(), i);
    return group;
  };
  groups_[kFrameRateGroup] = build(kFrameRatePath, kFrameRateOptions, 4);
  groups_[kQualityGroup] = build(kQualityPath, kQualityOptions, 4);
  groups_[kFlagAGroup] = build(kFlagAPath, kOnOff, 2);
  groups_[kFlagCGroup] = build(kFlagCPath, kOnOff, 2);
  groups_[kFlagBGroup] = build(kFlagBPath, kOnOff, 2);
  groups_[kChoiceAGroup] = build(kChoiceAPath, kThreeWay, 3);
  groups_[kChoiceBGroup] = build(kChoiceBPath, kThreeWay, 3);
  groups_[kFlagDGroup] = build(kFlagDPath, kOnOff, 2);
  RefreshAccount(true);
}

void GeneralSettingsPage::Subscribe() {
  for (int i = 0; i < 8; ++i) groups_[static_cast<size_t>(i)]->AddChanged(Handler(i));
  engine::Ref<engine::Transform> c = content();
  for (int i = 0; i < 2; ++i) {
    engine::Ref<engine::Transform> help = BindChild(c, kHelpPaths[i]);
    // The anchor and text id are captured by value because the click comes long after this loop
    // has ended.
    const int text = kHelpTexts[i];
    PointerEventListener::Get(help->gameObject())->AddClickHandler([this, help, text](engine::PointerEventData&) {
      ShowTip(help, text);
    });
  }
}

void GeneralSettingsPage::PrepareTooltip() {
  // ShowTip and Hide only send messages to the tooltip view and never open it, so it is opened
  // once here and hidden at once.
  ViewManager* views = owner_ ? owner_->GetManager() : nullptr;
  if (!views) return;
  views->Open<FloatingTooltipView>(5, ViewArgs{});
  views->Hide<FloatingTooltipView>();
}

void GeneralSettingsPage::Show(const ViewArgs& /*args*/) {
  // Selections are read again on each show, so values changed while the page was hidden appear.
  // The account section is not refreshed here.
  ShowRoot();
  Refresh();
}

void GeneralSettingsPage::Hide() {
  HideRoot();
  // The tooltip is a view of its own, so hiding the page's root does not take it down.
  if (ViewManager* views = owner_ ? owner_->GetManager() : nullptr) {
    views->SendToView<FloatingTooltipView>({static_cast<int>(FloatingTooltipView::kHide)});
  }
}

void GeneralSettingsPage::Refresh() {
  const util::GeneralSettings* d = Display();
  // A stored rate outside the table, such as 45, matches no option and leaves the group's
  // selection as it was.
  if (d) {
    for (int i = 0; i < 4; ++i) {
      if (kFrameRates[i] == d->frameRate) groups_[kFrameRateGroup]->Select(i, false);
    }
  }
  // The level comes from the quality manager, not the store, so it is shown even without a store.
  const int quality = render::QualityManager::GetInstance().GetQualityOption();
  if (quality >= 0 && quality <= 3) groups_[kQualityGroup]->Select(quality, false);
  if (!d) return;
  groups_[kFlagAGroup]->Select(d->controlOption ? 0 : 1, false);
  groups_[kFlagCGroup]->Select(d->interfaceOption ? 0 : 1, false);
  groups_[kFlagBGroup]->Select(d->startupStep ? 0 : 1, false);
  groups_[kChoiceAGroup]->Select(d->choiceA, false);
  groups_[kChoiceBGroup]->Select(d->choiceB, false);
  groups_[kFlagDGroup]->Select(d->stateOption ? 0 : 1, false);
}

void GeneralSettingsPage::ShowTip(const engine::Ref<engine::Transform>& anchor, int textId) {
  ViewManager* views = owner_ ? owner_->GetManager() : nullptr;
  if (!views || !anchor) return;
  engine::Vector3 corners[4];
  engine::RectTransform::Of(anchor->gameObject())->GetWorldCorners(corners);
  // An overlay canvas: the world corner is the screen point.
  const engine::Vector2 point{corners[2].x, corners[2].y};
  views->SendToView<FloatingTooltipView>(
      {static_cast<int>(FloatingTooltipView::kShow), point, LanguageManager::GetInstance().GetText(textId)});
}

void GeneralSettingsPage::RefreshAccount(bool firstTime) {
  engine::Ref<engine::Transform> account = BindChild(content(), kAccountPath);
  // In this state the method ends before any text is set or any handler is added.
  if (session::AppHooks::GetFlowState() == kHiddenFlowState) {
    SetActive(account, false);
    return;
  }
  SetActive(account, true);
  const session::PlayerData& player = session::PlayerData::GetInstance();
  const int bound = static_cast<int>(player.GetBoundAccounts().size());

  TextAt(account, kPlayerIdPath)->SetText(std::to_string(player.GetPlayerId()));
  engine::Ref<engine::Transform> label = BindChild(account, kLabelPath);
  const std::string& digits = player.GetLabelTextId();
  int labelId = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), labelId);
  // "10023" passes. "12a" stops before the end, "-5" parses but is negative, and a number too
  // large for int sets the error.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || labelId < 0) {
    // The id comes from the server: anything but decimal digits shows no
    // label, and only a text that is there but no number is a fault.
    if (!digits.empty()) Log::Error("general settings: the account label id '" + digits + "' is not a number");
    if (auto text = label->gameObject()->GetComponent<engine::Text>()) text->SetText("");
  } else {
    engine::Ref<LocalizedText> localized = label->gameObject()->GetComponent<LocalizedText>();
    // Added on first need; a later refresh finds the component and only changes its id.
    if (!localized) localized = label->gameObject()->AddComponent<LocalizedText>();
    localized->SetTextId(labelId);
  }
  TextAt(account, kStatusPath)->SetText(LanguageManager::GetInstance().GetText(bound > 0 ? kBoundText : kNoAccountText));

  // Click handlers are attached on the first pass only, so a refresh after a binding does not add
  // them again.
  if (firstTime) {
    PointerEventListener::Get(BindChild(account, kRestartPath)->gameObject())
        ->AddClickHandler([](engine::PointerEventData&) { session::AppHooks::Restart(); });
  }

  std::vector<std::string> offered;
  const std::vector<std::string> types = AccountTypes();
  for (const std::string& t : types) {
    if (session::AccountHelper::IsTypeOffered(t, types)) offered.push_back(t);
  }
  const int count = static_cast<int>(offered.size());
  // With nothing bound, More appears once the offer exceeds the two primary places: three types
  // show it, two do not. With one account bound it shows whatever the offer, with two or more it
  // is hidden.
  SetActive(BindChild(account, kMorePath), bound == 0 ? count > 2 : bound < 2);
  SetActive(BindChild(account, kBoundPath), bound > 0);

  int shown = 0;
  for (const std::string& t : offered) {
    const bool isBound = player.IsAccountBound(t);
    // At most two types become primary, in list order. With A, B and C offered and none bound, A
    // and B are primary and C secondary; with only B bound, B is primary and the others secondary.
    const bool primary = (bound == 0 || isBound) && shown < 2;
    engine::Ref<engine::Transform> first = BindChild(account, kPrimaryPrefix + t);
    engine::Ref<engine::Transform> second = BindChild(root_, kSecondaryPrefix + t);
    SetActive(first, primary);
    if (auto button = first->gameObject()->GetComponent<engine::Button>()) button->SetEnabled(!isBound);
    SetActive(second, !primary);
    if (firstTime) {
      // Both places get a handler because a later refresh may move the type from one to the other.
      // The counter therefore grows by two per offered type.
      for (const engine::Ref<engine::Transform>& b : {first, second}) {
        PointerEventListener::Get(b->gameObject())->AddClickHandler([this, t](engine::PointerEventData&) {
          OnBindClicked(t);
        });
        ++bindHandlers_;
      }
    }
    if (primary) ++shown;
  }
}

void GeneralSettingsPage::OnBindClicked(const std::string& type) {
  // The click handlers stay attached after a type is bound, so the state is tested again at each
  // click.
  if (session::PlayerData::GetInstance().IsAccountBound(type)) return;
  std::weak_ptr<bool> alive = alive_;
  script::LuaCallbacks::BindAccount(type, [this, alive](bool ok) {
    // A completion after the settings screen closed finds no page.
    auto a = alive.lock();
    // A failed binding leaves the popup and the section as they are.
    if (!ok || !a || !*a) return;
    // Looked up with Find and tested, because the popup may be absent.
    if (engine::Ref<engine::Transform> popup = root_->Find(kPopupPath)) SetActive(popup, false);
    RefreshAccount(false);
  });
}

}  // namespace kestrel::ui
