/*
 * Ties the names stored in the client settings asset to the members that hold their values.
 */
#include "app/boot/ClientSettings.h"

#include "engine/SerializedFields.h"

namespace kestrel::app {

// Call this before the asset is loaded, so that its type name and fields are known.
void ClientSettings::Register() {
  engine::ScriptableObjectRegistry::Register<ClientSettings>(kTypeName);
  // Each string is the key in the stored data, so renaming a member must leave its string alone.
  // Both registrations use kTypeName, which links the fields to the type. The entries follow the
  // member order in the class; a new setting needs a member with a default and an entry here.
  engine::SerializedFields::Of<ClientSettings>(kTypeName)
      .Field("NewerClientAllowed", &ClientSettings::NewerClientAllowed)
      .Field("FolderSwitch", &ClientSettings::FolderSwitch)
      .Field("SharedObject", &ClientSettings::SharedObject)
      .Field("DetailLevel", &ClientSettings::DetailLevel)
      .Field("SoundByte", &ClientSettings::SoundByte)
      .Field("DebugPanel", &ClientSettings::DebugPanel)
      .Field("FirstRequestEnabled", &ClientSettings::FirstRequestEnabled)
      .Field("UpdateCheckDefault", &ClientSettings::UpdateCheckDefault)
      .Field("Flag9", &ClientSettings::Flag9)
      .Field("PlatformName", &ClientSettings::PlatformName)
      .Field("Text11", &ClientSettings::Text11)
      .Field("CipherMode", &ClientSettings::CipherMode)
      .Field("Text13", &ClientSettings::Text13)
      .Field("Text14", &ClientSettings::Text14)
      .Field("Flag15", &ClientSettings::Flag15)
      .Field("Flag16", &ClientSettings::Flag16)
      .Field("Text17", &ClientSettings::Text17)
      .Field("Flag18", &ClientSettings::Flag18)
      .Field("Flag19", &ClientSettings::Flag19)
      .Field("VoiceChatEnabled", &ClientSettings::VoiceChatEnabled)
      .Field("LeanButtonsToggleMode", &ClientSettings::LeanButtonsToggleMode);
}

}  // namespace kestrel::app
