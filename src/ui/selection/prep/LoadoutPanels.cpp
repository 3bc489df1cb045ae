/*
 * Shows a loadout record as groups of item cells beside a detail panel with stat bars and option
 * slots, and turns clicks into requests. The cell panel and the detail panel share one record,
 * whose selected type and id say what the details describe. Clicking an equipped cell moves that
 * selection locally; clicking another cell sends a request to equip it. An option slot opens the
 * picker, and the answer goes out as a slot change. Sending leaves the record as it is, so a new
 * loadout appears once it is set and Refresh is called.
 */
#include "ui/selection/prep/LoadoutPanels.h"

#include <cmath>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/lobby.gen.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchRequests.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui {

namespace {
constexpr const char* kView = "loadout";

engine::Ref<AtlasImage> AtlasOf(const engine::Ref<engine::Transform>& t) {
  engine::Ref<AtlasImage> a = t->gameObject()->GetComponent<AtlasImage>();
  return a ? a : t->gameObject()->AddComponent<AtlasImage>();
}

// Null stands for a missing table as well as a missing row, so callers need a single check.
const config::ConfigRow90* WeaponRow(int id) {
  auto weapons = config::ConfigTables::GetConfigTable90();
  return weapons ? weapons->GetRow(id) : nullptr;
}

const config::ConfigRow77* ItemRow(int id) {
  auto items = config::ConfigTables::GetConfigTable77();
  return items ? items->GetRow(id) : nullptr;
}

// Makes one slot per child of the container, so the prefab decides how many options fit; the 5 is
// only a reservation. Slots start hidden and are shown as FillOptionSlots uses them.
std::vector<std::unique_ptr<OptionItem>> MakeSlots(const engine::Ref<engine::Transform>& container,
                                                   std::function<void(OptionItem&)> click) {
  std::vector<std::unique_ptr<OptionItem>> slots;
  slots.reserve(5);
  for (int i = 0; i < container->childCount(); ++i) {
    auto slot = std::make_unique<OptionItem>(container->GetChild(i));
    slot->SetVisible(false);
    slot->SetClickCallback(click);
    slots.push_back(std::move(slot));
  }
  return slots;
}

void Clickable(const engine::Ref<engine::GameObject>& go, std::function<void()> run) {
  PointerEventListener::Get(go)->AddClickHandler([run = std::move(run)](engine::PointerEventData&) { run(); });
}

}  // namespace

// --- stat bar ---

void StatRollBar::Bind() {
  // Looks the parts up without insisting on them: a bar lacking its fill or its text still rolls
  // the other one.
  engine::Ref<engine::Transform> t = transform();
  if (engine::Ref<engine::Transform> f = t->Find(kFillPath)) fill_ = f->gameObject()->GetComponent<engine::Image>();
  if (engine::Ref<engine::Transform> v = t->Find(kValuePath)) value_ = v->gameObject()->GetComponent<engine::Text>();
}

// Leaves current_ alone, so the bar rolls on from the number it shows: after 40, a target of 70
// counts up from 40 and not from zero.
void StatRollBar::Play(float target, float maximum) {
  target_ = target;
  maximum_ = maximum;
  running_ = true;
  start_ = engine::Time::time();
}

void StatRollBar::Update() {
  if (!running_) return;
  if (!fill_ || !value_) Bind();
  // Without a duration the curve is read at its end right away.
  const float t = duration_ > 0 ? (engine::Time::time() - start_) / duration_ : 1.0f;
  const float c = std::clamp(curve.Evaluate(t), 0.0f, 1.0f);
  // Each frame closes a share of the gap that is left, not of the whole way. From 0 to 100 with a
  // curve value of 0.5, one frame gives 50 and the next, at the same value, 75. A curve value of 1
  // lands on the target.
  current_ += (target_ - current_) * c;
  // The closing steps shrink with the gap, so the last bit is snapped; this also stops the
  // updates.
  if (std::fabs(current_ - target_) < 0.001f) {
    current_ = target_;
    running_ = false;
  }
  // The number is cut, not rounded: 69.9 shows 69 until the snap gives 70.
  if (value_) value_->SetText(std::to_string(static_cast<int>(current_)));
  if (fill_) fill_->SetFillAmount(maximum_ != 0 ? current_ / maximum_ : 0.0f);
}

// --- shared option rules ---

const LoadoutWeaponEntry* FindWeaponEntry(const LoadoutRecord& record, int type, int weaponId) {
  // Only types 1 and 2 have weapon entries, so any other type yields null. The result points into
  // the record's vector and is valid only while that vector is unchanged.
  const std::vector<LoadoutWeaponEntry>* entries =
      type == 1 ? &record.type1Entries : type == 2 ? &record.type2Entries : nullptr;
  if (!entries) return nullptr;
  for (const LoadoutWeaponEntry& e : *entries) {
    if (e.weaponId == weaponId) return &e;
  }
  return nullptr;
}

// Walks the option kinds the weapon shows and gives each the next free slot. With three kinds and
// records for the first two, two slots are marked, the third is shown with id -1, and unequipped
// becomes true. The caller must hide the slots beforehand, since unused ones are not touched here.
OptionFill FillOptionSlots(const std::vector<std::unique_ptr<OptionItem>>& slots, const LoadoutRecord& record,
                           int type, int weaponId) {
  OptionFill fill;
  // Both flags stay false for an unknown weapon, so the callers hide their slot area.
  if (!WeaponRow(weaponId)) {
    Log::Error(std::string(kView) + ": no weapon row " + std::to_string(weaponId));
    return fill;
  }
  const LoadoutWeaponEntry* entry = FindWeaponEntry(record, type, weaponId);
  size_t next = 0;
  for (int kind : config::ShownPartSlots(WeaponRow(weaponId))) {
    fill.any = true;
    int id = -1;
    if (!entry) {
      Log::Error(std::string(kView) + ": the loadout has no entry for weapon " + std::to_string(weaponId));
    } else {
      for (const auto& r : entry->options) {
        // Field 1 of a record is matched with the kind and field 0 is the option id. The first
        // match wins, and empty records are passed over.
        if (r && r->GetField1() == kind) {
          id = static_cast<int>(r->GetField0());
          break;
        }
      }
    }
    if (id == -1) fill.unequipped = true;
    if (next >= slots.size()) {
      Log::Error(std::string(kView) + ": more option kinds than option slots");
      // Goes on instead of stopping, so kinds without a slot still count for the unequipped flag.
      continue;
    }
    OptionItem& slot = *slots[next++];
    slot.SetVisible(true);
    slot.Set(id, kind);
    slot.Refresh(false);
    slot.SetSelected(false);
    slot.SetMarked(id != -1);
  }
  return fill;
}

void SendOptionChange(const LoadoutRecord& record, int type, int weaponId, int chosen, int kind, int remembered) {
  // Choosing the option that was already there sends nothing.
  if (chosen == remembered) return;
  if (type != 1 && type != 2) {
    Log::Error(std::string(kView) + ": options of item type " + std::to_string(type) + " cannot change");
    return;
  }
  // The option kinds are the entry's slots: the chosen one replaces its kind's record, -1 drops it, and a
  // kind the entry has no record of gets one, so the choice is sent even beside records of other kinds.
  const LoadoutWeaponEntry* entry = FindWeaponEntry(record, type, weaponId);
  // A weapon without an entry is sent with an empty record list, to which the choice is added.
  MatchRequests::SendLoadoutChange(
      net::MakeLobby1024SlotChange(type, weaponId, entry ? entry->options : OptionRecords{}, kind, chosen, remembered));
}

// --- detail panel ---

LoadoutDetailPanel::LoadoutDetailPanel(const engine::Ref<engine::Transform>& detail,
                                       const engine::Ref<engine::Transform>& slotPart, OptionPicker& picker)
    : detail_(detail), picker_(picker) {
  name_ = BindChild<engine::Text>(detail, kNamePath);
  icon_ = AtlasOf(BindChild(detail, kIconPath));
  class_ = BindChild<engine::Text>(detail, kClassPath);
  slotContainer_ = BindChild(slotPart, kSlotsPath);
  slotPartObject_ = slotPart->gameObject();
  emptySlots_ = BindChild(detail, kEmptySlotsPath)->gameObject();
  stats_ = BindChild(detail, kStatsPath)->gameObject();
  for (int i = 0; i < 4; ++i) {
    BindChild<engine::Text>(detail, kStatLabelPrefix + std::to_string(i))->SetText(Lang::Get(kStatLabels[i]));
    Bar bar;
    bar.rect = engine::RectTransform::Of(BindChild(detail, kBarPrefix + std::to_string(i))->gameObject());
    engine::Ref<engine::Transform> t = bar.rect->gameObject()->transform();
    bar.value = BindChild<engine::Text>(t, kBarValuePath);
    bar.image = BindChild<engine::Image>(t, kBarFillPath);
    bar.roll = bar.rect->gameObject()->GetComponent<StatRollBar>();
    if (!bar.roll) bar.roll = bar.rect->gameObject()->AddComponent<StatRollBar>();
    bars_.push_back(bar);
  }
  // The callback holds this panel's address, so the panel must not be moved or destroyed while its
  // slots can still be clicked.
  slots_ = MakeSlots(slotContainer_, [this](OptionItem& slot) { OnOptionSlotClicked(slot); });
  header_ = BindChild(detail, kHeaderPath)->gameObject();
  // Read before any bar has been moved, because RefreshDetails places the bars from these values.
  const engine::Vector2 first = bars_[0].rect->anchoredPosition();
  firstX_ = first.x;
  firstY_ = first.y;
  // The gap is the distance between the first two bars less one bar's height: with y at -10 and
  // -50 and a height of 30 it is 10.
  spacing_ = first.y - bars_[1].rect->anchoredPosition().y - bars_[0].rect->sizeDelta().y;
}

LoadoutDetailPanel::~LoadoutDetailPanel() = default;

// Place k counts down from the first bar. With a first y of -10, a height of 30 and a gap of 10,
// place 2 lies at -90.
engine::Vector3 LoadoutDetailPanel::BarPlace(int k) const {
  return {firstX_, firstY_ - (bars_[0].rect->sizeDelta().y + spacing_) * static_cast<float>(k), 0};
}

void LoadoutDetailPanel::PlayShow() { PlayViewState(detail_->gameObject(), OptionStates::kOpen); }

void LoadoutDetailPanel::Refresh() {
  if (!data_) {
    Log::Error(std::string(kView) + ": the detail panel has no loadout");
    return;
  }
  const int t = data_->selectedType;
  const int id = data_->selectedId;
  if (t == 1 || t == 2) {
    const config::ConfigRow90* row = WeaponRow(id);
    // An unknown id leaves the panel as it was, details included.
    if (!row) {
      Log::Error(std::string(kView) + ": no weapon row " + std::to_string(id));
      return;
    }
    name_->SetText(config::WeaponDisplayName(config::ConfigTables::GetConfigTable90().get(), id, &Lang::Get));
    icon_->SetSpriteName(config::WeaponIconSprite(*row).value_or(std::string()));
    auto weapons = config::ConfigTables::GetWeaponTable();
    // The class text comes from a different table than the name and icon. A weapon missing there
    // gets an empty text and, in RefreshDetails, no bars.
    const config::WeaponRow* weapon = weapons ? weapons->GetRow(id) : nullptr;
    class_->SetText(weapon ? Lang::Get(weapon->GetInfoTextId()) : std::string());
  } else if (t == 3 || t == 4) {
    const config::ConfigRow77* row = ItemRow(id);
    if (!row) {
      Log::Error(std::string(kView) + ": no item row " + std::to_string(id));
      return;
    }
    name_->SetText(Lang::Get(row->GetColumn5()));
    class_->SetText(Lang::Get(row->GetColumn2()));
    icon_->SetSpriteName(row->GetImagePath().empty() ? std::string() : kItemIconPrefix + row->GetImagePath());
  }
  RefreshDetails();
}

// Needs data_ to be set, which Refresh has checked.
void LoadoutDetailPanel::RefreshDetails() {
  const int t = data_->selectedType;
  const int id = data_->selectedId;
  // Items have neither options nor stat bars, so the empty-slot object takes their place.
  if (t == 3 || t == 4) {
    slotPartObject_->SetActive(false);
    emptySlots_->SetActive(true);
    header_->SetActive(false);
    stats_->SetActive(false);
    return;
  }
  stats_->SetActive(true);
  for (auto& slot : slots_) slot->SetVisible(false);
  const OptionFill fill = FillOptionSlots(slots_, *data_, t, id);
  slotPartObject_->SetActive(fill.any);
  header_->SetActive(fill.any);
  // The header is switched on before its state is played, and it asks for attention as soon as one
  // kind has no option.
  if (fill.any) PlayViewState(header_, fill.unequipped ? OptionStates::kAttention : OptionStates::kRest);
  emptySlots_->SetActive(!fill.any);

  for (Bar& bar : bars_) bar.rect->gameObject()->SetActive(false);
  auto weapons = config::ConfigTables::GetWeaponTable();
  const config::WeaponRow* row = weapons ? weapons->GetRow(id) : nullptr;
  if (!row) return;
  auto constants = config::ConfigTables::GetConstantTable();
  // Keeps each bar's own index with its value, since a weapon need not have a value for every bar.
  std::vector<std::pair<int, config::StatBar>> played;
  for (int b = 0; b < static_cast<int>(bars_.size()); ++b) {
    if (auto bar = config::WeaponStatBar(*row, b, constants.get())) played.emplace_back(b, *bar);
  }
  for (size_t k = 0; k < played.size(); ++k) {
    // The bar is taken by its stat index but placed by its rank among those shown. If only bars 0
    // and 2 have values, they take places 0 and 1 and leave no hole.
    Bar& bar = bars_[static_cast<size_t>(played[k].first)];
    bar.roll->Play(played[k].second.Value, played[k].second.FullScale);
    const engine::Vector3 place = BarPlace(static_cast<int>(k));
    bar.rect->SetAnchoredPosition({place.x, place.y});
    bar.rect->gameObject()->SetActive(true);
  }
}

const LoadoutWeaponEntry* LoadoutDetailPanel::FindWeaponEntry(int type, int weaponId) const {
  return data_ ? ui::FindWeaponEntry(*data_, type, weaponId) : nullptr;
}

void LoadoutDetailPanel::SendOptionChange(int chosen, int kind, int remembered) const {
  if (data_) ui::SendOptionChange(*data_, data_->selectedType, data_->selectedId, chosen, kind, remembered);
}

void LoadoutDetailPanel::OnOptionSlotClicked(OptionItem& slot) {
  if (!data_) return;
  // Copied now, because a refresh may refill the slot while the picker is open. The answer is
  // compared with this id to tell whether anything changed.
  const int remembered = slot.optionId();
  picker_.Open(slot.optionId(), slot.kind(), WeaponOptionIds(data_->selectedId, slot.kind()),
               [this, remembered](int chosen, int kind) { SendOptionChange(chosen, kind, remembered); });
}

// --- option strip ---

CellOptionStrip::CellOptionStrip(const engine::Ref<engine::Transform>& strip, OptionPicker* picker)
    : container_(BindChild(strip, kItemsPath)), object_(strip->gameObject()), picker_(picker) {
  slots_ = MakeSlots(container_, [this](OptionItem& slot) { OnOptionSlotClicked(slot); });
  object_->SetActive(false);
}

CellOptionStrip::~CellOptionStrip() = default;

void CellOptionStrip::SetVisible(bool visible) {
  // The state in the hierarchy is false below an inactive parent, so a show request made then
  // still sets the strip's own flag.
  if (object_->activeInHierarchy() != visible) object_->SetActive(visible);
}

void CellOptionStrip::Refresh() {
  for (auto& slot : slots_) slot->SetVisible(false);
  // The slots are already hidden at this point, so a strip without a weapon cell shows no old
  // options.
  if (!cell_ || !data_ || cell_->type() != 1) return;
  const OptionFill fill = FillOptionSlots(slots_, *data_, 1, cell_->itemId());
  // Has the last word on visibility: a weapon without option kinds hides the strip even if it was
  // just shown.
  object_->SetActive(fill.any);
}

void CellOptionStrip::SendOptionChange(int chosen, int kind, int remembered) const {
  if (data_ && cell_) ui::SendOptionChange(*data_, cell_->type(), cell_->itemId(), chosen, kind, remembered);
}

void CellOptionStrip::OnOptionSlotClicked(OptionItem& slot) {
  // Unlike in the detail panel the picker is a pointer here and may be null; the slots then show
  // options but do not open anything.
  if (!picker_ || !cell_) return;
  const int remembered = slot.optionId();
  picker_->Open(slot.optionId(), slot.kind(), WeaponOptionIds(cell_->itemId(), slot.kind()),
                [this, remembered](int chosen, int kind) { SendOptionChange(chosen, kind, remembered); });
}

// --- cell ---

LoadoutCell::LoadoutCell(int type, const engine::Ref<engine::Transform>& cell, OptionPicker* picker)
    : type_(type), transform_(cell), object_(cell->gameObject()) {
  name_ = BindChild<engine::Text>(cell, kNamePath);
  icon_ = AtlasOf(BindChild(cell, kIconPath));
  equippedMark_ = BindChild(cell, kEquippedPath)->gameObject();
  selectionMark_ = BindChild(cell, kSelectionPath)->gameObject();
  group_ = object_->GetComponent<engine::CanvasGroup>();
  if (type == 1) {
    // The strip is optional in the prefab, so it is looked up without the binding error a missing
    // name or icon raises.
    if (engine::Ref<engine::Transform> strip = cell->Find(kStripPath)) strip_ = std::make_unique<CellOptionStrip>(strip, picker);
  }
  Clickable(object_, [this] { OnClick(); });
}

void LoadoutCell::OnClick() {
  if (click_) click_(*this);
}

void LoadoutCell::SetVisible(bool visible) {
  object_->SetActive(visible);
  // Only the flags are reset, not the marks or colours. FillGroup sets those again when the cell
  // is next shown, and a hidden cell no longer counts as selected or equipped.
  if (!visible) {
    selected_ = false;
    equipped_ = false;
  }
}

void LoadoutCell::SetSelected(bool selected) {
  selected_ = selected;
  selectionMark_->SetActive(selected);
  const engine::Color colour = selected ? engine::Color{0.2f, 0.2f, 0.2f, 1} : engine::Color{1, 1, 1, 1};
  icon_->SetColor(colour);
  name_->SetColor(colour);
}

void LoadoutCell::SetEquipped(bool equipped) {
  equipped_ = equipped;
  equippedMark_->SetActive(equipped);
  if (group_) group_->SetAlpha(equipped ? 1.0f : 0.35f);
  if (type_ == 1 && strip_) {
    if (equipped) {
      strip_->SetVisible(true);
      // Hands over the record that Set stored, so Set has to run before SetEquipped. Refresh
      // follows Bind because it reads the cell and record bound here.
      strip_->Bind(this, data_);
      strip_->Refresh();
    } else {
      strip_->SetVisible(false);
    }
  }
}

// Name and picture start empty and are written at the end in any case, so a missing row clears
// what the cell showed for its last item.
void LoadoutCell::RefreshLabel() {
  std::string name;
  std::optional<std::string> picture;
  if (type_ == 3 || type_ == 4) {
    const config::ConfigRow77* row = ItemRow(itemId_);
    if (!row) {
      Log::Error(std::string(kView) + ": no item row " + std::to_string(itemId_));
    } else if (const std::string& icon = row->GetSpriteName(); !icon.empty()) {
      name = Lang::Get(row->GetColumn5());
      picture = std::string(kSpriteFolder) + kItemPrefix + kSeparator + icon;
    } else {
      name = Lang::Get(row->GetColumn5());
    }
  } else {
    const config::ConfigRow90* row = WeaponRow(itemId_);
    if (!row) {
      Log::Error(std::string(kView) + ": no weapon row " + std::to_string(itemId_));
    } else {
      name = config::WeaponDisplayName(config::ConfigTables::GetConfigTable90().get(), itemId_, &Lang::Get);
      picture = config::WeaponPictureSprite(*row);
    }
  }
  icon_->SetSpriteName(picture.value_or(std::string()));
  name_->SetText(name);
}

// --- cell panel ---

LoadoutCellPanel::LoadoutCellPanel(const engine::Ref<engine::Transform>& root, LoadoutDetailPanel& detail)
    : detail_(detail) {
  cells_.reserve(10);
  for (int g = 0; g < 4; ++g) {
    const int type = kGroupTypes[g];
    engine::Ref<engine::Transform> group = BindChild(root, kGroupPaths[g]);
    // The lookup creates the list even for a container without children, so the group can be asked
    // for later.
    std::vector<LoadoutCell*>& list = groups_[type];
    for (int i = 0; i < group->childCount(); ++i) {
      auto cell = std::make_unique<LoadoutCell>(type, group->GetChild(i), &detail.picker());
      cell->SetVisible(false);
      cell->SetClickCallback([this](LoadoutCell& clicked) { OnCellClicked(clicked); });
      // cells_ owns the cells and the groups keep plain pointers. These stay valid when the vector
      // grows, as each cell is allocated on its own.
      list.push_back(cell.get());
      cells_.push_back(std::move(cell));
    }
  }
  type4Header_ = BindChild(root, kType4HeaderPath)->gameObject();
  type3Header_ = BindChild(root, kType3HeaderPath)->gameObject();
}

LoadoutCellPanel::~LoadoutCellPanel() = default;

const std::vector<LoadoutCell*>& LoadoutCellPanel::group(int type) const { return groups_.at(type); }

const LoadoutWeaponEntry* LoadoutCellPanel::FindWeaponEntry(int type, int weaponId) const {
  return data_ ? ui::FindWeaponEntry(*data_, type, weaponId) : nullptr;
}

void LoadoutCellPanel::SetData(std::shared_ptr<LoadoutRecord> record) {
  // Both panels get the same record, not copies, so a selection written by a cell click is what
  // the detail panel reads.
  data_ = record;
  detail_.SetData(std::move(record));
}

void LoadoutCellPanel::ClearData() {
  data_.reset();
  detail_.ClearData();
}

void LoadoutCellPanel::Refresh() {
  if (!data_) {
    Log::Error(std::string(kView) + ": the cell panel has no loadout");
    return;
  }
  RefreshCells();
  detail_.Refresh();
}

void LoadoutCellPanel::PlayDetailShow() { detail_.PlayShow(); }

// Fills the cells of one type in list order; idOf reads the id from a weapon entry or passes a
// plain item id through. Cells beyond the list stay hidden, as RefreshCells hid them all. Six ids
// for four cells fill four and log the rest.
template <class Ids, class IdOf>
void LoadoutCellPanel::FillGroup(int type, const Ids& ids, int equipped, IdOf idOf) {
  const std::vector<LoadoutCell*>& cells = groups_[type];
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i >= cells.size()) {
      Log::Error(std::string(kView) + ": " + std::to_string(ids.size()) + " entries of type " + std::to_string(type) +
                 " for " + std::to_string(cells.size()) + " cells; the others are not shown");
      return;
    }
    LoadoutCell& cell = *cells[i];
    const int id = idOf(ids[i]);
    cell.SetVisible(true);
    // The id and record must be in place first: RefreshLabel looks the id up and SetEquipped
    // passes the record to the option strip.
    cell.Set(id, data_);
    cell.RefreshLabel();
    cell.SetEquipped(id == equipped);
    // The type is compared too, because the same number may occur as an id in another group.
    cell.SetSelected(data_->selectedType == type && id == data_->selectedId);
  }
}

void LoadoutCellPanel::RefreshCells() {
  const LoadoutRecord& r = *data_;
  for (auto& cell : cells_) cell->SetVisible(false);
  auto weaponId = [](const LoadoutWeaponEntry& e) { return e.weaponId; };
  auto itemId = [](int id) { return id; };
  // Without an equipped weapon of a type its whole group stays hidden, even if the record lists
  // entries. The item groups below are filled from their lists whatever is equipped.
  if (r.type1Id != -1) FillGroup(1, r.type1Entries, r.type1Id, weaponId);
  if (r.type2Id != -1) FillGroup(2, r.type2Entries, r.type2Id, weaponId);
  if (r.type3Id == -1 && r.type4Id == -1) {
    Log::Error(std::string(kView) + ": the loadout holds neither a type-3 nor a type-4 item");
  }
  type4Header_->SetActive(!r.type4Ids.empty());
  type3Header_->SetActive(!r.type3Ids.empty());
  FillGroup(3, r.type3Ids, r.type3Id, itemId);
  FillGroup(4, r.type4Ids, r.type4Id, itemId);
}

// An equipped cell is only selected, with no request sent. Any other cell asks for its item to be
// equipped and keeps its present look until the cells are refreshed.
void LoadoutCellPanel::OnCellClicked(LoadoutCell& cell) {
  if (!data_) return;
  LoadoutRecord& r = *data_;
  if (cell.equipped()) {
    cell.SetSelected(true);
    // Clicking the selected cell again neither redraws the details nor replays their opening.
    if (r.selectedType != cell.type() || r.selectedId != cell.itemId()) {
      r.selectedType = cell.type();
      r.selectedId = cell.itemId();
      detail_.Refresh();
      detail_.PlayShow();
    }
    // The selection is one across all groups, so every other cell is checked and not just those of
    // the same type.
    for (auto& other : cells_) {
      if (other.get() != &cell && other->selected()) other->SetSelected(false);
    }
    return;
  }
  if (cell.type() < 1 || cell.type() > 4) {
    Log::Error(std::string(kView) + ": a cell of item type " + std::to_string(cell.type()) + " equips nothing");
    return;
  }
  // The entry as it is: the weapon's own option records (the builder copies them), none for an item.
  OptionRecords records;
  if (const LoadoutWeaponEntry* entry = ui::FindWeaponEntry(r, cell.type(), cell.itemId())) records = entry->options;
  // Works on the copied list, so the entry in the shared record does not gain or lose records
  // through a click.
  MatchPrepState::EnsureKindZero(records);
  MatchRequests::SendLoadoutChange(net::MakeLobby1024Entry(cell.type(), cell.itemId(), records));
}

}  // namespace kestrel::ui
