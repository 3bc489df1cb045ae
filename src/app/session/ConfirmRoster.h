#pragma once
// The two sides of players who must each confirm before a group action goes
// ahead, and how many have confirmed. The scripts load it from the side lists
// of the lobby (tag 411); the party pushes mark (413) and clear (414) it, and
// the lobby session machine clears it when the session drops. Main thread only.

#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::net {
class Lobby411Request;
}

namespace kestrel::app {

struct ConfirmEntry {
  int64_t playerId = 0;
  int64_t value = 0;
  std::string text;
  bool confirmed = false;
};

class ConfirmRoster final : public Singleton<ConfirmRoster> {
 public:
  int Count() const { return static_cast<int>(own_.size() + other_.size()); }
  int OwnCount() const { return static_cast<int>(own_.size()); }
  int OtherCount() const { return static_cast<int>(other_.size()); }
  /// Null for an index outside the list.
  const ConfirmEntry* GetAt(int index, bool ownSide) const;
  void Add(int64_t playerId, int64_t value, std::string text, bool confirmed, bool ownSide);
  /// Marks the player confirmed once and tells the scripts; an unknown id is an error line.
  void MarkConfirmed(int64_t playerId);
  /// Loads the side lists; the received message is read, never reordered.
  void Load(const net::Lobby411Request* message);
  void Reset(std::any context);
  void Clear();

  int GetConfirmedCount() const { return confirmed_; }
  void SetConfirmedCount(int count) { confirmed_ = count; }
  const std::any& GetContext() const { return context_; }
  void SetContext(std::any context) { context_ = std::move(context); }

 private:
  friend class Singleton<ConfirmRoster>;
  ConfirmRoster() = default;

  std::vector<ConfirmEntry> other_;
  std::vector<ConfirmEntry> own_;
  int confirmed_ = 0;
  std::any context_;
};

}  // namespace kestrel::app
