/*
 * Stores values for later readers and answers lookups of missing entries with 0, false or null
 * instead of failing. Named tables are handed out as shared pointers, so a table obtained from
 * Find shows later Set calls but is detached once Load builds new ones.
 */
#include "session/ValueHolders.h"

#include <algorithm>

#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::session {

float IdValueTable::GetValue(int64_t id) const {
  auto it = values_.find(id);
  return it == values_.end() ? 0.0f : it->second;
}

void HeldLobbyMessage::Store(const net::TaggedMessage* message) {
  // A null message or one of another type casts to null, which clears the held message; the event
  // is raised either way.
  const auto* held = dynamic_cast<const net::Lobby1032Request*>(message);
  message_ = held ? net::CopyMessage(*held) : nullptr;
  // Runs a copy, so a handler may add or remove handlers during the call.
  const Callback<> changed = changed_;
  changed();
}

bool HeldLobbyMessage::Contains(int64_t id) const {
  if (!message_ || !message_->GetField0()) return false;
  const std::vector<int64_t>& ids = message_->GetField0()->GetField2();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void NamedValueTable::Fill(const net::LobbyRecord009& record) {
  // Cleared first, so keys absent from the new record read as 0 afterwards.
  values_.clear();
  for (const auto& pair : record.GetField1()) {
    if (pair) values_[pair->GetField0()] = pair->GetField1();
  }
}

int64_t NamedValueTable::Get(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool NamedValueTable::CopyTo(std::map<std::string, int64_t>* target) const {
  if (!target) return false;
  *target = values_;
  return true;
}

void NamedValueTableSet::Load(const std::vector<std::shared_ptr<net::LobbyRecord009>>* records) {
  // Done before the null check, so loading null empties the set.
  tables_.clear();
  if (!records) return;
  for (const auto& record : *records) {
    if (!record) continue;
    auto table = std::make_shared<NamedValueTable>(record->GetField0());
    table->Fill(*record);
    tables_[record->GetField0()] = std::move(table);
  }
}

std::shared_ptr<NamedValueTable> NamedValueTableSet::Find(const std::string& name) const {
  auto it = tables_.find(name);
  return it == tables_.end() ? nullptr : it->second;
}

int64_t NamedValueTableSet::Get(const std::string& name, const std::string& key) const {
  auto table = Find(name);
  return table ? table->Get(key) : 0;
}

void NamedValueTableSet::Set(const std::string& name, const std::string& key, int64_t value) {
  // The lookup inserts a null pointer for a new name, and the reference lets the next line fill
  // that same slot.
  std::shared_ptr<NamedValueTable>& table = tables_[name];
  if (!table) table = std::make_shared<NamedValueTable>(name);
  table->Set(key, value);
}

}  // namespace kestrel::session
