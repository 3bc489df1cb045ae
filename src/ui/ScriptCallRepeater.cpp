/*
 * Connects three child controls to a repeating timer that calls a script hook. Start finds the
 * children and adds the listeners; a start click parses the typed period and schedules Tick, and a
 * stop click cancels. Bad input and standard exceptions are logged, not passed on.
 */
#include "ui/ScriptCallRepeater.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "script/LuaCallbacks.h"

namespace kestrel::ui {

namespace {
template <class T>
engine::Ref<T> ChildComponent(const engine::Component& self, const char* name) {
  engine::Ref<engine::Transform> t = self.transform()->Find(name);
  return t ? t->gameObject()->GetComponent<T>() : engine::Ref<T>();
}

/// A whole decimal number (surrounding spaces allowed), else false.
bool ParsePeriod(const std::string& text, double& out) {
  // Fractions such as 0.5 are accepted. "1.5s" fails on the leftover letter, and "inf" parses but
  // is refused as not finite. On failure out keeps its value.
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod does not clear errno, so an old ERANGE would make a good number fail.
  errno = 0;
  double v = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}
}  // namespace

void ScriptCallRepeater::Start() {
  startButton_ = ChildComponent<engine::Button>(*this, kStartButtonName);
  periodInput_ = ChildComponent<engine::InputField>(*this, kPeriodInputName);
  stopButton_ = ChildComponent<engine::Button>(*this, kStopButtonName);
  if (!startButton_ || !periodInput_ || !stopButton_) {
    Log::ErrorFormat("ScriptCallRepeater on '{0}' needs the children {1}, {2} and {3}; it does nothing.",
                     gameObject()->name(), kStartButtonName, kPeriodInputName, kStopButtonName);
    return;
  }
  // The listeners hold a reference and test it at each click instead of relying on a bare this.
  engine::Ref<ScriptCallRepeater> self(this);
  startButton_->onClick.AddListener([self] {
    if (self) self->OnStartClicked();
  });
  stopButton_->onClick.AddListener([self] {
    if (self) self->OnStopClicked();
  });
}

void ScriptCallRepeater::OnStartClicked() {
  if (!periodInput_) return;
  const std::string& text = periodInput_->text();
  if (text.empty()) return;
  double period = 0;
  if (!ParsePeriod(text, period)) {
    Log::ErrorFormat("ScriptCallRepeater: the period '{0}' is not a number; nothing started.", text);
    return;
  }
  engine::Ref<ScriptCallRepeater> self(this);
  try {
    // The first call is due without delay. The sign of the period is not checked here; a period
    // refused with an exception is logged below.
    InvokeRepeating(
        [self] {
          if (self) self->Tick();
        },
        0.0f, static_cast<float>(period));
  } catch (const std::exception& e) {
    Log::ErrorFormat("ScriptCallRepeater: the period {0} cannot repeat: {1}", text, e.what());
  }
}

// A failed call leaves the count alone, so the next tick sends the same number again.
void ScriptCallRepeater::Tick() {
  try {
    script::LuaCallbacks::ReportLogCount(script::LuaValue(std::to_string(counter_)));
  } catch (const std::exception& e) {
    Log::ErrorFormat("ScriptCallRepeater: the log-count call failed: {0}", e.what());
    return;
  }
  ++counter_;
}

}  // namespace kestrel::ui
