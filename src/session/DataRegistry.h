#pragma once
// The session's server-side state of players as small typed entries, filed
// under the player's int id: per id at most one entry of each entry type (the
// entry's own class; a subclass is not found under its base). Lookups of an
// unknown id or type give null or false and log nothing; a second entry of a
// type replaces the first with one error logged.
//
// ChangeNotifier tells who listens that an entry of one kind changed: its
// listeners are keyed by (event id, entry id) and are called with the entry
// id. The entry types report their changes; the scripts listen. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::net {
class LobbyRecord214;
}  // namespace kestrel::net

namespace kestrel::session {

/// Base of every registry entry.
class DataEntry {
 public:
  virtual ~DataEntry() = default;
};

/// The entries the tag-110 pushes granted one player, in arrival order.
class PlayerRegistryEntry final : public DataEntry {
 public:
  /// An item the player holds for a time: start and end in server seconds (end 0 or less: no end).
  struct TimedItem {
    int64_t start = 0;
    int64_t end = 0;
  };

  std::vector<std::shared_ptr<net::LobbyRecord214>> granted;
  std::unordered_map<int64_t, TimedItem> timedItems;
  /// The player's named records: record name -> field key -> value.
  std::map<std::string, std::map<std::string, int64_t>> records;
};

/// One id's entries by type.
class TypedEntrySet {
 public:
  /// Files the entry under its own class, replacing (with one error logged) one of the same class.
  void Set(std::shared_ptr<DataEntry> entry);
  bool Contains(std::type_index type) const { return entries_.count(type) != 0; }
  std::shared_ptr<DataEntry> TryGet(std::type_index type) const;
  void Clear() { entries_.clear(); }
  size_t Count() const { return entries_.size(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<DataEntry>> entries_;
};

class DataRegistry final : public Singleton<DataRegistry> {
 public:
  /// Files the entry in the id's set (made when the id is new); a null entry is logged and ignored.
  void Add(int id, std::shared_ptr<DataEntry> entry);
  /// The entry of exactly that type; null when the id or the type is absent.
  std::shared_ptr<DataEntry> Get(int id, std::type_index type) const;
  bool Has(int id, std::type_index type) const;
  /// The id has a set (even an empty one).
  bool Contains(int id) const { return sets_.count(id) != 0; }
  /// Drops the id's set with all its entries; true when it existed.
  bool Remove(int id) { return sets_.erase(id) != 0; }
  void Clear() { sets_.clear(); }

  template <class T>
  std::shared_ptr<T> Get(int id) const {
    return std::static_pointer_cast<T>(Get(id, typeid(T)));  // filed under its own class, so it is a T
  }
  template <class T>
  bool Has(int id) const {
    return Has(id, typeid(T));
  }

  /// The player's entry, made on first use.
  std::shared_ptr<PlayerRegistryEntry> GetPlayerEntry(int id);

 private:
  friend class Singleton<DataRegistry>;
  DataRegistry() = default;
  std::unordered_map<int, TypedEntrySet> sets_;
};

class ChangeNotifier {
 public:
  using Handler = Callback<int>;
  /// Adds the handler for (event id, entry id); the same handler added twice runs twice.
  static void Subscribe(int entryId, int eventId, const Handler& handler);
  /// Removes the handler (the last one added, as a delegate does); an unknown one changes nothing.
  static void Unsubscribe(int entryId, int eventId, const Handler& handler);
  /// Calls the handlers of (event id, entry id) with the entry id, in the order added.
  static void Notify(int entryId, int eventId);
  /// Handlers registered for (event id, entry id).
  static size_t HandlerCount(int entryId, int eventId);

 private:
  static ChangeNotifier& Instance();
  std::map<int, std::map<int, Handler>> tables_;
};

}  // namespace kestrel::session
