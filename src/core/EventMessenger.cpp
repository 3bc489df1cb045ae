/*
 * Holds the event table and the non-template half of the messenger: the templates in the header
 * call these checks before they read or store a typed callback list. Adding goes through
 * OnListenerAdding and then a store; removing goes through OnListenerRemoving, a store and
 * OnListenerRemoved, which drops an emptied entry. A slot's type is meaningful only while its list
 * is set, so the list is tested first.
 */
#include "core/EventMessenger.h"

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

namespace {
std::function<void()>& CleanupHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

std::unordered_map<int, EventMessenger::Slot>& EventMessenger::Table() {
  // Built on first use, so it is ready even for calls made during static initialisation. The 10 is
  // a minimum bucket count, not a limit on ids.
  static std::unordered_map<int, Slot> table(10);
  return table;
}

EventMessenger::Slot& EventMessenger::OnListenerAdding(int id, const std::type_info& type, bool handlerEmpty) {
  // Creates the entry when the id is new. The checks below can throw only for an entry that
  // already has a list, so a failed add leaves the table unchanged.
  Slot& slot = Table()[id];
  if (slot.list) {
    // Compares the type_info objects, not their addresses, because one type may have several.
    if (*slot.type != type) {
      throw MessengerListenerException("event " + std::to_string(id) + ": listeners are " + TypeName(*slot.type) +
                                       ", cannot add a " + TypeName(type));
    }
    if (handlerEmpty) throw std::invalid_argument("event " + std::to_string(id) + ": cannot add an empty listener");
  }
  return slot;
}

EventMessenger::Slot* EventMessenger::OnListenerRemoving(int id, const std::type_info& type, bool handlerEmpty) {
  auto& table = Table();
  auto it = table.find(id);
  if (it == table.end() || !it->second.list) return nullptr;
  if (*it->second.type != type) {
    throw MessengerListenerException("event " + std::to_string(id) + ": listeners are " + TypeName(*it->second.type) +
                                     ", cannot remove a " + TypeName(type));
  }
  if (handlerEmpty) throw std::invalid_argument("event " + std::to_string(id) + ": cannot remove an empty listener");
  return &it->second;
}

void EventMessenger::OnListenerRemoved(int id) {
  auto& table = Table();
  auto it = table.find(id);
  // An entry that still has listeners stays; only one whose last listener has just gone is erased.
  if (it != table.end() && !it->second.list) table.erase(it);
}

const EventMessenger::Slot* EventMessenger::OnBroadcasting(int id, bool dontRequireListener) {
  auto& table = Table();
  auto it = table.find(id);
  if (it == table.end()) {
    if (!dontRequireListener) throw MessengerBroadcastException("event " + std::to_string(id) + " has no listener");
    return nullptr;
  }
  // The entry may have no list; the calling template tests for that before it casts.
  return &it->second;
}

void EventMessenger::TraceBroadcast(int id, int value) {
  Log::InfoFormat("event trace: {0} broadcast with {1}", id, value);
}

MessengerBroadcastException EventMessenger::CreateBroadcastSignatureException(int id) {
  return MessengerBroadcastException("event " + std::to_string(id) +
                                     ": broadcast does not match the listeners' callback type");
}

void EventMessenger::ReportListenerError(int id, std::exception_ptr error) {
  try {
    // Rethrowing is the way to reach the stored exception's type; the second handler catches
    // whatever does not derive from std::exception.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Log::ErrorFormat("A listener of event {0} failed: {1}", id, e.what());
  } catch (...) {
    Log::ErrorFormat("A listener of event {0} failed", id);
  }
}

void EventMessenger::Cleanup() {
  Table().clear();
  // Runs after the clear, so listeners the hook adds stay in the table.
  if (auto& hook = CleanupHook()) hook();
}

void EventMessenger::SetCleanupHook(std::function<void()> hook) { CleanupHook() = std::move(hook); }

void EventMessenger::PrintEventTable() {
  if (Log::VerboseOn()) {
    Log::InfoFormat("event table: {0} ids", Table().size());
    for (const auto& [id, slot] : Table()) {
      // An entry made by an empty handler has a null type, so the list is tested before the type
      // is dereferenced.
      Log::InfoFormat("  {0}: {1} x{2}", id, slot.list ? TypeName(*slot.type) : std::string("(empty)"), slot.count);
    }
  }
}

bool EventMessenger::Contains(int id) { return Table().count(id) != 0; }

size_t EventMessenger::ListenerCount(int id) {
  auto& table = Table();
  auto it = table.find(id);
  return it == table.end() ? 0 : it->second.count;
}

size_t EventMessenger::Size() { return Table().size(); }

}  // namespace kestrel
