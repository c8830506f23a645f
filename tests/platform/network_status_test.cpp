// Reachability from the interface list and the kernel's route tables, and
// the override a setting uses to force it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/NetworkStatus.h"

using engine::NetworkStatus;
using engine::Reachability;

namespace {

using If = NetworkStatus::Interface;

// The kernel's table starts with this line. On its own it stands for a table without routes.
const char* const kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One /proc/net/route row.
std::string Route4(const std::string& iface, const char* dest, const char* flags) {
  return iface + "\t" + dest + "\t010200C0\t" + flags + "\t0\t0\t0\t00000000\t0\t0\t0\n";
}

// One /proc/net/ipv6_route row.
std::string Route6(const std::string& iface, const char* dest, const char* flags) {
  // Here the address is in plain network order, and flags and interface name come last, unlike the
  // IPv4 rows, where the name is first.
  return std::string(dest) + " 40 00000000000000000000000000000000 00 00000000000000000000000000000000 00000100 " +
         "00000001 00000000 " + flags + " " + iface + "\n";
}

// Classify gets the interfaces and both tables as arguments, so the cases do not depend on this
// machine. The three flags of an interface are up, running and loopback, in that order.
TEST(NetworkStatus, AnInterfaceUpAndRunningWithARouteMakesTheNetworkReachable) {
  const std::vector<If> lanUp = {{"lo", true, true, true}, {"eth0", true, true, false}};
  const std::string defaultRoute = std::string(kRouteHeader) + Route4("eth0", "00000000", "0003");
  const std::string loRoute = std::string(kRouteHeader) + Route4("lo", "0000007F", "0001");
  const std::string linkLocal4 = std::string(kRouteHeader) + Route4("eth0", "0000FEA9", "0001");  // 169.254/16
  // Flag 0200 marks a rejecting route. The up bit is set as well, so being up is not enough.
  const std::string rejected = std::string(kRouteHeader) + Route4("eth0", "00000000", "0201");
  const std::string down = std::string(kRouteHeader) + Route4("eth0", "00000000", "0000");
  const std::string global6 = Route6("eth0", "fd000000000000000000000000000000", "00000001");
  // The third row has the same fd prefix as global6, which does count. Its flags differ: the top
  // bit marks a route to one of the machine's own addresses.
  const std::string onlyLinkLocal6 = Route6("eth0", "fe800000000000000000000000000000", "00000001") +
                                     Route6("eth0", "ff000000000000000000000000000000", "00000001") +
                                     Route6("eth0", "fd000000000000000000000000000002", "80200001");
  // Up but not running, as with an unplugged cable. Its case keeps valid routes in both tables, so
  // only the interface state can make the answer NotReachable.
  const std::vector<If> noCarrier = {{"lo", true, true, true}, {"eth0", true, false, false}};
  const std::vector<If> ifDown = {{"eth0", false, false, false}};
  const std::vector<If> modem = {{"lo", true, true, true}, {"wwan0", true, true, false}};
  // The modem is listed first, so taking the first usable interface would give the wrong answer.
  const std::vector<If> both = {{"wwan0", true, true, false}, {"wlan0", true, true, false}};
  const std::string modemRoute = std::string(kRouteHeader) + Route4("wwan0", "00000000", "0003");
  // Only the modem has a default route here. The wlan0 row is a plain subnet route without a
  // gateway, and it still makes the answer ViaLocalArea.
  const std::string bothRoutes = modemRoute + Route4("wlan0", "0000A8C0", "0001");

  const struct {
    const char* what;
    std::vector<If> interfaces;
    std::string ipv4, ipv6;
    Reachability want;
  } cases[] = {
      {"default route", lanUp, defaultRoute, "", Reachability::ViaLocalArea},
      {"IPv6 only", lanUp, kRouteHeader, global6, Reachability::ViaLocalArea},
      {"no route", lanUp, kRouteHeader, "", Reachability::NotReachable},
      {"loopback only", lanUp, loRoute, "", Reachability::NotReachable},
      {"link-local IPv4 only", lanUp, linkLocal4, "", Reachability::NotReachable},
      {"rejecting route", lanUp, rejected, "", Reachability::NotReachable},
      {"route not up", lanUp, down, "", Reachability::NotReachable},
      {"link-local, multicast and own-address IPv6 only", lanUp, "", onlyLinkLocal6, Reachability::NotReachable},
      {"cable out", noCarrier, defaultRoute, global6, Reachability::NotReachable},
      {"interface down", ifDown, defaultRoute, "", Reachability::NotReachable},
      {"no interfaces", {}, defaultRoute, "", Reachability::NotReachable},
      {"mobile broadband", modem, modemRoute, "", Reachability::ViaCarrierData},
      {"Wi-Fi beats mobile data", both, bothRoutes, "", Reachability::ViaLocalArea},
      {"garbage tables", lanUp, "eth0 zz yy\n\n\t\t\nnot a table", "short line eth0\n", Reachability::NotReachable},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkStatus::Classify(c.interfaces, c.ipv4, c.ipv6), c.want) << c.what;
}

TEST(NetworkStatus, AnOverrideWinsUntilCleared) {
  // Read before any override is set, to compare with at the end. The comparison holds as long as
  // the machine's network does not change in between.
  const Reachability machine = NetworkStatus::Current();  // whatever this machine has
  NetworkStatus::SetOverride(Reachability::NotReachable);
  EXPECT_EQ(NetworkStatus::Current(), Reachability::NotReachable);
  NetworkStatus::SetOverride(Reachability::ViaCarrierData);
  EXPECT_EQ(NetworkStatus::Current(), Reachability::ViaCarrierData);
  // The override is process-wide, so clearing it also keeps it from reaching later tests.
  NetworkStatus::SetOverride(std::nullopt);
  EXPECT_EQ(NetworkStatus::Override(), std::nullopt);
  EXPECT_EQ(NetworkStatus::Current(), machine);
}

}  // namespace
