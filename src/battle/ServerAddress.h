#pragma once
// Fixed server addresses of the client. The update server's root is a fixed
// prefix, the first part and a fixed suffix; the second address is that root,
// a path separator and the second part.

#include <string>

namespace kestrel::battle {

class ServerAddress {
 public:
  static constexpr const char* kPrefix = "http://";
  static constexpr const char* kFirstPart = "127.0.0.1:8080";
  static constexpr const char* kSuffix = "/update";
  static constexpr const char* kSecondPart = "notice";

  /// The update server's root address (the update paths' default).
  static const std::string& UpdateRoot() {
    static const std::string v = std::string(kPrefix) + kFirstPart + kSuffix;
    return v;
  }
  /// The root, the path separator and the second part.
  static const std::string& Second() {
    static const std::string v = UpdateRoot() + "/" + kSecondPart;
    return v;
  }
};

}  // namespace kestrel::battle
