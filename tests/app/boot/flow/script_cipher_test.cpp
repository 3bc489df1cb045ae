#include <gtest/gtest.h>

#include <string>

#include "AppContextFixture.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/ScriptCipherSettings.h"
#include "engine/Resources.h"
#include "net/crypto/Cipher.h"
#include "net/crypto/CipherSettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

using testing::AppContextTest;
namespace crypto = net::crypto;

crypto::Bytes Encipher(const std::string& text) {
  crypto::CipherFacade::Init(0);
  return crypto::CipherFacade::Encrypt(crypto::Bytes(text.begin(), text.end()));
}

const std::string kSample = "return 'a script of some length, more than one block'";

TEST(ScriptCipherSettingsTest, TheToolAndTheClientReadTheSameKeyFromTheSettingsAsset) {
  ScriptCipherSettings::Register();
  const auto asset = kestrel::testing::SourceDir() / "data" / "Resources" / "settings" / "ScriptCipher.asset";
  std::string error;
  std::optional<crypto::CipherSettings> asTool = crypto::CipherSettings::LoadFile(asset, &error);
  ASSERT_TRUE(asTool) << error;
  EXPECT_NE(asTool->key, crypto::CipherSettings{}.key) << "the sample data carries its own key";
  crypto::CipherFacade::Configure(*asTool);
  const crypto::Bytes byTool = Encipher(kSample);

  engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
  ScriptCipherSettings::Apply();
  EXPECT_EQ(Encipher(kSample), byTool);

  crypto::CipherFacade::Configure(crypto::CipherSettings{});
  EXPECT_NE(Encipher(kSample), byTool);
}

TEST(ScriptCipherSettingsTest, AMissingAssetOrAMalformedMemberGivesTheBuiltInPair) {
  ScriptCipherSettings::Register();
  crypto::CipherFacade::Configure(crypto::CipherSettings{});
  const crypto::Bytes builtIn = Encipher(kSample);

  kestrel::testing::TempDir dir;
  crypto::CipherSettings other;
  other.key[0] ^= 0xff;
  crypto::CipherFacade::Configure(other);
  engine::Resources::SetRoot(dir.path());
  ScriptCipherSettings::Apply();
  EXPECT_EQ(Encipher(kSample), builtIn) << "no asset: the built-in pair, not what was configured before";

  dir.Write("settings/ScriptCipher.asset", R"({"kind": "settings", "type": "ScriptCipherSettings",
      "fields": {"key": "00112233445566778899aabbccddeeff", "iv": "0011zz"}})");
  engine::Resources::SetRoot(dir.path());
  kestrel::testing::LogCapture log;
  ScriptCipherSettings::Apply();
  EXPECT_EQ(Encipher(kSample), builtIn) << "a bad IV does not leave a mixed pair";
  EXPECT_EQ(log.Count(engine::LogType::Error, "\"iv\""), 1u) << log.Dump();
  EXPECT_FALSE(log.Contains("0011zz")) << "key material is never logged";
  EXPECT_FALSE(log.Contains("00112233")) << "key material is never logged";
}

TEST_F(AppContextTest, ScriptsEncipheredUnderAnotherKeyStopTheStartupNamingTheModule) {
  crypto::CipherFacade::Configure(crypto::CipherSettings{});  // not the data folder's key
  WriteScripts("function BootInit() end", "function Tick() end", "NetHandler = {}");
  kestrel::testing::LogCapture log;
  Boot();
  RunUntilRunning();
  EXPECT_TRUE(AppLauncher::startupFailed());
  EXPECT_NE(AppLauncher::status(), AppLauncher::kRunning);
  const std::string& error = AppLauncher::startupError();
  EXPECT_NE(error.find("'Boot'"), std::string::npos) << error;
  EXPECT_NE(error.find("another key"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrel::app
