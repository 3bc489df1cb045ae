#pragma once
// The room's members by id with the flag of each member's record; the room
// flow keeps the records. Main thread only.

#include <map>

#include "core/Singleton.h"

namespace kestrel::session {

class RoomMemberRegistry final : public Singleton<RoomMemberRegistry> {
 public:
  /// False for a member without a record.
  bool GetMemberFlag(int member) const {
    auto it = flags_.find(member);
    return it != flags_.end() && it->second;
  }
  void SetMemberFlag(int member, bool flag) { flags_[member] = flag; }
  void Remove(int member) { flags_.erase(member); }
  void Clear() { flags_.clear(); }

 private:
  friend class Singleton<RoomMemberRegistry>;
  RoomMemberRegistry() = default;
  std::map<int, bool> flags_;
};

}  // namespace kestrel::session
