/*
 * Connects the platform's sign-in to the scripts. The first enable installs an authentication
 * handler that sorts each outcome into a code; a successful sign-in goes on to request the
 * identity signature, which is posted as a table together with the player's details. Later enables
 * skip the handler and request the signature directly. The only state kept here is an atomic flag
 * saying that the handler is installed, not that anyone is signed in.
 */
#include "platform/sdk/services/GameCenter.h"

#include <atomic>
#include <string>

#include <lua.hpp>

#include "platform/Device.h"
#include "platform/GameCenter.h"
#include "platform/ViewController.h"
#include "platform/sdk/core/LuaCallbackQueue.h"
#include "platform/sdk/core/SdkBundle.h"

namespace kestrel::platform::sdk {

namespace {

constexpr const char* kEvent = "GAMECENTER_EVENT";

std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{false};
  return enabled;
}

void PostText(int code, const std::string& text) {
  // The text is captured by value because the writer runs later, when the caller's string may be
  // gone.
  post_lua_callback(kEvent, code, [text](lua_State* L) {
    lua_pushlstring(L, text.data(), text.size());
    return 1;
  });
}

void SetField(lua_State* L, const char* key, const std::string& value) {
  lua_pushlstring(L, value.data(), value.size());
  // The value just pushed is on top, so the table sits at -2; lua_setfield pops the value and
  // leaves the table on top for the next field.
  lua_setfield(L, -2, key);
}

}  // namespace

bool GameCenter::enabled() { return Enabled().load(); }
void GameCenter::Reset() { Enabled().store(false); }

void GameCenter::enable(ViewController* controller) {
  if (Enabled().load()) {
    SdkLog("Game Center already enabled.");
    callbackLoginSucces();
    return;
  }
  GameCenterService::Get().SetAuthenticateHandler(
      [controller](const std::optional<std::string>& screen, const std::optional<std::string>& error) {
        // The order of tests decides the code: an error while authenticated gives 1, not 2, and a
        // sign-in screen takes precedence over an error. Presenting the screen posts no event.
        if (GameCenterService::Get().IsAuthenticated()) {
          if (error) {
            PostText(1, *error);
          } else {
            callbackLoginSucces();
          }
        } else if (screen) {
          if (controller) controller->Present(*screen);
        } else if (error) {
          PostText(2, *error);
        } else {
          PostText(3, "logout from Game Center app");
        }
      });
  Enabled().store(true);
}

void GameCenter::callbackLoginSucces() {
  GameCenterService::Get().GenerateIdentityVerificationSignature(
      [](const IdentitySignature& data, const std::optional<std::string>& error) {
        if (error) {
          PostText(4, *error);
          return;
        }
        std::string bundleId;
        auto facts = Device::Get().Facts();
        // The bundle id stays empty when the key is absent, and the event is still posted.
        if (auto it = facts.bundleInfo.find("CFBundleIdentifier"); it != facts.bundleInfo.end()) bundleId = it->second;
        post_lua_callback(kEvent, 0, [data, bundleId](lua_State* L) {
          GamePlayer player = GameCenterService::Get().LocalPlayer();  // read at delivery
          lua_createtable(L, 0, 9);
          SetField(L, "player_id", player.playerId);
          SetField(L, "displayName", player.displayName);
          SetField(L, "alias", player.alias);
          lua_pushboolean(L, player.underage);
          lua_setfield(L, -2, "underage");
          SetField(L, "bundle_id", bundleId);
          SetField(L, "public_key_url", data.publicKeyUrl);
          SetField(L, "signature", data.signature);
          SetField(L, "salt", data.salt);
          SetField(L, "timestamp", std::to_string(data.timestamp));
          return 1;
        });
      });
}

namespace {

int GameCenterEnable(lua_State* L) {
  return Guarded(L, [](lua_State*) {
    SdkLog("gamecenter_enable");
    GameCenter::enable(sdk_root_view_controller());
    return 0;
  });
}

}  // namespace

std::vector<SdkFunctionRow> GameCenterSdkFunctions() { return {{"gamecenter_enable", &GameCenterEnable}}; }

}  // namespace kestrel::platform::sdk
