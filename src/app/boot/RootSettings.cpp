/*
 * Registers the settings asset type by name and ties its stored fields to the members.
 */
#include "app/boot/RootSettings.h"

#include "engine/SerializedFields.h"

namespace kestrel::app {

void RootSettings::Register() {
  engine::ScriptableObjectRegistry::Register<RootSettings>(kTypeName);
  // The strings are the keys looked up in the stored asset. A member can be renamed freely, but a
  // changed string no longer matches existing data.
  engine::SerializedFields::Of<RootSettings>(kTypeName)
      .Field("NewerClientAllowed", &RootSettings::NewerClientAllowed)
      .Field("PlatformName", &RootSettings::PlatformName)
      .Field("FirstRequestEnabled", &RootSettings::FirstRequestEnabled)
      .Field("FolderSwitch", &RootSettings::FolderSwitch)
      .Field("CipherMode", &RootSettings::CipherMode)
      .Field("DetailLevel", &RootSettings::DetailLevel)
      .Field("DebugPanel", &RootSettings::DebugPanel)
      .Field("UpdateCheckDefault", &RootSettings::UpdateCheckDefault)
      .Field("SharedObject", &RootSettings::SharedObject)
      .Field("SoundByte", &RootSettings::SoundByte);
}

}  // namespace kestrel::app
