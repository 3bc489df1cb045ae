/*
 * Turns team entries into visible roster rows and sends their clicks on to app events, the player
 * action registry and script callbacks. A RosterGroup hands each row its entry through SetData;
 * afterwards rows change through two messenger events, clicks or the group's RefreshRows. Toggle
 * and button states are read again from the registries or the script at each refresh, so the row
 * itself holds little more than entry, stage and action mode. The messenger callbacks are bound to
 * the row object, which is why it must unsubscribe before it goes.
 */
#include "ui/result/RosterRows.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/ParticipantInfo.h"
#include "battle/match/CurrentMatchHolder.h"
#include "core/AppEvent.h"
#include "core/BattleSessionInfo.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/ConnectionHolder.h"
#include "script/LuaCallbacks.h"
#include "session/AppHooks.h"
#include "session/PlayerActionRegistry.h"
#include "session/ValueHolders.h"
#include "ui/PointerEventListener.h"
#include "ui/RankBadge.h"
#include "ui/UIHelper.h"
#include "ui/framework/UIColors.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "world/GameMain.h"

namespace kestrel::ui {

namespace {

// Compares instead of subtracting, because the difference of two distant ids may not fit an int.
template <class T>
int Order(T x, T y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}

util::TeamRegistry* Registry() { return session::AppHooks::TeamRegistry(); }

const BattleSessionInfo* SessionInfo() { return net::ConnectionHolder::GetInstance().GetSessionInfo(); }

int64_t LocalPlayerId() {
  const BattleSessionInfo* info = SessionInfo();
  // Without a session the result is -1, so an ordinary player id never counts as local.
  return info ? static_cast<int64_t>(info->GetPlayerId()) : -1;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void ShowByScale(const engine::Ref<engine::RectTransform>& rect, bool shown) {
  if (rect) UIHelper::SetShownByScale(rect->transform(), shown);
}

engine::Ref<engine::RectTransform> RectChild(const engine::Ref<engine::Transform>& at, const char* path) {
  return BindChild(at, path)->gameObject()->GetComponent<engine::RectTransform>();
}

void OnClick(const engine::Ref<engine::GameObject>& go, std::function<void()> handler) {
  PointerEventListener::Get(go)->AddClickHandler([handler = std::move(handler)](engine::PointerEventData&) { handler(); });
}

int ModeEvent() { return EventIds::At(RosterRow::kModeEventIndex); }
int AddedEvent() { return EventIds::At(RosterRow::kAddedEventIndex); }

}  // namespace

int RosterEntryComparer::Compare(const util::TeamEntry& x, const util::TeamEntry& y) {
  // The arguments are swapped so that larger values come first: with 12 for x and 9 for y,
  // Order(9, 12) gives -1 and x leads.
  if (int c = Order(y.counters[0], x.counters[0])) return c;
  for (int i = 1; i < 4; ++i) {
    // Compared as unsigned, the same way SetData prints them; a stored -1 would rank as
    // 4294967295.
    if (int c = Order(static_cast<uint32_t>(y.counters[i]), static_cast<uint32_t>(x.counters[i]))) return c;
  }
  // Entries with different ids never compare equal, so full ties still sort the same way whatever
  // the input order.
  return Order(y.id, x.id);
}

RosterRow::RosterRow(const engine::Ref<engine::GameObject>& row) {
  EventMessenger::AddListener(ModeEvent(), Callback<bool>::Bind<&RosterRow::SetActionMode>(*this));
  EventMessenger::AddListener(AddedEvent(), Callback<>::Bind<&RosterRow::RefreshActionButtons>(*this));
  subscribed_ = true;
  const engine::Ref<engine::Transform> at = row->transform();
  root = row;
  firstMarkA = BindChild(at, kFirstMarkAPath)->gameObject();
  firstMarkB = BindChild(at, kFirstMarkBPath)->gameObject();
  highlight = BindChild<engine::Image>(at, kHighlightPath);
  highlightObject = highlight->gameObject();
  info = BindChild(at, kInfoPath)->gameObject();
  engine::Ref<engine::GameObject> iconObject = BindChild(at, kIconPath)->gameObject();
  icon = iconObject->GetComponent<AtlasImage>();
  // The icon is set by sprite name, which needs an AtlasImage; one is added when the object has
  // none.
  if (!icon) icon = iconObject->AddComponent<AtlasImage>();
  markA = RectChild(at, kMarkAPath);
  // Unlike the children bound above, this mark may be absent: Find gives null and ShowByScale
  // skips it.
  markB = at->Find(kMarkBPath) ? at->Find(kMarkBPath)->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
  ShowByScale(markA, false);
  ShowByScale(markB, false);
  nameLabel = BindChild<engine::Text>(at, kNamePath);
  scoreLabel = BindChild<engine::Text>(at, kScorePath);
  for (int i = 0; i < 3; ++i) statLabels[i] = BindChild<engine::Text>(at, kStatPaths[i]);
  toggleA = RectChild(at, kToggleAPath);
  toggleB = RectChild(at, kToggleBPath);
  badgeAnchor = BindChild(at, kBadgeAnchorPath);
  scriptActionButton = BindChild(at, kScriptActionPath)->gameObject();
  registryActionButton = BindChild(at, kRegistryActionPath)->gameObject();
  if (toggleA) OnClick(toggleA->gameObject(), [this] { OnToggleAClicked(); });
  OnClick(BindChild(at, kInfoBlockerPath)->gameObject(), [] {});
  OnClick(scriptActionButton, [this] { OnScriptActionClicked(); });
  OnClick(registryActionButton, [this] { OnRegistryActionClicked(); });
}

RosterRow::~RosterRow() { Unsubscribe(); }

void RosterRow::Unsubscribe() {
  // Makes a second call harmless, as happens when RosterGroup::Clear unsubscribes a row and its
  // destructor then does so again.
  if (!subscribed_) return;
  subscribed_ = false;
  // Removal passes newly built callbacks, so the pairs of event and method here must mirror those
  // in the constructor.
  EventMessenger::RemoveListener(ModeEvent(), Callback<bool>::Bind<&RosterRow::SetActionMode>(*this));
  EventMessenger::RemoveListener(AddedEvent(), Callback<>::Bind<&RosterRow::RefreshActionButtons>(*this));
}

void RosterRow::SetShown(bool shown) { SetActive(root, shown); }

bool RosterRow::IsLocal() const { return entry_ && entry_->id == LocalPlayerId(); }

bool RosterRow::IsKind3() const {
  const util::TeamRegistry* teams = Registry();
  return teams && teams->GetKind() == 3;
}

void RosterRow::SetData(const std::shared_ptr<util::TeamEntry>& entry, int stage, bool first) {
  // Stage and entry are stored first because the refresh methods called below read the members,
  // not these parameters.
  stage_ = stage;
  entry_ = entry;
  SetActive(root, true);
  if (!entry_) return;

  // -1 means no character is known. The registry answers first; outside stage 0, a battle
  // participant with the same player uid overrides that answer, and the loop has no break, so the
  // last match counts.
  int32_t characterId = -1;
  if (const util::TeamRegistry* teams = Registry()) characterId = teams->GetIconCharacterId(entry_->id);
  if (stage_ != 0) {
    if (const auto& participants = world::GameMain::GetInstance().GetParticipants()) {
      for (const auto& p : *participants) {
        if (p && p->GetPlayerUid() == entry_->id) characterId = p->GetConfigId();
      }
    }
  }
  if (icon) {
    // The default icon stands only for an unknown character; a known one whose sprite name is
    // missing does not fall back to it.
    if (characterId == -1) {
      icon->SetSpriteName(kDefaultIcon);
    } else {
      icon->SetSpriteName(UIHelper::GetCharacterSpriteName(characterId).value_or(std::string()));
    }
  }

  // Outside stage 0 mark A stays hidden and mark B shows only at stage 1, for a flagged player.
  // Both are set in either branch because a refilled row may still carry marks from another stage.
  if (stage_ != 0) {
    ShowByScale(markA, false);
    ShowByScale(markB, stage_ == 1 && battle::CurrentObjectHolder::HasFlag(entry_->id));
  } else {
    SetStageZeroMarks();
  }

  if (nameLabel) nameLabel->SetText(entry_->name);
  if (scoreLabel) scoreLabel->SetText(std::to_string(entry_->counters[0]));
  for (int i = 0; i < 3; ++i) {
    // Label i shows counters[i + 1], since counters[0] is the score: the third label takes
    // counters[3].
    if (statLabels[i]) statLabels[i]->SetText(std::to_string(static_cast<uint32_t>(entry_->counters[i + 1])));
  }
  SetLocalHighlight(IsLocal());
  RefreshToggleB();
  RefreshToggleA();
  // New data returns the row to the script action, dropping a mode set by an earlier event. It
  // must come before RefreshActionButtons, which reads it.
  scriptActionMode_ = true;
  RefreshActionButtons();

  // Badge and first marks belong to stage 2. There the first row shows exactly one mark, A if the
  // held lobby message lists the player and B if not; other rows show neither. The other branch
  // hides them all again for rows that are reused at another stage.
  if (stage_ == 2) {
    ShowRankBadge(entry_->extra);
    SetBadgeAnchorShown(true);
    const bool listed = session::HeldLobbyMessage::GetInstance().Contains(entry_->id);
    SetActive(firstMarkA, first && listed);
    SetActive(firstMarkB, first && !listed);
  } else {
    SetBadgeAnchorShown(false);
    SetActive(firstMarkA, false);
    SetActive(firstMarkB, false);
  }
}

void RosterRow::SetStageZeroMarks() {
  battle::BattleContext* context = world::GameMain::GetInstance().GetBattleContext();
  bool flagged = false;
  uint8_t owner = 0;
  // A match member who has not joined the battle (yet) has no index and no character to mark.
  if (context && context->GetIdIndexMap().TryGetIndex(static_cast<uint32_t>(entry_->id), owner)) {
    // Participants are matched by packed id, so the character kind and the owner index are first
    // composed into the same 64-bit form. The first match ends the search, and mark A shows if its
    // state code is not zero.
    const uint64_t id = PackedIdUtil::ComposeKindOwner(battle::ParticipantInfo::kCharacterKind, owner);
    for (battle::IBattleParticipant* p : context->GetListenerList()) {
      if (p && p->GetPackedId().ToUInt64() == id) {
        flagged = p->GetStateCode() != 0;
        break;
      }
    }
  }
  ShowByScale(markA, flagged);
  // The battle's statistics table is not kept here; its mark stays hidden.
  ShowByScale(markB, false);
}

void RosterRow::SetLocalHighlight(bool isLocal) {
  SetActive(highlightObject, isLocal);
  if (!isLocal || !highlight) return;
  const BattleSessionInfo* info = SessionInfo();
  // Side 1 is blue; another side, or no session info, gives red.
  highlight->SetColor(info && info->GetColourSide() == 1 ? UIColors::MutedBlue : UIColors::AlertRed2);
}

void RosterRow::ShowToggle(const engine::Ref<engine::RectTransform>& toggle, bool shown, bool on) {
  if (!toggle) return;
  toggle->gameObject()->SetActive(shown);
  // A hidden toggle keeps its children as they were; they are set again the next time it is shown.
  if (!shown) return;
  if (engine::Ref<engine::Transform> t = toggle->transform()->Find(kToggleOnPath)) t->gameObject()->SetActive(on);
  if (engine::Ref<engine::Transform> t = toggle->transform()->Find(kToggleOffPath)) t->gameObject()->SetActive(!on);
}

void RosterRow::RefreshToggleA() {
  // Checked before the entry, so a row without one also has its toggle hidden in kind 3 or at
  // stage 2.
  if (IsKind3() || stage_ == 2) {
    ShowToggle(toggleA, false, false);
    return;
  }
  if (!entry_) return;
  const util::TeamRegistry* teams = Registry();
  // The state is looked up at each refresh because the flags can change after SetData. A null
  // state, for a player the registry does not know as a member, hides the toggle.
  const util::TeamEntry* state = teams ? teams->FindMemberState(entry_->id) : nullptr;
  // Flag C (muted by me) shows the off child.
  ShowToggle(toggleA, state && !IsLocal(), state && !state->voiceFlag);
}

void RosterRow::RefreshToggleB() {
  if (IsKind3() || stage_ == 2) {
    ShowToggle(toggleB, false, false);
    return;
  }
  if (!entry_) return;
  const util::TeamRegistry* teams = Registry();
  const util::TeamEntry* state = teams ? teams->FindMemberState(entry_->id) : nullptr;
  // The on child needs both flags; with only one of them set, the off child shows.
  ShowToggle(toggleB, state && !IsLocal(), state && state->flag && state->lastFlag);
}

void RosterRow::RefreshMemberToggles() {
  RefreshToggleB();
  RefreshToggleA();
}

void RosterRow::OnToggleAClicked() {
  if (!entry_ || IsLocal()) return;
  const util::TeamRegistry* teams = Registry();
  const util::TeamEntry* state = teams ? teams->FindMemberState(entry_->id) : nullptr;
  if (!state) return;
  // Asks for the opposite of the current flag: false posts true. The refresh then reads the
  // registry again, so the toggle follows the stored state and not the click itself.
  session::AppHooks::PostAppEvent(AppEvent::Mute(entry_->id, !state->voiceFlag));
  RefreshToggleA();
}

void RosterRow::RefreshActionButtons() {
  // At most one of the two buttons shows, and only on another player's row at stage 2. Each branch
  // sets both, so a mode switch leaves no button from the other mode behind.
  const bool offers = stage_ == 2 && entry_ && !IsLocal();
  if (offers && !scriptActionMode_) {
    // The button goes away once the player is in the registry; the added event runs this method
    // again to bring that about.
    SetActive(registryActionButton, !session::PlayerActionRegistry::GetInstance().Contains(entry_->id));
    SetActive(scriptActionButton, false);
  } else if (offers) {
    SetActive(scriptActionButton, !script::LuaCallbacks::QueryPlayer(entry_->id));
    SetActive(registryActionButton, false);
  } else {
    SetActive(scriptActionButton, false);
    SetActive(registryActionButton, false);
  }
}

void RosterRow::SetActionMode(bool mode) {
  // The mode event reaches rows at other stages too. They ignore it, and SetData resets the mode
  // anyway when they get new data.
  if (stage_ != 2) return;
  scriptActionMode_ = mode;
  RefreshActionButtons();
}

void RosterRow::OnScriptActionClicked() {
  // Hidden before the script runs, so the action cannot be pressed again until a later refresh
  // shows the button.
  SetActive(scriptActionButton, false);
  if (entry_) script::LuaCallbacks::RunPlayerAction(entry_->id, kScriptActionPath);
}

void RosterRow::OnRegistryActionClicked() {
  if (!entry_) return;
  // The target is stored before the view opens, because the OpenView call itself carries no player
  // id.
  session::PlayerActionRegistry::GetInstance().SetPendingTarget(entry_->id);
  script::LuaCallbacks::OpenView(script::LuaValue(kActionViewKey), kActionViewLayer, {});
}

void RosterRow::ShowRankBadge(int value) {
  // Created on first use and kept, so filling the row again only changes the value.
  if (!badge_) badge_ = RankBadge::CreateOn(0, badgeAnchor, false);
  if (badge_) badge_->SetValue(value);
}

void RosterRow::SetBadgeAnchorShown(bool shown) {
  if (badgeAnchor) badgeAnchor->gameObject()->SetActive(shown);
}

void RosterRow::ReleaseBadge() {
  firstMarkA = nullptr;
  firstMarkB = nullptr;
  // Released through its own method while the reference still exists; clearing badge_ first would
  // leave nothing to call it on.
  if (badge_) badge_->Release();
  badgeAnchor = nullptr;
  badge_ = nullptr;
}

void RosterGroup::SetTitle(const std::string& text) {
  if (title) title->SetText(text);
}

void RosterGroup::Fill(const std::vector<std::shared_ptr<util::TeamEntry>>& entries, int stage) {
  // Walks the rows, not the entries: three entries fill rows 0 to 2 and hide rows 3 and 4, while
  // entries beyond the last row are not shown.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (i >= entries.size()) {
      rows_[i]->SetShown(false);
    } else {
      rows_[i]->SetData(entries[i], stage, i == 0);
    }
  }
}

void RosterGroup::HideRows() {
  for (const auto& row : rows_) row->SetShown(false);
}

void RosterGroup::RefreshRows() {
  for (const auto& row : rows_) row->RefreshMemberToggles();
}

void RosterGroup::Clear() {
  // All rows stop listening before the first one is destroyed, so no event can reach a partly
  // cleared group.
  for (const auto& row : rows_) row->Unsubscribe();
  rows_.clear();
}

}  // namespace kestrel::ui
