#pragma once
// Set by the restart of the scene flow before it reloads the main scene, and
// cleared by the application root when it wakes up again.

#include "core/Singleton.h"

namespace kestrel::session {

class RestartMarker final : public Singleton<RestartMarker> {
 public:
  bool IsSet() const { return flag_; }
  void Set(bool value) { flag_ = value; }

 private:
  friend class Singleton<RestartMarker>;
  RestartMarker() = default;
  bool flag_ = false;
};

}  // namespace kestrel::session
