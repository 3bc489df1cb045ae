#pragma once
// The requests that wait for the local player's answer, in arrival order by
// id. The scripts add and update them; answering one (or all) with request
// 304 removes what was answered. The script view of the list hears every
// change; the lobby connection closing empties it. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "script/LuaValue.h"

namespace kestrel::battle {

class PendingReply {
 public:
  explicit PendingReply(int32_t id) : id_(id) {}
  int32_t GetId() const { return id_; }
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  const script::LuaValue& GetPayload() const { return payload_; }
  void SetPayload(script::LuaValue payload) { payload_ = std::move(payload); }

 private:
  int32_t id_;
  int32_t value_ = 0;
  script::LuaValue payload_;
};

class PendingReplyList final : public Singleton<PendingReplyList> {
 public:
  /// The script view told of changes, and its two events.
  static constexpr const char* kViewKey = "View2";
  static constexpr const char* kListChanged = "PendingRepliesChanged";
  static constexpr const char* kEntryUpdated = "PendingReplyUpdated";

  /// Empties the list when the lobby connection closes.
  void AddListeners();
  void RemoveListeners();

  /// Updates a known id in place (entry-updated event) or appends a new one (list-changed event).
  void Set(int32_t id, script::LuaValue payload, int32_t value);
  /// False (nothing told) for an unknown id.
  bool Remove(int32_t id);
  /// Empties the list and tells the view once.
  void Clear();
  int Count() const { return static_cast<int>(entries_.size()); }
  /// The entry at the index in arrival order; null outside the list.
  std::shared_ptr<PendingReply> GetAt(int index) const;
  std::shared_ptr<PendingReply> TryGet(int32_t id) const;
  const std::map<int32_t, std::shared_ptr<PendingReply>>& GetEntries() const { return entries_; }

 private:
  friend class Singleton<PendingReplyList>;
  PendingReplyList();
  Callback<> onClosed_;
  std::vector<int32_t> ids_;
  std::map<int32_t, std::shared_ptr<PendingReply>> entries_;
};

}  // namespace kestrel::battle
