/*
 * Binds the board's child objects to slot views and keeps those views in step with the model. Init
 * works in a fixed order: it finds the children, builds the two-column list, fills slots_ from
 * both sides, subscribes to the model's events and then paints the starting state. After that,
 * event handlers and per-member calls reach a slot through Mapped, while board-wide calls walk
 * slots_. The listeners capture the board itself, so Unsubscribe runs from Release and from the
 * destructor.
 */
#include "ui/TeamSlotBoard.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "core/NumericCast.h"
#include "engine/Text.h"
#include "session/RoomMemberRegistry.h"

namespace kestrel::ui {

namespace {
// A null root or a path without a child gives an empty reference, so binding never fails here; the
// users of the result test it instead.
template <class C>
engine::Ref<C> Part(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject()->template GetComponent<C>() : engine::Ref<C>();
}

engine::Ref<engine::GameObject> Object(const engine::Ref<engine::Transform>& root, const char* path) {
  engine::Ref<engine::Transform> t = root ? root->Find(path) : nullptr;
  return t ? t->gameObject() : nullptr;
}
}  // namespace

// A null slot leaves root null, and Part and Object then return null for each path, so the view
// can still be built.
MemberSlotView::MemberSlotView(const engine::Ref<engine::GameObject>& slot) : slot_(slot) {
  const engine::Ref<engine::Transform> root = slot ? slot->transform() : nullptr;
  icon_ = Part<engine::Image>(root, kIconPath);
  mark_ = Part<engine::Image>(root, kMarkPath);
  label_ = Part<engine::Text>(root, kLabelPath);
  stateA_ = Object(root, kStateAPath);
  stateB_ = Object(root, kStateBPath);
}

void MemberSlotView::SetIcon(const engine::Ref<engine::Sprite>& sprite) {
  if (icon_) icon_->SetSprite(sprite);
}
void MemberSlotView::SetIconEnabled(bool on) {
  if (icon_) icon_->SetEnabled(on);
}
void MemberSlotView::SetMarkEnabled(bool on) {
  if (mark_) mark_->SetEnabled(on);
}
void MemberSlotView::SetLabelEnabled(bool on) {
  if (label_) label_->SetEnabled(on);
}
void MemberSlotView::SetLabel(const std::string& text) {
  if (label_) label_->SetText(text);
}
void MemberSlotView::SetState(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object && object->activeInHierarchy() != active) object->SetActive(active);
}

TeamSlotBoard::~TeamSlotBoard() { Unsubscribe(); }

void TeamSlotBoard::Init(const engine::Ref<engine::Transform>& root, std::shared_ptr<ITeamBoardModel> model,
                         std::shared_ptr<IIconPathSource> icons) {
  model_ = std::move(model);
  icons_ = std::move(icons);
  engine::Ref<engine::Transform> board = root ? root->Find(kBoardPath) : nullptr;
  if (!board || !model_) {
    Log::Error(std::string("team slot board: ") + (board ? "no model" : "no board child under the root"));
    return;
  }
  board->SetAsFirstSibling();
  readyIcon_ = Part<engine::Image>(board, kReadyIconPath);
  defaultIcon_ = Part<engine::Image>(board, kDefaultIconPath);
  labelTemplate_ = Part<engine::Text>(board, kLabelTemplatePath);
  placeholderIcon_ = Part<engine::Image>(board, kPlaceholderIconPath);
  // These graphics serve as sprite sources: SpriteOf reads the sprite from the image later, so
  // disabling them hides them and keeps what they carry. The casts give the braced list one
  // element type.
  for (engine::Graphic* g : {static_cast<engine::Graphic*>(readyIcon_.get()),
                             static_cast<engine::Graphic*>(defaultIcon_.get()),
                             static_cast<engine::Graphic*>(labelTemplate_.get()),
                             static_cast<engine::Graphic*>(placeholderIcon_.get())}) {
    if (g) g->SetEnabled(false);
  }

  static const TwoSideSlotList::Half::Factory kFactory = [](const engine::Ref<engine::GameObject>& slot) {
    return std::make_shared<MemberSlotView>(slot);
  };
  // Has to come before MapSide, which pairs the items of the left and right columns with the
  // model's members.
  list_.Init(board->gameObject(), 0, kFactory, model_->ListSetting(1), model_->ListSetting(2));
  if (!model_->ListOption()) list_.SetOption(true);

  const auto sideOne = MapSide(1, list_.left->Items());
  const auto sideTwo = MapSide(2, list_.right->Items());
  for (int side : {1, 2}) {
    const ITeamBoardModel::Header h = model_->SideHeader(side);
    (side == 1 ? list_.left : list_.right)->Set(h.side, h.colourSide, h.count);
  }

  // This event carries no member id, so the handler asks the model who is current at the moment it
  // fires. The token is kept for Unsubscribe; a listener left behind would call into a destroyed
  // board.
  tokens_[0] = model_->currentMarked.AddListener([this] {
    if (auto slot = Mapped(model_->CurrentMember(), "mark")) slot->SetMarkEnabled(true);
  });
  tokens_[1] = model_->currentUnmarked.AddListener([this] {
    if (auto slot = Mapped(model_->CurrentMember(), "unmark")) slot->SetMarkEnabled(false);
  });
  tokens_[2] = model_->stateChanged.AddListener([this](int member, bool kind, bool value) {
    auto slot = Mapped(member, "state change");
    if (!slot) return;
    // The kind flag picks what changes: true switches the ready mark by value, false swaps the
    // icon between the ready and default sprites and leaves the mark alone.
    if (kind) {
      slot->SetMarkEnabled(value);
    } else {
      slot->SetIcon(SpriteOf(value ? readyIcon_ : defaultIcon_));
    }
  });
  tokens_[3] = model_->iconChanged.AddListener([this](int member, int iconId) {
    auto slot = Mapped(member, "icon change");
    if (slot && icons_) slot->SetIcon(LoadIcon(icons_->IconPath(iconId)));
  });

  // Side one shows readiness through the mark and keeps the icon for the member's own picture; an
  // icon id of 0 or less, or no path source, falls back to the default sprite.
  for (const auto& [member, slot] : sideOne) {
    slot->SetMarkEnabled(model_->IsReady(member));
    const int iconId = model_->IconId(member);
    slot->SetIcon(iconId > 0 && icons_ ? LoadIcon(icons_->IconPath(iconId)) : SpriteOf(defaultIcon_));
  }
  // Side two shows readiness through the icon itself, so its marks start switched off.
  for (const auto& [member, slot] : sideTwo) {
    slot->SetMarkEnabled(false);
    slot->SetIcon(SpriteOf(model_->IsReady(member) ? readyIcon_ : defaultIcon_));
  }
}

std::vector<std::pair<int, std::shared_ptr<MemberSlotView>>> TeamSlotBoard::MapSide(
    int side, const std::vector<std::shared_ptr<MemberSlotView>>& slots) {
  std::vector<std::pair<int, std::shared_ptr<MemberSlotView>>> mapped;
  const std::vector<int> members = model_->Members(side);
  if (slots.size() != members.size()) {
    Log::Error(engine::FormatText(kCountMismatch, side, static_cast<int>(slots.size()),
                                  static_cast<int>(members.size())));
  }
  // Pairs go by position up to the shorter list: with 3 slots and members {7, 9}, 7 takes slot 0,
  // 9 takes slot 1 and the third slot stays unmapped.
  const size_t n = std::min(slots.size(), members.size());
  for (size_t i = 0; i < n; ++i) {
    if (!slots[i]) continue;
    // slots_ is shared by both sides, so an id already mapped on side one is refused on side two
    // as well. Leaving it out of the returned list keeps Init from painting that slot a second
    // time by the other side's rules.
    if (!slots_.emplace(members[i], slots[i]).second) {
      Log::Error("team slot board: member " + std::to_string(members[i]) + " is listed twice; it keeps its first slot");
      continue;
    }
    mapped.emplace_back(members[i], slots[i]);
  }
  return mapped;
}

std::shared_ptr<MemberSlotView> TeamSlotBoard::SlotOf(int member) const {
  auto it = slots_.find(member);
  return it == slots_.end() ? nullptr : it->second;
}

// SlotOf with a log line on a miss; operation is the word that names the caller in that line.
std::shared_ptr<MemberSlotView> TeamSlotBoard::Mapped(int member, const char* operation) const {
  std::shared_ptr<MemberSlotView> slot = SlotOf(member);
  if (!slot) Log::Error(std::string("team slot board: ") + operation + " for member " + std::to_string(member) +
                        ", who has no slot");
  return slot;
}

engine::Ref<engine::Sprite> TeamSlotBoard::SpriteOf(const engine::Ref<engine::Image>& image) const {
  return image ? image->sprite() : nullptr;
}

// Fractions of a second are cut off and the minutes wrap at 60: 3,725,900 ms is 3725 s, which
// gives 62 % 60 = 2 and 5, shown as "02:05".
void TeamSlotBoard::SetTimeText(std::chrono::milliseconds span) {
  const auto total = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  list_.SetTimeText(engine::FormatText(kTimeFormat, static_cast<int>((total / 60) % 60), static_cast<int>(total % 60)));
}

void TeamSlotBoard::ShowTimeText(bool shown) { list_.ShowTimeText(shown); }

void TeamSlotBoard::RefreshStateB() {
  const session::RoomMemberRegistry& registry = session::RoomMemberRegistry::GetInstance();
  for (const auto& [member, slot] : slots_) slot->SetStateB(registry.GetMemberFlag(member));
}

// Marks go off for all mapped slots, present or not. The label and icon change just for absent
// members; nothing here turns them back for a member who has returned.
void TeamSlotBoard::MarkAbsent() {
  for (const auto& [member, slot] : slots_) {
    slot->SetMarkEnabled(false);
    if (model_ && !model_->IsPresent(member)) {
      slot->SetLabelEnabled(true);
      slot->SetIconEnabled(false);
      slot->SetLabel(kAbsentText);
    }
  }
}

// Reverses the label and icon switches of MarkAbsent for one member and shows the placeholder
// sprite, which stays readable although Init disabled its image.
std::shared_ptr<MemberSlotView> TeamSlotBoard::SetPlaceholder(int member) {
  std::shared_ptr<MemberSlotView> slot = Mapped(member, "placeholder");
  if (!slot) return nullptr;
  slot->SetIcon(SpriteOf(placeholderIcon_));
  slot->SetLabelEnabled(false);
  slot->SetIconEnabled(true);
  return slot;
}

// Rounds down, so 0.756 shows "75%" and 100% appears only once the fraction reaches 1. Just the
// text is written; whether the label is enabled stays as it was.
void TeamSlotBoard::SetProgress(int member, float fraction) {
  if (auto slot = Mapped(member, "progress")) {
    slot->SetLabel(engine::FormatText(kProgressFormat, SaturatingInt<int>(std::floor(fraction * 100))));
  }
}

// One pass switches state A on for the match and off for the others, so an id without a slot
// clears the highlight, with no log line.
void TeamSlotBoard::Highlight(int member) {
  for (const auto& [id, slot] : slots_) slot->SetStateA(id == member);
}

void TeamSlotBoard::Unsubscribe() {
  if (!model_) return;
  model_->currentMarked.RemoveListener(tokens_[0]);
  model_->currentUnmarked.RemoveListener(tokens_[1]);
  model_->stateChanged.RemoveListener(tokens_[2]);
  model_->iconChanged.RemoveListener(tokens_[3]);
  // Zeroed so that a second call, such as the destructor's after Release, does not present the old
  // tokens again.
  for (int& t : tokens_) t = 0;
}

void TeamSlotBoard::Release() {
  // Listeners go first, so no icon event can load into the holder once it has been emptied. The
  // member map stays.
  Unsubscribe();
  holder_.ReleaseAll();
}

engine::Ref<engine::Sprite> TeamSlotBoard::LoadIcon(const std::string& path) {
  return holder_.Load<engine::Sprite>(path);
}

}  // namespace kestrel::ui
