#pragma once
// A received message belongs to the receive pool and is reused by the next
// message of its tag; what must outlive the handler is copied through the
// encoding.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::net {

template <class T>
std::shared_ptr<T> CopyMessage(const T& message) {
  auto copy = std::make_shared<T>();
  std::vector<uint8_t> bytes = const_cast<T&>(message).EncodeToBytes();
  copy->DecodeFrom(bytes);
  copy->Release();
  return copy;
}

}  // namespace kestrel::net
