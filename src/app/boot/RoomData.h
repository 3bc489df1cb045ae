#pragma once
// The room's members in slot order as the interface shows them: each
// member's display data (character, skin items, weapon items). Main thread only.

#include <memory>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::net {
class LobbyRecord003;
}

namespace kestrel::app {

class RoomData final : public Singleton<RoomData> {
 public:
  using Member = std::shared_ptr<const net::LobbyRecord003>;

  int GetMemberCount() const { return static_cast<int>(members_.size()); }
  /// The member of a 1-based slot; null, with one error line, outside the members.
  Member GetMember(int slot) const;
  void SetMembers(std::vector<Member> members) { members_ = std::move(members); }
  void Clear() { members_.clear(); }

 private:
  friend class Singleton<RoomData>;
  RoomData() = default;
  std::vector<Member> members_;
};

}  // namespace kestrel::app
