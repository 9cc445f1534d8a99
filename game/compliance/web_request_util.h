#pragma once
// The two compliance requests to the verification server: JSON bodies encrypted with
// AesUtil, sent raw, and the encrypted replies handed back decrypted. Completions arrive on
// the main thread.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace eng {
class WebRequest;
}

namespace Vexmoor {

struct PostCardInfo {
  std::string pkg;
  std::string channel = "vexmoor";
  int version = 1;
  std::string idCard;
  std::string name;
  static constexpr auto jsonFields() {
    return std::tuple{
        std::pair{"pkg", &PostCardInfo::pkg}, std::pair{"channel", &PostCardInfo::channel},
        std::pair{"version", &PostCardInfo::version}, std::pair{"idCard", &PostCardInfo::idCard},
        std::pair{"name", &PostCardInfo::name}};
  }
};

struct PostIPInfo {
  std::string pkg;
  std::string channel = "vexmoor";
  int version = 1;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"pkg", &PostIPInfo::pkg},
                      std::pair{"channel", &PostIPInfo::channel},
                      std::pair{"version", &PostIPInfo::version}};
  }
};

class WebRequestUtil {
 public:
  // ok is false when no reply came (no request, not sent, transport error); reply is then
  // empty. An ok reply that did not decrypt is passed on as received.
  using Finish = std::function<void(bool ok, const std::string& reply)>;
  using Sent = std::function<void(const std::shared_ptr<eng::WebRequest>& request)>;

  static constexpr double kTimeoutSeconds = 4;
  static constexpr const char* kIdCheckPath = "/id/checktcp";
  static constexpr const char* kIpCheckPath = "/ip/checktcp";

  static void PostShiming(std::string url, std::string idCard, std::string name, Finish onFinish);
  static void PostIP(std::string url, Finish onFinish);
  static void PostJson(std::string url, std::string postData, Finish onFinish);
  // Reports the completed request, or null at once when there is none, its address is
  // empty, or it could not be sent.
  static void SendRequest(std::shared_ptr<eng::WebRequest> request, Sent callback);

  // The record as sent before encryption: fields in order, no white space.
  static std::string serialise(const PostCardInfo& info);
  static std::string serialise(const PostIPInfo& info);
  // The app's package identifier, as the bodies carry it.
  static std::string packageId();
};

}  // namespace Vexmoor
