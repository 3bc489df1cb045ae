#pragma once
// The battle's feedback events: short records (event id, value, duration)
// that item states post for whatever presents them (a vibration, a flash of
// the device button). Posting hands the record to every listener, in the
// order they were added; nothing is kept. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::battle {

struct FeedbackEvent {
  int32_t Id = 0;
  int32_t Value = 0;
  float Duration = 0;
  friend bool operator==(const FeedbackEvent&, const FeedbackEvent&) = default;
};

class FeedbackEvents final : public Singleton<FeedbackEvents> {
 public:
  using Listener = std::function<void(const FeedbackEvent&)>;
  /// Hands the record to the listeners (none is an error-free no-op).
  static void Post(int32_t id, int32_t value, float duration);
  /// A handle for RemoveListener.
  int AddListener(Listener listener);
  void RemoveListener(int handle);
  void Clear() { listeners_.clear(); }

 private:
  friend class Singleton<FeedbackEvents>;
  FeedbackEvents() = default;
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 0;
};

}  // namespace kestrel::battle
