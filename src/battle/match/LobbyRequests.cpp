/*
 * Turns a request name and its script arguments into a lobby message and hands it to NetSend. Send
 * finds the table row, checks the integer count, and has Build fill a message of the row's type,
 * mixing the arguments with values read from the session at that moment. The functions below it,
 * for requests that no row describes, take ready messages from builder functions or fill one by
 * hand, and queue them. Battle requests bypass the lobby queue: Forward passes them straight to
 * the network manager's current sender. The callback of 115 is the one piece of state held here
 * between calls.
 */
#include "battle/match/LobbyRequests.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "battle/RequestSender.h"
#include "core/Log.h"
#include "engine/Random.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "net/lobby/TaggedStream.h"
#include "net/lobby/TaggedWriter.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"
#include "session/ValueHolders.h"

namespace kestrel::battle {

namespace {

using S = LobbyRequests::Source;
using W = LobbyRequests::WaitView;
using Row = LobbyRequests::Row;

// The script view of key 9, opened on layer 10 while an answer is awaited.
constexpr const char* kWaitViewKey = "WaitView";
constexpr int kWaitViewLayer = 10;
constexpr const char* kFixedError = "LobbyRequests: a request the scripts cannot send";

// Built on the first call and constant afterwards, so pointers from FindRow and the span from Rows
// stay valid. The name is the key, not the tag: 1017 has three rows, which fill both fields, only
// field 0 or only field 1. Each IntN in a row needs at least N+1 integer letters in its arguments,
// because Build indexes by it unchecked.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
      {"Send104", 104, "Lobby104Request", "s", {{0, S::Text}, {1, S::PlayerText}}, true},
      {"Send143", 143, "Lobby143Request", "s", {{0, S::Text}}, true},
      {"Send105", 105, "Lobby105Request", "s", {{0, S::Text}}},
      {"Send1001", 1001, "Lobby1001Request", "", {{0, S::RegionId}}},
      {"Send1013", 1013, "Lobby1013Request", "i", {{0, S::Int0}}, false, W::Before},
      {"Send1028", 1028, "Lobby1028Request", "", {}},
      {"Send1006", 1006, "Lobby1006Request", "", {}},
      {"Send1009", 1009, "Lobby1009Request", "", {}},
      {"Send1017", 1017, "Lobby1017Request", "ii", {{0, S::Int0}, {1, S::Int1}}},
      {"Send1017First", 1017, "Lobby1017Request", "i", {{0, S::Int0}}},
      {"Send1017Second", 1017, "Lobby1017Request", "i", {{1, S::Int0}}},
      {"Send1015", 1015, "Lobby1015Request", "i", {{0, S::Int0}}},
      {"Send1018", 1018, "Lobby1018Request", "i", {{0, S::Int0}}},
      {"Send1020", 1020, "Lobby1020Request", "i", {{0, S::Int0}}},
      {"Send1022", 1022, "Lobby1022Request", "", {}},
      {"Send1050", 1050, "Lobby1050Request", "i", {{0, S::Int0}, {1, S::RegionId}}, false, W::After,
       "LobbyRequests: request 1050 with "},
      {"Send1051", 1051, "Lobby1051Request", "i", {{0, S::Int0}, {1, S::RegionId}}, false, W::After},
      {"Send1054", 1054, "Lobby1054Request", "i", {{0, S::Int0}}},
      {"Send1053", 1053, "Lobby1053Request", "i", {{0, S::Int0}}},
      {"Send1055", 1055, "Lobby1055Request", "", {}},
      {"Send1041", 1041, "Lobby1041Request", "", {}},
      {"Send410", 410, "Lobby410Request", "", {}, false, W::Before},
      {"Send1061", 1061, "Lobby1061Request", "i", {{0, S::Int0}}},
      {"Send1056", 1056, "Lobby1056Request", "ii", {{0, S::Int0}, {1, S::Int1}}},
      {"Send1058A", 1058, "Lobby1058Request", "i", {{0, S::Int0}}},
      {"Send1058B", 1058, "Lobby1058Request", "i", {{0, S::Int0}}},
      {"Send412", 412, "Lobby412Request", "", {}},
      {"Send1070", 1070, "Lobby1070Request", "i", {{0, S::Int0}}},
      {"Send114", 114, "Lobby114Request", "i", {{0, S::Int0}}},
      {"Send157", 157, "Lobby157Request", "i", {{0, S::Int0}}},
      {"Send152", 152, "Lobby152Request", "", {}},
      {"Send116", 116, "Lobby116Request", "", {}},
      {"Send119", 119, "Lobby119Request", "", {}},
      {"Send120", 120, "Lobby120Request", "iii", {{0, S::Int0}, {1, S::Int1}, {2, S::Int2}}},
      {"Send121", 121, "Lobby121Request", "i", {{0, S::Int0}}},
      {"Send504", 504, "Lobby504Request", "", {}},
      {"Send502", 502, "Lobby502Request", "ii", {{0, S::Int0}, {1, S::Int1}}},
      {"Send510", 510, "Lobby510Request", "i", {{0, S::Int0}}},
      {"Send511", 511, "Lobby511Request", "i", {{0, S::Int0}}},
      {"Send420", 420, "Lobby420Request", "i", {{0, S::Int0}}},
      {"Send1080", 1080, "Lobby1080Request", "i", {{0, S::Int0}}},
      {"Send1073", 1073, "Lobby1073Request", "isL", {{0, S::Int0}, {2, S::Text}, {1, S::List}, {3, S::CarriedValue}}},
      {"Send118", 118, "Lobby118Request", "i", {{0, S::Int0}}},
      // Which script events the lobby switches on; the login manager takes its answer.
      {"Send144", 144, "Lobby144Request", "", {}},
      {"Send131", 131, "Lobby131Request", "i", {{0, S::Int0}}, false, W::Before},
      {"Send130", 130, "Lobby130Request", "i", {{0, S::Int0}}},
      {"Send107", 107, "Lobby107Request", "iiii", {{0, S::Int0}, {3, S::Int1}, {1, S::Int2}, {2, S::Int3}}},
      {"Send132", 132, "Lobby132Request", "iiL", {{0, S::Int0}, {2, S::Int1}, {1, S::List}}},
      {"Send418", 418, "Lobby418Request", "", {}, false, W::Before},
      {"Send417", 417, "Lobby417Request", "", {}, false, W::Before},
      {"Send1101", 1101, "Lobby1101Request", "i", {{0, S::Int0}}},
      {"Send140", 140, "Lobby140Request", "ii", {{0, S::Int0}, {1, S::Int1}}},
      {"Send401", 401, "Lobby401Request", "i", {{0, S::RegionId}, {1, S::Int0}}},
      {"Send147", 147, "Lobby147Request", "i", {{0, S::Int0}}},
      {"Send151", 151, "Lobby151Request", "", {}},
      {"Send149", 149, "Lobby149Request", "s", {{0, S::Text}}},
      {"Send111", 111, "Lobby111Request", "sI", {{0, S::Text}, {1, S::Int0}}},
  };
  return rows;
}

// Allocated once and never freed, so the callback can still be reached while other statics are
// being destroyed at exit.
std::function<void(int)>& Pending115() {
  static auto* pending = new std::function<void(int)>();
  return *pending;
}

// Read anew for each message, so a request carries the region stored when it is built, not one
// from an earlier request.
int64_t RegionId() { return session::ServerDataManagerB::GetInstance().GetStoredInt(); }

void OpenWaitView() { script::LuaCallbacks::OpenView(script::LuaValue(kWaitViewKey), kWaitViewLayer, {}); }

// The requests with their own functions go through here with the queue flag set; only table rows
// can be sent at once.
void Queue(int tag, std::shared_ptr<net::TaggedMessage> message) { net::NetSend::Send(tag, std::move(message), true); }

// Case matters: "sI" holds no 'i' and one 'I'.
size_t CountOf(const char* arguments, char kind) {
  return static_cast<size_t>(std::count(arguments, arguments + std::char_traits<char>::length(arguments), kind));
}

// Only the integers are counted, and the count must match exactly: "isL" needs one, "iiii" four. A
// missing text or list is not refused; it goes out empty.
bool Fits(const Row& row, const LobbyRequests::Args& args) {
  const size_t ints = CountOf(row.arguments, 'i') + CountOf(row.arguments, 'I');
  return args.ints.size() == ints;
}

// A tag the type does not list counts as Int64, so its value is written as a plain integer.
net::LobbyFieldKind KindOf(const net::LobbyTypeInfo& type, int tag) {
  for (const net::LobbyFieldInfo& f : type.fields)
    if (f.tag == tag) return f.kind;
  return net::LobbyFieldKind::Int64;
}

// The row's message: its fields written in tag order, then read into a fresh message of its type.
std::shared_ptr<net::TaggedMessage> Build(const Row& row, const LobbyRequests::Args& args) {
  const net::LobbyTypeInfo* type = net::FindLobbyType(row.type);
  // The row names its type as a string, so a misspelled row shows up only here, when it is sent.
  if (!type) {
    Log::Error(std::string("LobbyRequests: no lobby message type ") + row.type);
    return nullptr;
  }
  std::shared_ptr<net::TaggedMessage> message(type->create());
  // A request without fields goes out just as it was created, with no encoding round.
  if (row.fields.empty()) return message;
  // Sorts a copy, as the row is shared and constant. Rows may list fields in the order of the
  // script's arguments: 107 has tags 0, 3, 1, 2 for Int0 to Int3, so the second argument is
  // written last, under tag 3.
  std::vector<LobbyRequests::Field> fields = row.fields;
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
  net::TaggedStream stream;
  net::TaggedWriter writer(type->fieldCount);
  writer.Open(stream);
  for (const LobbyRequests::Field& f : fields) {
    switch (f.source) {
      case S::Int0:
      case S::Int1:
      case S::Int2:
      case S::Int3: {
        // The source's distance from Int0 is the index, so Int2 reads ints[2]. This needs Int0 to
        // Int3 to stay consecutive in the enum, and it relies on the check in Send for the range.
        const int64_t value = args.ints[static_cast<size_t>(f.source) - static_cast<size_t>(S::Int0)];
        // A flag field takes any value but 0 as true.
        if (KindOf(*type, f.tag) == net::LobbyFieldKind::Bool) {
          writer.WriteBoolean(value != 0, f.tag);
        } else {
          writer.WriteInteger(value, f.tag);
        }
        break;
      }
      case S::Text: writer.WriteString(args.text, f.tag); break;
      case S::List: writer.WriteIntegerList(args.list, f.tag); break;
      case S::RegionId: writer.WriteInteger(RegionId(), f.tag); break;
      case S::PlayerText: writer.WriteString(session::PlayerData::GetInstance().GetText9(), f.tag); break;
      case S::CarriedValue: writer.WriteInteger(session::CarriedValue::GetInstance().Get(), f.tag); break;
    }
  }
  const int size = writer.Close();
  // The stream's position is now just past the message, so its start lies size bytes back: at
  // position 40 with size 12, the message begins at offset 28.
  const uint8_t* start = stream.Buffer() + stream.Position() - size;
  std::vector<uint8_t> bytes(start, start + size);
  message->DecodeFrom(std::span<uint8_t>(bytes));
  message->Release();
  return message;
}

// Looked up for each call, so a replaced sender is picked up. The result is null when there is no
// sender or it is not a battle RequestSender.
RequestSender* Sender() { return dynamic_cast<RequestSender*>(net::NetworkManager::GetInstance().GetSender()); }

// Runs the call before returning, which is why the callers' lambdas may capture their parameters
// by reference. Without a battle sender the request is dropped with a warning, not kept for later.
template <class F>
void Forward(const char* what, F call) {
  if (RequestSender* sender = Sender()) {
    call(*sender);
  } else {
    Log::Warning(std::string("LobbyRequests: no battle request sender for ") + what);
  }
}

}  // namespace

std::span<const Row> LobbyRequests::Rows() { return Table(); }

// The match is exact and case-sensitive; an unknown name gives null.
const Row* LobbyRequests::FindRow(const std::string& name) {
  for (const Row& row : Table())
    if (name == row.name) return &row;
  return nullptr;
}

// True means the message was handed to NetSend, not that it was answered.
bool LobbyRequests::Send(const std::string& name, const Args& args) {
  const Row* row = FindRow(name);
  if (!row) {
    Log::Error("LobbyRequests: no request " + name);
    return false;
  }
  // Must come before Build, which reads the integers without a range check.
  if (!Fits(*row, args)) {
    Log::Error("LobbyRequests: " + name + " takes the arguments '" + row->arguments + "'");
    return false;
  }
  // Logs 0 when the row takes no integers.
  if (row->logLine) Log::Info(row->logLine + std::to_string(args.ints.empty() ? 0 : args.ints[0]));
  if (row->view == WaitView::Before) OpenWaitView();
  std::shared_ptr<net::TaggedMessage> message = Build(*row, args);
  if (!message) return false;
  // The last parameter asks for queueing, the opposite of the row's immediate flag: 104 and 143
  // pass false, the others true.
  net::NetSend::Send(row->tag, std::move(message), !row->immediate);
  if (row->view == WaitView::After) OpenWaitView();
  return true;
}

void LobbyRequests::Send1002(int number) { Queue(1002, net::MakeLobby1002Request(number, RegionId())); }

// The message comes from the shared rotation whose position Rotation1012 reports.
void LobbyRequests::Send1012(int kind) { Queue(1012, net::Lobby1012Rotation::Shared().Next(kind)); }

int LobbyRequests::Rotation1012() { return net::Lobby1012Rotation::Shared().Position(); }

void LobbyRequests::Send1036(int value, bool flag) { Queue(1036, net::MakeLobby1036Request(value, flag)); }

void LobbyRequests::Send419(int number) { Queue(419, net::MakeLobby419Request(number)); }

void LobbyRequests::Send301(int id, int code, const std::string& text) {
  Queue(301, net::MakeLobby301Request(id, code, text));
}

void LobbyRequests::Send115(int a, int b, int c, int d, std::function<void(int)> callback) {
  // Stored before the request is queued, so the callback is in place before an answer can arrive.
  // An empty function also replaces the earlier one, and then HasPending115 is false.
  Pending115() = std::move(callback);
  auto request = std::make_shared<net::Lobby115Request>();
  request->SetField0(a);
  // Field 1 is text, so the number goes out in decimal: 25 becomes "25".
  request->SetField1(std::to_string(b));
  request->SetField2(c);
  request->SetField3(d);
  Queue(115, std::move(request));
}

bool LobbyRequests::TakePending115(int code) {
  // Moved out and cleared before it runs, so a callback that sends 115 again keeps its new
  // callback. Clearing afterwards would erase that one.
  std::function<void(int)> callback = std::move(Pending115());
  // A moved-from std::function has an unspecified state; the assignment makes it surely empty.
  Pending115() = nullptr;
  if (!callback) return false;
  callback(code);
  return true;
}

bool LobbyRequests::HasPending115() { return static_cast<bool>(Pending115()); }


void LobbyRequests::SendBattle600(int kind) {
  Forward("600", [&](RequestSender& s) { s.SendMessage600(kind); });
}
void LobbyRequests::SendBattle665() {
  Forward("665", [](RequestSender& s) { s.SendMessage665(); });
}
// The sender takes the kind last, after the two points. The value is converted to unsigned, so -1
// goes out as 4294967295.
void LobbyRequests::SendBattle640(int value, int kind, engine::Vector3 first, engine::Vector3 second) {
  Forward("640", [&](RequestSender& s) { s.SendMessage640(static_cast<uint32_t>(value), first, second, kind); });
}
void LobbyRequests::SendBattle2045(int code) {
  Forward("2045", [&](RequestSender& s) { s.SendMessage2045(code); });
}
void LobbyRequests::SendBattle1197() {
  Forward("1197", [](RequestSender& s) { s.SendMessage1197(); });
}
void LobbyRequests::SendBattle1007() {
  Forward("1007", [](RequestSender& s) { s.SendMessage1007(); });
}

void LobbyRequests::SetLoginTexts(const std::string& first, const std::string& second) {
  // The texts are dropped without a log line when no hook is set.
  const auto& hook = session::AppHooks::Match().setLoginTexts;
  if (hook) hook(first, second);
}

void LobbyRequests::LogFixedError() { Log::Error(kFixedError); }

// The upper bound is exclusive, so 100 is not drawn; 7, 42 and 99 give "7-42-99". The separate
// statements fix the order of the draws, which one expression with three calls would leave open.
std::string LobbyRequests::MakeRandomTriple() {
  const int a = engine::Random::Range(1, 100);
  const int b = engine::Random::Range(1, 100);
  const int c = engine::Random::Range(1, 100);
  return std::to_string(a) + kTripleSeparator + std::to_string(b) + kTripleSeparator + std::to_string(c);
}

}  // namespace kestrel::battle
