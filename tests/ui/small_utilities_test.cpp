/*
 * Checks a blinker that scales its object, a cached text lookup, and the clipboard service with a
 * device that stands in for the real one. Much of the state behind these is static, so the tests
 * restore it before they end. The clipboard tests first install a device and then clear the
 * service's backend, which makes the next call create a fresh one that reaches this device. Text
 * is then followed both ways, through the service and through the native plug-in's entries.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "platform/Clipboard.h"
#include "platform/sdk/core/NativeEntries.h"
#include "ui/framework/SmallUtilities.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using Utilities = UiTestBase;

TEST_F(Utilities, TheBlinkerTogglesInRealTimeWhateverTheTimeScale) {
  const float before = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  auto go = Child("Blink");
  auto blinker = go->AddComponent<ScaleBlinker>();
  blinker->interval = 0.5f;
  // The object starts hidden, so the first 1 in the list must come from the blinker. Frames fall
  // at 0.25 s steps and the interval is 0.5 s, so each state lasts two frames: 1, 1, 0, 0, 1.
  go->transform()->SetLocalScale({0, 0, 0});
  std::vector<float> scales;
  for (int i = 0; i < 5; ++i) {
    Frame(0.25);
    scales.push_back(go->transform()->localScale().x);
  }
  // Shown at the first frame, hidden from 0.5 s later, shown again from 1.0 s.
  EXPECT_EQ(scales, (std::vector<float>{1, 1, 0, 0, 1}));
  engine::Time::SetTimeScale(before);
}

// Set writes the internal table, while a lookup prefers the public one. Since the found slot is
// cached, a public text added later is seen only after ResetCache.
TEST(StaticTextFieldTest, ThePublicTextWinsAndTheSlotIsCached) {
  StaticTextField::ResetCache();
  StaticTextField::Set("internal");
  EXPECT_EQ(StaticTexts::Internal().at(StaticTextField::kName), "internal");
  StaticTexts::Public()[StaticTextField::kName] = "public";
  EXPECT_EQ(StaticTextField::Get(), "internal") << "cached: no second lookup";
  StaticTextField::ResetCache();
  EXPECT_EQ(StaticTextField::Get(), "public");
  StaticTexts::Public().clear();
  StaticTextField::ResetCache();
  // With the public table already empty, clearing the internal one leaves no slot to find, and
  // GetField throws instead of returning an empty text. The saved copy is put back because the
  // table is shared.
  auto saved = StaticTexts::Internal();
  StaticTexts::Internal().clear();
  EXPECT_THROW(StaticTextField::GetField(), std::runtime_error);
  StaticTexts::Internal() = saved;
  StaticTextField::ResetCache();
}

TEST(ClipboardServiceTest, TheBackendIsMadeOnFirstUseAndReachesTheDevice) {
  auto device = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(device);
  // Clearing the backend forces the service to make one on the next call, after the device is in
  // place.
  ClipboardService::SetBackend(nullptr);
  device->SetText("from the device");
  EXPECT_EQ(ClipboardService::GetText(), "from the device");
  ClipboardService::SetText("copied");
  EXPECT_EQ(device->history().back(), "copied");
  device->ClearText();
  EXPECT_EQ(ClipboardService::GetText(), "");
  platform::Clipboard::Install(nullptr);
  ClipboardService::SetBackend(nullptr);
}

TEST(ClipboardServiceTest, TextGoesThroughTheNativePluginsEntriesWhole) {
  auto device = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(device);
  ClipboardService::SetBackend(nullptr);
  // The text mixes ASCII with two-, three- and four-byte UTF-8 sequences, so a step that cuts or
  // converts by single characters would change it.
  const std::string code = "K7-\xC3\xA9\xE2\x9C\x93 \xF0\x9F\x8E\xAF";
  ClipboardService::SetText(code);
  // The entry returns a buffer the caller owns and must release with std::free. It returns null
  // when the clipboard is empty, so the pointer is checked before a string is built from it.
  char* raw = sdk_clipboard_get();
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(std::string(raw), code) << "the plug-in holds what the interface put";
  std::free(raw);
  sdk_clipboard_set("from the plug-in");
  EXPECT_EQ(ClipboardService::GetText(), "from the plug-in");
  device->ClearText();
  EXPECT_EQ(sdk_clipboard_get(), nullptr);
  EXPECT_EQ(ClipboardService::GetText(), "") << "an empty pasteboard reads as no text";
  platform::Clipboard::Install(nullptr);
  ClipboardService::SetBackend(nullptr);
}

TEST(ClipboardServiceTest, TheEditorPutsNothingButStillReadsTheDevice) {
  const auto saved = engine::Application::settings();
  auto editor = saved;
  // Platform code 0 selects the editor's behaviour. The settings are global, so the saved copy is
  // configured again at the end.
  editor.platformCode = 0;
  engine::Application::Configure(editor);
  auto device = std::make_shared<platform::ClipboardStandIn>();
  platform::Clipboard::Install(device);
  ClipboardService::SetBackend(nullptr);
  device->SetText("held");
  // The count is taken after the device is seeded, so the seed itself cannot be mistaken for a put
  // by the service.
  const size_t puts = device->history().size();
  ClipboardService::SetText("copied");
  EXPECT_EQ(device->history().size(), puts);
  EXPECT_EQ(ClipboardService::GetText(), "held");
  engine::Application::Configure(saved);
  platform::Clipboard::Install(nullptr);
  ClipboardService::SetBackend(nullptr);
}

}  // namespace
}  // namespace kestrel::ui::testing
