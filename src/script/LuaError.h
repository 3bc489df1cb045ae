#pragma once
// Error types of the script layer. They follow the class library's kinds so
// that callers can tell a script's own error from a misuse of a reference.

#include <stdexcept>
#include <string>

namespace kestrel::script {

/// A script raised an error, or a chunk failed to load; what() is the script's message.
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A cleared reference or an empty cached entry was used.
class NullReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// An operation on a reference in the wrong state (a disposed table).
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A script value of another type than the one asked for.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An element read from an empty or too short result array.
class IndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

}  // namespace kestrel::script
