#pragma once
// Small types of the scene layer that no game code calls yet: a settings
// component with two switches, a plain record, and the project path.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace kestrel::render {

class FlagSettings final : public engine::Behaviour {
 public:
  bool GetFlagA() const { return flagA_; }
  void SetFlagA(bool on) { flagA_ = on; }
  bool GetFlagB() const { return flagB_; }
  void SetFlagB(bool on) { flagB_ = on; }
  /// One fixed information line in the log.
  static void LogNotice();

 private:
  bool flagA_ = true;
  bool flagB_ = true;
};

class TwoIntRecord {
 public:
  int32_t GetFirst() const { return first_; }
  void SetFirst(int32_t v) { first_ = v; }
  int32_t GetSecond() const { return second_; }
  void SetSecond(int32_t v) { second_ = v; }
  const std::shared_ptr<void>& GetObject() const { return object_; }
  void SetObject(std::shared_ptr<void> object) { object_ = std::move(object); }

 private:
  int32_t first_ = 0;
  int32_t second_ = 0;
  std::shared_ptr<void> object_;
};

class ProjectPathUtil {
 public:
  static constexpr const char* kMarker = "/data";
  static constexpr const char* kSeparator = "/";
  static const std::string& Name();
  /// The data path cut before its first marker, then the separator and the
  /// name; a data path without the marker is kept whole.
  static std::string GetPath();
  static std::string GetPath(const std::string& dataPath);
};

}  // namespace kestrel::render
