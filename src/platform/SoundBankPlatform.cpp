/*
 * Holds one optional folder name for the whole process in a function-local static, created at
 * first use; an empty name counts as unset when the folder is chosen.
 */
#include "platform/SoundBankPlatform.h"

namespace kestrel::platform {

namespace {
std::optional<std::string>& Slot() {
  static std::optional<std::string> name;
  return name;
}
}  // namespace

const std::optional<std::string>& SoundBankPlatform::Name() { return Slot(); }

void SoundBankPlatform::SetName(std::optional<std::string> name) { Slot() = std::move(name); }

std::string SoundBankPlatform::FolderName() {
  const std::optional<std::string>& name = Slot();
  return name && !name->empty() ? *name : kDefaultFolder;
}

}  // namespace kestrel::platform
