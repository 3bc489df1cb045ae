/*
 * Stores a boolean as text, with writer and reader sharing one key builder so that both meet.
 */
#include "util/PrefsFlags.h"

#include <string>

#include "engine/PlayerPrefs.h"

namespace kestrel::util {

namespace {
// The key "intro" becomes "intro_flag".
std::string KeyOf(std::string_view key) { return std::string(key) + std::string(PrefsFlags::kSuffix); }
}  // namespace

void PrefsFlags::SetFlag(std::string_view key, bool value) {
  engine::PlayerPrefs::SetString(KeyOf(key), value ? "True" : "False");
}

bool PrefsFlags::GetFlag(std::string_view key) { return engine::PlayerPrefs::GetString(KeyOf(key)) == "True"; }

}  // namespace kestrel::util
