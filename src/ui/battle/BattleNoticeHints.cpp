/*
 * Turns a battle hint request into at most one call on the hint center. Present copies the request
 * into a temporary BattleNotice and calls ShowHint, which checks state and kind, takes the row id
 * from HintId, and stops quietly when the row or a needed text is lacking. Nothing is kept between
 * requests.
 */
#include "ui/battle/BattleNoticeHints.h"

#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::ui {

namespace {
constexpr int kSignalKind = 12;
constexpr int kSignalGroup = 12;
}  // namespace

BattleNotice BattleNotice::FromRequest(const battle::BattleHintRequest& request) {
  BattleNotice notice;
  notice.state = request.kind;
  notice.kind = request.code;
  notice.valueA = request.duration;
  notice.valueB = request.value;
  notice.subKind = request.flag;
  notice.flag = request.flag != 0;
  return notice;
}

void BattleNotice::Present(const battle::BattleHintRequest& request, int /*localTeam*/) {
  FromRequest(request).ShowHint();
}

int BattleNotice::HintId() const {
  switch (kind) {
    case 1: return flag ? 8 : 33;
    case 2: return 9;
    case 3: return 47;
    case 4: return 48;
    case 5: return 11;
    case 6: return 20;
    case 7: return 21;
    // Sub-kinds 18, 19 and 20 give hints 22, 23 and 24; any other gives 0, no hint.
    case 8: return subKind >= 18 && subKind <= 20 ? subKind + 4 : 0;
    case 9: return 25;
    case 10: return 26;
    case 11: return 27;
    default: return 0;
  }
}

void BattleNotice::ShowHint() const {
  if (state != kShownState || kind < 1 || kind > kSignalKind) return;
  // Kind 12 has no hint id, so it must leave before the row lookup. It hides the same type-0 group
  // that BattleNoticeView uses for its alert.
  if (kind == kSignalKind) {
    HintCenter::HideGroup(0, kSignalGroup);
    return;
  }
  auto hints = config::ConfigTables::GetHintTable();
  const config::HintRow* row = hints ? hints->GetRow(HintId()) : nullptr;
  if (!row) return;
  std::vector<std::string> args;
  if (kind == 3 || kind == 4) {
    const BattleTextList* list = BattleTextList::Instance();
    // Kind 3 takes the first entry's name and kind 4 the second's.
    const size_t needed = kind == 3 ? 1 : 2;
    if (!list || list->entries.size() < needed) return;
    args.push_back(list->entries[needed - 1].name);
  } else if (kind == 11) {
    args.push_back(argument);
  }
  // Kinds 3, 4 and 11 are formatted, even when the argument they pushed is an empty string.
  const std::string text = args.empty() ? HintCenter::GetHintText(*row) : HintCenter::FormatText(*row, args);
  if (kind == 5 || kind == 10) {
    // The value hint counts the first value down; kind 10 carries its second value beside it.
    DynamicTextEntityData request;
    request.Id = row->GetId();
    request.Text = text;
    request.Value = valueB;
    if (kind == 10) request.SecondValue = valueA;
    HintCenter::ShowRequest(request);
    return;
  }
  NormalTextEntityData request;
  request.Id = row->GetId();
  request.Text = text;
  HintCenter::ShowRequest(request);
}

}  // namespace kestrel::ui
