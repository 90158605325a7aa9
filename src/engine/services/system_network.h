#pragma once
// Reachability asked of the system: the device is reachable through a local network when some
// interface other than loopback is up and running and a route leaves through it (IPv4 or
// IPv6). That is what a phone's reachability tells too: a way out exists, not that a given
// server answers. Desktops have no carrier data, so the answer is never ViaCarrier.

#include <set>
#include <string>
#include <string_view>

#include "engine/services/services.h"

namespace kaiwa {

// Interfaces named in the route tables' texts (/proc/net/route, /proc/net/ipv6_route).
std::set<std::string> routedInterfaces(std::string_view ipv4_routes, std::string_view ipv6_routes);

// True when the URL's host is this machine (localhost, 127.x.x.x, [::1]): fetching from it
// needs no network.
bool urlOnLoopback(std::string_view url);

class SystemNetwork : public Network {
 public:
  Reachability reachability() const override;
};

}  // namespace kaiwa
