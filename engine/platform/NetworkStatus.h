// NetworkStatus: whether the internet is reachable, and through what kind of
// network. Reachable means the machine has a network interface, other than
// the loopback, that is up and running and carries a route (an IPv4 or IPv6
// route through it that is not link-local or multicast only). Mobile
// broadband interfaces (wwan*, wwp*, rmnet*, ccmni*) count as carrier data;
// every other as a local area network, which wins when both are there. It is
// a quick local check, asked again on every call: nothing is sent anywhere.
// In the browser a page sees no interfaces: offline when the browser says so
// (navigator.onLine), carrier data when its connection is cellular (where the
// browser tells), else a local area network.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

class NetworkStatus {
 public:
  // The override when one is set, else what the machine reports now (Linux:
  // getifaddrs and /proc/net/route, /proc/net/ipv6_route).
  static Reachability Current();
  // Forces the answer (a setting turns the network off; tests pick one);
  // nullopt returns to asking the machine.
  static void SetOverride(std::optional<Reachability> answer);
  static std::optional<Reachability> Override();

  // One network interface as getifaddrs lists it (flags merged over its addresses).
  struct Interface {
    std::string name;
    bool up = false;        // IFF_UP
    bool running = false;   // IFF_RUNNING: the link has a carrier
    bool loopback = false;  // IFF_LOOPBACK
  };
  // The decision itself, from the interfaces and the text of the two route
  // tables (the /proc/net/route and /proc/net/ipv6_route formats; either may
  // be empty). Rows that do not parse are skipped.
  static Reachability Classify(const std::vector<Interface>& interfaces, std::string_view ipv4Routes,
                               std::string_view ipv6Routes);
};

}  // namespace engine
