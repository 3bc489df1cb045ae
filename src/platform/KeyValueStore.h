#pragma once
// Key-value stores of the device: the keychain and the user defaults. A
// value is a record (text to text), a single text or a list of texts.
//
// The stand-in keeps values in memory or, given a file, in one JSON file of
// its own explicit encoding, rewritten through a temporary file and a rename
// on every change, so values outlive a run and a crash never leaves half a
// file. A file that cannot be read is logged and set aside as ".corrupt"
// (".corrupt.2", ".3" ... when earlier copies are there).
// `SetFailing` makes every access fail (a locked keychain).

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceSlot.h"

namespace kestrel::platform {

struct StoredValue {
  enum class Kind { Record, Text, TextList };
  Kind kind = Kind::Text;
  std::map<std::string, std::string> record;
  std::string text;
  std::vector<std::string> list;

  static StoredValue Record(std::map<std::string, std::string> r);
  static StoredValue Text(std::string t);
  static StoredValue TextList(std::vector<std::string> l);
  friend bool operator==(const StoredValue&, const StoredValue&) = default;
};

class IKeyValueStore {
 public:
  virtual ~IKeyValueStore() = default;
  /// Nothing when absent or when the store refuses access.
  virtual std::optional<StoredValue> Load(const std::string& key) const = 0;
  /// False when the store refused or could not keep the value.
  virtual bool Save(const std::string& key, const StoredValue& value) = 0;
  virtual bool Remove(const std::string& key) = 0;
  /// Writes pending changes; false on failure.
  virtual bool Synchronize() = 0;
};

class KeyValueStoreStandIn final : public IKeyValueStore {
 public:
  /// An empty path keeps values in memory only.
  explicit KeyValueStoreStandIn(std::filesystem::path file = {});

  std::optional<StoredValue> Load(const std::string& key) const override;
  bool Save(const std::string& key, const StoredValue& value) override;
  bool Remove(const std::string& key) override;
  bool Synchronize() override;

  void SetFailing(bool failing);
  std::vector<std::string> Keys() const;
  int synchronizeCount() const;

  /// The file's text for a set of values, and back (nothing when it is not one).
  static std::string Encode(const std::map<std::string, StoredValue>& values);
  static std::optional<std::map<std::string, StoredValue>> Decode(const std::string& text);

 private:
  bool WriteLocked() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, StoredValue> values_;
  bool failing_ = false;
  int synchronizes_ = 0;
};

struct KeychainTag {};
struct UserDefaultsTag {};
using Keychain = ServiceSlot<IKeyValueStore, KeyValueStoreStandIn, KeychainTag>;
using UserDefaults = ServiceSlot<IKeyValueStore, KeyValueStoreStandIn, UserDefaultsTag>;

}  // namespace kestrel::platform
