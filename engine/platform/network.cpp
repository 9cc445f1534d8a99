/*
 * Answers whether the device has a network: an atomic override decides first, and without one each
 * call scans the interfaces afresh.
 */
#include "engine/platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>

namespace eng {
namespace {
// -1 no override, 0 unreachable, 1 reachable. Atomic: the ad SDK's thread may ask.
std::atomic<int> gOverride{-1};

bool anyInterfaceUp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // An interface can be listed without an address, so the pointer is tested before sa_family is
    // read. Loopback is passed over because it can be up with no network.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    if (a->ifa_addr->sa_family == AF_INET) {
      up = true;
    } else if (a->ifa_addr->sa_family == AF_INET6) {
      // A link-local address alone reaches no server.
      auto* in6 = reinterpret_cast<sockaddr_in6*>(a->ifa_addr);
      up = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr);
    }
  }
  // The list belongs to the caller, so the loop ends through its condition rather than returning
  // early.
  freeifaddrs(list);
  return up;
}
}  // namespace

bool Network::reachable() {
  int o = gOverride.load();
  if (o >= 0) return o == 1;
  return anyInterfaceUp();
}

void Network::setReachableOverride(std::optional<bool> reachable) {
  gOverride.store(reachable ? (*reachable ? 1 : 0) : -1);
}

std::optional<bool> Network::reachableOverride() {
  int o = gOverride.load();
  if (o < 0) return std::nullopt;
  return o == 1;
}

}  // namespace eng
