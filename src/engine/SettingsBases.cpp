/*
 * Keeps a process-wide map from a base type's name to the function that tests whether an object is
 * of that type.
 */
#include "engine/SettingsBases.h"

#include <map>

namespace kestrel::engine {

namespace {
std::map<std::string, SettingsBases::Test, std::less<>>& Tests() {
  static auto* t = new std::map<std::string, SettingsBases::Test, std::less<>>();
  return *t;
}
}  // namespace

void SettingsBases::Add(std::string name, Test test) {
  // Null tests are dropped, so a null from Find means the name is unregistered.
  if (test) Tests()[std::move(name)] = test;
}

SettingsBases::Test SettingsBases::Find(std::string_view name) {
  auto it = Tests().find(name);
  return it == Tests().end() ? nullptr : it->second;
}

}  // namespace kestrel::engine
