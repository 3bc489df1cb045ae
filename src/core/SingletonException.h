#pragma once
// Raised when a singleton could not be made for a type.

#include <stdexcept>
#include <string>
#include <typeindex>

namespace kestrel {

class SingletonException : public std::runtime_error {
 public:
  SingletonException(std::type_index type, const std::string& message) : std::runtime_error(message), type_(type) {}
  std::type_index type() const { return type_; }

 private:
  std::type_index type_;
};

}  // namespace kestrel
