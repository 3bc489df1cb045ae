#pragma once
// An empty generic base: data and utility classes derive from one instance of
// it to share a family name without sharing any state.

namespace kestrel {

template <class T>
class PlainBase {
 protected:
  PlainBase() = default;
};

}  // namespace kestrel
