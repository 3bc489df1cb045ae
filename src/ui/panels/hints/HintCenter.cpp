/*
 * Turns a hint id plus the caller's texts into a completed request and hands it to a handler. The
 * config row of the id supplies group, priority, delay and the fallbacks for duration and colour.
 * Normal, dynamic and two-text hints go to the handler registered for the row's type; scroll items
 * go to the separate default handler. Handlers must be registered before a show can succeed: the
 * show calls return false when the row or the handler is absent. Handlers are shared and stay here
 * until they are released, forgotten, replaced or cleared.
 */
#include "ui/panels/hints/HintCenter.h"

#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "ui/LanguageManager.h"
#include "ui/panels/hints/HintPool.h"
#include "ui/panels/hints/HintText.h"

namespace kestrel::ui {

namespace {
// Null stands both for an absent hint table and for an id the table lacks, so callers need one
// test.
const config::HintRow* RowOf(int hintId) {
  auto hints = config::ConfigTables::GetHintTable();
  return hints ? hints->GetRow(hintId) : nullptr;
}

std::map<int, std::shared_ptr<HintHandler>>& Handlers() {
  // Allocated once and never deleted, so a view torn down while the program exits can still reach
  // the registry. The default handler below is kept the same way.
  static auto* handlers = new std::map<int, std::shared_ptr<HintHandler>>();
  return *handlers;
}

std::shared_ptr<DefaultHintHandler>& Default() {
  static auto* handler = new std::shared_ptr<DefaultHintHandler>();
  return *handler;
}

float DurationOf(const config::HintRow& row, float duration) {
  return config::HintDuration(row, duration);
}

// Every path ends here, after the caller's fields are set.
void Complete(HintRequest& r, const config::HintRow& row) {
  // Overwrites these four whatever the request held before. Id, texts, duration and colour are
  // left to the callers.
  r.Group = row.GetRequestValue();
  r.Extra = row.GetColumn7();
  r.Priority = row.GetPriority();
  r.Delay = row.GetDelay();
}

void Deliver(const config::HintRow& row, const HintRequest& r, bool forceNew) {
  if (HintHandler* handler = HintCenter::GetRowHandler(row)) handler->Show(r, forceNew);
}

void CheckColours(const std::vector<HintColour>& colours) {
  // Throws before the item reaches the handler, so no scroll item is shown with a colour lacking.
  // The row is looked up earlier: an unknown id returns false even with a wrong number of colours.
  if (colours.size() != 2) {
    throw std::invalid_argument("hint scroll item: two colours are needed (first and second text), got " +
                                std::to_string(colours.size()));
  }
}

template <class R>
bool ShowScroll(int hintId, R& r, float duration, const std::vector<HintColour>& colours) {
  const config::HintRow* row = RowOf(hintId);
  if (!row) return false;
  r.Id = hintId;
  r.Duration = DurationOf(*row, duration);
  Complete(r, *row);
  CheckColours(colours);
  r.Text1Color = colours[0];
  r.Text2Color = colours[1];
  // Scroll items are coloured text by text, so no overall colour goes along, even if the row has
  // one.
  r.ContentColor.reset();
  // Not tested here: callers must have made sure that a default handler is set.
  Default()->Show(r);
  return true;
}
}  // namespace

void HintCenter::RegisterHandler(std::shared_ptr<HintHandler> handler, int type, bool preload) {
  if (!handler) throw std::invalid_argument("HintCenter.RegisterHandler: no handler");
  // One handler per type; a later registration takes the place of the earlier one. The entry is
  // made before Init runs, and each handler gets a pool of its own.
  Handlers()[type] = handler;
  handler->Init(std::make_shared<HintPresenterPool>(), preload);
}

void HintCenter::SetDefaultHandler(std::shared_ptr<DefaultHintHandler> handler, bool preload) {
  if (!handler) throw std::invalid_argument("HintCenter.SetDefaultHandler: no handler");
  Default() = handler;
  handler->Init(std::make_shared<HintPresenterPool>(), preload);
}

HintHandler* HintCenter::GetHandler(int type) {
  auto it = Handlers().find(type);
  return it == Handlers().end() ? nullptr : it->second.get();
}

HintHandler* HintCenter::GetRowHandler(const config::HintRow& row) { return GetHandler(row.GetHandlerType()); }

DefaultHintHandler* HintCenter::GetDefaultHandler() { return Default().get(); }

void HintCenter::ReleaseHandler(int type) {
  // Out of the registry first: no later show may reach a handler whose view is gone.
  auto it = Handlers().find(type);
  if (it == Handlers().end()) return;
  // This local pointer keeps the handler alive through Release after its entry is erased. If
  // Release leads back to Forget, there is no entry left to find.
  std::shared_ptr<HintHandler> handler = std::move(it->second);
  Handlers().erase(it);
  handler->Release();
}

void HintCenter::RemoveDefaultHandler() {
  // Emptied before Release for the same reason as in ReleaseHandler.
  std::shared_ptr<DefaultHintHandler> handler = std::move(Default());
  Default().reset();
  if (handler) handler->Release();
}

void HintCenter::Forget(const void* handler) {
  if (!handler) return;
  // Matches by address, so a handler registered under several types loses all its entries. The
  // pointer is just compared, never followed, and Release is not called.
  std::erase_if(Handlers(), [handler](const auto& entry) { return entry.second.get() == handler; });
  if (Default().get() == handler) Default().reset();
}

void HintCenter::ClearHandlers() {
  // Drops the references without calling Release on the handlers.
  Handlers().clear();
  Default().reset();
}

std::string HintCenter::GetHintText(const config::HintRow& row) {
  try {
    return LanguageManagerExt::GetText(row.GetTextId());
  } catch (const std::invalid_argument&) {
    // A row naming a negative text id is bad data: logged, and the hint shows no text.
    Log::ErrorFormat("hint {0} names text {1}; text ids are 0 or more", row.GetId(), row.GetTextId());
    return {};
  }
}

std::string HintCenter::FormatText(const config::HintRow& row, const std::vector<std::string>& args) {
  bool ok = true;
  // The flag reports a mismatch between text and arguments; the hint is still shown with the text
  // that came back.
  std::string text = HintText::Format(GetHintText(row), args, &ok);
  if (!ok) Log::ErrorFormat("hint {0}: its text does not take the arguments given; shown as it is", row.GetId());
  return text;
}

namespace {
bool ShowNormal(int hintId, OptionalColour colour, float duration, bool forceNew, const std::vector<std::string>& args,
                std::function<void(HintEntity&)> onShown) {
  if (hintId == HintCenter::kLoggedHint) Log::Error("hint 1000076 shown");
  const config::HintRow* row = RowOf(hintId);
  // Tested before the text is built, so a hint that nobody can show logs no text errors.
  if (!row || !HintCenter::GetRowHandler(*row)) return false;
  NormalTextEntityData r;
  r.Id = hintId;
  r.Text = HintCenter::FormatText(*row, args);
  r.Duration = DurationOf(*row, duration);
  Complete(r, *row);
  // The caller's colour wins, then the row's; with neither, the request carries none.
  r.ContentColor = colour ? colour : HintCenter::GetHintColor(hintId);
  r.OnShown = std::move(onShown);
  Deliver(*row, r, forceNew);
  return true;
}
}  // namespace

bool HintCenter::Show(int hintId, OptionalColour colour, float duration, bool forceNew,
                      const std::vector<std::string>& args) {
  return ShowNormal(hintId, colour, duration, forceNew, args, nullptr);
}

bool HintCenter::ShowWithArgs(int hintId, const std::vector<std::string>& args, float duration,
                              std::function<void(HintEntity&)> onShown) {
  // No colour is passed, so the row's applies, and a new entry is not forced.
  return ShowNormal(hintId, std::nullopt, duration, false, args, std::move(onShown));
}

bool HintCenter::ShowDynamic(int hintId, OptionalColour colour, float value, float duration, bool forceNew) {
  const config::HintRow* row = RowOf(hintId);
  // The row is needed here already for its text; ShowDynamicText looks it up again for the rest.
  if (!row || !GetRowHandler(*row)) return false;
  return ShowDynamicText(hintId, GetHintText(*row), colour, value, duration, forceNew);
}

bool HintCenter::ShowDynamicText(int hintId, const std::string& text, OptionalColour colour, float value,
                                 float duration, bool forceNew) {
  const config::HintRow* row = RowOf(hintId);
  if (!row || !GetRowHandler(*row)) return false;
  DynamicTextEntityData r;
  r.Id = hintId;
  // The value travels beside the text as a number and is not formatted into it here.
  r.Value = value;
  r.Text = text;
  r.Duration = DurationOf(*row, duration);
  Complete(r, *row);
  r.ContentColor = colour ? colour : GetHintColor(hintId);
  Deliver(*row, r, forceNew);
  return true;
}

bool HintCenter::ShowTT(int hintId, const std::string& text1, const std::string& text2, OptionalColour colour,
                        float duration, bool forceNew, std::function<void(HintEntity&)> onShown) {
  const config::HintRow* row = RowOf(hintId);
  if (!row || !GetRowHandler(*row)) return false;
  TTTextEntityData r;
  r.Id = hintId;
  // Both texts come from the caller; the row's own text is not used.
  r.Text1 = text1;
  r.Text2 = text2;
  r.OnShown = std::move(onShown);
  r.Duration = DurationOf(*row, duration);
  Complete(r, *row);
  r.ContentColor = colour ? colour : GetHintColor(hintId);
  Deliver(*row, r, forceNew);
  return true;
}

bool HintCenter::ShowScrollTT(int hintId, const std::string& text1, const std::string& text2,
                              const std::vector<HintColour>& colours, float duration) {
  // ShowScroll relies on this test, as it calls the default handler directly.
  if (!Default()) return false;
  ScrollTTTextItemEntityData r;
  r.Text1 = text1;
  r.Text2 = text2;
  return ShowScroll(hintId, r, duration, colours);
}

// The row's text goes first and the caller's second: a row text "Won by" with text2 "Red" gives
// "Won by", "Red".
bool HintCenter::ShowScrollTT(int hintId, const std::string& text2, const std::vector<HintColour>& colours,
                              float duration) {
  if (!Default()) return false;
  const config::HintRow* row = RowOf(hintId);
  if (!row) return false;
  return ShowScrollTT(hintId, GetHintText(*row), text2, colours, duration);
}

// Puts the row's text second. It has its own name because its parameter types equal those of the
// overload above.
bool HintCenter::ShowScrollTTRowSecond(int hintId, const std::string& text1, const std::vector<HintColour>& colours,
                                       float duration) {
  if (!Default()) return false;
  const config::HintRow* row = RowOf(hintId);
  if (!row) return false;
  return ShowScrollTT(hintId, text1, GetHintText(*row), colours, duration);
}

bool HintCenter::ShowScrollTIT(int hintId, const std::string& iconName, const std::string& text1,
                               const std::string& text2, const std::vector<HintColour>& colours, float duration) {
  if (!Default()) return false;
  ScrollTITTextItemEntityData r;
  r.IconName = iconName;
  r.Text1 = text1;
  r.Text2 = text2;
  return ShowScroll(hintId, r, duration, colours);
}

// With two strings, the first is the icon and the second the text after the row's own; the
// overload with three strings takes both texts from the caller.
bool HintCenter::ShowScrollTIT(int hintId, const std::string& iconName, const std::string& text2,
                               const std::vector<HintColour>& colours, float duration) {
  if (!Default()) return false;
  const config::HintRow* row = RowOf(hintId);
  if (!row) return false;
  return ShowScrollTIT(hintId, iconName, GetHintText(*row), text2, colours, duration);
}

// Named apart for the same reason as ShowScrollTTRowSecond.
bool HintCenter::ShowScrollTITRowSecond(int hintId, const std::string& iconName, const std::string& text1,
                                        const std::vector<HintColour>& colours, float duration) {
  if (!Default()) return false;
  const config::HintRow* row = RowOf(hintId);
  if (!row) return false;
  return ShowScrollTIT(hintId, iconName, text1, GetHintText(*row), colours, duration);
}

bool HintCenter::ShowRequest(const HintRequest& request, bool forceNew) {
  if (request.Id == kLoggedHint) Log::Error("hint 1000076 requested");
  const config::HintRow* row = RowOf(request.Id);
  if (!row) return false;
  // Works on a copy, so the caller's request stays unchanged and can be used again.
  std::unique_ptr<HintRequest> r = request.Clone();
  // A duration of 2.5 or even -1 is kept below; 0 is replaced by the row's.
  Complete(*r, *row);
  // Only a zero (or a magnitude the float cannot tell from it) takes the row's duration.
  if (std::fabs(r->Duration) < 8 * std::numeric_limits<float>::denorm_min()) r->Duration = row->GetDuration();
  // Unlike in Show, a colour set in the request gives way to the row's, or to none if the row has
  // none.
  r->ContentColor = GetHintColor(r->Id);
  // The kind of request decides here, not the row: scroll items need the default handler, and the
  // others go to the handler of type 0.
  if (r->IsScrollItem()) {
    if (!Default()) return false;
    Default()->Show(*r);
    return true;
  }
  HintHandler* handler = GetHandler(0);
  if (!handler) return false;
  handler->Show(*r, forceNew);
  return true;
}

void HintCenter::Hide(int hintId) {
  const config::HintRow* row = RowOf(hintId);
  if (!row) return;
  // Reaches the handler of the row's type alone; scroll items in the default handler are not
  // touched.
  if (HintHandler* handler = GetRowHandler(*row)) handler->Hide(hintId);
}

void HintCenter::HideGroup(int type, int group) {
  if (HintHandler* handler = GetHandler(type)) handler->HideGroup(group);
}

void HintCenter::ClearHints(int type) {
  if (HintHandler* handler = GetHandler(type)) handler->Clear();
}

void HintCenter::SetHandlerEnabled(int type, bool enabled) {
  // The setting is not remembered: without a handler of this type the call does nothing, and one
  // registered later does not learn of it.
  if (HintHandler* handler = GetHandler(type)) handler->SetEnabled(enabled);
}

void HintCenter::ClearDefaultHints() {
  if (DefaultHintHandler* handler = GetDefaultHandler()) handler->Clear();
}

void HintCenter::SetDefaultEnabled(bool enabled) {
  // As above, this has an effect only while a default handler is set.
  if (DefaultHintHandler* handler = GetDefaultHandler()) handler->SetEnabled(enabled);
}

OptionalColour HintCenter::GetHintColor(int hintId) {
  const config::HintRow* row = RowOf(hintId);
  // An unknown id and a row without a colour look the same to the caller: no colour.
  return row ? config::HintColour(*row) : std::nullopt;
}

}  // namespace kestrel::ui
