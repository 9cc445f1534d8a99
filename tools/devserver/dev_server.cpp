/*
 * Serves the game's configuration file, two encrypted verification endpoints, two signed gateway
 * endpoints and two placeholder pages from a single httplib server. Each handler first calls
 * applyFaults, which can delay the request or answer it outright, and goes on only if no answer
 * was made. The verification routes then decrypt the body, check its fields and encrypt a JSON
 * reply, while the gateway routes parse a form, verify its signature and reply in plain JSON.
 * Handlers run on httplib's worker threads: they only read the options and the cipher key, and the
 * set of used nonces is guarded by a mutex. Call bind() before run().
 */
#include "tools/devserver/dev_server.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/hmac.h"
#include "engine/crypto/md5.h"
#include "engine/platform/guarded_read.h"
#include "game/compliance/id_card.h"
#include "game/compliance/utf16_order.h"

namespace devserver {
namespace {

using Json = nlohmann::ordered_json;
namespace crypto = eng::crypto;

// Handlers find their entries in the delay, failure and garble options by req.path, so a key there
// must be spelled exactly like the route.
constexpr const char* kConfigPath = "/quillmarsh/remote/1_0_1/android";
constexpr const char* kIdCheckPath = "/id/checktcp";
constexpr const char* kIpCheckPath = "/ip/checktcp";
constexpr const char* kGatewayIdPath = "/idcard/validate";
constexpr const char* kGatewayIpPath = "/ip/address-query";

// Strips only four ASCII characters, none of which can occur inside a multi-byte UTF-8 sequence,
// so Chinese names are never cut in the middle of a character.
std::string trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// readInputFile returns an error object on failure, so a true result here means that nothing
// usable was read.
std::optional<std::string> readFile(const std::filesystem::path& p) {
  std::string text;
  if (eng::readInputFile(p, eng::InputKind::RemoteCache, text)) return std::nullopt;
  return text;
}

// An id outside the table still gets a name, 未知, so a reply can be built for whatever city id was
// configured. The static table is built once, on first use, and initialising it is thread-safe.
std::string cityName(const std::string& id) {
  static const std::map<std::string, std::string> names = {
      {"110000", "北京"}, {"310000", "上海"}, {"440100", "广州"}, {"440300", "深圳"}};
  auto it = names.find(id);
  return it == names.end() ? "未知" : it->second;
}

std::string longIp(const std::string& ip) {
  in_addr a{};
  if (inet_pton(AF_INET, ip.c_str(), &a) != 1) return "0";
  return std::to_string(ntohl(a.s_addr));
}

// "a=1&b=2" without percent-decoding: the gateway client sends raw UTF-8.
std::vector<std::pair<std::string, std::string>> parseForm(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  // For "a=1&b=2" the first pass takes "a=1" and moves pos to 4, and the second finds no "&" and
  // ends the loop. A trailing "&" leaves pos equal to the size, where substr is still valid, and
  // adds a pair of empty strings. An empty body adds nothing.
  while (pos <= body.size() && !body.empty()) {
    size_t amp = body.find('&', pos);
    std::string pair = body.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    // Only the first "=" splits, so "k=a=b" gives the value "a=b".
    size_t eq = pair.find('=');
    if (eq == std::string::npos) {
      out.emplace_back(pair, "");
    } else {
      out.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return out;
}

}  // namespace

// The certificate alone decides between HTTPS and HTTP, so callers must make sure a key comes with
// it.
static std::unique_ptr<httplib::Server> makeServer(const Options& opt) {
  if (opt.tlsCert.empty()) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(opt.tlsCert.c_str(), opt.tlsKey.c_str());
}

// Members are initialised in declaration order: makeServer reads opt, and http refers to what
// owned holds, so these three must keep their order. The route handlers capture this, so the
// object must not move; Server keeps it behind a unique_ptr.
struct Server::Impl {
  Options opt;
  std::unique_ptr<httplib::Server> owned;
  httplib::Server& http;
  std::string cipherKey;  // MD5 of the passphrase
  std::mutex nonceMutex;
  // Nonces of requests whose signature matched, kept for the server's lifetime. Access them only
  // with nonceMutex held.
  std::set<std::string> nonces;

  explicit Impl(Options o) : opt(std::move(o)), owned(makeServer(opt)), http(*owned) {
    cipherKey = crypto::md5(opt.cipherPassphrase);
    routes();
  }

  // Undoes the two layers from the outside in: Base64 first, then AES-128-CBC with PKCS#7 padding.
  // Text that is no Base64 is refused before the cipher is tried.
  std::optional<std::string> decrypt(const std::string& body) const {
    auto bytes = crypto::base64Decode(body);
    if (!bytes) return std::nullopt;
    return crypto::aes128CbcDecrypt(cipherKey, opt.cipherIv, *bytes, crypto::Padding::Pkcs7);
  }

  // The reply as the game expects it: Base64 ciphertext inside a JSON string.
  std::string encryptedReply(const Json& record) const {
    auto c =
        crypto::aes128CbcEncrypt(cipherKey, opt.cipherIv, record.dump(), crypto::Padding::Pkcs7);
    // Base64 uses no character that JSON has to escape, so quotes added by hand give a valid JSON
    // string. If encryption fails, the reply is an empty JSON string.
    return "\"" + crypto::base64Encode(c.value_or("")) + "\"";
  }

  // Delay and forced failure shared by every route; true when the answer is already made.
  bool applyFaults(const httplib::Request& req, httplib::Response& res) const {
    // The general and the per-route delay add up: 200 ms for all and 300 ms for this path make 500
    // ms. The wait comes first, so forced failures and garbled replies are delayed too.
    int delay = opt.delayMs;
    if (auto it = opt.routeDelayMs.find(req.path); it != opt.routeDelayMs.end())
      delay += it->second;
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // Tested before the garbled routes, so a path listed in both gets the forced status.
    if (auto it = opt.routeFailStatus.find(req.path); it != opt.routeFailStatus.end()) {
      res.status = it->second;
      res.set_content("forced failure", "text/plain; charset=utf-8");
      eng::logInfo("{} {} -> forced HTTP {}", req.method, req.path, it->second);
      return true;
    }
    // The text is still a valid JSON string, so a client gets through JSON parsing and fails only
    // when it decodes the content.
    if (opt.garbledRoutes.count(req.path)) {
      res.set_content("\"this is not a ciphertext\"", "application/json; charset=utf-8");
      eng::logInfo("{} {} -> garbled reply", req.method, req.path);
      return true;
    }
    return false;
  }

  // The decrypted verification body as a record with exactly the expected fields in order;
  // otherwise the reason it is not.
  std::optional<Json> readVerificationBody(const std::string& plain,
                                           const std::vector<std::string>& fields,
                                           std::string& why) const {
    Json j;
    if (eng::parseJson(plain, "body", j)) {
      why = "body is not JSON";
      return std::nullopt;
    }
    if (!j.is_object()) {
      why = "body is not a JSON object";
      return std::nullopt;
    }
    // Presence comes first because j[...] on a mutable object inserts null for an absent key,
    // which would also change the dump compared below. Callers must list pkg, channel and version,
    // since the next check reads them.
    for (const auto& f : fields) {
      if (!j.contains(f)) {
        why = "missing field " + f;
        return std::nullopt;
      }
    }
    if (!j["pkg"].is_string() || j["channel"] != "vexmoor" || j["version"] != 1) {
      why = "pkg, channel or version is wrong";
      return std::nullopt;
    }
    // The key list catches extra or reordered fields, and the dump catches spacing, repeated keys
    // and different escapes: {"version": 1} is written back without the space and no longer equals
    // the input. This needs ordered_json, which keeps keys in the order they were parsed.
    if (opt.strictBodies) {
      std::vector<std::string> keys;
      for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
      if (keys != fields || j.dump() != plain) {
        why = "fields not in the expected order or form";
        return std::nullopt;
      }
    }
    return j;
  }

  // The plaintext of a verification body, or a 400 answer already set.
  std::optional<std::string> decryptOrRefuse(const httplib::Request& req, httplib::Response& res) {
    // This refusal is plain text with an HTTP error. Once a body decrypts, later complaints travel
    // inside an encrypted reply as its code field.
    auto plain = decrypt(req.body);
    if (!plain) {
      res.status = 400;
      res.set_content("undecryptable body", "text/plain; charset=utf-8");
      eng::logInfo("POST {} -> HTTP 400 undecryptable body", req.path);
    }
    return plain;
  }

  void onIdCheck(const httplib::Request& req, httplib::Response& res) {
    if (applyFaults(req, res)) return;
    auto plain = decryptOrRefuse(req, res);
    if (!plain) return;
    std::string why;
    auto body = readVerificationBody(*plain, {"pkg", "channel", "version", "idCard", "name"}, why);
    Json reply;
    // An empty why at this point means the body was read but a field has the wrong type. The type
    // tests must come before the conversions to std::string below, which throw on any other JSON
    // type.
    if (!body || !(*body)["idCard"].is_string() || !(*body)["name"].is_string()) {
      if (why.empty()) why = "idCard and name must be strings";
      reply = {{"msg", "bad request: " + why}, {"code", 400}, {"data", ""}};
    } else {
      std::string id = (*body)["idCard"];
      std::string name = (*body)["name"];
      bool ok = IdCardNumber::isValid(id) && !trim(name).empty();
      reply = ok ? Json{{"msg", "认证成功"}, {"code", 200}, {"data", ""}}
                 : Json{{"msg", "身份信息不匹配"}, {"code", 91001}, {"data", ""}};
      // Placed in the well-formed branch, so a steered code replaces both verdicts while a
      // malformed body still gets code 400.
      if (opt.idReplyCode != 0)
        reply = {{"msg", "steered"}, {"code", opt.idReplyCode}, {"data", ""}};
    }
    // Neither the number nor the name is logged.
    eng::logInfo("POST {} -> code {}", req.path, reply["code"].get<int>());
    res.set_content(encryptedReply(reply), "application/json; charset=utf-8");
  }

  void onIpCheck(const httplib::Request& req, httplib::Response& res) {
    if (applyFaults(req, res)) return;
    auto plain = decryptOrRefuse(req, res);
    if (!plain) return;
    std::string why;
    auto body = readVerificationBody(*plain, {"pkg", "channel", "version"}, why);
    Json reply;
    if (!body) {
      reply = {{"msg", "bad request: " + why}, {"code", 400}, {"data", nullptr}};
    } else {
      const std::string& ip = req.remote_addr;
      // The place comes from the configured city id, not from the address, and that id stands for
      // both region and city. The address is the connecting peer's own.
      reply = {{"msg", "ok"},
               {"code", 200},
               {"data",
                {{"ip", ip},
                 {"long_ip", longIp(ip)},
                 {"isp", "本地回环"},
                 {"area", ""},
                 {"region_id", opt.cityId},
                 {"region", cityName(opt.cityId)},
                 {"city_id", opt.cityId},
                 {"city", cityName(opt.cityId)},
                 {"country_id", "CN"},
                 {"country", "中国"}}}};
    }
    eng::logInfo("POST {} -> code {}", req.path, reply["code"].get<int>());
    res.set_content(encryptedReply(reply), "application/json; charset=utf-8");
  }

  // The gateway's check of a signed request; empty when it passes, else the error message.
  std::string verifySignature(const httplib::Request& req,
                              const std::vector<std::pair<std::string, std::string>>& params) {
    // httplib matches header names regardless of case, so the mixed spellings below are
    // equivalent. An absent header reads as an empty string.
    auto header = [&](const char* name) { return req.get_header_value(name); };
    if (header("x-ca-key") != opt.gatewayKey) return "Invalid AppKey";
    if (header("x-ca-signature-method") != "HmacSHA256") return "Invalid Signature Method";
    std::string nonce = header("x-ca-nonce");
    if (nonce.empty()) return "Invalid Nonce";
    std::string timestamp = header("X-Ca-Timestamp");
    // all_of is true for an empty range, so the empty timestamp needs its own test.
    if (timestamp.empty() || !std::all_of(timestamp.begin(), timestamp.end(),
                                          [](char c) { return c >= '0' && c <= '9'; }))
      return "Invalid Timestamp";

    // Builds the text to sign. An absent header still contributes its line break, so the other
    // values keep their positions.
    std::string s = req.method + "\n" + header("Accept") + "\n" + header("Content-MD5") + "\n" +
                    header("Content-Type") + "\n" + header("Date") + "\n";
    // The signed headers, by name in ordinal order, as "name:value" lines.
    std::vector<std::string> names;
    std::string list = header("X-Ca-Signature-Headers");
    for (size_t pos = 0; pos <= list.size();) {
      size_t comma = list.find(',', pos);
      std::string n =
          trim(list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
      // Drops the empty entries that doubled or trailing commas leave behind.
      if (!n.empty()) names.push_back(n);
      if (comma == std::string::npos) break;
      pos = comma + 1;
    }
    std::sort(names.begin(), names.end());
    for (const auto& n : names) s += n + ":" + req.get_header_value(n.c_str()) + "\n";
    // Sorts a copy, as params is the caller's. The stable sort keeps parameters of the same name
    // in body order, so repeats have one defined signed text.
    auto sorted = params;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return utf16_order::less(a.first, b.first);
    });
    // The "?" is signed even when no parameter follows it.
    s += req.path + "?";
    // A body "name=b&idCardNo=a" is signed as "idCardNo=a&name=b" after the "?". A parameter sent
    // without "=" is signed with one.
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i) s += "&";
      s += sorted[i].first + "=" + sorted[i].second;
    }
    std::string want = crypto::base64Encode(crypto::hmacSha256(opt.gatewaySecret, s));
    if (header("x-ca-signature") != want) return "Invalid Signature";
    {
      std::lock_guard lock(nonceMutex);
      // Recorded only after the signature matched, so a refused request does not use up its nonce.
      // The insert tests and records in one step under the lock, so of two simultaneous requests
      // with the same nonce only one passes.
      if (!nonces.insert(nonce).second) return "Nonce Used";
    }
    return {};
  }

  void onGateway(const httplib::Request& req, httplib::Response& res) {
    if (applyFaults(req, res)) return;
    auto params = parseForm(req.body);
    if (std::string error = verifySignature(req, params); !error.empty()) {
      res.status = 400;
      res.set_header("X-Ca-Error-Message", error);
      res.set_content("", "text/plain");
      eng::logInfo("POST {} -> HTTP 400 {}", req.path, error);
      return;
    }
    // Returns the first match. A missing parameter gives nullopt and leads to code 400, while an
    // empty name counts as present and leads to 201.
    auto param = [&](const char* name) -> std::optional<std::string> {
      for (const auto& [k, v] : params)
        if (k == name) return v;
      return std::nullopt;
    };
    Json reply;
    if (req.path == kGatewayIdPath) {
      auto id = param("idCardNo");
      auto name = param("name");
      if (!id || !name) {
        reply = {{"code", 400}, {"msg", "参数错误"}};
      } else if (IdCardNumber::isValid(*id) && !trim(*name).empty()) {
        reply = {{"code", 200}, {"msg", "一致"}};
      } else {
        reply = {{"code", 201}, {"msg", "不一致"}};
      }
    } else {
      // Looks at the address in the form, unlike onIpCheck, which reports the peer's. Text that is
      // no IPv4 address is echoed with long_ip "0".
      auto ip = param("ip");
      if (!ip) {
        reply = {{"code", 400}, {"msg", "参数错误"}};
      } else {
        reply = {{"code", 200},
                 {"msg", "success"},
                 {"data",
                  {{"country", "中国"},
                   {"country_id", "CN"},
                   {"area", ""},
                   {"region", cityName(opt.cityId)},
                   {"region_id", opt.cityId},
                   {"city", cityName(opt.cityId)},
                   {"city_id", opt.cityId},
                   {"ip", *ip},
                   {"long_ip", longIp(*ip)},
                   {"isp", "本地回环"}}}};
      }
    }
    eng::logInfo("POST {} -> code {}", req.path, reply["code"].get<int>());
    res.set_content(reply.dump(), "application/json; charset=utf-8");
  }

  // The file with the ad switches on; a file that is no JSON object is served as it is.
  std::string withAdsOn(const std::string& text) {
    Json j;
    if (auto err = eng::parseJson(text, opt.configFile.string(), j)) {
      eng::logError("--ads-on: {}; served unchanged", err->message());
      return text;
    }
    if (!j.is_object()) {
      eng::logError("--ads-on: {} holds no JSON object; served unchanged", opt.configFile.string());
      return text;
    }
    // Assignment overwrites a key or appends it, and the other keys keep their order. The dump
    // reformats the whole file, so its bytes differ from those on disk.
    for (const char* key : {"is_interstitial_open", "is_banner_open", "is_rewardvideo_open"})
      j[key] = 1;
    return j.dump(2);
  }

  void routes() {
    http.Get(kConfigPath, [this](const httplib::Request& req, httplib::Response& res) {
      if (applyFaults(req, res)) return;
      auto text = readFile(opt.configFile);
      if (!text) {
        res.status = 404;
        res.set_content("no configuration file", "text/plain; charset=utf-8");
        eng::logError("GET {} -> 404: cannot read {}", req.path, opt.configFile.string());
        return;
      }
      if (opt.adsOn) text = withAdsOn(*text);
      res.set_content(*text, "application/json; charset=utf-8");
      eng::logInfo("GET {} -> 200 ({} bytes)", req.path, text->size());
    });
    http.Post(kIdCheckPath,
              [this](const httplib::Request& q, httplib::Response& r) { onIdCheck(q, r); });
    http.Post(kIpCheckPath,
              [this](const httplib::Request& q, httplib::Response& r) { onIpCheck(q, r); });
    http.Post(kGatewayIdPath,
              [this](const httplib::Request& q, httplib::Response& r) { onGateway(q, r); });
    http.Post(kGatewayIpPath,
              [this](const httplib::Request& q, httplib::Response& r) { onGateway(q, r); });
    auto page = [this](const char* title) {
      // This handler outlives routes(), so it copies title. The copied pointer stays valid because
      // string literals are passed.
      return [this, title](const httplib::Request& req, httplib::Response& res) {
        if (applyFaults(req, res)) return;
        res.set_content(std::string("<!doctype html><meta charset=\"utf-8\"><title>") + title +
                            "</title><h1>" + title + "</h1><p>开发服务器的占位页面。</p>",
                        "text/html; charset=utf-8");
      };
    };
    http.Get("/cn/tous.html", page("用户协议"));
    http.Get("/cn/privacy.html", page("隐私政策"));
  }
};

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// Defaulted here, where Impl is a complete type, because unique_ptr needs that to delete it.
Server::~Server() = default;

int Server::bind(int port) {
  // A certificate or key that could not be read leaves the server unusable.
  if (!impl_->http.is_valid()) return -1;
  // bind_to_any_port returns the port it chose, while bind_to_port only reports success, so the
  // requested number is returned in its place.
  if (port == 0) return impl_->http.bind_to_any_port("127.0.0.1");
  return impl_->http.bind_to_port("127.0.0.1", port) ? port : -1;
}

// Blocks the calling thread while serving, so stop() has to come from another thread.
bool Server::run() {
  return impl_->http.listen_after_bind();
}

void Server::stop() {
  impl_->http.stop();
}

}  // namespace devserver
