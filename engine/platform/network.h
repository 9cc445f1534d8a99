#pragma once
// Network reachability: whether the device has any network at all, not whether a given
// server answers. Tests force it either way; a forced "unreachable" also makes every web
// request fail as it would without a network.
#include <optional>

namespace eng {

class Network {
 public:
  static bool reachable();
  // nullopt restores the real reading.
  static void setReachableOverride(std::optional<bool> reachable);
  static std::optional<bool> reachableOverride();
};

// Forces reachability for a scope and restores the previous override after it.
class ScopedNetworkReachability {
 public:
  explicit ScopedNetworkReachability(bool reachable) : previous_(Network::reachableOverride()) {
    Network::setReachableOverride(reachable);
  }
  ~ScopedNetworkReachability() { Network::setReachableOverride(previous_); }
  ScopedNetworkReachability(const ScopedNetworkReachability&) = delete;
  ScopedNetworkReachability& operator=(const ScopedNetworkReachability&) = delete;

 private:
  std::optional<bool> previous_;
};

}  // namespace eng
