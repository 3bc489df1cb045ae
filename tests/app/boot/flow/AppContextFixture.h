#pragma once
// Boots the client on the sample data as the host program does: register the
// types, configure, load the start scene and then the main scene, and run
// frames until the launcher runs. Scripts come from the build's data folder or
// from a temp folder written by UseScripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/boot/AppLauncher.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/MusicState.h"
#include "app/boot/ScriptCipherSettings.h"
#include "core/ModuleManager.h"
#include "engine/Debug.h"
#include "engine/EngineFixture.h"
#include "net/crypto/Cipher.h"
#include "script/LuaHost.h"
#include "support/TempDir.h"
#include "ui/AudioHelper.h"
#include "util/HudLayoutStore.h"

namespace kestrel::app::testing {

class AppContextTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ClientBoot::RegisterTypes();
    std::string error;
    ASSERT_TRUE(ClientBoot::Configure(kestrel::testing::SourceDir() / "data", error)) << error;
  }
  void TearDown() override {
    player.reset();
    ModuleManager::GetInstance().ReleaseAll();
    engine::Debug::SetFilterLogType(engine::LogType::Log);  // the start-up narrows it
    MusicState::Reset();                                     // the start-up starts the music
    ui::AudioHelper::SetSoundSwitch(nullptr);                // the start-up reads the settings' switch
    util::HudLayoutStore::GetInstance().Reset();             // the sample settings page switches the layout scheme
  }
  void Boot() {
    std::string error;
    ASSERT_TRUE(ClientBoot::LoadStartThenMain(error)) << error;
  }
  void RunUntilRunning() {
    for (int i = 0; i < 200 && AppLauncher::status() != AppLauncher::kRunning && !AppLauncher::startupFailed(); ++i)
      Frame(0.02);
  }
  /// Boots on the build's enciphered sample scripts and runs until the launcher runs.
  void BootSampleScripts() {
    UseSampleScripts();
    Boot();
    RunUntilRunning();
    ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning) << "startup failed: " << AppLauncher::startupError();
  }
  /// The script root is fixed once per process, so every test of the binary
  /// shares one folder and replaces its scripts.
  static const std::filesystem::path& ScriptFolder() {
    static kestrel::testing::TempDir* folder = new kestrel::testing::TempDir();
    return folder->path();
  }
  /// The sample scripts the build enciphered.
  void UseSampleScripts() {
    std::filesystem::remove_all(ScriptFolder() / "lua");
    std::filesystem::copy(kestrel::testing::BinaryDir() / "data" / "lua", ScriptFolder() / "lua",
                          std::filesystem::copy_options::recursive);
    ClientBoot::SetScriptRoot(ScriptFolder());
  }
  /// Writes enciphered scripts, as the build does (the data folder's cipher
  /// settings), as the only scripts.
  void UseScripts(const std::string& boot, const std::string& main, const std::string& bind) {
    ScriptCipherSettings::Apply();
    WriteScripts(boot, main, bind);
  }
  /// The same under the key material already configured.
  void WriteScripts(const std::string& boot, const std::string& main, const std::string& bind) {
    net::crypto::CipherFacade::Init(0);
    std::filesystem::remove_all(ScriptFolder() / "lua");
    std::filesystem::create_directories(ScriptFolder() / "lua");
    auto write = [&](const char* name, const std::string& text) {
      net::crypto::Bytes bytes = net::crypto::CipherFacade::Encrypt(net::crypto::Bytes(text.begin(), text.end()));
      std::ofstream(ScriptFolder() / "lua" / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("Boot.lua", boot);
    write("Main.lua", main);
    write("Bind.lua", bind);
    ClientBoot::SetScriptRoot(ScriptFolder());
  }
  static int64_t ScriptInt(const char* expression) {
    script::LuaArgs r = script::LuaHost::GetInstance().DoString(std::string("return ") + expression, "test");
    return r.empty() || !r[0].IsNumber() ? -1 : r[0].AsInteger();
  }
};

}  // namespace kestrel::app::testing
