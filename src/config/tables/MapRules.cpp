/*
 * Turns a map's row into display paths and texts, group lookups and a floor model that relates two
 * heights. The group functions share one path: a column set is chosen from room kind and battle
 * mode, its three lists are bound together, and a group number indexes them with bounds checks.
 * Lookups that find nothing end in a fallback text, an empty string or no value. Floor heights
 * arrive as JSON text, are read by a streaming parser and are sorted before a height can be
 * placed, so a FloorMap has to be set up with a map before its floors mean anything.
 */
#include "config/tables/MapRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "config/tables/map_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {

// Holds references rather than copies, so a set must not outlive the map row it was taken from.
struct GroupSet {
  const IntArray& Areas;
  const IntArray& Layout;
  const StringArray& Pictures;
};

GroupSet Columns(const ConfigRow54& map, GroupColumns set) {
  switch (set) {
    case GroupColumns::KindOne:
      return {map.GetGroupAreasA(), map.GetGroupLayoutA(), map.GetGroupPicturesA()};
    case GroupColumns::ModeFour:
      return {map.GetGroupAreaPairsC(), map.GetGroupLayoutC(), map.GetGroupPicturesC()};
    case GroupColumns::Other:
      break;
  }
  // Other lands here, and so would a value outside the three cases, so a set is always returned.
  return {map.GetGroupAreasB(), map.GetGroupLayoutB(), map.GetGroupPicturesB()};
}

// The entry of a list by a group number; nothing past the end or for a negative index.
std::optional<int32_t> EntryAt(const IntArray& list, int64_t index) {
  if (index < 0 || static_cast<uint64_t>(index) >= list.size()) return std::nullopt;
  return list[static_cast<size_t>(index)];
}

// A null lookup gives an empty string, so callers can pass one without checking.
std::string Text(TextLookup textOf, int id) { return textOf ? textOf(id) : std::string(); }

// Reads a JSON object whose member values are numbers, without building a
// document; anything else (a nested value included) stops the parse at once,
// so deep nesting costs nothing.
class FloorObjectReader {
 public:
  using json = nlohmann::json;

  bool null() { return Refuse("a member value is null"); }
  bool boolean(bool) { return Refuse("a member value is a boolean"); }
  bool number_integer(json::number_integer_t v) { return Number(static_cast<double>(v)); }
  bool number_unsigned(json::number_unsigned_t v) { return Number(static_cast<double>(v)); }
  bool number_float(json::number_float_t v, const json::string_t&) { return Number(v); }
  bool string(json::string_t&) { return Refuse("a member value is a string"); }
  bool binary(json::binary_t&) { return Refuse("a member value is binary"); }
  bool start_object(std::size_t) {
    // Depth is 0 or 1, so any container opened inside the first is refused; array_ only picks the
    // wording.
    if (depth_ != 0) return Refuse(array_ ? "an element is an object" : "a member value is an object");
    depth_ = 1;
    return true;
  }
  bool key(json::string_t& name) {
    // The name is kept until its value arrives in the next callback, where Number files it.
    key_ = name;
    return true;
  }
  bool end_object() {
    depth_ = 0;
    return true;
  }
  // A plain array of numbers is read too, in its order.
  bool start_array(std::size_t) {
    if (depth_ != 0) return Refuse(array_ ? "an element is an array" : "a member value is an array");
    depth_ = 1;
    array_ = true;
    return true;
  }
  bool end_array() {
    depth_ = 0;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    // Keeps the parser's own message for malformed text; refusals made by the callbacks store
    // their reason themselves.
    reason_ = e.what();
    return false;
  }

  const std::string& Reason() const { return reason_; }
  /// The array's elements in order, or the object's member values by name
  /// (a repeated name keeps its last value, as an object would).
  std::vector<float> Values() const {
    // Array elements keep their text order, while object values come out in string order of their
    // names, so "10" precedes "2".
    if (array_) return elements_;
    std::vector<float> values;
    values.reserve(values_.size());
    for (const auto& [name, value] : values_) values.push_back(value);
    return values;
  }

 private:
  bool Refuse(const char* why) {
    // Before a container is open the given reason is replaced, so a bare true reports the wrong
    // top-level shape rather than a bad member.
    reason_ = depth_ == 0 ? "the text is not an object or array" : why;
    return false;
  }
  bool Number(double v) {
    if (depth_ == 0) return Refuse("");
    // The range is checked while the value is still a double, because converting one beyond the
    // float range is undefined. 1e39, for example, is finite as a double but is refused here.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
      reason_ = "a value is outside the float range";
      return false;
    }
    if (array_) {
      elements_.push_back(static_cast<float>(v));
    } else {
      values_[key_] = static_cast<float>(v);
    }
    return true;
  }

  int depth_ = 0;
  bool array_ = false;
  std::vector<float> elements_;
  std::string key_;
  std::string reason_;
  std::map<std::string, float> values_;
};

}  // namespace

std::string MapLayoutPath(const ConfigRow54& map) { return kMapLayoutPrefix + map.GetColumn4() + kMapLayoutSuffix; }

std::optional<std::string> MapPicturePath(const ConfigRow54& map, const std::string& picture) {
  if (picture.empty()) return std::nullopt;
  return kMapPicturePrefix + map.GetColumn4() + kMapPathSeparator + picture;
}

std::optional<std::string> MapIconSprite(const ConfigRow54& map) {
  if (map.GetIconName().empty()) return std::nullopt;
  return kMapIconAtlasPrefix + map.GetIconName();
}

std::string MapNameText(const ConfigTable54* maps, int32_t mapId, TextLookup textOf) {
  const ConfigRow54* map = maps ? maps->GetRow(mapId) : nullptr;
  if (!map) {
    Log::ErrorFormat("ConfigTable54: no map {0}", mapId);
    return {};
  }
  return Text(textOf, map->GetColumn3());
}

GroupColumns GroupColumnsFor(int32_t roomKind, int32_t battleMode) {
  // Room kind is tested first, so kind 1 wins even when the battle mode is 4.
  if (roomKind == 1) return GroupColumns::KindOne;
  return battleMode == 4 ? GroupColumns::ModeFour : GroupColumns::Other;
}

int32_t GroupCount(const ConfigRow54& map, GroupColumns set) {
  // Each group takes five layout entries and an incomplete tail is dropped: 12 entries give 2
  // groups.
  return static_cast<int32_t>(Columns(map, set).Layout.size() / 5);
}

std::optional<std::string> GroupPicture(const ConfigRow54& map, GroupColumns set, int32_t group) {
  const StringArray& pictures = Columns(map, set).Pictures;
  // No group shows the first picture; another negative group gives nothing.
  const int64_t index = group == kNoGroup ? 0 : group;
  if (index < 0 || static_cast<uint64_t>(index) >= pictures.size()) return std::nullopt;
  return pictures[static_cast<size_t>(index)];
}

// An absent group or an entry of -1 gives the no-group text, but an area id without a row gives an
// empty name, because AreaName returns that for null.
std::string GroupAreaText(const ConfigRow54* map, GroupColumns set, int32_t group, const ConfigTable53* areas,
                          TextLookup textOf) {
  if (!map || group == kNoGroup) return Text(textOf, kNoGroupAreaTextId);
  const IntArray& list = Columns(*map, set).Areas;
  auto nameOf = [&](int32_t areaId) { return AreaName(areas ? areas->GetRow(areaId) : nullptr, textOf); };
  if (set == GroupColumns::ModeFour) {
    // Areas are stored in pairs here, so group 3 reads entries 6 and 7. The widening to 64 bits
    // keeps the doubling from overflowing for a large group.
    const auto first = EntryAt(list, 2 * static_cast<int64_t>(group));
    const auto second = EntryAt(list, 2 * static_cast<int64_t>(group) + 1);
    // Half a pair is not shown: one missing side replaces the whole text.
    if (!first || !second || *first == -1 || *second == -1) return Text(textOf, kNoGroupAreaTextId);
    return nameOf(*first) + kAreaPairSeparator + nameOf(*second);
  }
  const auto entry = EntryAt(list, group);
  if (!entry || *entry == -1) return Text(textOf, kNoGroupAreaTextId);
  return nameOf(*entry);
}

std::string GroupListText(const ConfigRow54* map, GroupColumns set, int32_t group, const ConfigTable53* areas,
                          TextLookup textOf) {
  // Only the text for no group differs from GroupAreaText, so this test must come before the call.
  if (group == kNoGroup) return Text(textOf, kNoGroupTextId);
  return GroupAreaText(map, set, group, areas, textOf);
}

std::string AreaName(const ConfigRow53* area, TextLookup textOf) {
  if (!area || area->GetNameTextId() == -1) return {};
  return Text(textOf, area->GetNameTextId());
}

std::optional<bool> AreaTagEvent(const ConfigRow53* from, const ConfigRow53* to) {
  if (!from || !to) return std::nullopt;
  const bool wasTagged = from->GetTag() == kAreaEventTag;
  const bool isTagged = to->GetTag() == kAreaEventTag;
  // An event exists only when the tag state changes: true on entering a tagged area, false on
  // leaving one, nothing when moving between two tagged or two untagged areas.
  if (wasTagged == isTagged) return std::nullopt;
  return isTagged;
}

std::optional<std::vector<float>> ParseFloorValues(std::string_view text, int32_t mapId) {
  // The length is checked before parsing, so an oversized text costs no parse.
  if (text.size() > kMaxFloorTextBytes) {
    Log::ErrorFormat("ConfigTable54: the floor heights of map {0} are {1} bytes long (at most {2}); no floors",
                     mapId, text.size(), kMaxFloorTextBytes);
    return std::nullopt;
  }
  FloorObjectReader reader;
  if (!nlohmann::json::sax_parse(text, &reader)) {
    Log::ErrorFormat("ConfigTable54: the floor heights of map {0} are not an object or array of numbers: {1}", mapId,
                     reader.Reason());
    return std::nullopt;
  }
  // An empty object or array is valid and gives an empty list, unlike a refused text, which gives
  // no value.
  return reader.Values();
}

void FloorMap::SetUp(const ConfigRow54* map) {
  // Clearing comes before the null check, so a null map does not keep the previous map's floors.
  Clear();
  if (!map) return;
  const std::string& text = map->GetFloorHeights();
  if (!text.empty()) {
    if (auto parsed = ParseFloorValues(text, map->GetId())) {
      parsed_ = std::move(*parsed);
      boundaries_ = parsed_;
      // FloorOf does a binary search and needs ascending order; parsed_ keeps the order in which
      // the values were read.
      std::sort(boundaries_.begin(), boundaries_.end());
    }
  }
  // The tolerance is taken even when the height text is empty or refused; every height is then on
  // floor 0.
  tolerance_ = map->GetFloorTolerance();
}

int FloorMap::FloorOf(float height) const {
  // The floor is the number of boundaries at or below the height. With boundaries 0, 3 and 6, a
  // height of 2.9 is floor 1, exactly 3 is floor 2 and -1 is floor 0.
  return static_cast<int>(std::upper_bound(boundaries_.begin(), boundaries_.end(), height) - boundaries_.begin());
}

int FloorMap::Relation(float emitterHeight, float listenerHeight, bool clearLineOfSight) const {
  // Only the emitter is lifted, and the lifted height serves both the tolerance test and the floor
  // lookup.
  const float emitter = emitterHeight + kEmitterLift;
  // Either condition counts as the same floor before any boundary is consulted, so two heights
  // just either side of a boundary still give 0.
  if (clearLineOfSight || std::fabs(emitter - listenerHeight) < tolerance_) return 0;
  const int apart = FloorOf(emitter) - FloorOf(listenerHeight);
  if (apart == 0) return 0;
  // The result is 1 for an emitter one floor below the listener, 2 for one floor above and 3 for
  // anything further in either direction. With boundaries 0, 3 and 6 and a small tolerance, a
  // lifted emitter at 2 and a listener at 4 are floors 1 and 2, which gives 1.
  if (apart == -1) return 1;
  if (apart == 1) return 2;
  return 3;
}

}  // namespace kestrel::config
