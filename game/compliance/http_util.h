#pragma once
// Client of a cloud API gateway's identity-validation and IP-lookup services. Each request
// is signed with HMAC-SHA256 over selected headers and the form parameters. The gateway's
// hosts, app key and app secret are settings ("gateway.*"); the key and secret never reach
// the log. The game carries this client but no screen calls it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace eng {
class WebRequest;
class Settings;
}  // namespace eng

struct BaseResponse {
  int code = 0;
  std::string msg;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"code", &BaseResponse::code}, std::pair{"msg", &BaseResponse::msg}};
  }
};

struct IpAddressData {
  std::string country, country_id, area, region, region_id, city, city_id, ip, long_ip, isp;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"country", &IpAddressData::country},
                      std::pair{"country_id", &IpAddressData::country_id},
                      std::pair{"area", &IpAddressData::area},
                      std::pair{"region", &IpAddressData::region},
                      std::pair{"region_id", &IpAddressData::region_id},
                      std::pair{"city", &IpAddressData::city},
                      std::pair{"city_id", &IpAddressData::city_id},
                      std::pair{"ip", &IpAddressData::ip},
                      std::pair{"long_ip", &IpAddressData::long_ip},
                      std::pair{"isp", &IpAddressData::isp}};
  }
};

struct IpAddressResponse {
  int code = 0;
  std::string msg;
  IpAddressData data;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"code", &IpAddressResponse::code},
                      std::pair{"msg", &IpAddressResponse::msg},
                      std::pair{"data", &IpAddressResponse::data}};
  }
};

class HttpUtil : public eng::Component {
 public:
  // Form parameters in insertion order.
  using Params = std::vector<std::pair<std::string, std::string>>;
  using Reply = std::function<void(const std::optional<std::string>& body)>;

  static constexpr const char* pathShing = "/idcard/validate";
  static constexpr const char* pathIP = "/ip/address-query";
  static constexpr const char* method = "POST";
  static constexpr double kTimeoutSeconds = 4;

  // From settings when the component wakes; tests may set them directly.
  std::string hostShiming;
  std::string hostIP;
  std::string appKey;
  std::string appSecret;

  HttpUtil() { setHooks(0); }
  void awake() override;
  void configure(const eng::Settings& settings);

  // The component of the running engine, created (with its persistent object) when missing.
  static HttpUtil* Instance();

  // True exactly when the gateway confirmed the pair with a non-empty body.
  void idcardValidate(std::string idcardNo, std::string idCardName,
                      std::function<void(bool)> callback);
  void ipAddress(std::string ip, std::function<void(const std::optional<IpAddressData>&)> callback);
  // Starts doPost as a routine on this component. The reply is the body of a reply whose
  // code is 200, or none.
  void post(std::string host, std::string path, Params param, Reply callback);
  eng::Routine doPost(std::string host, std::string path, Params param, Reply callback);

  // The signed request for the given moment and nonce: body, headers in order, time-out.
  std::shared_ptr<eng::WebRequest> buildRequest(const std::string& host, const std::string& path,
                                                const Params& param, int64_t timestampMillis,
                                                const std::string& nonce) const;
  // The ten lines signed for a request (see buildRequest).
  static std::string stringToSign(const std::string& accept, const std::string& contentType,
                                  int64_t timestampMillis, const std::string& key,
                                  const std::string& nonce, const std::string& path,
                                  const Params& param);

  // Base64 HMAC-SHA256 of the text keyed with the app secret.
  std::string HmacSHA256(const std::string& signContent) const;
  // Milliseconds from 1970-01-01 00:00 to now, both on the local clock.
  static int64_t GetCurrentTimeInMills();
  // The pairs sorted by key, by byte (code point) order; equal keys keep their order.
  static Params Dictionaryorder(Params param);
  // "k1=v1&k2=v2" in the given order, nothing escaped.
  static std::string dictionaryToStr(const Params& param);

 private:
  // The text with the key, the secret and the given values masked, for the log.
  std::string redacted(std::string text, const Params& param) const;
  static eng::Ref<HttpUtil> instance_;
};
