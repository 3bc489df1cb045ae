#pragma once
// The signed-in player's own data in its least form: the status, the id, the
// profile the sign-in reply brings, the items and ids the lobby pushes, the
// keyed values, the device values the sign-in report sends, and a change
// event. The session-state managers complete it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::net {
class LobbyRecord079;
}

namespace kestrel::session {

class PlayerData final : public Singleton<PlayerData> {
 public:
  static constexpr int kDeviceValueCount = 12;

  int GetStatus() const { return status_; }
  /// Tells the status hook only when the value changes.
  void SetStatus(int status);
  /// Where status changes go (the script notifier, installed by the application).
  static void SetStatusHook(std::function<void(int)> hook);

  int64_t GetPlayerId() const { return playerId_; }
  void SetPlayerId(int64_t id) { playerId_ = id; }

  // The profile of the sign-in reply.
  void SetProfile(int64_t accountNumber, std::string name, int64_t valueA, int64_t valueB, std::string text);
  const std::string& GetName() const { return name_; }
  int64_t GetProfileValueA() const { return profileA_; }
  int64_t GetProfileValueB() const { return profileB_; }
  const std::string& GetProfileText() const { return profileText_; }
  /// A copy of the profile record; null stores an empty record.
  void StoreProfile(const net::LobbyRecord079* profile);
  const std::shared_ptr<net::LobbyRecord079>& GetProfile() const { return profile_; }
  /// The profile's hour offset of the server clock (field 10); 0 without a
  /// profile and for an offset beyond a day either way.
  int GetHourOffset() const;

  // The profile's named statistics sections (entries by integer key). The
  // sign-in reply's profile brings them; a missing section is null.
  using Section = std::map<int, int64_t>;
  void SetSection(const std::string& name, Section entries) { sections_[name] = std::move(entries); }
  const Section* GetSection(const std::string& name) const;
  /// Reads the profile's sections (its list of named key-value lists); a key
  /// that is not decimal text is logged and skipped.
  void SetSections(const net::LobbyRecord079& profile);

  // Items and ids.
  void ClearItems() { items_.clear(); }
  void AddItem(int64_t id) { items_.push_back(id); }
  const std::vector<int64_t>& Items() const { return items_; }
  /// The two special items, 1 and 2.
  void SetSpecialItem(int which, int64_t value);
  int64_t GetSpecialItem(int which) const;
  /// Appends the id unless the list holds it already.
  void AddOwnedId(int64_t id);
  const std::vector<int64_t>& OwnedIds() const { return ownedIds_; }

  // Values pushed by the lobby (a change is announced).
  void SetValues(int64_t first, int64_t second);
  int64_t GetFirstValue() const { return first_; }
  int64_t GetSecondValue() const { return second_; }
  void SetKeyedValue(const std::string& key, int64_t value) { keyed_[key] = value; }
  const std::map<std::string, int64_t>& KeyedValues() const { return keyed_; }
  /// The value that the request of tag 109 changes.
  int64_t GetCurrentValue() const { return current_; }
  void SetCurrentValue(int64_t value) { current_ = value; }

  // The key set (name -> its text).
  void SetKey(const std::string& name, std::string text) { keys_[name] = std::move(text); }
  bool HasKey(const std::string& name) const { return keys_.count(name) != 0; }
  const std::map<std::string, std::string>& Keys() const { return keys_; }

  /// The battle test: true while no battle entry with an address is set.
  bool NoBattleEntry() const { return battleAddress_.empty(); }
  void SetBattleAddress(std::string address) { battleAddress_ = std::move(address); }

  // What the sign-in report carries of the device.
  std::vector<std::string>& DeviceValues() { return device_; }
  const std::vector<std::string>& DeviceValues() const { return device_; }

  /// The change event; the same callback added twice runs twice.
  void AddChangeListener(const Callback<>& listener) { changed_ = changed_ + listener; }
  void RemoveChangeListener(const Callback<>& listener) { changed_ = changed_ - listener; }
  size_t ChangeListenerCount() const { return changed_.size(); }
  void NotifyChanged() const { changed_(); }

  // The player's records: named maps of field keys to integers. Each write
  // of a field tells the record listeners (record key, field key).
  using RecordListener = Callback<std::string, std::string>;
  void SetRecordField(const std::string& record, const std::string& field, int64_t value);
  /// Clears `out`, fills it with the record's fields (values cut to 32 bits);
  /// false when the record is missing.
  bool ReadRecord(const std::string& record, std::map<std::string, int32_t>& out) const;
  /// The field's value, or `fallback` when the record or the field is missing.
  int64_t GetRecordInt(const std::string& record, const std::string& field, int64_t fallback = 0) const;
  void RemoveRecord(const std::string& record) { records_.erase(record); }
  void AddRecordListener(const RecordListener& listener) { recordChanged_ = recordChanged_ + listener; }
  void RemoveRecordListener(const RecordListener& listener) { recordChanged_ = recordChanged_ - listener; }
  size_t RecordListenerCount() const { return recordChanged_.size(); }
  /// The number that ends the ladder record's key.
  int32_t GetSuffixNumber() const { return suffixNumber_; }
  void SetSuffixNumber(int32_t n) { suffixNumber_ = n; }

  /// Back to the state of a new session (the change listeners stay).
  void Reset();

 private:
  friend class Singleton<PlayerData>;
  PlayerData();

  int status_ = 0;
  int64_t playerId_ = 0;
  int64_t accountNumber_ = 0;
  std::string name_;
  int64_t profileA_ = 0;
  int64_t profileB_ = 0;
  std::string profileText_;
  std::shared_ptr<net::LobbyRecord079> profile_;
  std::vector<int64_t> items_;
  int64_t special_[2] = {0, 0};
  std::vector<int64_t> ownedIds_;
  int64_t first_ = 0;
  int64_t second_ = 0;
  std::map<std::string, int64_t> keyed_;
  int64_t current_ = 0;
  std::map<std::string, std::string> keys_;
  std::map<std::string, Section> sections_;
  std::string battleAddress_;
  std::vector<std::string> device_;
  Callback<> changed_;
  std::map<std::string, std::map<std::string, int64_t>> records_;
  Callback<std::string, std::string> recordChanged_;
  int32_t suffixNumber_ = 0;
};

}  // namespace kestrel::session
