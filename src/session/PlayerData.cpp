#include "session/PlayerData.h"

#include <algorithm>
#include <charconv>

#include "core/Log.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::session {

namespace {
std::function<void(int)>& StatusHook() {
  static auto* hook = new std::function<void(int)>();
  return *hook;
}
}  // namespace

PlayerData::PlayerData() : device_(kDeviceValueCount) {}

void PlayerData::SetStatus(int status) {
  if (status == status_) return;
  status_ = status;
  if (StatusHook()) StatusHook()(status);
}

void PlayerData::SetStatusHook(std::function<void(int)> hook) { StatusHook() = std::move(hook); }

void PlayerData::SetProfile(int64_t accountNumber, std::string name, int64_t valueA, int64_t valueB,
                            std::string text) {
  accountNumber_ = accountNumber;
  name_ = std::move(name);
  profileA_ = valueA;
  profileB_ = valueB;
  profileText_ = std::move(text);
}

void PlayerData::StoreProfile(const net::LobbyRecord079* profile) {
  profile_ = profile ? net::CopyMessage(*profile) : std::make_shared<net::LobbyRecord079>();
}

int PlayerData::GetHourOffset() const {
  if (!profile_) return 0;
  const int64_t hours = profile_->GetField10();
  return hours >= -24 && hours <= 24 ? static_cast<int>(hours) : 0;
}

void PlayerData::SetSpecialItem(int which, int64_t value) {
  if (which == 1 || which == 2) special_[which - 1] = value;
}

int64_t PlayerData::GetSpecialItem(int which) const { return which == 1 || which == 2 ? special_[which - 1] : 0; }

void PlayerData::AddOwnedId(int64_t id) {
  if (std::find(ownedIds_.begin(), ownedIds_.end(), id) == ownedIds_.end()) ownedIds_.push_back(id);
}

void PlayerData::SetValues(int64_t first, int64_t second) {
  const bool changed = first != first_ || second != second_;
  first_ = first;
  second_ = second;
  if (changed) NotifyChanged();
}

const PlayerData::Section* PlayerData::GetSection(const std::string& name) const {
  auto it = sections_.find(name);
  return it == sections_.end() ? nullptr : &it->second;
}

void PlayerData::SetSections(const net::LobbyRecord079& profile) {
  sections_.clear();
  for (const auto& section : profile.GetField7()) {
    if (!section) continue;
    Section entries;
    for (const auto& pair : section->GetField1()) {
      if (!pair) continue;
      const std::string& key = pair->GetField0();
      int number = 0;
      auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
      if (error != std::errc() || end != key.data() + key.size()) {
        Log::Error("Statistics section " + section->GetField0() + " has a key that is no number: " + key);
        continue;
      }
      entries[number] = pair->GetField1();
    }
    sections_[section->GetField0()] = std::move(entries);
  }
}

void PlayerData::Reset() {
  Callback<> keep = changed_;
  status_ = 0;
  playerId_ = 0;
  accountNumber_ = 0;
  name_.clear();
  profileA_ = profileB_ = 0;
  profileText_.clear();
  profile_.reset();
  items_.clear();
  special_[0] = special_[1] = 0;
  ownedIds_.clear();
  first_ = second_ = 0;
  keyed_.clear();
  current_ = 0;
  keys_.clear();
  sections_.clear();
  battleAddress_.clear();
  device_.assign(kDeviceValueCount, std::string());
  records_.clear();
  suffixNumber_ = 0;
  changed_ = keep;
}

void PlayerData::SetRecordField(const std::string& record, const std::string& field, int64_t value) {
  records_[record][field] = value;
  RecordListener listeners = recordChanged_;
  listeners(record, field);
}

bool PlayerData::ReadRecord(const std::string& record, std::map<std::string, int32_t>& out) const {
  out.clear();
  auto it = records_.find(record);
  if (it == records_.end()) return false;
  for (const auto& [field, value] : it->second) out.emplace(field, static_cast<int32_t>(value));
  return true;
}

int64_t PlayerData::GetRecordInt(const std::string& record, const std::string& field, int64_t fallback) const {
  auto it = records_.find(record);
  if (it == records_.end()) return fallback;
  auto f = it->second.find(field);
  return f == it->second.end() ? fallback : f->second;
}

}  // namespace kestrel::session
