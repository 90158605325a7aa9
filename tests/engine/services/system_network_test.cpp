// Reachability from the route tables, and which data URLs need no network at all.

#include "engine/services/system_network.h"

#include <gtest/gtest.h>

namespace kaiwa {
namespace {

// Feeds fixed text to two pure functions, so no real network is touched. routedInterfaces takes
// the IPv4 and IPv6 route tables as Linux prints them and returns the names of the interfaces that
// lead somewhere; headers and broken lines add none. urlOnLoopback judges a URL by its host alone.
TEST(SystemNetwork, AnInterfaceCountsWhenARouteLeavesThroughIt) {
  const char* v4 =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
      "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
      "wlan0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
  const char* v6 =
      "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
      "00000000000000000000000000000000 00000100 00000002 00000000 00000001     usb0\n"
      "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
      "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wwan0\n"
      "broken line\n";
  EXPECT_EQ(routedInterfaces(v4, v6), (std::set<std::string>{"eth0", "wlan0", "wwan0"}))
      << "a link-local route alone (usb0) leads nowhere";
  EXPECT_TRUE(routedInterfaces("Iface\tDestination\n", "").empty());
  EXPECT_TRUE(routedInterfaces("", "").empty());
}

TEST(SystemNetwork, LoopbackDataUrlsNeedNoNetwork) {
  // The whole 127 range counts, as do localhost in either case and ::1, whatever port or user name
  // surrounds them. The host must match as a whole: 127.0.0.1.example.org merely begins like a
  // loopback address. Text that is no URL gives false.
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/Velmar/php/dataJson.txt", true},
      {"http://127.1.2.3/x", true},
      {"http://localhost/x", true},
      {"http://LOCALHOST:9/x", true},
      {"http://[::1]:8080/x", true},
      {"http://user@127.0.0.1/x", true},
      {"https://www.example.org/x", false},
      {"http://127.0.0.1.example.org/x", false},
      {"http://192.168.0.2/x", false},
      {"not a url", false},
      {"", false},
  };
  for (const auto& [url, loopback] : cases) EXPECT_EQ(urlOnLoopback(url), loopback) << url;
}

}  // namespace
}  // namespace kaiwa
