/*
 * Sends signed form posts to a gateway and reports the answer through a callback. idcardValidate
 * and ipAddress build the parameters and go through post, whose routine builds the signed request,
 * sends it, waits, and passes on the body or none. The signature holds only if stringToSign and
 * the headers of buildRequest carry the same values, so the two change together. Hosts and
 * credentials are read when the component wakes.
 */
#include "game/compliance/http_util.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/guid.h"
#include "engine/crypto/hmac.h"
#include "engine/platform/clock.h"
#include "engine/platform/json_record.h"
#include "engine/platform/settings.h"
#include "engine/platform/web_module.h"
#include "game/compliance/utf16_order.h"

namespace {
constexpr const char* kAccept = "application/json; charset=utf-8";
constexpr const char* kContentType = "application/x-www-form-urlencoded; charset=UTF-8";
constexpr const char* kSignatureMethod = "HmacSHA256";
// Names the four header lines that stringToSign writes; a header added there needs its name here
// and its value in buildRequest.
constexpr const char* kSignatureHeaders =
    "x-ca-key,x-ca-signature-method,X-Ca-Timestamp,x-ca-nonce";
}  // namespace

eng::Ref<HttpUtil> HttpUtil::instance_;

HttpUtil* HttpUtil::Instance() {
  eng::Engine* engine = eng::Engine::current();
  if (!engine) return nullptr;
  HttpUtil* h = instance_.get();
  // The cached component may be gone or belong to an engine that has since been replaced; in both
  // cases a new one is made.
  if (h && &h->engine() == engine) return h;
  eng::GameObject* obj = engine->createObject("HttpUtil");
  obj->dontDestroyOnLoad();
  h = obj->addComponent<HttpUtil>();
  instance_.reset(h);
  return h;
}

void HttpUtil::awake() {
  configure(engine().settings());
}

void HttpUtil::configure(const eng::Settings& settings) {
  hostShiming = settings.getString("gateway.idcard_host");
  hostIP = settings.getString("gateway.ip_host");
  appKey = settings.getString("gateway.app_key");
  appSecret = settings.getString("gateway.app_secret");
}

int64_t HttpUtil::GetCurrentTimeInMills() {
  return eng::Clock::localMillisSince1970();
}

HttpUtil::Params HttpUtil::Dictionaryorder(Params param) {
  // param is a copy, so the caller's order is untouched: the body keeps name before idCardNo while
  // the signed text has idCardNo first.
  std::stable_sort(param.begin(), param.end(), [](const auto& a, const auto& b) {
    return utf16_order::less(a.first, b.first);
  });
  return param;
}

std::string HttpUtil::dictionaryToStr(const Params& param) {
  std::string s;
  for (const auto& [k, v] : param) {
    if (!s.empty()) s += '&';
    s += k;
    s += '=';
    s += v;
  }
  return s;
}

std::string HttpUtil::HmacSHA256(const std::string& signContent) const {
  return eng::crypto::base64Encode(eng::crypto::hmacSha256(appSecret, signContent));
}

std::string HttpUtil::stringToSign(const std::string& accept, const std::string& contentType,
                                   int64_t timestampMillis, const std::string& key,
                                   const std::string& nonce, const std::string& path,
                                   const Params& param) {
  std::string s;
  s += std::string(method) + "\n";
  s += accept + "\n";
  s += "\n";  // Content-MD5, never sent
  s += contentType + "\n";
  s += "\n";  // Date, never sent
  s += "X-Ca-Timestamp:" + std::to_string(timestampMillis) + "\n";
  s += "x-ca-key:" + key + "\n";
  s += "x-ca-nonce:" + nonce + "\n";
  s += std::string("x-ca-signature-method:") + kSignatureMethod + "\n";
  // The form parameters are signed as if they were a query, sorted, though they travel in the
  // body. With ip=X the line is /ip/address-query?ip=X; it is the last one and ends without a line
  // break.
  s += path + "?" + dictionaryToStr(Dictionaryorder(param));
  return s;
}

std::shared_ptr<eng::WebRequest> HttpUtil::buildRequest(const std::string& host,
                                                        const std::string& path,
                                                        const Params& param,
                                                        int64_t timestampMillis,
                                                        const std::string& nonce) const {
  auto r = eng::WebRequest::post(host + path, dictionaryToStr(param), kTimeoutSeconds);
  // Time and nonce come in as arguments and go into both the signed text and the headers;
  // producing them separately for each could make the two differ.
  std::string signature =
      HmacSHA256(stringToSign(kAccept, kContentType, timestampMillis, appKey, nonce, path, param));
  r->headers = {
      {"HTTPMethod", method},
      {"Accept", kAccept},
      {"Content-Type", kContentType},
      {"X-Ca-Timestamp", std::to_string(timestampMillis)},
      {"x-ca-key", appKey},
      {"x-ca-nonce", nonce},
      {"x-ca-signature-method", kSignatureMethod},
      {"X-Ca-Signature-Headers", kSignatureHeaders},
      {"x-ca-signature", signature},
  };
  return r;
}

std::string HttpUtil::redacted(std::string text, const Params& param) const {
  std::vector<std::string> hidden = {appSecret, appKey};
  for (const auto& [k, v] : param) hidden.push_back(v);
  for (const auto& h : hidden) {
    // An empty value is found at every position: each replacement would add three characters and
    // move on by three, so the loop would not end.
    if (h.empty()) continue;
    // The search goes on behind the mask just written, so a hidden value of * cannot match it
    // again.
    for (size_t pos = text.find(h); pos != std::string::npos; pos = text.find(h, pos + 3))
      text.replace(pos, h.size(), "***");
  }
  return text;
}

void HttpUtil::post(std::string host, std::string path, Params param, Reply callback) {
  startRoutine(doPost(std::move(host), std::move(path), std::move(param), std::move(callback)));
}

// The parameters are taken by value because the routine runs on after post has returned;
// references could dangle after the first wait.
eng::Routine HttpUtil::doPost(std::string host, std::string path, Params param, Reply callback) {
  auto request =
      buildRequest(host, path, param, GetCurrentTimeInMills(), eng::crypto::randomGuid());
  eng::WebModule::of(engine()).send(request);
  // Named, not a temporary: g++ 12 destroys the captures of a lambda temporary in a
  // co_await operand twice.
  auto finished = [request] { return request->done(); };
  co_await eng::waitUntil(finished);

  std::optional<std::string> result;
  if (request->errorKind() != eng::WebErrorKind::None) {
    // Server texts may echo what was signed or sent; the log gets them masked.
    eng::logError("kvt HttpUtil {} 请求失败: {}\n body:{}\n X-Ca-Error-Message:{}", path,
                  redacted(request->errorText(), param), redacted(request->responseBody(), param),
                  redacted(request->responseHeader("X-Ca-Error-Message").value_or(""), param));
  } else {
    BaseResponse base;
    // Arriving is not enough: the body must also parse and carry code 200. code starts at 0, so a
    // body without one is refused.
    if (eng::readRecord(request->responseBody(), base) && base.code == 200) {
      result = request->responseBody();
    } else {
      eng::logError("kvt HttpUtil {} 返回失败: code {}", path, base.code);
    }
  }
  request.reset();
  if (callback) callback(result);
}

void HttpUtil::idcardValidate(std::string idcardNo, std::string idCardName,
                              std::function<void(bool)> callback) {
  Params p = {{"name", std::move(idCardName)}, {"idCardNo", std::move(idcardNo)}};
  post(hostShiming, pathShing, std::move(p), [callback](const std::optional<std::string>& body) {
    // A refusal by the gateway, a time-out and an unreadable reply all give false here; the
    // difference shows just in the log.
    if (callback) callback(body && !body->empty());
  });
}

void HttpUtil::ipAddress(std::string ip,
                         std::function<void(const std::optional<IpAddressData>&)> callback) {
  post(hostIP, pathIP, {{"ip", std::move(ip)}}, [callback](const std::optional<std::string>& body) {
    std::optional<IpAddressData> data;
    IpAddressResponse reply;
    // doPost lets through just bodies with code 200, so reply.code is not tested again; this
    // second reading is for the data. If it fails, the callback gets none.
    if (body && !body->empty() && eng::readRecord(*body, reply)) data = reply.data;
    if (callback) callback(data);
  });
}
