#pragma once
// The server's side of the objective mode: the scene prefab the client loads
// holds the map's objective sites, each an area (its box) with an id and a
// name. When a round's play begins the server names the round's active sites
// (652, in their order: the first takes the first label) and gives every site
// its state at the round's start (651, quietly). A device put down inside a
// site makes that site the one holding the device (661) and gives the site the
// placer's state (651, announced); the device put down elsewhere or taken up
// again leaves no site holding it. The match thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerObjectiveSites {
 public:
  /// Sites a round names active: the first ones of the prefab's order.
  static constexpr size_t kActivePerRound = 2;

  struct Site {
    uint32_t id = 0;
    std::string name;
    Point3 min, max;  ///< the site's box in the world
  };
  struct Counts {
    int roundsNamed = 0;  ///< rounds whose active sites were named
    int states = 0;       ///< site states sent (the quiet ones of the round starts among them)
    int announced = 0;    ///< of them, the states of a device put down in a site
    int held = 0;         ///< the site holding the device named (a site, or none once taken up)
    uint32_t lastHolding = 0;  ///< the last site named as holding it; 0 for none
  };

  /// The sites of a prefab file: every object with an objective site and a box collider on it. An
  /// unreadable or malformed file, a site without a box, or a turned or scaled site gives none and says why.
  static std::vector<Site> FromPrefabFile(const std::string& path, std::string& error);

  explicit PeerObjectiveSites(std::vector<Site> sites) : sites_(std::move(sites)) {}

  const std::vector<Site>& Sites() const { return sites_; }
  const Counts& GetCounts() const { return counts_; }
  /// Whether the site holding the device is one of the round's active sites.
  bool HoldsInActiveSite() const;
  /// The site whose box holds the point; 0 for none.
  uint32_t SiteAt(const Point3& at) const;

  /// A round's play begins: its active sites, then every site's state quietly.
  PeerPlayers::Messages RoundPlay();
  /// A device put down at `at` by the player `seat`: inside a site, that site holds it; outside every
  /// site, none does.
  PeerPlayers::Messages DevicePlaced(const Point3& at, uint8_t seat);
  /// The device taken up again: no site holds it.
  PeerPlayers::Messages DeviceTaken();

 private:
  void SendState(PeerPlayers::Messages& out, uint32_t site, uint8_t kind, bool quiet);
  void SendHolding(PeerPlayers::Messages& out, uint32_t site);

  std::vector<Site> sites_;
  Counts counts_;
};

}  // namespace kestrel::peers
