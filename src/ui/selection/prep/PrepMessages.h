#pragma once
// Reading the preparation views' messages: element 0 is the int kind, the
// payload (a lobby message or the state) follows as a shared pointer. Server
// data of another type is logged and skipped; a short array is the caller's
// error (std::out_of_range).

#include <any>
#include <memory>
#include <string>

#include "core/Log.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

inline int PrepKind(const ViewArgs& args) { return std::any_cast<int>(args.at(0)); }

template <class T>
std::shared_ptr<T> PrepPayload(const ViewArgs& args, size_t index, const char* view) {
  const std::any& a = args.at(index);
  if (auto* p = std::any_cast<std::shared_ptr<T>>(&a)) {
    if (*p) return *p;
  }
  Log::Error(std::string(view) + ": message " + std::to_string(PrepKind(args)) + " without its payload");
  return nullptr;
}

/// The state of a show message: exactly a MatchPrepState, else null (no error).
template <class T>
std::shared_ptr<T> ExactPayload(const ViewArgs& args, size_t index) {
  const std::any& a = args.at(index);
  if (auto* p = std::any_cast<std::shared_ptr<T>>(&a)) return *p;
  return nullptr;
}

}  // namespace kestrel::ui
