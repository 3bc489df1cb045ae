/*
 * Builds member rows by cloning a template and keeps them in step with shared selection data. Init
 * makes the entries, and Show subscribes to choices and redraws. A changed choice runs through
 * RefreshMember to ApplyEntry, which sets the entry's kind first and its texts and pictures after.
 * Loading state and progress come in through separate calls, so what a row shows depends on its
 * kind, status and state together. Without both data and icons the list keeps no data and makes no
 * rows.
 */
#include "ui/selection/TeamSelectionList.h"

#include "battle/match/CurrentMatchHolder.h"
#include "core/BattleSessionInfo.h"
#include "core/NumericCast.h"
#include "net/lobby/ConnectionHolder.h"
#include "ui/LanguageManager.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/MatchSelectionData.h"

namespace kestrel::ui {

namespace {

engine::Ref<AtlasImage> AtlasOn(const engine::Ref<engine::Image>& image) {
  engine::Ref<AtlasImage> a = image->gameObject()->GetComponent<AtlasImage>();
  return a ? a : image->gameObject()->AddComponent<AtlasImage>();
}

void SetActiveIfChanged(const engine::Ref<engine::GameObject>& go, bool on) {
  if (go && go->activeSelf() != on) go->SetActive(on);
}

// -1 stands for no session, so the placeholder rows' id 0 is not taken for the own player.
int64_t OwnPlayerId() {
  const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? static_cast<int64_t>(info->GetPlayerId()) : -1;
}

}  // namespace

// --- row ---

void TeamSelectionRow::Bind(const engine::Ref<engine::Transform>& at) {
  root = at;
  localMark = BindChild<engine::Image>(at, kLocalMarkPath);
  nameText = BindChild<engine::Text>(at, kNamePath);
  characterNameText = BindChild<engine::Text>(at, kCharacterNamePath);
  extraText = BindChild<engine::Text>(at, kExtraPath);
  roleText1 = BindChild<engine::Text>(at, kRole1Path);
  roleText2 = BindChild<engine::Text>(at, kRole2Path);
  characterIcon = BindChild<engine::Image>(at, kIconPath);
  characterAtlas = AtlasOn(characterIcon);
  portrait = BindChild<engine::Image>(at, kPortraitPath);
  portraitAtlas = AtlasOn(portrait);
  progressText = BindChild<engine::Text>(at, kProgressPath);
  readyMark = BindChild<engine::Image>(at, kReadyPath);
  placeholderA = BindChild<engine::Image>(at, kPlaceholderAPath);
  placeholderB = BindChild<engine::Image>(at, kPlaceholderBPath);
  frameA = BindChild<engine::Image>(at, kFrameAPath);
  frameB = BindChild<engine::Image>(at, kFrameBPath);
  pendingMark = BindChild<engine::Image>(at, kPendingPath);
  statusIcon1 = BindChild<engine::Image>(at, kStatus1Path);
  statusIconOther = BindChild<engine::Image>(at, kStatusOtherPath);
  // This is the whole object of the local mark, while the entry's Apply switches only its image
  // component. The mark is therefore seen only when the member is local and the highlight is on.
  highlight = localMark->gameObject();
  selectedMarker = BindChild(at, kSelectedPath)->gameObject();
  // The local mark and the selected marker are left out, so HideAll does not touch them when an
  // entry changes kind.
  graphics = {nameText,     characterNameText, extraText, roleText1,    roleText2, characterIcon,
              portrait,     progressText,      readyMark, placeholderA, placeholderB, frameA,
              frameB,       pendingMark,       statusIcon1, statusIconOther};
  progressText->SetText(kInitialProgress);
  selectedMarker->SetActive(false);
  highlight->SetActive(false);
}

// The copied object has its own children, so the copy looks them up again instead of taking this
// row's references, which point at the source's widgets. The caller still has to give the new root
// a parent.
TeamSelectionRow TeamSelectionRow::Clone() const {
  TeamSelectionRow copy;
  copy.Bind(engine::Object::Instantiate(root->gameObject())->transform());
  return copy;
}

// The enabled flag alone decides whether there is a change; a scale altered elsewhere is not
// corrected. The zero scale also collapses whatever is nested below the graphic.
void TeamSelectionRow::ShowByScale(const engine::Ref<engine::Graphic>& graphic, bool shown) {
  if (!graphic || graphic->enabled() == shown) return;
  graphic->SetEnabled(shown);
  const float s = shown ? 1.0f : 0.0f;
  graphic->transform()->SetLocalScale({s, s, s});
}

void TeamSelectionRow::HideAll() {
  for (const auto& g : graphics) ShowByScale(g, false);
}

void TeamSelectionRow::SetHighlight(bool on) { SetActiveIfChanged(highlight, on); }
void TeamSelectionRow::SetSelectedMarker(bool on) { SetActiveIfChanged(selectedMarker, on); }

// --- entry ---

TeamSelectionEntry::TeamSelectionEntry(TeamSelectionRow r, int32_t id, std::string n, bool local, int k, int s)
    : isLocal(local), name(std::move(n)), kind(k), status(s), row(std::move(r)), memberId(id) {
  // State and progress still hold their defaults here. The default progress of 255 makes a first
  // value of 0 count as a change.
  Apply();
}

void TeamSelectionEntry::Apply() {
  row.nameText->SetText(name);
  ApplyKind();
  row.localMark->SetEnabled(isLocal);
  ApplyState();
}

// Hides everything first, so a switch between kinds need not know what was visible before. Status
// 1 takes the A images and any other status the B images: a pending row with status 1 shows
// frameA, the name and role texts, placeholderA and the pending mark.
void TeamSelectionEntry::ApplyKind() {
  using R = TeamSelectionRow;
  row.HideAll();
  const bool first = status == 1;
  R::ShowByScale(first ? row.frameA : row.frameB, true);
  if (kind == kPlaceholder) {
    R::ShowByScale(first ? row.placeholderA : row.placeholderB, true);
    return;
  }
  for (const auto& text : {row.nameText, row.roleText1, row.roleText2}) R::ShowByScale(text, true);
  if (kind == kPending) {
    R::ShowByScale(first ? row.placeholderA : row.placeholderB, true);
    R::ShowByScale(row.pendingMark, true);
    return;
  }
  R::ShowByScale(row.statusIcon1, first);
  R::ShowByScale(row.statusIconOther, !first);
  for (const engine::Ref<engine::Graphic>& g : std::initializer_list<engine::Ref<engine::Graphic>>{
           row.portrait, row.frameA, row.characterIcon, row.extraText, row.characterNameText}) {
    R::ShowByScale(g, true);
  }
  // HideAll has just hidden both marks, so they are derived from the state again; a member that
  // became ready while pending gets its mark here.
  R::ShowByScale(row.readyMark, state == kReady);
  R::ShowByScale(row.progressText, state == kLoading);
}

void TeamSelectionEntry::ApplyState() {
  const float s = state != kWaiting ? 1.0f : 0.9f;
  row.root->SetLocalScale({s, s, s});
  // Only a chosen row has ready and progress marks. A pending row that becomes ready just grows
  // from 0.9 to full size.
  if (kind != kChosen) return;
  TeamSelectionRow::ShowByScale(row.readyMark, state == kReady);
  TeamSelectionRow::ShowByScale(row.progressText, state == kLoading);
}

void TeamSelectionEntry::SetState(int value) {
  if (state == value) return;
  state = value;
  ApplyState();
}

// Going from one chosen character to another keeps the kind, so no widget is switched and
// SetCharacter just replaces the contents.
void TeamSelectionEntry::SetKind(int value) {
  if (kind == value) return;
  kind = value;
  ApplyKind();
}

void TeamSelectionEntry::SetProgress(uint8_t value) {
  if (value == progress) return;
  progress = value;
  if (row.progressText->enabled()) row.progressText->SetText(std::to_string(value) + kProgressSuffix);
}

void TeamSelectionEntry::SetRoleTexts(const std::string& first, const std::string& second) {
  row.roleText1->SetText(first);
  row.roleText2->SetText(second);
}

void TeamSelectionEntry::SetCharacter(int32_t characterId, const IMatchSelectionData& data,
                                      const CharacterIconSource& icons, const std::string& role1,
                                      const std::string& role2) {
  const CharacterTexts texts = data.GetCharacterTexts(characterId);
  row.characterNameText->SetText(texts.first);
  row.extraText->SetText(texts.second.empty() ? Lang::Get(kNoExtraText) : texts.second);
  row.characterAtlas->SetSpriteName(icons.GetCharacterIcon(characterId).value_or(std::string()));
  // The portrait name depends on the member as well as the character. Without an entry text only
  // the folder is passed on.
  row.portraitAtlas->SetSpriteName(
      kPortraitFolder +
      battle::CurrentObjectHolder::GetEntryTextByRow23(memberId, characterId).value_or(std::string()));
  SetRoleTexts(role1, role2);
}

// --- list ---

TeamSelectionList::~TeamSelectionList() = default;

// The selection data is shared and may outlive this list, so its event must not keep a handler
// bound to a destroyed object.
void TeamSelectionList::OnDestroy() { Follow(false); }

void TeamSelectionList::Init(std::shared_ptr<IMatchSelectionData> data, std::shared_ptr<CharacterIconSource> icons) {
  entries_.clear();
  engine::Ref<engine::Transform> root = transform();
  button_ = BindChild<engine::Button>(root, kButtonPath);
  template_.Bind(BindChild(root, kTemplatePath));
  rowParent_ = BindChild(root, kRowsPath);
  statusText_ = BindChild<engine::Text>(root, kStatusPath);
  // Reads data_ at the time of the click, so the listener can be added before the data is stored
  // below.
  button_->onClick.AddListener([this] {
    if (data_) data_->NotifyOwner();
  });
  icons_ = std::move(icons);
  data_ = std::move(data);
  statusText_->SetEnabled(false);
  if (data_ && icons_) {
    const auto side = data_->GetFirstSide();
    const int status = side ? side->GetStatus() : 0;
    const int32_t local = data_->GetOwnPlayerId();
    // Members come first, then placeholders with id 0 fill up to five: three members get two of
    // them, seven members get none. Member rows start as pending and get their character with the
    // first refresh.
    for (int32_t id : data_->GetFirstSideMemberIds()) {
      AddEntry(id, data_->GetMemberName(id), id == local, TeamSelectionEntry::kPending, status);
    }
    while (entries_.size() < kMinRows) AddEntry(0, "", false, TeamSelectionEntry::kPlaceholder, status);
  } else {
    // Data without icons counts as no data, so the null checks on data_ in the other methods also
    // cover icons_.
    data_.reset();
  }
  // Comes after the cloning, so that the rows are copied from a template not yet switched off
  // here.
  template_.root->gameObject()->SetActive(false);
}

void TeamSelectionList::AddEntry(int32_t memberId, std::string name, bool isLocal, int kind, int status) {
  TeamSelectionRow row = template_.Clone();
  row.root->SetParent(rowParent_, false);
  row.root->SetLocalScale({1, 1, 1});
  entries_.push_back(std::make_unique<TeamSelectionEntry>(std::move(row), memberId, std::move(name), isLocal, kind, status));
}

// Removes the handler before adding it, so showing the list twice still leaves one subscription.
// This relies on two callbacks bound to the same method and object comparing equal.
void TeamSelectionList::Follow(bool on) {
  if (!data_) return;
  const auto handler = Callback<int32_t, int32_t>::Bind<&TeamSelectionList::OnSelectionChanged>(*this);
  data_->SelectionChanged = data_->SelectionChanged - handler;
  if (on) data_->SelectionChanged = data_->SelectionChanged + handler;
}

void TeamSelectionList::Show(bool shown) {
  gameObject()->SetActive(shown);
  if (!data_) return;
  Follow(shown);
  // Choices made while the list was hidden reached no handler, so each member is read from the
  // data again.
  if (shown) RefreshAll();
}

void TeamSelectionList::SetButtonShown(bool shown) {
  if (button_) button_->gameObject()->SetActive(shown);
}

void TeamSelectionList::ShowLoading() {
  if (!data_) return;
  statusText_->SetEnabled(true);
  for (auto& e : entries_) e->SetState(TeamSelectionEntry::kLoading);
}

// Returns the first match or null. The entries are held by pointer, so the result stays valid
// while further rows are added, but not after Clear or another Init.
TeamSelectionEntry* TeamSelectionList::Find(int32_t memberId) {
  for (auto& e : entries_) {
    if (e->memberId == memberId) return e.get();
  }
  return nullptr;
}

void TeamSelectionList::MarkReady(int32_t memberId) {
  if (TeamSelectionEntry* e = Find(memberId)) e->SetState(TeamSelectionEntry::kReady);
}

void TeamSelectionList::SetProgress(int32_t memberId, float fraction) {
  // Only the low byte is shown, as the loading screens send whole percents.
  if (TeamSelectionEntry* e = Find(memberId)) {
    e->SetProgress(static_cast<uint8_t>(SaturatingInt<int>(fraction * 100)));
  }
}

void TeamSelectionList::UpdateRoleTexts(int32_t memberId) {
  TeamSelectionEntry* e = data_ ? Find(memberId) : nullptr;
  if (!e) return;
  std::string second;
  const std::string first = data_->GetMemberRoleText(memberId, second);
  e->SetRoleTexts(first, second);
}

void TeamSelectionList::RefreshAll() {
  if (!data_) return;
  for (auto& e : entries_) {
    // Placeholders must be skipped: ApplyEntry would turn the first of them into a pending row.
    if (e->memberId != 0) RefreshMember(e->memberId);
  }
}

void TeamSelectionList::RefreshMember(int32_t memberId) {
  TeamSelectionEntry* e = data_ ? Find(memberId) : nullptr;
  if (!e) return;
  std::string second;
  const std::string first = data_->GetMemberRoleText(memberId, second);
  ApplyEntry(*e, data_->GetMemberConfirmedCharacter(memberId), first, second);
}

// The character sent with the event is ignored; the row is drawn from what the data reports as
// confirmed.
void TeamSelectionList::OnSelectionChanged(const int32_t& memberId, const int32_t& /*characterId*/) {
  RefreshMember(memberId);
}

void TeamSelectionList::ApplyEntry(TeamSelectionEntry& entry, int32_t characterId, const std::string& role1,
                                   const std::string& role2) {
  // Character 0 means none is confirmed, which also takes a row back from chosen to pending.
  if (characterId != 0) {
    entry.SetKind(TeamSelectionEntry::kChosen);
    entry.SetCharacter(characterId, *data_, *icons_, role1, role2);
  } else {
    entry.SetKind(TeamSelectionEntry::kPending);
    entry.SetRoleTexts(role1, role2);
  }
  entry.SetHighlight(entry.memberId == OwnPlayerId());
}

void TeamSelectionList::MarkSelected(int32_t memberId) {
  // Only the first five rows carry the marker. An id that matches none of them clears it
  // everywhere.
  for (size_t i = 0; i < entries_.size() && i < kMinRows; ++i) {
    entries_[i]->row.SetSelectedMarker(entries_[i]->memberId == memberId);
  }
}

// The subscription and the data stay; a later choice finds no entry and changes nothing.
void TeamSelectionList::Clear() {
  for (auto& e : entries_) e->row.Clear();
  entries_.clear();
}

}  // namespace kestrel::ui
