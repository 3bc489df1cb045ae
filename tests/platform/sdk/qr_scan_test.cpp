#include <gtest/gtest.h>

#include "SdkFixture.h"
#include "platform/Device.h"
#include "platform/QrScanner.h"
#include "platform/sdk/services/QrCodeScanning.h"

namespace kestrel::platform::sdk::testing {
namespace {

class QrScan : public SdkTest {
 protected:
  void SetUp() override {
    AttachScripts();
    RecordCallbacks("ASYNC_CALL");
  }
  QrScanManagerStandIn& Camera() { return *QrScanManager::StandIn(); }
};

TEST_F(QrScan, OnlyTheFirstCodeIsHandedOverOnceAfterTheCameraStops) {
  Run("_vantelsdk.qrcode_scan(5)");
  EXPECT_EQ(root_.presented(), (std::vector<std::string>{VTQRCodeScanningVC::kScreenName}));
  EXPECT_EQ(Camera().codeTypes(), (std::vector<std::string>{"QR", "EAN-13", "EAN-8", "Code 128"}));
  EXPECT_TRUE(Camera().running());
  EXPECT_TRUE(Camera().scanLineRunning());
  EXPECT_TRUE(Camera().brightnessReports());
  EXPECT_TRUE(Camera().Recognise({}));  // an empty list does nothing
  EXPECT_TRUE(root_.presented().size() == 1);

  ASSERT_TRUE(Camera().Recognise({{"QR", "first"}, {"EAN-8", "second"}}));
  EXPECT_EQ(Camera().calls(), (std::vector<std::string>{"setUp", "sound", "stop", "removePreview"}));
  EXPECT_EQ(Camera().sounds().size(), 1u);
  EXPECT_NE(Camera().sounds()[0].find("scan.m4a"), std::string::npos);
  EXPECT_TRUE(root_.presented().empty());
  EXPECT_FALSE(Camera().scanLineRunning());
  EXPECT_FALSE(Camera().Recognise({{"QR", "again"}}));
  DrainTicks();
  EXPECT_EQ(Got(), (std::vector<std::string>{"ASYNC_CALL|integer:5|s:first"}));
}

TEST_F(QrScan, ClosingWithoutACodeHandsOverTheEmptyText) {
  DeviceFacts f = Device::Get().Facts();
  f.statusBarOrientation = 3;
  f.screenWidth = 800;
  f.screenHeight = 400;
  Device::StandIn()->SetFacts(f);
  Run("_vantelsdk.qrcode_scan(6)");
  auto screen = VTQRCodeScanningVC::current();
  EXPECT_EQ(screen->closeFrame(), (ViewRect{704, 176, 48, 48}));  // landscape: the right edge
  EXPECT_EQ(screen->promptFrame(), (ViewRect{0, 292, 800, 25}));
  screen->closeBtn_action();
  screen->closeBtn_action();
  DrainTicks();
  EXPECT_EQ(Got(), (std::vector<std::string>{"ASYNC_CALL|integer:6|s:"}));
  EXPECT_EQ(VTQRCodeScanningVC::current(), nullptr);

  f.statusBarOrientation = 1;
  f.screenWidth = 400;
  f.screenHeight = 800;
  Device::StandIn()->SetFacts(f);
  Run("_vantelsdk.qrcode_scan(7)");
  EXPECT_EQ(VTQRCodeScanningVC::current()->closeFrame(), (ViewRect{176, 704, 48, 48}));
  EXPECT_EQ(VTQRCodeScanningVC::current()->flashlightFrame(), (ViewRect{185, 800 * 0.55, 30, 30}));
}

TEST_F(QrScan, TheTorchShowsInTheDarkStaysOnceOnAndGoesOffOnLeaving) {
  Run("_vantelsdk.qrcode_scan(5)");
  auto screen = VTQRCodeScanningVC::current();
  Camera().Brightness(-1.5);
  EXPECT_TRUE(screen->flashlightShown());
  Camera().Brightness(-1);  // bright enough: the button goes 0.2 s later
  Advance(0.1);
  EXPECT_TRUE(screen->flashlightShown());
  Advance(0.1);
  EXPECT_FALSE(screen->flashlightShown());

  Camera().Brightness(-3);
  screen->flashlightBtn_action();
  EXPECT_TRUE(Camera().torch());
  EXPECT_TRUE(screen->isSelectedFlashlightBtn());
  Camera().Brightness(2);
  Advance(0.5);
  EXPECT_TRUE(screen->flashlightShown());  // kept while switched on
  EXPECT_TRUE(Camera().torch());
  screen->flashlightBtn_action();  // a second tap: off 0.2 s later
  Advance(0.19);
  EXPECT_TRUE(Camera().torch());
  Advance(0.01);
  EXPECT_FALSE(Camera().torch());
  EXPECT_FALSE(screen->flashlightShown());

  Camera().Brightness(-2);
  screen->flashlightBtn_action();
  screen->closeBtn_action();
  screen.reset();  // the screen lives until the torch is off
  EXPECT_FALSE(Camera().brightnessReports());
  Advance(0.2);
  EXPECT_FALSE(Camera().torch());
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
