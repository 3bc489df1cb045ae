/*
 * Values live in a map that is filled from the file once, at construction, and loads are answered
 * from that map alone. Save and Remove change the map and then write the whole of it back through
 * Encode, which Decode reverses on the next start. The mutex covers the map and the file write
 * together, so two changes cannot interleave on disk. With an empty path the same code runs
 * without touching the disk.
 */
#include "platform/KeyValueStore.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/DamagedFile.h"
#include "engine/Debug.h"

namespace kestrel::platform {

using nlohmann::json;

StoredValue StoredValue::Record(std::map<std::string, std::string> r) {
  StoredValue v;
  v.kind = Kind::Record;
  v.record = std::move(r);
  return v;
}
StoredValue StoredValue::Text(std::string t) {
  StoredValue v;
  v.kind = Kind::Text;
  v.text = std::move(t);
  return v;
}
StoredValue StoredValue::TextList(std::vector<std::string> l) {
  StoredValue v;
  v.kind = Kind::TextList;
  v.list = std::move(l);
  return v;
}

// Writes just the field that kind selects, under a name that tells Decode the kind. A text "x"
// under key "a" becomes {"items": {"a": {"text": "x"}}, "version": 1}, with line breaks.
std::string KeyValueStoreStandIn::Encode(const std::map<std::string, StoredValue>& values) {
  json items = json::object();
  for (const auto& [key, v] : values) {
    switch (v.kind) {
      case StoredValue::Kind::Record:
        items[key] = json{{"record", v.record}};
        break;
      case StoredValue::Kind::Text:
        items[key] = json{{"text", v.text}};
        break;
      case StoredValue::Kind::TextList:
        items[key] = json{{"list", v.list}};
        break;
    }
  }
  // With the replace handler, bytes that are not valid UTF-8 are written as the replacement
  // character; the default handler would throw out of Save.
  return json{{"version", 1}, {"items", items}}.dump(1, ' ', false, json::error_handler_t::replace);
}

// All or nothing: a single item of unknown shape, or one non-string inside a record or list,
// rejects the whole text, so a caller never gets part of a store.
std::optional<std::map<std::string, StoredValue>> KeyValueStoreStandIn::Decode(const std::string& text) {
  // With exceptions off, text that does not parse gives a discarded value, which fails the
  // is_object test below.
  json root = json::parse(text, nullptr, false);
  if (!root.is_object() || root.value("version", 0) != 1 || !root.contains("items") || !root["items"].is_object()) {
    return std::nullopt;
  }
  std::map<std::string, StoredValue> values;
  for (auto& [key, item] : root["items"].items()) {
    if (!item.is_object()) return std::nullopt;
    // The order of these tests decides the kind: an item holding both "record" and "text" objects
    // of the right type loads as a record.
    if (auto r = item.find("record"); r != item.end() && r->is_object()) {
      std::map<std::string, std::string> record;
      for (auto& [k, v] : r->items()) {
        if (!v.is_string()) return std::nullopt;
        record[k] = v.get<std::string>();
      }
      values[key] = StoredValue::Record(std::move(record));
    } else if (auto t = item.find("text"); t != item.end() && t->is_string()) {
      values[key] = StoredValue::Text(t->get<std::string>());
    } else if (auto l = item.find("list"); l != item.end() && l->is_array()) {
      std::vector<std::string> list;
      for (const auto& e : *l) {
        if (!e.is_string()) return std::nullopt;
        list.push_back(e.get<std::string>());
      }
      values[key] = StoredValue::TextList(std::move(list));
    } else {
      return std::nullopt;
    }
  }
  return values;
}

KeyValueStoreStandIn::KeyValueStoreStandIn(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::error_code ec;
  // A missing file is an ordinary first start, so it is neither logged nor set aside.
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (auto decoded = Decode(text.str())) {
    values_ = std::move(*decoded);
    return;
  }
  // The copy is set aside before any change can be saved, because the next Save replaces the file
  // with the new contents.
  const std::filesystem::path aside = engine::KeepDamagedCopy(file_, ec);
  const std::string kept =
      aside.empty() ? "it could not be set aside (" + ec.message() + ")" : "kept as " + aside.string();
  engine::Debug::LogError("key-value store " + file_.string() + " is unreadable; " + kept + ", starting empty");
}

// The caller must hold mutex_; locking here again would block, as the mutex is not recursive.
bool KeyValueStoreStandIn::WriteLocked() const {
  if (file_.empty()) return true;
  std::error_code ec;
  // The result is not checked here: if the directory is missing, opening the temporary file fails
  // and the stream test returns false.
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path tmp = file_.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << Encode(values_);
    // Flushing first makes errors of buffered writes show in the test below. The block then closes
    // the file before the rename.
    out.flush();
    if (!out) return false;
  }
  std::filesystem::rename(tmp, file_, ec);
  return !ec;
}

std::optional<StoredValue> KeyValueStoreStandIn::Load(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_) return std::nullopt;
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool KeyValueStoreStandIn::Save(const std::string& key, const StoredValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_) return false;
  values_[key] = value;
  return WriteLocked();
}

bool KeyValueStoreStandIn::Remove(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failing_) return false;
  // Removing an absent key changes nothing but still rewrites the file, and counts as success if
  // that write succeeds.
  values_.erase(key);
  return WriteLocked();
}

bool KeyValueStoreStandIn::Synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Nothing is pending, since Save and Remove write at once; the call is counted even while the
  // store is failing.
  ++synchronizes_;
  return !failing_;
}

void KeyValueStoreStandIn::SetFailing(bool failing) {
  std::lock_guard<std::mutex> lock(mutex_);
  failing_ = failing;
}

std::vector<std::string> KeyValueStoreStandIn::Keys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

int KeyValueStoreStandIn::synchronizeCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return synchronizes_;
}

}  // namespace kestrel::platform
