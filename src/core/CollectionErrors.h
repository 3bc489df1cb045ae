#pragma once
// Error types raised by the framework's containers, pools and dispatchers.
// They propagate to the caller; inside a frame hook the frame loop logs them.

#include <stdexcept>
#include <string>

namespace kestrel {

/// The operation is not valid in the object's current state (empty queue,
/// nested iteration, enumerator of a changed collection).
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A required argument (callback, comparer) was null.
class ArgumentNullError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// A key that must be new is already present.
class DuplicateKeyError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// A key that must be present is not.
class KeyNotFoundError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

/// A position outside the valid range.
class IndexOutOfRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

/// Use of an object that is null or was released.
class NullReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// Use of an enumerator after it was disposed.
class ObjectDisposedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// A stored value is not of the type asked for.
class InvalidCastError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace kestrel
