/*
 * Turns a hint id into a request and passes it to one of the handlers kept by type in a
 * process-wide map. Show builds the whole request from the hint's row and goes to the handler type
 * the row names, while ShowRequest starts from the caller's request and lets the row set its
 * duration and colour. The default handler sits in a slot of its own, which neither show path
 * consults. Handlers must be registered first, since a show call that finds none returns false and
 * queues nothing.
 */
#include "ui/HintCenter.h"

#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "engine/Text.h"
#include "ui/LanguageManager.h"

namespace kestrel::ui {

namespace {
// Null without a hint table, which callers treat like a missing row.
const config::HintRow* RowOf(int hintId) {
  auto hints = config::ConfigTables::GetHintTable();
  return hints ? hints->GetRow(hintId) : nullptr;
}

// A bad text costs the hint its wording, not its display: an invalid text id gives an empty
// string, and arguments that do not fit give the unformatted text. Both cases are logged.
std::string TextOf(const config::HintRow& row, const std::vector<std::string>& args) {
  std::string text;
  try {
    text = LanguageManagerExt::GetText(row.GetTextId());
  } catch (const std::invalid_argument&) {
    Log::ErrorFormat("hint {0} names text {1}; text ids are 0 or more", row.GetId(), row.GetTextId());
    return {};
  }
  // Without arguments the text skips the formatter, so any placeholders in it stay as written.
  if (args.empty()) return text;
  std::vector<engine::FormatArg> formatArgs(args.begin(), args.end());
  try {
    return engine::FormatArgs(text, formatArgs.data(), formatArgs.size());
  } catch (const engine::FormatError& e) {
    Log::ErrorFormat("hint {0}: its text does not take the arguments given ({1})", row.GetId(), e.what());
    return text;
  }
}

void NoteLoggedHint(int hintId) {
  if (hintId == HintCenter::kLoggedHint) Log::Error("hint 1000076 shown");
}
}  // namespace

// Built on first use, so a registration during static initialisation already finds the map.
std::map<int, std::shared_ptr<IHintHandler>>& HintCenter::Handlers() {
  static std::map<int, std::shared_ptr<IHintHandler>> handlers;
  return handlers;
}

// Uses find, as indexing would leave an empty entry for an unknown type. The map keeps ownership
// of the handler returned.
IHintHandler* HintCenter::HandlerOf(int type) {
  auto it = Handlers().find(type);
  return it == Handlers().end() ? nullptr : it->second.get();
}

// A null handler is ignored and the earlier registration stays; removal goes through
// UnregisterHandler.
void HintCenter::RegisterHandler(int type, std::shared_ptr<IHintHandler> handler) {
  if (handler) Handlers()[type] = std::move(handler);
}
void HintCenter::UnregisterHandler(int type) { Handlers().erase(type); }
// Drops the references without calling Release, unlike RemoveDefaultHandler.
void HintCenter::ClearHandlers() {
  Handlers().clear();
  DefaultHandler().reset();
}

// The slot is allocated once and not deleted, so program exit does not run the default handler's
// destructor through it.
std::shared_ptr<IHintHandler>& HintCenter::DefaultHandler() {
  static auto* handler = new std::shared_ptr<IHintHandler>();
  return *handler;
}

void HintCenter::SetDefaultHandler(std::shared_ptr<IHintHandler> handler) { DefaultHandler() = std::move(handler); }

IHintHandler* HintCenter::GetDefaultHandler() { return DefaultHandler().get(); }

void HintCenter::ClearHints(int type) {
  if (IHintHandler* handler = HandlerOf(type)) handler->Clear();
}

// The local pointer keeps the handler alive until its Release returns, and a default set during
// Release stays in place.
void HintCenter::RemoveDefaultHandler() {
  // Unset first: a handler whose release shows or clears hints finds no default.
  std::shared_ptr<IHintHandler> handler = std::move(DefaultHandler());
  DefaultHandler().reset();
  if (handler) handler->Release();
}

std::optional<HintRequest> HintCenter::BuildRequest(int hintId, const std::vector<std::string>& args, float duration,
                                                    std::optional<HintColour> colour) {
  const config::HintRow* row = RowOf(hintId);
  if (!row) return std::nullopt;
  HintRequest r;
  r.HintId = hintId;
  r.Text = TextOf(*row, args);
  r.Delay = row->GetDelay();
  r.Duration = config::HintDuration(*row, duration);
  r.Slot = row->GetRequestValue();
  r.RequestText = row->GetColumn7();
  r.Priority = row->GetPriority();
  r.PrefabName = row->GetPrefabName();
  r.Colour = colour ? colour : config::HintColour(*row);
  r.HandlerType = row->GetHandlerType();
  return r;
}

// The request is built before the handler is looked up, so text errors are logged even if no
// handler exists. True means that a handler received the request.
bool HintCenter::Show(int hintId, const std::vector<std::string>& args, float duration,
                      std::optional<HintColour> colour) {
  std::optional<HintRequest> r = BuildRequest(hintId, args, duration, colour);
  if (!r) return false;
  IHintHandler* handler = HandlerOf(r->HandlerType);
  if (!handler) return false;
  NoteLoggedHint(hintId);
  handler->Show(*r);
  return true;
}

// A missing row is no failure here: the request then goes out with its own duration and colour.
bool HintCenter::ShowRequest(HintRequest request) {
  const config::HintRow* row = RowOf(request.HintId);
  if (row) {
    request.Duration = config::HintRequestDuration(*row, request.Duration);
    request.Colour = config::HintColour(*row);
  }
  IHintHandler* handler = HandlerOf(0);
  if (!handler) return false;
  NoteLoggedHint(request.HintId);
  handler->Show(request);
  return true;
}

// Finds the handler through the row's type, as Show does.
bool HintCenter::Hide(int hintId) {
  const config::HintRow* row = RowOf(hintId);
  IHintHandler* handler = row ? HandlerOf(row->GetHandlerType()) : nullptr;
  if (!handler) return false;
  handler->Hide(hintId);
  return true;
}

std::optional<HintColour> HintCenter::GetHintColor(int hintId) {
  const config::HintRow* row = RowOf(hintId);
  return row ? config::HintColour(*row) : std::nullopt;
}

}  // namespace kestrel::ui
