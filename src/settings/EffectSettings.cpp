/*
 * Registers the asset's field reader on the first call only, and walks the configured paths in a
 * fixed order for a visitor.
 */
#include "settings/EffectSettings.h"

#include "settings/AssetFields.h"

namespace kestrel::settings {

void EffectSettings::Register() {
  static const bool registered = [] {
    RegisterAssetFields<EffectSettings>(kTypeName);
    return true;
  }();
  (void)registered;
}

void EffectSettings::ForEachPath(const std::function<void(const std::string&)>& visit) const {
  // The list holds pointers, so the four strings are visited in place and not copied.
  for (const std::string* path : {&Effects.SpawnEffect, &Effects.DeathEffect, &Effects.RescueEffect,
                                  &Effects.WarningEffect}) {
    visit(*path);
  }
  for (const std::vector<std::string>& list : Effects.Lists) {
    for (const std::string& path : list) visit(path);
  }
  for (const Entry& entry : Effects.Entries) visit(entry.Path);
}

}  // namespace kestrel::settings
