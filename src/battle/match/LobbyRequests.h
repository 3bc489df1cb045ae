#pragma once
// The scripts' lobby requests: each operation makes one lobby request, fills
// it from its arguments and a few stored values (the selected battle region,
// the player's text of tag 9, the carried value) and hands it to NetSend,
// queued unless the operation is one of the two sent at once (104 and 143,
// dropped while the lobby connection is down). A few forward to the battle
// request sender or keep sign-in texts. The facade keeps no state per request
// but the callback of 115 and the position of 1012's rotation, which live as
// long as the process. Main thread only.
//
// Most requests differ only in their tag and where their fields come from, so
// they are rows of one table (Rows), sent through Send(name, arguments); the
// requests with rules of their own have their own functions.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::battle {

class LobbyRequests {
 public:
  /// Where one field of a table row takes its value from.
  enum class Source : uint8_t { Int0, Int1, Int2, Int3, Text, List, RegionId, PlayerText, CarriedValue };
  struct Field {
    int tag;
    Source source;
  };
  enum class WaitView : uint8_t { None, Before, After };
  /// One request of the table. `arguments` spells the script arguments in
  /// order: i an integer, I a 64-bit integer, s a text, L a list of integers.
  struct Row {
    const char* name;
    int tag;
    const char* type;
    const char* arguments;
    std::vector<Field> fields;
    bool immediate = false;
    WaitView view = WaitView::None;
    /// A line written to the log before sending (followed by the first integer).
    const char* logLine = nullptr;
  };
  /// A table row's arguments: integers in order, the text and the list.
  struct Args {
    std::vector<int64_t> ints;
    std::string text;
    std::vector<int64_t> list;
  };

  static std::span<const Row> Rows();
  static const Row* FindRow(const std::string& name);
  /// Sends the row's request; false (logged) for an unknown name or arguments that do not fit the row.
  static bool Send(const std::string& name, const Args& args);

  // The requests with rules of their own.
  static void Send1002(int number);
  /// The next entry of one of the two fixed tables (kind 1 the first).
  static void Send1012(int kind);
  static int Rotation1012();
  static void Send1036(int value, bool flag);
  static void Send419(int number);
  static void Send301(int id, int code, const std::string& text);
  /// Keeps the callback (replacing an earlier one) for the 115 answer with code 0.
  static void Send115(int a, int b, int c, int d, std::function<void(int)> callback);
  /// Runs and clears the kept 115 callback with the code; false when none was kept.
  static bool TakePending115(int code);
  static bool HasPending115();
  /// Drops the kept callback without running it (a new sign-in).

  // Requests other parts of the client send directly.
  static void Send111(const std::string& key, int64_t mask) { Send("Send111", {{mask}, key, {}}); }
  static void Send114(int value) { Send("Send114", {{value}, {}, {}}); }
  static void Send116() { Send("Send116", {}); }
  static void Send119() { Send("Send119", {}); }
  static void Send120(int a, int b, int c) { Send("Send120", {{a, b, c}, {}, {}}); }
  static void Send121(int value) { Send("Send121", {{value}, {}, {}}); }

  // Battle requests, forwarded unchanged to the network manager's request sender.
  static void SendBattle600(int kind);
  static void SendBattle665();
  static void SendBattle640(int value, int kind, engine::Vector3 first, engine::Vector3 second);
  static void SendBattle2045(int code);
  static void SendBattle1197();
  /// Switches the battle channel's heartbeat on first.
  static void SendBattle1007();

  /// Keeps each text that is not empty: the first for the sign-in request, the second for the session request.
  static void SetLoginTexts(const std::string& first, const std::string& second);
  static void LogFixedError();
  /// Three numbers from 1 to 99, joined by the separator.
  static std::string MakeRandomTriple();
  static constexpr const char* kTripleSeparator = "-";
};

}  // namespace kestrel::battle
