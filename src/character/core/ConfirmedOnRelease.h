#pragma once
// Marks a controller whose states go on on the flag a button's release sets
// (a throw, a placement confirmed, a tool set down, a board or brace put to
// work): its panel button gives it the timed use binding, without which the
// button could press but never finish the use.

namespace kestrel::character {

class IConfirmedOnRelease {
 public:
  virtual ~IConfirmedOnRelease() = default;
};

}  // namespace kestrel::character
