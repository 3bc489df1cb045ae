/*
 * Builds a character choice panel from a default slot, one copied slot per selectable character,
 * and blocks that describe the chosen character and the context. The selection data decides what
 * is taken, locked or chosen; RefreshSlots copies those answers into the slots. A click travels
 * back through OnSlotClicked as a request and does not alter a slot directly, so the display
 * changes when Refresh or Show runs. Init comes first, since it supplies the data and icon
 * sources; the blocks hold plain pointers to them while the panel shares their ownership.
 */
#include "ui/selection/CharacterPickPanel.h"

#include "battle/match/MatchReport.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/prep/SlotAssignView.h"
#include "util/SegmentBar.h"

namespace kestrel::ui {

namespace {

// For optional children: a null root, a missing path and a missing component all give null, which
// callers test before use.
template <class T>
engine::Ref<T> Find(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Adds the component if the child lacks one, so null means only that the child itself was not
// found.
engine::Ref<AtlasImage> AtlasAt(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  if (!t) return nullptr;
  engine::Ref<AtlasImage> a = t->gameObject()->GetComponent<AtlasImage>();
  return a ? a : t->gameObject()->AddComponent<AtlasImage>();
}

void SetSprite(const engine::Ref<AtlasImage>& image, const std::optional<std::string>& name) {
  if (image) image->SetSpriteName(name.value_or(std::string()));
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

// --- slot ---

void CharacterSlot::Bind() {
  engine::Ref<engine::Transform> t = transform();
  icon_ = AtlasAt(t, kIconPath);
  taken_ = Find<engine::Image>(t, kTakenPath);
  lock_ = Find<engine::Image>(t, kLockPath);
  lockText_ = Find<engine::Text>(t, kLockTextPath);
  chosen_ = Find<engine::Image>(t, kChosenPath);
}

void CharacterSlot::Init(int32_t characterId, bool isDefault) {
  characterId_ = characterId;
  isDefault_ = isDefault;
  Bind();
  bound_ = true;
  PointerEventListener::Get(gameObject())->AddClickHandler([this](engine::PointerEventData&) {
    // The id is read when the click arrives, not captured at Init, so the slot reports the
    // character it holds at that time.
    if (bound_) Clicked(characterId_);
  });
}

void CharacterSlot::SetIcon(const std::string& spriteName) {
  if (bound_ && icon_) icon_->SetSpriteName(spriteName);
}

void CharacterSlot::SetState(bool taken, bool chosenByMe, bool locked, const std::string& lockText) {
  if (!bound_) return;
  // The two starter characters may be played by several members at once.
  const bool shownTaken = taken && characterId_ != 1 && characterId_ != 101;
  if (taken_) taken_->SetEnabled(shownTaken);
  if (chosen_) chosen_->SetEnabled(chosenByMe);
  if (lock_) {
    // The lock is hidden by scale, while the taken and chosen images are switched by their enabled
    // flag. Its text is written only when locked, so an unlocked slot may hold an old text out of
    // sight.
    const float s = locked ? 1.0f : 0.0f;
    lock_->transform()->SetLocalScale({s, s, s});
    if (locked) SetText(lockText_, lockText);
  }
  if (icon_) {
    icon_->SetImageEnabled(!locked);
    // Only a character held by someone else is tinted; my own choice stays white even though it
    // counts as taken.
    icon_->SetColor(shownTaken && !chosenByMe ? kTakenColor : engine::Color::white());
  }
  // My own choice is disabled, and so is a slot shown as taken, unless it is the default one. If
  // another member holds character 101, shownTaken is false and the slot stays enabled. A lock
  // alone does not disable a slot, which lets OnSlotClicked give the reason.
  SetEnabled(!(chosenByMe || (shownTaken && !isDefault_)));
}

// --- blocks ---

void CharacterInfoBlock::Init(const engine::Ref<engine::Transform>& at, IMatchSelectionData* data,
                              const CharacterIconSource* icons) {
  // Neither pointer is owned, so the caller must keep both objects alive for as long as the block
  // is refreshed.
  data_ = data;
  icons_ = icons;
  root = at->gameObject();
  icon = AtlasAt(at, kIconPath);
  nameText = Find<engine::Text>(at, kNamePath);
  extraText = Find<engine::Text>(at, kExtraPath);
  descriptionText = Find<engine::Text>(at, kDescriptionPath);
  for (int i = 0; i < 3; ++i) ratings[i] = Find<util::SegmentBar>(at, kRatingPaths[i]);
}

void CharacterInfoBlock::Refresh(int32_t characterId) {
  if (!data_ || !icons_) return;
  SetSprite(icon, icons_->GetCharacterIcon(characterId));
  const CharacterTexts texts = data_->GetCharacterTexts(characterId);
  SetText(nameText, texts.first);
  SetText(extraText, texts.second);
  SetText(descriptionText, texts.third);
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(characterId) : nullptr;
  // By now the icon and texts already show the new character; without a row the ratings keep their
  // last values and the open state is not played.
  if (!row) {
    Log::Error("character pick: no character row " + std::to_string(characterId));
    return;
  }
  // The column order is deliberate to keep: ratings[0] takes column 19, ratings[1] column 18 and
  // ratings[2] column 20.
  const int values[3] = {row->GetColumn19(), row->GetColumn18(), row->GetColumn20()};
  for (int i = 0; i < 3; ++i) {
    if (ratings[i]) ratings[i]->SetActiveCount(values[i]);
  }
  PlayViewState(root, CharacterPickPanel::kOpenState);
}

void CharacterPortraitBlock::Init(const engine::Ref<engine::Transform>& root, IMatchSelectionData* data,
                                  const CharacterIconSource* icons) {
  data_ = data;
  icons_ = icons;
  sideImage1 = Find<engine::Image>(root, kSideAPath);
  sideImageOther = Find<engine::Image>(root, kSideBPath);
  portrait = AtlasAt(root, kPortraitPath);
  const auto side = data_ ? data_->GetFirstSide() : nullptr;
  // Status 1 enables the first image. Another status, no side or no data enables the other, so the
  // two are never on together. This is decided at Init only; Refresh changes just the portrait.
  const bool first = side && side->GetStatus() == 1;
  if (sideImage1) sideImage1->SetEnabled(first);
  if (sideImageOther) sideImageOther->SetEnabled(!first);
}

void CharacterPortraitBlock::Refresh(int32_t characterId) {
  if (icons_) SetSprite(portrait, icons_->GetPortraitIcon(characterId));
}

void CharacterPortraitBlock::PlayOpen() {
  if (portrait) PlayViewState(portrait->gameObject(), CharacterPickPanel::kOpenState);
}

void CharacterPortraitBlock::PlayClose() {
  if (portrait) PlayViewState(portrait->gameObject(), CharacterPickPanel::kCloseState);
}

void ContextInfoBlock::Init(const engine::Ref<engine::Transform>& root, IMatchSelectionData* data,
                            const CharacterIconSource* icons) {
  data_ = data;
  icons_ = icons;
  nameText = Find<engine::Text>(root, kNamePath);
  icon = AtlasAt(root, kIconPath);
}

void ContextInfoBlock::Refresh(int32_t value) {
  if (!data_ || !icons_) return;
  SetText(nameText, data_->GetContextName(value));
  SetSprite(icon, icons_->GetContextIcon(value));
}

// --- panel ---

void CharacterPickPanel::Bind() {
  engine::Ref<engine::Transform> root = transform();
  slotParent_ = BindChild(root, kSlotsPath);
  default_ = BindChild<CharacterSlot>(root, kDefaultSlotPath);
  template_ = BindChild<CharacterSlot>(root, kTemplatePath);
  sideText_ = BindChild<engine::Text>(root, kSideTextPath);
  // The results are not kept. Binding here makes a missing child fail at once, before Init looks
  // up the same paths with a plain Find.
  BindChild(root, kInfoPath);
  BindChild(root, kPortraitPath);
}

void CharacterPickPanel::Init(std::shared_ptr<IMatchSelectionData> data, std::shared_ptr<CharacterIconSource> icons) {
  // default_ also serves as the sign that binding is done, so a later Init skips the lookups.
  if (!default_) Bind();
  data_ = std::move(data);
  icons_ = std::move(icons);
  if (!data_ || !icons_) {
    Log::Error("character pick: no selection data to show");
    return;
  }
  default_->Init(data_->GetDefaultCharacterId(), true);
  // The default slot takes index 0 and the copies follow in list order.
  slots_.assign(1, default_);
  const auto list = data_->GetSelectableCharacters();
  if (!list) return;
  slots_.reserve(list->size() + 1);
  for (const battle::MatchChoice& choice : *list) {
    engine::Ref<CharacterSlot> slot = engine::Object::Instantiate(template_, slotParent_);
    slot->Init(choice.Id, false);
    slots_.push_back(slot);
  }
  const auto click = Callback<int32_t>::Bind<&CharacterPickPanel::OnSlotClicked>(*this);
  // Runs after the list is complete so that the default slot gets its icon and click callback
  // along with the copies.
  for (const auto& slot : slots_) {
    slot->SetIcon(icons_->GetCharacterIcon(slot->characterId()).value_or(std::string()));
    // Adds to the callbacks already there instead of replacing them.
    slot->Clicked = slot->Clicked + click;
  }
  RefreshSlots();
  // Switched off only after the copies are made, so that they do not start out inactive like it.
  template_->gameObject()->SetActive(false);
  const int32_t local = data_->GetLocalCharacterId();
  engine::Ref<engine::Transform> info = transform()->Find(kInfoPath);
  // The character and context blocks share this transform, and each looks up its own paths beneath
  // it.
  infoBlock.Init(info, data_.get(), icons_.get());
  infoBlock.Refresh(local);
  contextBlock.Init(info, data_.get(), icons_.get());
  contextBlock.Refresh(data_->GetContextValue());
  portraitBlock.Init(transform()->Find(kPortraitPath), data_.get(), icons_.get());
  portraitBlock.Refresh(local);
  portraitBlock.PlayOpen();
  sideText_->SetText(Lang::Get(data_->GetFirstSideValue() == 1 ? kFirstSideText : kOtherSideText));
}

void CharacterPickPanel::Show(bool shown) {
  gameObject()->SetActive(shown);
  // Reads everything again when shown, as changes may have been missed while hidden. Before Init
  // there is no data, and only the active state changes.
  if (shown && data_) Refresh(data_->GetOwnPlayerId(), data_->GetLocalCharacterId());
}

void CharacterPickPanel::Refresh(int32_t memberId, int32_t characterId) {
  if (!data_) return;
  // Slots are refreshed for any member, since another player's pick can change what is taken. The
  // blocks below describe the own player's choice, so another member's change stops at the next
  // check.
  RefreshSlots();
  if (memberId != data_->GetOwnPlayerId()) return;
  infoBlock.Refresh(characterId);
  contextBlock.Refresh(data_->GetContextValue());
  portraitBlock.Refresh(characterId);
}

void CharacterPickPanel::RefreshSlots() {
  const int32_t mine = data_->GetLocalCharacterId();
  for (const auto& slot : slots_) {
    const int32_t id = slot->characterId();
    // Each slot gets its whole state from the data every time, so no earlier state has to be
    // undone when a pick moves from one slot to another.
    slot->SetState(data_->IsCharacterTaken(id), id == mine, !data_->IsCharacterAvailable(id), data_->GetLockText(id));
  }
}

void CharacterPickPanel::OnSlotClicked(const int32_t& characterId) {
  // A true result from ShowLockReason ends the click, so the request goes out only for a character
  // it lets through.
  if (!data_ || data_->ShowLockReason(characterId)) return;
  data_->RequestSelect(characterId);
}

}  // namespace kestrel::ui
