#pragma once
// The current match's values; only its mode value is kept so far (the board
// vault path switches its line test on for mode value 5). Main thread only.

#include <cstdint>

#include "core/Singleton.h"

namespace kestrel::session {

class MatchInfo final : public Singleton<MatchInfo> {
 public:
  int32_t GetModeValue() const { return modeValue_; }
  void SetModeValue(int32_t value) { modeValue_ = value; }

 private:
  friend class Singleton<MatchInfo>;
  MatchInfo() = default;
  int32_t modeValue_ = 0;
};

}  // namespace kestrel::session
