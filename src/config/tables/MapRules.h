#pragma once
// Rules over the map and map area tables: the group column sets of the room
// screens, group and area texts, the area tag event, and the floors that
// sound uses to relate an emitter to the listener.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

/// Turns a text id into its text (the language files).
using TextLookup = std::string (*)(int);

// ---- map assets (ConfigTable54 column 4)

constexpr const char* kMapLayoutPrefix = "battle/maps/";
constexpr const char* kMapLayoutSuffix = "/MapData";
constexpr const char* kMapPicturePrefix = "ui/maps/";
constexpr const char* kMapPathSeparator = "/";

/// The layout asset of the battle map view: prefix, column 4, suffix.
std::string MapLayoutPath(const ConfigRow54& map);
/// One of the map's pictures (columns 16, 17, 19 and 23): prefix, column 4,
/// separator, the picture's name; nothing for an empty name.
std::optional<std::string> MapPicturePath(const ConfigRow54& map, const std::string& picture);

constexpr const char* kMapIconAtlasPrefix = "maps/icons/";
/// The map's icon in the match record list (column 9 after the atlas
/// prefix); nothing for an empty name.
std::optional<std::string> MapIconSprite(const ConfigRow54& map);
/// The map name of a record's panel (column 3's text); a missing map row is
/// logged naming the id and gives the empty text.
std::string MapNameText(const ConfigTable54* maps, int32_t mapId, TextLookup textOf);

// ---- groups of a room (ConfigTable54)

/// Which of a map's three group column sets a room reads.
enum class GroupColumns {
  KindOne,   ///< columns 10, 12 and 16
  ModeFour,  ///< columns 20, 21 and 23
  Other,     ///< columns 11, 13 and 19
};
/// Room kind 1 takes the first set; otherwise battle mode 4 the second; otherwise the third.
GroupColumns GroupColumnsFor(int32_t roomKind, int32_t battleMode);

/// The group number of players in no group; rooms of kind 1 list it first.
constexpr int32_t kNoGroup = 255;
/// The text of group 255 in the group list.
constexpr int32_t kNoGroupTextId = 51401;
/// The text of player entries whose group has no area.
constexpr int32_t kNoGroupAreaTextId = 51712;
/// What joins the two area names of a pair in battle mode 4.
constexpr const char* kAreaPairSeparator = " / ";

/// The groups a room panel makes: the length of the set's layout column / 5.
int32_t GroupCount(const ConfigRow54& map, GroupColumns set);
/// A group's picture (index = group number; group 255 shows the first
/// entry); nothing past the end of the list.
std::optional<std::string> GroupPicture(const ConfigRow54& map, GroupColumns set, int32_t group);
/// The area text of a player entry's group: the name of its area, or in
/// battle mode 4 the names of its pair joined by the separator. Text 51712
/// for group 255, an entry of -1, a group past the end of the list or no map row.
std::string GroupAreaText(const ConfigRow54* map, GroupColumns set, int32_t group, const ConfigTable53* areas,
                          TextLookup textOf);
/// A group's line in the group list: text 51401 for group 255, else its area text.
std::string GroupListText(const ConfigRow54* map, GroupColumns set, int32_t group, const ConfigTable53* areas,
                          TextLookup textOf);

// ---- areas (ConfigTable53)

/// An area's name: the text of column 3; -1 and a missing row give the empty text.
std::string AreaName(const ConfigRow53* area, TextLookup textOf);

/// The tag whose areas raise the area tag event (EventIds entry 66) when the
/// battle controls see the zone change.
constexpr const char* kAreaEventTag = "indoor";
constexpr int kAreaTagEventIndex = 66;
/// The tag event of a move between two areas: true into an area with the
/// event tag from one without it, false the other way; nothing for any other
/// move or when either row is missing.
std::optional<bool> AreaTagEvent(const ConfigRow53* from, const ConfigRow53* to);

// ---- floors (ConfigTable54 columns 26 and 27)

/// The longest floor text read; longer text is refused like a malformed one.
constexpr size_t kMaxFloorTextBytes = 16 * 1024;
/// The values of a map's column 26 in text order: the elements of a JSON
/// array of numbers, or the member values of an object of numbers (by member
/// name; the names are not used otherwise). Nothing, with an error naming the
/// map, for text that is neither (nested values included), too long or
/// holding a number outside the float range.
std::optional<std::vector<float>> ParseFloorValues(std::string_view text, int32_t mapId = 0);

/// The floors of the battle's map, for sound.
class FloorMap {
 public:
  static constexpr float kDefaultTolerance = 1.8f;
  /// Added to an emitter's height before it is related to the listener.
  static constexpr float kEmitterLift = 0.05f;

  /// The battle start's set-up: clears the boundaries, reads the map's
  /// column 26 (when not empty) and takes column 27 as the tolerance. Without
  /// a row nothing more happens (the tolerance stays); a malformed column 26
  /// is logged and leaves no boundaries.
  void SetUp(const ConfigRow54* map);
  /// Clears the boundaries; the tolerance stays.
  void Clear() {
    boundaries_.clear();
    parsed_.clear();
  }
  void SetTolerance(float tolerance) { tolerance_ = tolerance; }

  /// The number of boundaries not above the height.
  int FloorOf(float height) const;
  /// The emitter's relation to the listener: 0 when their heights (the
  /// emitter's lifted) differ by less than the tolerance, when the line of
  /// sight is clear or on one floor; 1 when the emitter is one floor below,
  /// 2 one floor above, 3 two or more floors apart.
  int Relation(float emitterHeight, float listenerHeight, bool clearLineOfSight) const;

  const std::vector<float>& Boundaries() const { return boundaries_; }
  /// The values of the last column 26 read, in text order.
  const std::vector<float>& ParsedValues() const { return parsed_; }
  float Tolerance() const { return tolerance_; }

 private:
  std::vector<float> boundaries_;
  std::vector<float> parsed_;
  float tolerance_ = kDefaultTolerance;
};

}  // namespace kestrel::config
