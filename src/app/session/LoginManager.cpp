/*
 * Signs the player in to the lobby and handles the messages the lobby sends afterwards. The
 * sign-in is a chain in which each reply triggers the next request: a new connection sends request
 * 9 or, with a session text at hand, 10 directly; an accepted 10 leads to the report 103, and an
 * accepted 103 fills the player data and sets kSignedIn. state_ records the step reached, and
 * LobbySessionMachine reads it to decide whether the session is restored. Messages outside the
 * chain go to OnPush, which mostly stores their values or passes them on as script events.
 */
#include "app/session/LoginManager.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/ScriptEvents.h"
#include "app/boot/UpdateState.h"
#include "app/session/ErrorCodeHints.h"
#include "app/session/LobbySessionMachine.h"
#include "script/ScriptValues.h"
#include "app/session/SessionNames.h"
#include "battle/match/LobbyRequests.h"
#include "battle/match/MatchHandlers.h"
#include "battle/match/PlayerFlags.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/NotificationRules.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "platform/sdk/SdkBridgeModule.h"
#include "script/LuaCallbacks.h"
#include "script/LuaRefs.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "session/player/PlayerEntries.h"
#include "session/ServerDataManagers.h"
#include "session/SessionHolders.h"
#include "session/ServerStatusManager.h"
#include "ui/AlertQueue.h"
#include "ui/LanguageManager.h"

namespace kestrel::app {

namespace {

using script::LuaValue;
using script::ScriptIntegers;
using script::ScriptMessage;
using script::ScriptMessageArray;
using script::ScriptMessages;

// The first three are positions in EventIds: two events listened to and one broadcast. The fourth
// is a channel number that happens to have the same value as the third.
constexpr int kLobbyConnected = 0;
constexpr int kLobbyClosed = 1;
constexpr int kSignedInEvent = 2;
constexpr int kBattleChannel = 2;

// Handed to LobbyHandlerSet in the constructor. A tag given a case below needs an entry here too.
const std::vector<int> kTags = {9,   10,  103, 1038, 1042, 110, 14,  113, 114, 152,  153,
                                115, 116, 142, 144,  146,  147, 151, 149, 150, 1124, 157};

GameApp& App() { return GameApp::GetInstance(); }
GameFlow& Flow() { return GameFlow::GetInstance(); }
session::PlayerData& Player() { return session::PlayerData::GetInstance(); }

// The sign-in's own messages, 9, 10, 103, 1083 and 110, go out this way; 108, 109 and 112 use
// SendQueued. The two differ in the last argument of NetSend::Send.
template <class T>
void SendNow(int tag, std::shared_ptr<T> message) {
  net::NetSend::Send(tag, std::move(message), false);
}

template <class T>
void SendQueued(int tag, std::shared_ptr<T> message) {
  net::NetSend::Send(tag, std::move(message), true);
}

// The kind texts 2 and 1 name the two special items.
void ApplySpecialItem(const std::string& kind, int64_t value) {
  // Serves both the sign-in profile and push 113. Other kinds are ignored. The stored value is 32
  // bits wide, while the script event carries the full 64-bit number.
  if (kind == "2") {
    Player().SetStoredValueA(static_cast<int32_t>(value));
    App().SendScriptEvent(SessionNames::kEventNameA, {LuaValue(value)});
  } else if (kind == "1") {
    Player().SetStoredValueB(static_cast<int32_t>(value));
    App().SendScriptEvent(SessionNames::kEventNameB, {LuaValue(value)});
  }
}

std::shared_ptr<session::PlayerRegistryEntry> OwnRegistryEntry() {
  return session::DataRegistry::GetInstance().GetPlayerEntry(static_cast<int>(Player().GetPlayerId()));
}

// Two lookups: the id finds a row in table 23, and column 6 of that row finds the character. A
// missing table or row at either step gives an empty name. The tables stay in local variables so
// that the row pointers remain valid until the name is copied.
std::string CharacterName(int64_t configId) {
  auto rows = config::ConfigTables::GetConfigTable23();
  const config::ConfigRow23* row = rows ? rows->GetRow(static_cast<int32_t>(configId)) : nullptr;
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* character = row && characters ? characters->GetRow(row->GetColumn6()) : nullptr;
  return character ? character->GetName() : std::string();
}

}  // namespace

LoginManager::LoginManager()
    : LobbyHandlerSet(kTags), onConnected_([this] { OnLobbyConnected(); }), onDisconnected_([this] { OnLobbyDisconnected(); }) {}

void LoginManager::AddLobbyHandlers() {
  // Removing first means that a repeated call does not leave the handlers registered twice.
  RemoveLobbyHandlers();
  // A new run of the game: not signed in, and nothing refused yet.
  state_ = 0;
  lastRefusal_ = 0;
  lastReportRefusal_ = 0;
  EventMessenger::AddListener(EventIds::At(kLobbyConnected), onConnected_);
  EventMessenger::AddListener(EventIds::At(kLobbyClosed), onDisconnected_);
  LobbyHandlerSet::AddLobbyHandlers();
}

void LoginManager::RemoveLobbyHandlers() {
  EventMessenger::RemoveListener(EventIds::At(kLobbyConnected), onConnected_);
  EventMessenger::RemoveListener(EventIds::At(kLobbyClosed), onDisconnected_);
  LobbyHandlerSet::RemoveLobbyHandlers();
}

// Chooses where the chain starts. State 2 waits for the reply to 9, and state 3 for the reply to
// 10.
void LoginManager::OnLobbyConnected() {
  state_ = 1;
  // A refusal belongs to the sign-in it answered.
  lastRefusal_ = 0;
  lastReportRefusal_ = 0;
  App().RequestRestart();
  // With nothing to sign in with, the state tells LobbySessionMachine not to retry from scene B.
  if (account_.empty() && token_.empty()) {
    state_ = kCannotSignIn;
    Log::Notice("Sign-in: neither a sign-in text nor a session text is set; nothing sent");
    return;
  }
  // A session text takes precedence and skips request 9, whose reply would have supplied one.
  if (token_.empty()) {
    state_ = 2;
    auto request = std::make_shared<net::Lobby9Request>();
    request->SetField0(account_);
    SendNow(9, request);
  } else {
    state_ = 3;
    auto request = std::make_shared<net::Lobby10Request>();
    request->SetField0(token_);
    SendNow(10, request);
  }
}

void LoginManager::OnLobbyDisconnected() {
  // From here LobbySessionMachine::SignedIn is false until a new sign-in completes. The account
  // number and the kept values stay until the next accepted report replaces them.
  state_ = 0;
  net::NetSend::ClearPending();
}

// Builds request 103 from two nested records. The field number decides where a value goes, so the
// order of the setters does not matter.
void LoginManager::SendSignInReport() {
  auto record = std::make_shared<net::LobbyRecord001>();
  record->SetField1(account_);
  const ServerVersionInfo* version = UpdateState::GetInstance().GetCurrentVersion();
  // The app's own version is preferred, and field 11 is set in this case alone. Otherwise the
  // current version fills field 2, or the unknown text if there is none.
  if (appVersion_) {
    record->SetField2(appVersion_->ToDotted());
    record->SetField11(appVersion_->Text1);
  } else {
    record->SetField2(version ? version->VersionText() : std::string(SessionNames::kUnknownText));
  }
  // The device record is the SDK scripts' own text.
  record->SetField3(platform::SdkBridgeModule::GetInstance().GetScriptText());
  auto device = std::make_shared<net::LobbyRecord008>();
  const std::vector<std::string>& values = Player().ClientInfo.texts;
  // Texts go to the fields by position, and each field has its own setter, hence the switch. With
  // 3 texts, fields 0 to 2 are set and the rest are left untouched; a 13th text is ignored.
  for (size_t i = 0; i < values.size() && i < 12; ++i) {
    switch (i) {
      case 0: device->SetField0(values[i]); break;
      case 1: device->SetField1(values[i]); break;
      case 2: device->SetField2(values[i]); break;
      case 3: device->SetField3(values[i]); break;
      case 4: device->SetField4(values[i]); break;
      case 5: device->SetField5(values[i]); break;
      case 6: device->SetField6(values[i]); break;
      case 7: device->SetField7(values[i]); break;
      case 8: device->SetField8(values[i]); break;
      case 9: device->SetField9(values[i]); break;
      case 10: device->SetField10(values[i]); break;
      default: device->SetField11(values[i]); break;
    }
  }
  record->SetField10(device);
  record->SetField0(Player().GetValue2());
  record->SetField8(Player().GetValue1());
  record->SetField12(Player().GetPlayerId());
  // OnSignInReply writes this number once the report has been answered, so the value sent here is
  // the one from before that reply.
  record->SetField13(accountNumber_);
  record->SetField9(Player().GetName());
  record->SetField4(SessionNames::kClientKindText);
  const std::optional<ServerVersionInfo>& patch = UpdateState::GetInstance().ServerVersion;
  // Each fallback is wrapped in std::string so that both sides of the conditional have the same
  // type.
  record->SetField5(patch ? patch->VersionText() : std::string(SessionNames::kUnknownText));
  record->SetField6(patch ? patch->VersionFileAddress : std::string(SessionNames::kUnknownText));
  record->SetField7(ui::LanguageManagerExt::GetText(2));
  auto report = std::make_shared<net::Lobby103Request>();
  report->SetField0(record);
  report->SetField1(token_);
  SendNow(103, report);
}

void LoginManager::Send112(const std::string& text) {
  auto request = std::make_shared<net::Lobby112Request>();
  request->SetField0(text);
  SendQueued(112, request);
}

void LoginManager::Send109(int64_t value) {
  // A value the player already has is not sent again.
  if (value == Player().GetCurrentValue()) return;
  auto request = std::make_shared<net::Lobby109Request>();
  request->SetField0(value);
  SendQueued(109, request);
}

// The callback is stored and the wait view opened before the request is handed over, so both are
// in place when the answer comes.
void LoginManager::Send108(int64_t value, std::function<void()> callback) {
  session::LobbyCallbackHolder::GetInstance().SetPending(std::move(callback));
  script::LuaCallbacks::OpenView(LuaValue(SessionNames::kScriptViewKeys[9]), kWaitViewLayer, {});
  auto request = std::make_shared<net::Lobby108Request>();
  request->SetField0(value);
  SendQueued(108, request);
}

// A value can be taken once: a second call with the same key returns an empty std::any, as does an
// unknown key. The copy is made before the erase because erasing destroys the stored element.
std::any LoginManager::TakeValue(const std::string& key) {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  std::any value = it->second;
  values_.erase(it);
  return value;
}

// False in one case: the key is kKeyNameA, the player has no entry for it, but has one for another
// name in the script's list. With a list of kKeyNameA and X, an entry for X alone gives false; an
// entry for kKeyNameA, or none at all, gives true. Without a list the answer is true.
bool LoginManager::CheckKey(const std::string& key) const {
  if (key != SessionNames::kKeyNameA) return true;
  if (Player().FindTriple(key)) return true;
  const std::optional<std::vector<std::string>> names = script::LuaCallbacks::GetStringList();
  if (!names) return true;
  for (const std::string& name : *names) {
    if (name == SessionNames::kKeyNameA) continue;
    if (Player().FindTriple(name)) return false;
  }
  return true;
}

void LoginManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  // Runs ahead of the handlers, so it also gets messages that a handler below returns from early.
  Keep(tag, message);
  switch (tag) {
    case 9:
      // If the message is not of the type its tag promises, the cast gives null and the sign-in
      // stays at its current step. Field 1 of the reply is the session text that request 10 sends
      // back.
      if (auto* reply = dynamic_cast<net::Lobby9Response*>(&message)) {
        state_ = 3;
        auto request = std::make_shared<net::Lobby10Request>();
        request->SetField0(reply->GetField1());
        SendNow(10, request);
        // Each answered step restarts the watchdog; it is stopped when the report is accepted or
        // the session text is refused.
        Flow().RestartRunningWatchdog();
      }
      break;
    case 10:
      OnSessionReply(message);
      break;
    case 103:
      OnSignInReply(message);
      break;
    default:
      OnPush(tag, message);
      break;
  }
}

void LoginManager::OnSessionReply(net::TaggedMessage& message) {
  auto* reply = dynamic_cast<net::Lobby10Response*>(&message);
  if (!reply) return;
  const int64_t code = reply->GetField0();
  // Both codes end the sign-in, but code 4 alone shows an alert; code 2 leaves just the log line
  // and the stored code.
  if (code == 2 || code == 4) {
    lastRefusal_ = code;
    Log::Notice("Sign-in: the session text was refused (code " + std::to_string(code) + ")");
    if (code == 4) {
      ui::AlertQueue::GetInstance().CloseCurrent();
      ui::AlertQueue::GetInstance().ShowAlert(std::string(), ui::LanguageManagerExt::GetText(kAlertText),
                                              ui::LanguageManagerExt::GetText(kAlertButton));
    }
    // Set before the close, so that the lost connection finds the count already at its limit:
    // LobbySessionMachine raises 999 to 1000, which is past its maximum of 100, and does not
    // reconnect.
    Flow().SetSessionRetryCount(LobbySessionMachine::kNoRetry);
    net::LobbyConnectionManager::GetInstance().Close();
    Flow().StopWatchdog();
    return;
  }
  // Every other code counts as accepted.
  state_ = 4;
  lastRefusal_ = 0;
  // Has to come before SendSignInReport, which sends account_ as field 1 of its record.
  account_ = reply->GetField1();
  net::LobbyConnectionManager::GetInstance().SendKeepAlive();
  ScriptEvents::Signal();
  SendSignInReport();
  Flow().SetPaused(false);
  SendNow(1083, std::make_shared<net::Lobby1083Request>());
  Flow().RestartRunningWatchdog();
}

// Completes the sign-in. The profile in field 2 may be missing; the account number is then still
// stored and the sign-in still counts.
void LoginManager::OnSignInReply(net::TaggedMessage& message) {
  auto* reply = dynamic_cast<net::Lobby103Response*>(&message);
  if (!reply) return;
  // A refused report leaves the connection open. kCannotSignIn keeps LobbySessionMachine from
  // retrying in scene B, and the code is kept for later reading.
  if (reply->GetField0() != 0) {
    state_ = kCannotSignIn;
    lastReportRefusal_ = reply->GetField0();
    Log::Notice("Sign-in: the report was refused (result " + std::to_string(reply->GetField0()) + ")");
    return;
  }
  lastReportRefusal_ = 0;
  // Request 110 has no body. The message type is spelled out because it cannot be deduced from
  // nullptr.
  SendNow<net::TaggedMessage>(110, nullptr);
  // Set before the broadcast, so a listener that asks for the state gets kSignedIn. The account
  // number, the kept values and the player record are filled in after the broadcast.
  state_ = kSignedIn;
  EventMessenger::Broadcast(EventIds::At(kSignedInEvent), true);
  accountNumber_ = reply->GetField1();
  const std::shared_ptr<net::LobbyRecord079>& profile = reply->GetField2();
  battle::PlayerFlagTable::GetInstance().LoadFromSignIn(reply);
  std::vector<int64_t>& permanent = session::PlayerData::GetPermanentCharacterIds();
  // Both containers are emptied even when there is no profile, so nothing from an earlier sign-in
  // is mixed with the new data.
  permanent.clear();
  values_.clear();
  if (profile) {
    for (const auto& entry : profile->GetField5()) {
      if (entry) ApplySpecialItem(entry->GetField0(), entry->GetField1());
    }
    // Characters without a validity window are the permanent ones.
    for (const auto& entry : profile->GetField6()) {
      // An entry with field 9 at 0 but field 10 at 500 has a window and is left out.
      if (entry && entry->GetField9() == 0 && entry->GetField10() == 0) permanent.push_back(entry->GetField0());
    }
    for (const auto& pair : profile->GetField8()) {
      // If a key occurs twice, the later pair wins.
      if (pair) values_[pair->GetField0()] = pair->GetField1();
    }
  }
  // The account number is the player's own id in every later message.
  Player().SetFromRecord(accountNumber_, profile.get());
  // The connection's session names the signed-in player from here on (the voice events compare with it).
  if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
      info && accountNumber_ > 0 && accountNumber_ <= UINT32_MAX) {
    // The session info takes a 32-bit id, so the cast is made for 1 to 4294967295. Zero, a
    // negative number or a larger one leaves the id there unchanged.
    info->SetPlayerId(static_cast<uint32_t>(accountNumber_));
  }
  if (profile) {
    // An empty field 0 is treated like a missing profile and sets status 1. Otherwise the script's
    // notify function is told, provided one is set.
    if (profile->GetField0().empty()) {
      session::ServerStatusManager::GetInstance().SetStatus(1);
    } else if (auto f = script::LuaCallbacks::GameNotifyFunction(); f && !f->IsNull()) {
      f->Call({LuaValue(accountNumber_), LuaValue(profile->GetField0()), LuaValue(Player().GetValue2())});
    }
    session::PlayerInfoCache::Set(accountNumber_, profile->GetField0(), profile->GetField1(), profile->GetField4(),
                                  profile->GetField9(), std::string(), 0);
    const std::string& text = profile->GetField9();
    const session::TextTriple* key = Player().FindTriple(SessionNames::kKeyNameB);
    // Sends the profile's text back when the player's entry for this key holds a different one. An
    // empty text, a missing entry or an equal text sends nothing.
    if (!text.empty() && key && key->third != text) Send112(text);
  } else {
    session::ServerStatusManager::GetInstance().SetStatus(1);
  }
  // A request 115 sent before the sign-in keeps its callback for its answer.
  session::ServerDataReset::AfterSignIn();
  Flow().StopWatchdog();
}

// Handles the tags outside the sign-in chain. A message whose type does not fit its tag is
// ignored; 1038 and 1042 also log it as an error.
void LoginManager::OnPush(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case 1038: {
      auto* m = dynamic_cast<net::Lobby1038Request*>(&message);
      if (!m) {
        Log::Error("Tag 1038 carried a " + net::LobbyMessageFactory::NameOf(message));
        return;
      }
      // The numbers cross: field 2 holds value 1, and field 1 holds value 2.
      Player().SetValue1(static_cast<int32_t>(m->GetField2()));
      Player().SetValue2(static_cast<int32_t>(m->GetField1()));
      // If the entry does not exist yet, the two player values above are still updated and just
      // the entry misses the change.
      if (auto entry = session::PlayerEntry::Get(static_cast<int>(Player().GetPlayerId()))) {
        entry->ApplyValueChange(*m);
      } else {
        Log::Error("Tag 1038 arrived before the player's entry");
      }
      break;
    }
    case 1042: {
      auto* m = dynamic_cast<net::Lobby1042Request*>(&message);
      if (!m) {
        Log::Error("Tag 1042 carried a " + net::LobbyMessageFactory::NameOf(message));
        return;
      }
      Player().SetKeyedValue(m->GetField0(), m->GetField1());
      break;
    }
    case 110: {
      auto* m = dynamic_cast<net::Lobby110Response*>(&message);
      // An empty list returns here, before an alert without names could be shown.
      if (!m || m->GetField1().empty()) return;
      std::string text = SessionNames::kEventNameC;
      bool first = true;
      auto registry = OwnRegistryEntry();
      for (const auto& entry : m->GetField1()) {
        if (!entry) continue;
        // The separator goes in front of every name but the first, so two names give the opening
        // text, the first name, the separator and the second name.
        if (!first) text += SessionNames::kGrantedSeparator;
        text += CharacterName(entry->GetField0());
        first = false;
        registry->granted.push_back(net::CopyMessage(*entry));
      }
      ui::AlertQueue::GetInstance().ShowAlert(SessionNames::kGrantedTitle, text, SessionNames::kGrantedButton);
      break;
    }
    case 14: {
      auto* m = dynamic_cast<net::Lobby14Request*>(&message);
      if (!m) return;
      net::LobbyConnectionManager& lobby = net::LobbyConnectionManager::GetInstance();
      // Clearing the host decides what follows the close. Without one, LobbySessionMachine gives
      // up outside scene B; with other values the host stays and a reconnect remains possible.
      if (m->GetField0() == 2) lobby.ClearHost();
      battle::RoomState::GetInstance().Reset(0);
      lobby.Close();
      session::ServerStatusManager::GetInstance().SetBattleLeft(true);
      net::ConnectionHolder::GetInstance().CloseChannel(kBattleChannel);
      break;
    }
    case 113:
      if (auto* m = dynamic_cast<net::Lobby113Request*>(&message)) ApplySpecialItem(m->GetField0(), m->GetField1());
      break;
    case 114:
      if (auto* m = dynamic_cast<net::Lobby114Response*>(&message); m && m->HasField2()) {
        App().SendScriptEvent(SessionNames::kEvent114, {ScriptIntegers(m->GetField2()), LuaValue(m->GetField0())});
      }
      break;
    case 152:
      if (auto* m = dynamic_cast<net::Lobby152Response*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent152, {LuaValue(m->GetField2()), ScriptMessage(m->GetField0().get()),
                                                        ScriptMessages(m->GetField1())});
      }
      break;
    case 153:
      // Raises the same script event with the same arguments as tag 152; the message class is what
      // differs.
      if (auto* m = dynamic_cast<net::Lobby153Request*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent152, {LuaValue(m->GetField2()), ScriptMessage(m->GetField0().get()),
                                                        ScriptMessages(m->GetField1())});
      }
      break;
    case 115:
      if (auto* m = dynamic_cast<net::Lobby115Response*>(&message)) {
        // The success and the failure event carry field 1, the code and field 2 in the same order,
        // so a script can read both alike. A failure also shows the hint for its code.
        const int64_t code = m->GetField0();
        if (code == 0) {
          battle::LobbyRequests::TakePending115(0);
          App().SendScriptEvent(SessionNames::kEvent115, {LuaValue(m->GetField1()), LuaValue(0), LuaValue(m->GetField2())});
        } else {
          ErrorCodeHints::Show(static_cast<int>(code));
          App().SendScriptEvent(SessionNames::kEvent115Failed,
                                {LuaValue(m->GetField1()), LuaValue(code), LuaValue(m->GetField2())});
        }
      }
      break;
    case 116:
      if (auto* m = dynamic_cast<net::Lobby116Response*>(&message)) {
        // A failure shows the hint for its code and sends no script event.
        if (m->GetField0() == 0) {
          App().SendScriptEvent(SessionNames::kEvent116, {ScriptMessages(m->GetField1())});
        } else {
          ErrorCodeHints::Show(static_cast<int>(m->GetField0()));
        }
      }
      break;
    case 142:
      if (auto* m = dynamic_cast<net::Lobby142Request*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent142, {ScriptMessages(m->GetField0())});
      }
      break;
    case 157:
      if (auto* m = dynamic_cast<net::Lobby157Request*>(&message)) {
        // The list is in field 1 here, while tag 142 carries its list in field 0.
        App().SendScriptEvent(SessionNames::kEvent157, {ScriptMessages(m->GetField1())});
      }
      break;
    case 151:
      if (auto* m = dynamic_cast<net::Lobby151Response*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent151,
                              {LuaValue(m->GetField0()), LuaValue(m->GetField1()), LuaValue(m->GetField2())});
      }
      break;
    case 149:
      if (auto* m = dynamic_cast<net::Lobby149Response*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent149,
                              {LuaValue(m->GetField0()), LuaValue(m->GetField1()), LuaValue(m->GetField2())});
      }
      break;
    case 150:
      if (auto* m = dynamic_cast<net::Lobby150Request*>(&message)) {
        App().SendScriptEvent(SessionNames::kEvent150, {LuaValue(m->GetField0()), LuaValue(m->GetField1())});
      }
      break;
    case 144:
      if (auto* m = dynamic_cast<net::Lobby144Response*>(&message)) {
        auto rows = config::ConfigTables::GetConfigTable51();
        std::string named;
        // Table 51 and field 0 together give the event names. This case just turns switches on, so
        // an event that is not named keeps the setting it had.
        for (const std::string& name : config::SwitchedEventNames(rows.get(), static_cast<uint64_t>(m->GetField0()))) {
          ScriptEvents::Switches()[name] = true;
          // Builds the log text: one name gives "a", two give "a, b", and an empty result is
          // logged as "none".
          named += (named.empty() ? "" : ", ") + name;
        }
        Log::Info("the lobby switched on the script events: " + (named.empty() ? std::string("none") : named));
      }
      break;
    case 146:
      if (auto* m = dynamic_cast<net::Lobby146Request*>(&message)) {
        // The notice takes its second value as text, so the number in field 1 is converted first.
        ScriptNotifier::NotifyWith(ScriptNoticeId::LobbyNotice, m->GetField0(), std::to_string(m->GetField1()),
                                   m->GetField2());
      }
      break;
    case 1124:
      if (auto* m = dynamic_cast<net::Lobby1124Request*>(&message)) {
        // Adds to the list that OnSignInReply rebuilds, so a character gained during the session
        // counts as permanent without a new sign-in.
        session::PlayerData::AddPermanentCharacterId(m->GetField0());
      }
      break;
    // Tag 147 ends up here: it is registered and passed to Keep, and nothing more is done with it.
    default:
      break;
  }
}

}  // namespace kestrel::app
