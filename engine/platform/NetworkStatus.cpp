#include "engine/platform/NetworkStatus.h"

#include <ifaddrs.h>
#include <net/if.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace engine {
namespace {

// Route flags of the kernel's tables (linux/route.h, linux/ipv6_route.h).
constexpr uint32_t kRouteUp = 0x0001;
constexpr uint32_t kRouteReject = 0x0200;
constexpr uint32_t kRouteLocal = 0x80000000;  // IPv6: the machine's own address

// `answer` is read and written only while `mutex` is held.
struct OverrideState {
  std::mutex mutex;
  std::optional<Reachability> answer;
};

// A function-local static is built on first use, and thread-safely, so an override can be set even
// during static initialisation.
OverrideState& Forced() {
  static OverrideState s;
  return s;
}

// Accepts 1 to 8 hex digits, which fit 32 bits, and only when the whole text is consumed. On false
// `out` may already hold a partial value: "12x" leaves 0x12.
bool ParseHex(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 8) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// The fields are views into `line` and live no longer than its text. Runs of blanks count as one
// separator, so no field is empty.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

template <class Row>
void ForEachLine(std::string_view text, Row&& row) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    row(line);
    // The last line may lack a newline; without the npos test, end + 1 would wrap to 0 and the
    // loop would never finish.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
}

// Interfaces that carry at least one usable route (up, not rejecting, not
// link-local or multicast only, not the machine's own address).
std::vector<std::string> RoutedInterfaces(std::string_view ipv4, std::string_view ipv6) {
  std::vector<std::string> out;
  // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
  ForEachLine(ipv4, [&](std::string_view line) {
    std::vector<std::string_view> f = Fields(line);
    uint32_t dest = 0, flags = 0;
    if (f.size() < 8 || !ParseHex(f[1], dest) || !ParseHex(f[3], flags)) return;  // the header too
    if (!(flags & kRouteUp) || (flags & kRouteReject)) return;
    uint8_t octets[4];
    std::memcpy(octets, &dest, 4);  // the table prints the address's bytes as a host-order number
    if (octets[0] == 169 && octets[1] == 254) return;  // link-local
    if (octets[0] >= 224 && octets[0] <= 239) return;  // multicast
    // A name is added once per usable route, so duplicates occur; Classify only searches the list.
    out.emplace_back(f[0]);
  });
  // dest plen src plen nexthop metric refcnt use flags iface
  ForEachLine(ipv6, [&](std::string_view line) {
    std::vector<std::string_view> f = Fields(line);
    uint32_t flags = 0;
    // The address is 32 hex digits without colons, too long for ParseHex as a whole, so only its
    // leading digits are examined below.
    if (f.size() < 10 || f[0].size() != 32 || !ParseHex(f[8], flags)) return;
    if (!(flags & kRouteUp) || (flags & (kRouteReject | kRouteLocal))) return;
    std::string_view dest = f[0];
    if (dest.substr(0, 2) == "ff") return;  // multicast
    uint32_t first = 0;
    // The mask keeps the top 10 bits (fe80::/10): febf gives fe80 and is skipped, fec0 stays fec0
    // and passes.
    if (!ParseHex(dest.substr(0, 4), first) || (first & 0xffc0) == 0xfe80) return;  // link-local
    out.emplace_back(f[9]);
  });
  return out;
}

bool IsCarrierName(std::string_view name) {
  for (std::string_view prefix : {"wwan", "wwp", "rmnet", "ccmni"})
    if (name.substr(0, prefix.size()) == prefix) return true;
  return false;
}

#ifdef __EMSCRIPTEN__
// The browser's answer (a page sees no interfaces): 0 offline (navigator.onLine
// is false), 1 a cellular connection (the Network Information API, where the
// browser has it: Chrome on Android), 2 another network.
EM_JS(int, JsReachability, (), {
  if (typeof navigator === "undefined" || navigator.onLine === undefined) return 2;
  if (!navigator.onLine) return 0;
  const c = navigator.connection;
  return c && c.type === "cellular" ? 1 : 2;
});
#else
std::string ReadProcFile(const char* path) {
  // Files under /proc report no size: read until the end.
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<NetworkStatus::Interface> ListInterfaces() {
  std::vector<NetworkStatus::Interface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& i) { return i.name == a->ifa_name; });
    if (it == out.end()) it = out.insert(out.end(), NetworkStatus::Interface{a->ifa_name});
    it->up |= (a->ifa_flags & IFF_UP) != 0;
    it->running |= (a->ifa_flags & IFF_RUNNING) != 0;
    it->loopback |= (a->ifa_flags & IFF_LOOPBACK) != 0;
  }
  freeifaddrs(list);
  return out;
}
#endif

}  // namespace

Reachability NetworkStatus::Classify(const std::vector<Interface>& interfaces, std::string_view ipv4Routes,
                                     std::string_view ipv6Routes) {
  const std::vector<std::string> routed = RoutedInterfaces(ipv4Routes, ipv6Routes);
  // Both flags are gathered over the whole list before deciding, so the order of the interfaces
  // does not matter.
  bool lan = false, carrier = false;
  for (const Interface& i : interfaces) {
    if (!i.up || !i.running || i.loopback) continue;
    if (std::find(routed.begin(), routed.end(), i.name) == routed.end()) continue;
    (IsCarrierName(i.name) ? carrier : lan) = true;
  }
  if (lan) return Reachability::ViaLocalArea;
  return carrier ? Reachability::ViaCarrierData : Reachability::NotReachable;
}

Reachability NetworkStatus::Current() {
  if (std::optional<Reachability> forced = Override()) return *forced;
#ifdef __EMSCRIPTEN__
  switch (JsReachability()) {
    case 0: return Reachability::NotReachable;
    case 1: return Reachability::ViaCarrierData;
    default: return Reachability::ViaLocalArea;
  }
#else
  return Classify(ListInterfaces(), ReadProcFile("/proc/net/route"), ReadProcFile("/proc/net/ipv6_route"));
#endif
}

void NetworkStatus::SetOverride(std::optional<Reachability> answer) {
  std::lock_guard<std::mutex> lock(Forced().mutex);
  Forced().answer = answer;
}

std::optional<Reachability> NetworkStatus::Override() {
  std::lock_guard<std::mutex> lock(Forced().mutex);
  return Forced().answer;
}

}  // namespace engine
