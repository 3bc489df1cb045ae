/*
 * Draws one slot from its shared entry. The constructor binds the children and settles once
 * whether the cell is paired, that is, shows two names. After that SlotGrid calls SetLocalSlot at
 * each refresh, which shows or hides the cell, lays out the portraits anew from the entry's
 * members and tints the images; paired cells skip the portraits there. Clicks go from the pointer
 * listener through OnClick to the handlers added to the cell.
 */
#include "ui/selection/prep/SlotGridCell.h"

#include <string>

#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/Log.h"
#include "settings/ConfigText.h"
#include "ui/PointerEventListener.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/MatchPrepState.h"

namespace kestrel::ui {

namespace {
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};

engine::Ref<AtlasImage> AtlasOn(const engine::Ref<engine::GameObject>& go) {
  engine::Ref<AtlasImage> atlas = go->GetComponent<AtlasImage>();
  return atlas ? atlas : go->AddComponent<AtlasImage>();
}
}  // namespace

std::string SlotAreaName(std::span<const int32_t> areas, size_t index, const char* what) {
  if (index >= areas.size()) {
    Log::Error(std::string("slot choice: the map's ") + what + " has no entry " + std::to_string(index));
    return {};
  }
  return settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(), areas[index]);
}

// icon_ is made from object_, so object_ must stay declared before it. The size is read once, and
// LayoutMembers uses these stored values.
SlotIconCell::SlotIconCell(const engine::Ref<engine::RectTransform>& rect)
    : object_(rect->gameObject()), rect_(rect), icon_(AtlasOn(object_)) {
  width_ = rect->sizeDelta().x;
  height_ = rect->sizeDelta().y;
}

void SlotIconCell::SetLocalPosition(float x, float y, float z) { object_->transform()->SetLocalPosition({x, y, z}); }

void SlotIconCell::SetIcon(int characterId) {
  if (characterId == -1) {
    icon_->SetSpriteName(kDefaultSprite);
    return;
  }
  icon_->SetSpriteName(UIHelper::GetCharacterSpriteName(characterId).value_or(std::string()));
}

SlotGridCell::SlotGridCell(std::shared_ptr<SlotEntry> entry, const engine::Ref<engine::RectTransform>& root,
                           int modeId, int firstSideKind)
    : entry_(std::move(entry)), root_(root), object_(root->gameObject()) {
  engine::Ref<engine::Transform> t = root->gameObject()->transform();
  imageA_ = BindChild<engine::Image>(t, kImageAPath);
  imageB_ = BindChild<engine::Image>(t, kImageBPath);
  name_ = BindChild<engine::Text>(t, kNamePath);
  imageC_ = BindChild<engine::Image>(t, kImageCPath);
  imageD_ = BindChild<engine::Image>(t, kImageDPath);
  secondName_ = BindChild<engine::Text>(t, kSecondNamePath);
  members_ = BindChild(t, kMembersPath);

  auto maps = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* row = maps ? maps->GetRow(entry_->mapId) : nullptr;
  if (!row) Log::Error("slot choice: no map row " + std::to_string(entry_->mapId));
  // A negative index would turn into a huge size_t, so it reads as place 0.
  const size_t slot = entry_->slotIndex < 0 ? 0 : static_cast<size_t>(entry_->slotIndex);
  if (modeId == 4 && firstSideKind == 2) {
    imageC_->gameObject()->SetActive(true);
    imageB_->gameObject()->SetActive(true);
    secondName_->gameObject()->SetActive(true);
    if (row) {
      // The two areas of a slot lie side by side in this list: slot 1 reads entries 2 and 3.
      name_->SetText(SlotAreaName(row->GetGroupAreaPairsC().Values(), 2 * slot, "area pairs"));
      secondName_->SetText(SlotAreaName(row->GetGroupAreaPairsC().Values(), 2 * slot + 1, "area pairs"));
    }
    paired_ = true;
  } else {
    imageC_->gameObject()->SetActive(false);
    secondName_->gameObject()->SetActive(false);
    if (row) {
      const auto& areas = entry_->sideKind == 1 ? row->GetGroupAreasA() : row->GetGroupAreasB();
      name_->SetText(SlotAreaName(areas.Values(), slot, "areas"));
    }
  }
  icons_.reserve(kIcons);
  for (int i = 0; i < kIcons; ++i) {
    icons_.emplace_back(engine::RectTransform::Of(BindChild(members_, std::to_string(i))->gameObject()));
  }
  PointerEventListener::Get(object_)->AddClickHandler([this](engine::PointerEventData&) { OnClick(); });
}

void SlotGridCell::OnClick() {
  // Empty for cells that SlotGrid gave no handler, as the constructor attaches the listener to
  // every cell.
  if (!clicked_.empty()) clicked_(entry_->slotIndex);
}

const engine::Ref<engine::Image>& SlotGridCell::image(char which) const {
  switch (which) {
    case 'A': return imageA_;
    case 'B': return imageB_;
    case 'C': return imageC_;
    default: return imageD_;
  }
}

void SlotGridCell::SetShown(bool shown) {
  if (object_->activeInHierarchy() != shown) object_->SetActive(shown);
}

void SlotGridCell::SetLocalSlot(int localSlot) {
  const bool own = localSlot == entry_->slotIndex;
  if (entry_->sideKind == 2) {
    if (own) {
      SetShown(true);
      // The members are read again on each call, so moves show up. A hidden cell skips this and is
      // laid out when it is next shown.
      if (!paired_) LayoutMembers();
      SetHighlight(true);
    } else {
      SetShown(false);
      SetHighlight(false);
    }
    return;
  }
  SetShown(true);
  if (!paired_) LayoutMembers();
  SetHighlight(own);
}

void SlotGridCell::SetHighlight(bool highlight) {
  if (highlight) {
    imageA_->SetColor(kWhite);
    imageB_->SetColor(kWhite);
    if (paired_) {
      imageC_->SetColor(kWhite);
      imageD_->SetColor(kWhite);
    }
  } else {
    imageA_->SetColor(kGrey);
    imageB_->SetColor(kGrey);
  }
  highlighted_ = highlight;
}

void SlotGridCell::Refresh() {
  if (!paired_) LayoutMembers();
}

void SlotGridCell::LayoutMembers() {
  // All off first, so portraits of members who left do not stay; an empty slot ends here with
  // none.
  for (SlotIconCell& icon : icons_) icon.SetActive(false);
  const int n = static_cast<int>(entry_->members.size());
  if (n == 0) return;
  if (n > kIcons) Log::Error("slot choice: slot " + std::to_string(entry_->slotIndex) + " has more players than portraits");
  const float w = icons_[0].width() + kGap;
  const float h = icons_[0].height() + kGap;
  // With 5 members and w = 65, row 0 is full and starts at -65, giving -65, 0 and 65; row 1 holds
  // two and starts at (1 - 2) * 65 / 2 = -32.5, giving -32.5 and 32.5. With 3 members row 1 comes
  // up too, but inRow is 0 and it places nothing.
  for (int r = 0; r <= n / 3; ++r) {
    const int inRow = std::min(3, n - 3 * r);
    const float firstX = r < n / 3 ? -w : (1 - n % 3) * w / 2;
    for (int j = 0; j < inRow; ++j) {
      const int i = 3 * r + j;
      // A sixth member ends both loops; the first five are shown.
      if (i >= kIcons) return;
      SlotMember& member = *entry_->members[static_cast<size_t>(i)];
      // Written to the shared member, so others who read it see -1 too, the value SetIcon takes
      // for the default portrait.
      if (member.characterId == 0) member.characterId = -1;
      SlotIconCell& icon = icons_[static_cast<size_t>(i)];
      icon.SetActive(true);
      icon.SetLocalPosition(firstX + w * j, -h * r, 0);
      icon.SetIcon(member.characterId);
    }
  }
}

}  // namespace kestrel::ui
