#pragma once
// A loopback lobby server of its own: accepts one client at a time on
// 127.0.0.1, unframes, unpacks and decodes its requests with the lobby codec,
// answers them from scripted responders (keep-alives by default), and sends
// pushes, responses, raw bytes, floods and malformed frames on demand.
//
// Runs its own I/O thread; every public operation is safe from any thread.
// The waits block the caller up to a deadline and report whether the
// condition was met.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::net {
class TaggedMessage;
class LobbyRecord079;
class Lobby1097Request;
class Lobby1095Request;
class Lobby1110Response;
class Lobby1111Request;
class Lobby1121Request;
class Lobby119Response;
}

namespace kestrel::peers {

class LobbyPeer {
 public:
  /// One request as the peer received it. body is null when the tag has no
  /// request type the codec knows.
  struct Request {
    int tag = 0;
    int64_t session = 0;
    int frameLength = 0;
    std::shared_ptr<net::TaggedMessage> body;
  };
  /// Makes the answer to a request; null sends nothing.
  using Responder = std::function<std::unique_ptr<net::TaggedMessage>(const Request&)>;

  enum class Fault {
    TruncatedPacket,  ///< a frame holding the first half of a valid packed packet
    BadPacking,       ///< a frame whose bytes do not unpack
    BadFields,        ///< a valid header followed by a malformed tagged body
    OversizeLength,   ///< a length field larger than any frame the client accepts, then bytes
    CloseMidFrame,    ///< a frame header and part of its bytes, then the connection closes
  };

  /// A scripted sign-in: the peer answers 9 (with the session text), 10 (with
  /// the result code and a renewed sign-in text), 103 (with the player's
  /// profile), 110, 1083 and 144 (with the feature mask), and pushes the
  /// sign-in pushes (1038, 1042, 1124, 146) after the 103 answer.
  struct SignInScript {
    std::string sessionText = "peer-session";
    /// The result of tag 10: 0 accepts; 2 and 4 refuse.
    int64_t sessionResult = 0;
    std::string renewedSignInText = "peer-renewed";
    /// The result of tag 103: 0 signs in, anything else refuses the report.
    int64_t reportResult = 0;
    int64_t playerId = 1001;
    std::string playerName = "Sample";
    /// The record's tag 4; 0 (with no tag 9 text) keeps the player out of the client's player cache.
    int64_t recordValue4 = 0;
    uint64_t featureMask = 0;
    /// The player's value the 130 answer gives (field 1) for a positive kind.
    int64_t playerValue11 = 7;
    /// The record's named values (field 8); none leaves the list out.
    std::vector<std::pair<std::string, int64_t>> namedValues;
    /// The player's stored key-value pairs in the record (field 3); none leaves the list out.
    std::vector<std::pair<std::string, int64_t>> storedValues;
    /// The player's special items in the record (field 5): each kind's text and its value; none leaves the list out.
    std::vector<std::pair<std::string, int64_t>> specialItems;
    /// The player's value groups in the record (field 7): each group's name and its key-value pairs; none leaves the list out.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, int64_t>>>> valueGroups;
    /// A whole player record to answer with (a copy goes out) in place of the one above.
    std::shared_ptr<const net::LobbyRecord079> profile;
    /// False answers without a player record.
    bool sendProfile = true;
    /// False sends none of the pushes that follow the answer (1038, 1042, 1124, 146).
    bool followUpPushes = true;
    /// Further changes of the player's two values (1038: its second value, then its first), pushed after the first.
    std::vector<std::pair<int64_t, int64_t>> valueChanges;
    /// A match request (1100, its six values) pushed after those; none when empty.
    std::vector<int64_t> matchRequest;
    /// The lobby's three values (1052) pushed after the match request; none unless three.
    std::vector<int64_t> values1052;
    /// The battle regions of the 1083 answer: id, battle server ("host:port"), report text.
    struct Region {
      int64_t id = 0;
      std::string endpoint;
      std::string reportText;
    };
    std::vector<Region> regions = {{1, "127.0.0.1:1", "sample-east"}, {2, "127.0.0.1:1", "sample-west"}};
    /// The entries the 110 answer grants (their entry table ids); none answers with an empty list.
    std::vector<int64_t> granted;
    /// The player's characters in the record (field 6), all without a validity window.
    std::vector<int64_t> characters = {1, 2};
  };

  /// A scripted match: StartMatch pushes the status (1040) and the match
  /// assignment (1014); the client's acknowledgement (1030) is answered with
  /// the status in battle and the match start (1029). The own side holds the
  /// player and the listed teammates, the other side the listed opponents.
  struct MatchScript {
    int64_t playerId = 1001;
    int64_t roomStatus = 6;
    int64_t battleStatus = 7;
    /// The match's own id: the match start's field 0 (each match its own).
    int64_t matchId = 501;
    int64_t matchKind = 0;
    /// The assignment's map row (field 2) and mode row (field 3).
    int64_t mapRow = 10;
    int64_t modeRow = 1;
    /// Seconds the lobby counts down to the match in its assignment (field 4).
    int64_t countdownSeconds = 5;
    std::string matchText = "sample-match";
    std::vector<int64_t> teammates = {1002};
    std::vector<int64_t> opponents = {2001, 2002};
    /// The battle server of the match ("host:port"), named in the match start's text field 3.
    std::string battleServer;
    /// The preparation steps: a step request (1015) is answered with the
    /// player's step change (1016), the loadout query (1022) with the loadout
    /// data (1023), and the match starts once the client asked for the last
    /// step (4) as well as acknowledged the assignment.
    bool prepSteps = false;
    /// The first weapon of the loadout data the preparation steps answer with.
    int64_t prepWeapon = 1001;
    /// The loadout data's two item types (its fields 4 to 7): the ids offered, the first of each equipped.
    /// None by default.
    std::vector<int64_t> prepItemsA, prepItemsB;
    /// The characters the assignment offers the player to pick from (field 7,
    /// open without a period); a pick of one of them (1020) is answered with
    /// the player's entry update (1021) holding the picked character.
    std::vector<int64_t> characterChoices;
    /// A mark request (1070) is answered with the marked player (1072): a volunteer (0) is
    /// marked, a withdrawal (1) clears the mark; the match then waits for a withdrawal too. The
    /// first teammate reaches the last step with the player.
    bool answerMarks = false;
  };

  /// A room's life as the lobby tells its members: the player's own room (1004), the list of open
  /// rooms (1059), a mate invited (1010) who joins (1005), changes its character (1033) and takes
  /// the room over (1035), the room's value (1008) and notice (1027), the mate leaving (1007) and
  /// the room closing (1011).
  struct RoomScript {
    int64_t roomId = 70;
    int64_t value = 2;
    int64_t status = 1;
    int64_t ownerId = 1001;
    int64_t ownerCharacter = 1;
    int64_t mateId = 2002;
    int64_t mateCharacter = 3;
  };

  /// A match the player's room plays out in the room (no battle server): the status (1040), the
  /// assignment of the room's kind (1014) with the player and its mate on the first side, the mate's
  /// entry changing character and items (1021), its step marked (1016), both ready (1037), the first
  /// opponent's new value (1019) and the mate not ready after all (1037).
  struct RoomMatchScript {
    int64_t roomId = 70;
    int64_t playerId = 1001;
    int64_t mateId = 1002;
    std::vector<int64_t> opponents = {2001, 2002};
    int64_t roomStatus = 6;
    int64_t mapRow = 10;
    int64_t modeRow = 1;
    int64_t countdownSeconds = 30;
    int64_t mateCharacter = 3;
    std::vector<int64_t> mateItems = {7, 8};
    int64_t opponentValue = 4;
  };
  /// The assignment's field 0 of a room's match.
  static constexpr int64_t kRoomMatchKind = 1;

  /// The lobby's side of a match's end: the room the players go back to
  /// (1004, when it has an owner), the result push (1032, its record
  /// holding both sides' scores and the listed players, with the player's
  /// experience, the rank change and the reward roll when given) and the status
  /// back in the lobby (1040).
  struct MatchResult {
    /// The room's owner (field 5 of the room push), its one member; 0 sends no room.
    int64_t roomOwner = 0;
    int64_t ownScore = 0;
    int64_t otherScore = 0;
    std::vector<int64_t> listedPlayers;
    /// The match's players as the result pages list them (field 3): each one's
    /// score, three statistics (kills, deaths, assists) and rank badge.
    struct Member {
      int64_t playerId = 0;
      int64_t score = 0, kills = 0, deaths = 0, assists = 0;
      int64_t rankBadge = 0;
    };
    std::vector<Member> members;
    /// The match's kind (field 5): 2 for a ranked match, whose result pages offer the rank detail.
    int64_t kind = 0;
    int64_t lobbyStatus = 1;
    /// Level and points within it, before and after the match.
    struct Experience {
      int64_t startLevel = 0, startPoints = 0, newLevel = 0, newPoints = 0;
    };
    std::optional<Experience> experience;
    /// Ranks as tier * 1000 + stars, and the rank points, before and after.
    struct RankChange {
      int64_t oldRank = 0, newRank = 0, oldPoints = 0, newPoints = 0;
    };
    std::optional<RankChange> rank;
    /// The reward roll: the reward won (0 for none), the bonus and the base
    /// chance in tenths of a percent.
    struct Roll {
      int64_t reward = 0, bonusChance = 0, baseChance = 0;
    };
    std::optional<Roll> roll;
    /// Activity rewards the match made claimable (activity id, reward id),
    /// each pushed as 1093 after the result.
    std::vector<std::pair<int64_t, int64_t>> claimable;
    /// The reward track's records the match moved on, pushed as 1111 after those (none: no push).
    std::shared_ptr<const net::Lobby1111Request> trackChanges;
  };

  /// The player's lobby data the server-data requests are answered from: a
  /// request for all activities (1090) or an exchange (1096) is answered with
  /// the activity list push (1097), a task-state request (1094) with the
  /// task push (1095) for the asked activity, a claim (1091) with its result;
  /// the reward track's state (1110), claim (1112, echoed) and pair (1113);
  /// all loadouts (1120) with the loadout push (1121), a slot change (1122)
  /// echoed as the slot push (1123); the characters' skins (119); and the timed prompts' switch (145).
  /// Null lists answer with empty ones.
  struct SessionDataScript {
    std::shared_ptr<const net::Lobby1097Request> activities;
    int64_t claimResult = 0;
    std::shared_ptr<const net::Lobby1095Request> taskState;
    std::shared_ptr<const net::Lobby1110Response> rewardTrack;
    int64_t rewardClaimResult = 0;
    int64_t pairResult = 0;
    std::shared_ptr<const net::Lobby1121Request> loadouts;
    std::shared_ptr<const net::Lobby119Response> skins;
    bool promptSwitch = true;
  };

  /// The player's contacts and the lobby's rankings. The contact list request (504) is answered
  /// with the whole list pushed in pages (505, the last one marked). A ranking request (107: the
  /// ranking type, the first place asked from 0 and how many, the sub id) is answered with those
  /// places of the board, their ranks, the player's own rank and entry, and the total on the board;
  /// a ranking of listed players (132: the type, the player ids, the sub id) with the board's entries
  /// of those players in the order asked (the client sorts them). An id the board lacks is left out.
  /// The items the server newly gave the player: the answer to the client's list request (114) of
  /// `kind`, naming entries of the scripts' item catalogue. Requests of other kinds go unanswered.
  struct NewItemsScript {
    int64_t kind = 9;
    std::vector<int64_t> entries;
  };
  struct SocialScript {
    struct Contact {
      int64_t id = 0;
      std::string name;
      int64_t kind = 1;        ///< 1 or 2, each kind with its own badge
      bool answered = false;   ///< false counts as new
      std::vector<std::string> labels;  ///< the server's texts about the contact (the record's text list)
    };
    std::vector<Contact> contacts;
    size_t contactsPerPage = 2;
    /// Players who ask to be contacts once the list is sent (one push each, 503); a withdrawn
    /// request is taken back right after it (506).
    struct Asking {
      Contact contact;
      bool withdrawn = false;
    };
    std::vector<Asking> asking;
    /// Contacts' invitations that wait for the player's answer, pushed after the list (303); each
    /// answer (304) is confirmed with code 0. The player's answer to a contact (502: outcome, id)
    /// is echoed, and a kind seen (511) marks every new contact of that kind.
    struct Invite {
      int64_t id = 0;
      int64_t from = 0;
      std::string name;
      std::string text;
    };
    std::vector<Invite> invites;
    /// The board, best first: a player's id, name, score and the three figures of its row.
    struct Ranked {
      int64_t playerId = 0;
      std::string name;
      int64_t score = 0;
      int64_t figures[3] = {0, 0, 0};
    };
    std::vector<Ranked> board;
    /// The boards of other ranking types, by type, where they differ from the board above; a player
    /// absent from one is answered as unranked (the client makes its own entry).
    std::map<int64_t, std::vector<Ranked>> boards;
    /// Whose own entry the ranking answers carry.
    int64_t playerId = 1001;
  };

  /// The player's party as the lobby keeps it: its name and the seats (1 to 5) with their members.
  struct PartyScript {
    std::string name;
    struct Seat {
      int64_t number = 0;
      int64_t playerId = 0;
      std::string name;
      int64_t valueC = 0;  ///< the member's tag 2, the player cache's value C
      bool ready = false;
      /// The member's character as the room shows it (its display record); 0 sends none.
      int64_t character = 0;
    };
    std::vector<Seat> seats;
    /// The party's own player: a ready switch (404) from the client switches this member's seat.
    int64_t playerId = 1001;
    /// A member who leaves once the player has first switched its ready flag: the lobby names them
    /// (416) and pushes the table without their seat; 0 for none.
    int64_t leaver = 0;
    /// The party's settings the table carries (its values A to E).
    std::array<int64_t, 5> settings{};
    /// The party event the lobby starts (415) once the player's switch is taken, with its value and
    /// object; a value of 0 starts none. The leave ends it.
    int64_t eventValue = 0;
    int64_t eventObject = 0;
    /// The result code the lobby refuses the panel's seat move (402) with; 0 takes every whole move.
    int64_t moveRefusal = 0;
  };

  LobbyPeer();
  ~LobbyPeer();
  LobbyPeer(const LobbyPeer&) = delete;
  LobbyPeer& operator=(const LobbyPeer&) = delete;

  /// Listens on 127.0.0.1; port 0 picks a free one. Returns the port.
  int Start(int port = 0);
  void Stop();
  int Port() const;

  /// Answers requests of the tag (replaces an earlier one); requests without a session run it unanswered.
  void SetResponder(int tag, Responder responder);
  /// Keep-alives (tag 101) are answered with the server's Unix time in seconds in field 0 unless turned off.
  void SetAnswerKeepAlive(bool answer);
  /// A silent peer reads and records but answers nothing.
  void SetSilent(bool silent);

  void Push(int tag, net::TaggedMessage* body);
  /// A response packet: session set, type field = tag.
  void Respond(int64_t session, int tag, net::TaggedMessage* body);
  /// The framed bytes of a packet (header fields 0 and 1, then the body).
  static std::vector<uint8_t> Frame(int tag, int64_t session, net::TaggedMessage* body);
  void SendRaw(std::vector<uint8_t> bytes);
  /// Pushes count copies of one packet to the current client as fast as it
  /// reads them, in batches of about 64 KiB.
  void Flood(int tag, net::TaggedMessage* body, size_t count);
  /// Flood packets handed to the socket so far.
  size_t FloodSent() const;
  void SendFault(Fault fault);
  /// Closes the current client's connection.
  void CloseClient();
  /// Closes each of the next count connections as it is accepted, before reading from it
  /// (a server that keeps failing); 0 stops it.
  void CloseNextConnections(int count);
  /// Connections closed on arrival so far.
  int ClosedOnArrival() const;
  /// Installs the responders of a scripted sign-in (replacing those of its tags).
  void EnableSignIn(const SignInScript& script);
  /// Installs the responders of the player's lobby data (replacing those of its tags).
  void EnableSessionData(const SessionDataScript& script);
  /// Only the activity requests of the session data (1090, 1091, 1094, 1096).
  void EnableActivities(const SessionDataScript& script);
  /// Only the reward track's state request (1110), empty without a track.
  void EnableRewardTrack(const SessionDataScript& script);
  /// Only the loadouts: all of them (1120, pushed as 1121), a slot change (1122, echoed as
  /// 1123) and a skin put on characters' items (156, taken and its entries echoed).
  void EnableLoadouts(const SessionDataScript& script);
  /// Installs the answers of the contact list and the rankings (504, 107, 132).
  void EnableSocial(const SocialScript& script);
  /// Installs the answer of the new-items list (114).
  void EnableNewItems(const NewItemsScript& script);
  /// Answers request 115 with code 0, its first and third fields echoed.
  void EnableRequest115();
  /// What the lobby answers a signed-in player beside the sign-in: the timed prompts' switch (145, on
  /// unless promptSwitch is off), the reward track's claims (1112, echoed with rewardClaimResult) and
  /// the party's ready switch (404: answered with result 0 and the new flag, then the seat table pushed
  /// again with the own seat switched, then the members' confirmations of the party's match) and the
  /// player flags (111, confirmed as sent). The prompts' acknowledgements (1125) are only recorded.
  void EnableLobbyExtras(const SessionDataScript& data, const PartyScript& party);
  /// Pushes the party's seat table (408) as it stands; nothing without a party.
  void PushParty();
  /// Pushes the confirmation lists of the party's match (411: the members on one side), each
  /// member's confirmation (413) and the lists' clearing (414); nothing without members.
  void PushConfirmations(const std::vector<int64_t>& members);
  /// Pushes the status and the match assignment, and answers the client's 1030 with the match start.
  void StartMatch(const MatchScript& script);
  /// Pushes the result of the match and the status after it.
  void FinishMatch(const MatchResult& result);
  /// Pushes the room's life in order (joined, the list, a mate invited who joins, changes, takes the
  /// room over, gets ready and marked, the pending start, a hint, the status, the notice, leaving, closing);
  /// returns the number of pushes.
  int PushRoomLife(const RoomScript& room);
  /// Pushes a room match's assignment and its entries' changes in order; returns the number of pushes.
  int PlayRoomMatch(const RoomMatchScript& match);
  /// Pushes the room's roster after a match (1044): the player's and the mate's entries, and with
  /// `withLoadout` the loadout data for the next match's preparation (type-1 item 11, type-2 item 21,
  /// type-3 items 31 and 32, type-4 items 41 and 42).
  void PushRoomRoster(const RoomMatchScript& match, bool withLoadout = false);
  /// After a room's match: the mate leaves the room (1007) and the room closes (1011).
  void CloseRoomAfterMatch(const RoomMatchScript& match);
  /// Pushes a status (1040).
  void PushStatus(int64_t status);
  /// Pushes tag 14, the server ending the lobby session for a reason.
  void EndSession(int64_t reason);

  bool WaitForClient(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until count clients have been accepted in all.
  bool WaitForAccepts(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  /// Waits until the current client has closed its side (or none is connected).
  bool WaitForClientGone(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::vector<Request> Requests() const;
  size_t RequestCount() const;
  /// Clients accepted so far.
  int AcceptCount() const;
  /// Frames the peer could not decode.
  int DecodeErrorCount() const;

 private:
  void EnableOtherSessionData(const SessionDataScript& script);
  struct PartyState;
  std::shared_ptr<PartyState> party_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::peers
