/*
 * Answers reachability by intersecting two sets: the interfaces that are up and those that a route
 * leaves through. Both are read afresh on each call, so nothing is cached between calls.
 */
#include "engine/services/system_network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cctype>
#include <sstream>

#include "engine/core/file_io.h"

namespace kaiwa {

namespace {

// A failed query gives an empty set, which reachability() turns into NotReachable. An interface
// listed once per address still appears once.
std::set<std::string> upInterfaces() {
  std::set<std::string> names;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return names;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    const unsigned flags = a->ifa_flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
      names.insert(a->ifa_name);
  }
  freeifaddrs(list);
  return names;
}

}  // namespace

std::set<std::string> routedInterfaces(std::string_view ipv4_routes, std::string_view ipv6_routes) {
  std::set<std::string> names;
  // IPv4: a heading line, then "Iface Destination Gateway ..." per route.
  std::istringstream v4{std::string(ipv4_routes)};
  std::string line;
  bool heading = true;
  while (std::getline(v4, line)) {
    if (heading) {
      heading = false;
      continue;
    }
    std::istringstream fields(line);
    std::string name;
    if (fields >> name) names.insert(name);
  }
  // IPv6: ten fields per route, the destination first and the interface last; no heading.
  // Every interface that is up has link-local and multicast routes, which lead nowhere else.
  std::istringstream v6{std::string(ipv6_routes)};
  while (std::getline(v6, line)) {
    std::istringstream fields(line);
    std::string field, destination, last;
    int count = 0;
    while (fields >> field) {
      if (count == 0) destination = field;
      last = field;
      ++count;
    }
    // Destinations are hex digits without colons, so a link-local one starts with "fe80" and a
    // multicast one with "ff".
    const bool local_only = destination.rfind("fe80", 0) == 0 || destination.rfind("ff", 0) == 0;
    if (count == 10 && !local_only) names.insert(last);
  }
  return names;
}

bool urlOnLoopback(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return false;
  std::string_view authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  std::string host;
  // An IPv6 address has colons of its own, so it is cut after the bracket instead of at the port's
  // colon. Without a closing bracket the host ends up empty and the answer is false.
  if (!authority.empty() && authority.front() == '[') {
    host = std::string(authority.substr(0, authority.find(']') + 1));
  } else {
    host = std::string(authority.substr(0, authority.find(':')));
  }
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  if (host.rfind("127.", 0) != 0) return false;
  // A dotted IPv4 address, not a name that merely begins with "127.".
  return host.find_first_not_of("0123456789.") == std::string::npos;
}

Reachability SystemNetwork::reachability() const {
  // A route table that cannot be read counts as empty, so the other one can still decide.
  const std::set<std::string> routed = routedInterfaces(
      readFile("/proc/net/route").value_or(""), readFile("/proc/net/ipv6_route").value_or(""));
  for (const std::string& name : upInterfaces())
    if (routed.count(name)) return Reachability::ViaLocalArea;
  return Reachability::NotReachable;
}

}  // namespace kaiwa
