/*
 * Ten text members paired with a compile-time table of key names and member pointers, so generic
 * JSON code can walk the record without naming its fields.
 */
#pragma once
// Where the verification server's IP lookup places the player.
#include <string>
#include <tuple>
#include <utility>

struct ResponseIPInfo {
  std::string ip;
  std::string long_ip;
  std::string isp;
  std::string area;
  std::string region_id;
  std::string region;
  std::string city_id;
  std::string city;
  std::string country_id;
  std::string country;

  // The first half of each pair is the JSON key; a member missing from this tuple is invisible to
  // code that walks it.
  static constexpr auto jsonFields() {
    using R = ResponseIPInfo;
    return std::tuple{std::pair{"ip", &R::ip},
                      std::pair{"long_ip", &R::long_ip},
                      std::pair{"isp", &R::isp},
                      std::pair{"area", &R::area},
                      std::pair{"region_id", &R::region_id},
                      std::pair{"region", &R::region},
                      std::pair{"city_id", &R::city_id},
                      std::pair{"city", &R::city},
                      std::pair{"country_id", &R::country_id},
                      std::pair{"country", &R::country}};
  }
};
