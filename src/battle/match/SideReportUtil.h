#pragma once
// Hands a side's three numbers to a callable in the order the graphics
// helpers take them: value, status, then the first side value.

#include <functional>
#include <memory>
#include <utility>

#include "battle/match/MatchReport.h"
#include "core/Log.h"

namespace kestrel::battle {

struct SideReportUtil {
  template <class T>
  static void Forward(T&& target, const SideReport& report) {
    std::invoke(std::forward<T>(target), report.GetValue(), report.GetStatus(), report.GetSideValueA());
  }
  /// A match report may still lack a side: logged, the target is not called.
  template <class T>
  static bool Forward(T&& target, const std::shared_ptr<SideReport>& report) {
    if (!report) {
      Log::Error("side report forward: there is no side report");
      return false;
    }
    Forward(std::forward<T>(target), *report);
    return true;
  }
};

}  // namespace kestrel::battle
