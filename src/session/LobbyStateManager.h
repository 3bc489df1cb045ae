#pragma once
// The lobby state's text (the room's notice) as the match result reads it:
// the part of the lobby state manager built so far. Main thread only.

#include <string>

#include "core/Singleton.h"

namespace kestrel::session {

class LobbyStateManager final : public Singleton<LobbyStateManager> {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  bool IsTextEmpty() const { return text_.empty(); }
  void Reset() { text_.clear(); }

 private:
  friend class Singleton<LobbyStateManager>;
  LobbyStateManager() = default;
  std::string text_;
};

}  // namespace kestrel::session
