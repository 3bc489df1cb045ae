#pragma once
// Small holders that pass values from a writer to later readers: a float per
// object id, the held lobby message of tag 1032 with its change event, a
// carried 64-bit value, the start flag, and the two-level named value tables
// the player data's group entry keeps. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::net {
class Lobby1032Request;
class LobbyRecord009;
class TaggedMessage;
}  // namespace kestrel::net

namespace kestrel::session {

/// A float per 64-bit object id; 0 for an id never set.
class IdValueTable final : public Singleton<IdValueTable> {
 public:
  void SetValue(int64_t id, float value) { values_[id] = value; }
  float GetValue(int64_t id) const;
  void Clear() { values_.clear(); }

 private:
  friend class Singleton<IdValueTable>;
  IdValueTable() = default;
  std::unordered_map<int64_t, float> values_;
};

/// The last lobby message of tag 1032 and an event when it is stored.
class HeldLobbyMessage final : public Singleton<HeldLobbyMessage> {
 public:
  const std::shared_ptr<net::Lobby1032Request>& GetMessage() const { return message_; }
  /// Stores without raising the event.
  void SetMessage(std::shared_ptr<net::Lobby1032Request> message) { message_ = std::move(message); }
  void ClearMessage() { message_.reset(); }
  /// Keeps a copy of the message when it is a 1032 (else holds nothing), then raises the event.
  void Store(const net::TaggedMessage* message);
  /// The held message's first record lists the id (its field 2); false when any part is missing.
  bool Contains(int64_t id) const;

  void AddChangedHandler(const Callback<>& handler) { changed_ = changed_ + handler; }
  void RemoveChangedHandler(const Callback<>& handler) { changed_ = changed_ - handler; }
  void ClearHandlers() { changed_ = Callback<>(); }
  size_t HandlerCount() const { return changed_.size(); }

 private:
  friend class Singleton<HeldLobbyMessage>;
  HeldLobbyMessage() = default;
  std::shared_ptr<net::Lobby1032Request> message_;
  Callback<> changed_;
};

/// One 64-bit value carried from a lobby push to a later request.
class CarriedValue final : public Singleton<CarriedValue> {
 public:
  int64_t Get() const { return value_; }
  void Set(int64_t value) { value_ = value; }

 private:
  friend class Singleton<CarriedValue>;
  CarriedValue() = default;
  int64_t value_ = 0;
};

/// Cleared by the application root when it wakes, set by a service later.
class StartFlag final : public Singleton<StartFlag> {
 public:
  bool Get() const { return value_; }
  void Set(bool value) { value_ = value; }

 private:
  friend class Singleton<StartFlag>;
  StartFlag() = default;
  bool value_ = false;
};

/// Integer values by text key, under a name.
class NamedValueTable {
 public:
  explicit NamedValueTable(std::string name) : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  /// The record's key-value pairs (its field 1) replace the values; a later key wins.
  void Fill(const net::LobbyRecord009& record);
  void Set(const std::string& key, int64_t value) { values_[key] = value; }
  /// The value, or 0.
  int64_t Get(const std::string& key) const;
  int64_t GetByNumber(int64_t number) const { return Get(std::to_string(number)); }
  /// Replaces the target's pairs with these; false for no target.
  bool CopyTo(std::map<std::string, int64_t>* target) const;
  const std::map<std::string, int64_t>& Values() const { return values_; }

 private:
  std::string name_;
  std::map<std::string, int64_t> values_;
};

class NamedValueTableSet {
 public:
  /// One table per record, named by its field 0 (a later name replaces an earlier one); null gives none.
  void Load(const std::vector<std::shared_ptr<net::LobbyRecord009>>* records);
  /// The table, or null.
  std::shared_ptr<NamedValueTable> Find(const std::string& name) const;
  /// The table's value, or 0 (also for a table not loaded).
  int64_t Get(const std::string& name, const std::string& key) const;
  /// Creates the table when missing.
  void Set(const std::string& name, const std::string& key, int64_t value);
  size_t Count() const { return tables_.size(); }

 private:
  std::map<std::string, std::shared_ptr<NamedValueTable>> tables_;
};

}  // namespace kestrel::session
