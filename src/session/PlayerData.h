#pragma once
// The signed-in player's own profile: the id and the values of the player
// record that the sign-in reply brings (and the entries it refreshes in the
// data registry), the values the lobby pushes later, texts the scripts set
// before sign-in for the login requests, and values kept for the scripts.
//
// The change setters store and raise Changed only when the value differs;
// SetFromRecord stores directly and raises Changed once at its end. Signal is
// raised by the scripts only. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "script/LuaValue.h"

namespace kestrel::net {
class LobbyRecord079;
}

namespace kestrel::session {

struct TextTriple {
  std::string first;
  std::string second;
  std::string third;
};

/// The device texts that the login requests carry.
struct ClientInfoRecord {
  static constexpr int kCount = 12;
  ClientInfoRecord();
  std::vector<std::string> texts;
};

/// Which sign-in account types the settings page offers to bind.
struct AccountHelper {
  /// Always offered: the store's own account type.
  static constexpr const char* kFixedType = "device";
  /// The fixed type; any type while the fixed type is bound or none of the other offered types is.
  static bool IsTypeOffered(const std::string& type, const std::vector<std::string>& offered);
};

class PlayerData final : public Singleton<PlayerData> {
 public:
  /// What the login texts and the client info start as.
  static constexpr const char* kDefaultText = "unknown";

  /// The sign-in: the id, then with a record the registry entries and the
  /// record's values (defaults without one); raises Changed once at the end.
  void SetFromRecord(int64_t playerId, const net::LobbyRecord079* record);

  int64_t GetPlayerId() const { return playerId_; }
  void SetPlayerId(int64_t id);
  const std::string& GetName() const { return name_; }
  /// Also renames the own player's registry entry.
  void SetName(const std::string& name);
  /// True before sign-in (id 0) or without a name.
  bool IsNameMissing() const { return playerId_ == 0 || name_.empty(); }

  int32_t GetValue1() const { return value1_; }
  /// After Changed, tells the script notice of the value.
  void SetValue1(int32_t value);
  int32_t GetValue2() const { return value2_; }
  void SetValue2(int32_t value);
  int32_t GetValue4() const { return value4_; }
  void SetValue4(int32_t value);
  const std::string& GetText9() const { return text9_; }
  void SetText9(const std::string& text);
  int64_t GetValue10() const { return value10_; }
  void SetValue10(int64_t value);
  int32_t GetValue11() const { return value11_; }
  void SetValue11(int32_t value);
  int32_t GetValue13() const { return value13_; }
  void SetValue13(int32_t value);
  int32_t GetExtraValue() const { return extraValue_; }
  /// Two values kept masked in memory, read back as plain integers.
  int32_t GetProtectedValueA() const { return protectedA_ ^ kValueMask; }
  void SetProtectedValueA(int32_t value) { protectedA_ = value ^ kValueMask; }
  int32_t GetProtectedValueB() const { return protectedB_ ^ kValueMask; }
  void SetProtectedValueB(int32_t value) { protectedB_ = value ^ kValueMask; }
  void SetExtraValue(int32_t value);
  const std::string& GetExtraText() const { return extraText_; }
  void SetExtraText(const std::string& text);
  const std::vector<int32_t>& GetCharacterIds() const { return characterIds_; }
  void SetCharacterIds(std::vector<int32_t> ids);
  /// The server clock's hour offset (Value10); 0 for an offset beyond a day either way.
  int GetHourOffset() const;

  // Kept by the sign-in handler without a change notice.
  int32_t GetStoredValueA() const { return storedA_; }
  void SetStoredValueA(int32_t value) { storedA_ = value; }
  int32_t GetStoredValueB() const { return storedB_; }
  void SetStoredValueB(int32_t value) { storedB_ = value; }
  /// The sign-in account types bound to the player.
  const std::vector<std::string>& GetBoundAccounts() const { return boundAccounts_; }
  void SetBoundAccounts(std::vector<std::string> types) { boundAccounts_ = std::move(types); }
  bool IsAccountBound(const std::string& type) const;
  /// A text id the server keeps as decimal digits (the settings page's second account label).
  const std::string& GetLabelTextId() const { return labelTextId_; }
  void SetLabelTextId(std::string id) { labelTextId_ = std::move(id); }

  void SetKeyedValue(const std::string& key, int64_t value) { keyed_[key] = value; }
  /// 0 when absent.
  int64_t GetKeyedValue(const std::string& key) const;
  const std::map<std::string, int64_t>& KeyedValues() const { return keyed_; }

  void SetTriple(const std::string& key, const std::string& second, const std::string& third);
  /// Null when the key has no triple.
  const TextTriple* FindTriple(const std::string& key) const;
  const std::map<std::string, TextTriple>& TextTriples() const { return triples_; }
  /// Empties Text9 (without a notice) and the triples.
  void ResetTriples();

  /// The value of the counter table (a group named with the counter prefix)
  /// or of the named group; 0 when missing, or for a counter key that is no number.
  int64_t GetGroupValue(const std::string& group, const std::string& key) const;
  /// Empties the target, then copies the group into it; false when it is missing.
  bool CopyGroup(const std::string& group, std::map<std::string, int64_t>* target) const;

  // Per process, through the singleton.
  static void AddNamedValue(const std::string& key, int32_t value);
  static int32_t GetNamedValue(const std::string& key);
  static const std::map<std::string, int32_t>& NamedValues();
  static std::vector<int64_t>& GetPermanentCharacterIds();
  /// Appends the id unless the list holds it already.
  static void AddPermanentCharacterId(int64_t id);
  static int32_t GetGlobalValue();
  static void SetGlobalValue(int32_t value);

  // Fields the scripts read and write.
  int64_t ScriptLong = 0;
  int32_t ScriptInt = 0;
  std::string ScriptText1;
  std::string ScriptText2 = kDefaultText;
  std::string LoginText1;
  std::string LoginText2;
  std::string LoginText3 = kDefaultText;
  ClientInfoRecord ClientInfo;

  /// The value that the request of tag 109 changes.
  int64_t GetCurrentValue() const { return current_; }
  void SetCurrentValue(int64_t value) { current_ = value; }

  /// The battle test: true while no battle entry with an address is set.
  bool NoBattleEntry() const { return battleAddress_.empty(); }
  void SetBattleAddress(std::string address) { battleAddress_ = std::move(address); }

  // The profile's named statistics sections (entries by integer key), read
  // from the record's groups at sign-in; a missing section is null.
  using Section = std::map<int, int64_t>;
  void SetSection(const std::string& name, Section entries) { sections_[name] = std::move(entries); }
  const Section* GetSection(const std::string& name) const;

  /// The change event; the same callback added twice runs twice.
  void AddChangeListener(const Callback<>& listener) { changed_ = changed_ + listener; }
  void RemoveChangeListener(const Callback<>& listener) { changed_ = changed_ - listener; }
  size_t ChangeListenerCount() const { return changed_.size(); }
  void NotifyChanged() const;

  using SignalListener = Callback<script::LuaValue, script::LuaValue, script::LuaValue>;
  void AddSignalListener(const SignalListener& listener) { signal_ = signal_ + listener; }
  void RemoveSignalListener(const SignalListener& listener) { signal_ = signal_ - listener; }
  size_t SignalListenerCount() const { return signal_.size(); }
  void RaiseSignal(const script::LuaValue& a, const script::LuaValue& b, const script::LuaValue& c) const;

  // The player's records: named maps of field keys to integers, kept as the own
  // player's group table entry. Each change of a field there tells the record
  // listeners (record key, field key).
  using RecordListener = Callback<std::string, std::string>;
  void SetRecordField(const std::string& record, const std::string& field, int64_t value);
  void NotifyRecordChanged(const std::string& record, const std::string& field) const;
  /// Clears `out`, fills it with the record's fields (values cut to 32 bits);
  /// false when the record is missing.
  bool ReadRecord(const std::string& record, std::map<std::string, int32_t>& out) const;
  /// The field's value, or `fallback` when the record or the field is missing.
  int64_t GetRecordInt(const std::string& record, const std::string& field, int64_t fallback = 0) const;
  void AddRecordListener(const RecordListener& listener) { recordChanged_ = recordChanged_ + listener; }
  void RemoveRecordListener(const RecordListener& listener) { recordChanged_ = recordChanged_ - listener; }
  size_t RecordListenerCount() const { return recordChanged_.size(); }
  /// The number that ends the ladder record's key.
  int32_t GetSuffixNumber() const { return suffixNumber_; }
  void SetSuffixNumber(int32_t n) { suffixNumber_ = n; }

  /// Back to the state of a new process (the listeners stay).
  void Reset();

 private:
  friend class Singleton<PlayerData>;
  PlayerData() = default;

  void ReadSections(const net::LobbyRecord079& record);
  template <class T>
  void Change(T& member, const T& value);

  int64_t playerId_ = 0;
  std::string name_;
  int32_t value1_ = 1;
  int32_t value2_ = 0;
  int32_t value4_ = 0;
  std::string text9_;
  int64_t value10_ = 0;
  int32_t value11_ = 0;
  int32_t value13_ = 0;
  int32_t extraValue_ = 0;
  static constexpr int32_t kValueMask = 0x5A3C96E1;
  int32_t protectedA_ = kValueMask;
  int32_t protectedB_ = kValueMask;
  std::string extraText_;
  std::vector<int32_t> characterIds_;
  int32_t storedA_ = 0;
  int32_t storedB_ = 0;
  std::vector<std::string> boundAccounts_;
  std::string labelTextId_;
  std::map<std::string, int64_t> keyed_;
  std::vector<int64_t> permanentIds_;
  std::map<std::string, int32_t> namedValues_;
  std::map<std::string, TextTriple> triples_;
  int32_t globalValue_ = 0;
  int64_t current_ = 0;
  std::string battleAddress_;
  std::map<std::string, Section> sections_;
  Callback<> changed_;
  SignalListener signal_;
  RecordListener recordChanged_;
  int32_t suffixNumber_ = 0;
};

}  // namespace kestrel::session
