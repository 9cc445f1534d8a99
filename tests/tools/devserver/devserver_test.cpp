/*
 * Tests the development server from outside: each test starts it as a child process with chosen
 * options and, where it comes up, sends HTTP requests through the engine's web client and checks
 * the answers and the log. Bodies for the /id and /ip routes are encrypted with the key and IV
 * from the shipped settings, and replies are decrypted the same way. The gateway routes take plain
 * forms with signed headers instead. run() drives one request at a time to its end, so the order
 * of requests in a test is the order the server sees.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/guid.h"
#include "engine/crypto/hmac.h"
#include "engine/crypto/md5.h"
#include "engine/platform/settings.h"
#include "engine/platform/web_request.h"
#include "tests/support/devserver_process.h"

using namespace eng;
using beamhand::test::DevServerProcess;
using Json = nlohmann::ordered_json;

namespace {

// The statics load the settings once, on first use. A load failure counts against whichever test
// asked first.
const Settings& shipped() {
  static Settings s;
  static bool loaded = [] {
    auto err = s.load(Settings::shippedDefaultsPath());
    EXPECT_FALSE(err) << err->message();
    return true;
  }();
  (void)loaded;
  return s;
}

// MD5 gives the 16 bytes that an AES-128 key needs. Padding fills the last block, so "{}" becomes
// 16 bytes and then 24 Base64 characters. The request body has no quotes around it, unlike the
// replies.
std::string encrypt(const std::string& plain) {
  auto key = crypto::md5(shipped().getString("cipher.passphrase"));
  auto c = crypto::aes128CbcEncrypt(key, shipped().getString("cipher.iv"), plain,
                                    crypto::Padding::Pkcs7);
  return crypto::base64Encode(c.value());
}

// The reply body: Base64 ciphertext inside double quotes.
std::optional<Json> decryptReply(const std::string& body) {
  // The size check comes first, since a lone quote would otherwise pass as both the opening and
  // the closing one.
  if (body.size() < 2 || body.front() != '"' || body.back() != '"') return std::nullopt;
  auto bytes = crypto::base64Decode(body.substr(1, body.size() - 2));
  if (!bytes) return std::nullopt;
  auto key = crypto::md5(shipped().getString("cipher.passphrase"));
  auto plain = crypto::aes128CbcDecrypt(key, shipped().getString("cipher.iv"), *bytes,
                                        crypto::Padding::Pkcs7);
  if (!plain) return std::nullopt;
  // Text that decrypts but is not JSON makes parse throw, so std::nullopt means the quotes, the
  // Base64 or the cipher step failed.
  return Json::parse(*plain);
}

// Pumps a client of its own until the request is done or ten seconds have passed. The client goes
// away on return; the shared request keeps the result for the caller.
std::shared_ptr<WebRequest> run(std::shared_ptr<WebRequest> r) {
  WebRequests web;
  EXPECT_TRUE(web.send(r));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->done() && std::chrono::steady_clock::now() < end) {
    web.pump();
    web.wait(10);
  }
  EXPECT_TRUE(r->done());
  return r;
}

std::string cardBody(const std::string& id, const std::string& name) {
  // Json is the ordered variant, so the fields are sent in the order they are set here. The server
  // compares that order, so do not rearrange these lines.
  Json j;
  j["pkg"] = "com.beamhand.game";
  j["channel"] = "vexmoor";
  j["version"] = 1;
  j["idCard"] = id;
  j["name"] = name;
  return j.dump();
}

// The order means something only because Json keeps fields as they arrived; plain nlohmann::json
// would sort them.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> k;
  for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
  return k;
}

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(DevServer, ServesTheRemoteConfigurationFileByteForByte) {
  // With no options the server hands out the game's own remote/config.json.
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  auto r = run(WebRequest::get(server.url("/quillmarsh/remote/1_0_1/android"), 5));
  ASSERT_TRUE(r->succeeded()) << r->errorText();
  EXPECT_EQ(r->responseBody(),
            readAll(std::filesystem::path(BEAMHAND_ASSETS) / "remote/config.json"));
  // Its keys are the record's; a few checked values keep the file honest.
  auto j = nlohmann::json::parse(r->responseBody());
  EXPECT_EQ(j.at("isForceShiming"), 1);
  EXPECT_EQ(j.at("shimingCity"), nlohmann::json::array({"110000"}));

  auto other = std::filesystem::temp_directory_path() / "beamhand-devserver-config.json";
  std::ofstream(other) << "{\"is_banner_open\": 1}";
  DevServerProcess custom({"--config", other.string()});
  ASSERT_TRUE(custom.started()) << custom.error();
  EXPECT_EQ(run(WebRequest::get(custom.url("/quillmarsh/remote/1_0_1/android")))->responseBody(),
            "{\"is_banner_open\": 1}");
  // The file goes while the server is still running. The 404 that follows shows that it is read
  // for each request, not kept from the start.
  std::filesystem::remove(other);
  auto missing = run(WebRequest::get(custom.url("/quillmarsh/remote/1_0_1/android")));
  EXPECT_EQ(missing->errorKind(), WebErrorKind::Http);
  EXPECT_EQ(missing->status(), 404);
}

TEST(DevServer, AdsOnTurnsTheAdSwitchesOnAndKeepsTheRest) {
  DevServerProcess server({"--ads-on"});
  ASSERT_TRUE(server.started()) << server.error();
  auto r = run(WebRequest::get(server.url("/quillmarsh/remote/1_0_1/android"), 5));
  ASSERT_TRUE(r->succeeded()) << r->errorText();
  auto served = nlohmann::json::parse(r->responseBody());
  auto file =
      nlohmann::json::parse(readAll(std::filesystem::path(BEAMHAND_ASSETS) / "remote/config.json"));
  for (const char* key : {"is_interstitial_open", "is_banner_open", "is_rewardvideo_open"}) {
    EXPECT_EQ(served.at(key), 1) << key;
    // The same three switches are set in the local copy, so comparing whole objects below shows
    // that nothing else changed.
    file[key] = 1;
  }
  EXPECT_EQ(served, file);
}

TEST(DevServer, IdentityCheckAnswersByCheckDigitAndName) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  struct Case {
    std::string id, name;
    int code;
  };
  // The last character is a check digit. For the first row the weighted sum of the 17 digits is
  // 167, and 167 mod 11 = 2, which is written X. A small x passes too; a blank name, a 1 in place
  // of the X, a trailing space or just 16 digits gives 91001.
  const Case cases[] = {
      {"11010519491231002X", "张三", 200},
      {"11010519491231002x", "张三", 200},
      {"11010519491231002X", "  ", 91001},
      {"110105194912310021", "张三", 91001},   // wrong check character
      {"11010519491231002X ", "张三", 91001},  // trailing space
      {"1101051949123100", "张三", 91001},
  };
  for (const auto& c : cases) {
    auto r = run(WebRequest::post(server.url("/id/checktcp"), encrypt(cardBody(c.id, c.name)), 5));
    // A refused identity is still a successful HTTP exchange; the verdict is in the code field of
    // the encrypted reply.
    ASSERT_TRUE(r->succeeded()) << r->errorText();
    auto reply = decryptReply(r->responseBody());
    ASSERT_TRUE(reply) << r->responseBody();
    EXPECT_EQ(keysOf(*reply), (std::vector<std::string>{"msg", "code", "data"}));
    EXPECT_EQ(reply->at("code"), c.code) << c.id << "/" << c.name;
    EXPECT_TRUE(reply->at("data").is_string());
  }
  // The identity numbers and names never reach its log; the outcomes do.
  std::string log = server.log();
  // Finding an outcome first proves that the log was captured, so the two absences below mean
  // something. The digits searched for begin all the numbers in the table.
  EXPECT_NE(log.find("code 91001"), std::string::npos) << log;
  EXPECT_EQ(log.find("1101051949"), std::string::npos) << log;
  EXPECT_EQ(log.find("张三"), std::string::npos) << log;
}

TEST(DevServer, IpCheckReportsTheConfiguredCityInFieldOrder) {
  DevServerProcess server({"--city-id", "310000"});
  ASSERT_TRUE(server.started()) << server.error();
  std::string body = R"({"pkg":"com.beamhand.game","channel":"vexmoor","version":1})";
  auto r = run(WebRequest::post(server.url("/ip/checktcp"), encrypt(body), 5));
  ASSERT_TRUE(r->succeeded()) << r->errorText();
  auto reply = decryptReply(r->responseBody());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->at("code"), 200);
  const Json& d = reply->at("data");
  // Compares names and order together, so a field that is added, dropped or moved fails here.
  EXPECT_EQ(keysOf(d),
            (std::vector<std::string>{"ip", "long_ip", "isp", "area", "region_id", "region",
                                      "city_id", "city", "country_id", "country"}));
  EXPECT_EQ(d.at("city_id"), "310000");
  EXPECT_EQ(d.at("ip"), "127.0.0.1");
  // The address as one number: 127 * 16777216 + 1 = 2130706433.
  EXPECT_EQ(d.at("long_ip"), "2130706433");
}

TEST(DevServer, RejectsBodiesItCannotReadOrThatAreNotTheGameForm) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  auto garbage = run(WebRequest::post(server.url("/id/checktcp"), "bm90IGVuY3J5cHRlZA==", 5));
  // A body that cannot be decrypted is refused by HTTP status. The forms below do decrypt, so
  // their refusal comes as code 400 inside an encrypted reply.
  EXPECT_EQ(garbage->status(), 400);
  EXPECT_EQ(garbage->errorKind(), WebErrorKind::Http);

  // Each form breaks one rule: channel before pkg, spaces after the separators, another channel
  // name, and no name field.
  const std::string wrongForms[] = {
      R"({"channel":"vexmoor","pkg":"p","version":1,"idCard":"11010519491231002X","name":"a"})",
      R"({"pkg": "p", "channel": "vexmoor", "version": 1, "idCard": "11010519491231002X", "name": "a"})",
      R"({"pkg":"p","channel":"other","version":1,"idCard":"11010519491231002X","name":"a"})",
      R"({"pkg":"p","channel":"vexmoor","version":1,"idCard":"11010519491231002X"})",
  };
  for (const auto& body : wrongForms) {
    auto r = run(WebRequest::post(server.url("/id/checktcp"), encrypt(body), 5));
    auto reply = decryptReply(r->responseBody());
    ASSERT_TRUE(reply) << body;
    EXPECT_EQ(reply->at("code"), 400) << body;
  }
  DevServerProcess lenient({"--lenient"});
  ASSERT_TRUE(lenient.started()) << lenient.error();
  // The form with spaces has the right fields and values, so it passes once --lenient is given.
  auto r = run(WebRequest::post(lenient.url("/id/checktcp"), encrypt(wrongForms[1]), 5));
  EXPECT_EQ(decryptReply(r->responseBody()).value().at("code"), 200);
}

namespace {

// The gateway's signature, computed here from the rules rather than through the game's code.
std::shared_ptr<WebRequest> signedPost(const std::string& base, const std::string& path,
                                       const std::string& form, const std::string& sortedForm,
                                       const std::string& secret, const std::string& nonce) {
  const std::string accept = "application/json; charset=utf-8";
  const std::string type = "application/x-www-form-urlencoded; charset=UTF-8";
  const std::string key = shipped().getString("gateway.app_key");
  // Fixed, so that the signature changes only with the arguments and the configured key.
  const std::string ts = "1700000000000";
  // The blank lines after the Accept and Content-Type values are part of the signed text. The four
  // named headers follow in a set order, then the path with the sorted form after "?", although
  // the form itself travels in the body.
  std::string toSign = "POST\n" + accept + "\n\n" + type + "\n\nX-Ca-Timestamp:" + ts +
                       "\nx-ca-key:" + key + "\nx-ca-nonce:" + nonce +
                       "\nx-ca-signature-method:HmacSHA256\n" + path + "?" + sortedForm;
  auto r = WebRequest::post(base + path, form, 5);
  // The timestamp, key, nonce and method sent here must equal those in the signed text, or the
  // server computes another signature. X-Ca-Signature-Headers names these four, in a different
  // order from the signed lines.
  r->headers = {
      {"HTTPMethod", "POST"},
      {"Accept", accept},
      {"Content-Type", type},
      {"X-Ca-Timestamp", ts},
      {"x-ca-key", key},
      {"x-ca-nonce", nonce},
      {"x-ca-signature-method", "HmacSHA256"},
      {"X-Ca-Signature-Headers", "x-ca-key,x-ca-signature-method,X-Ca-Timestamp,x-ca-nonce"},
      {"x-ca-signature", crypto::base64Encode(crypto::hmacSha256(secret, toSign))}};
  return r;
}

}  // namespace

TEST(DevServer, GatewayChecksSignatureKeyAndNonce) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  const std::string secret = shipped().getString("gateway.app_secret");
  const std::string form = "name=张三&idCardNo=11010519491231002X";
  // The same two fields ordered by key, as the signature wants them; the body keeps the order of
  // form.
  const std::string sorted = "idCardNo=11010519491231002X&name=张三";
  const std::string nonce = crypto::randomGuid();

  auto good = run(signedPost(server.url(), "/idcard/validate", form, sorted, secret, nonce));
  ASSERT_TRUE(good->succeeded()) << good->errorText()
                                 << good->responseHeader("X-Ca-Error-Message").value_or("");
  auto j = Json::parse(good->responseBody());
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"code", "msg"}));
  EXPECT_EQ(j.at("code"), 200);

  // Repeats the accepted request exactly, nonce included, so the nonce is the one thing that can
  // get it refused.
  auto replay = run(signedPost(server.url(), "/idcard/validate", form, sorted, secret, nonce));
  EXPECT_EQ(replay->status(), 400);
  EXPECT_EQ(replay->responseHeader("X-Ca-Error-Message").value_or(""), "Nonce Used");

  // A fresh nonce, so that the refusal is about the signature and not about reuse.
  auto badSecret = run(signedPost(server.url(), "/idcard/validate", form, sorted, secret + "x",
                                  crypto::randomGuid()));
  EXPECT_EQ(badSecret->status(), 400);
  EXPECT_EQ(badSecret->responseHeader("X-Ca-Error-Message").value_or(""), "Invalid Signature");

  // Signed over the body order instead of the sorted order: rejected.
  auto unsorted =
      run(signedPost(server.url(), "/idcard/validate", form, form, secret, crypto::randomGuid()));
  EXPECT_EQ(unsorted->responseHeader("X-Ca-Error-Message").value_or(""), "Invalid Signature");

  // Correctly signed but with a wrong check digit: the gateway lets it through, and the identity
  // check refuses it in the reply's code.
  auto mismatch =
      run(signedPost(server.url(), "/idcard/validate", "name=张三&idCardNo=110105194912310021",
                     "idCardNo=110105194912310021&name=张三", secret, crypto::randomGuid()));
  ASSERT_TRUE(mismatch->succeeded());
  EXPECT_NE(Json::parse(mismatch->responseBody()).at("code"), 200);

  // A form with one field is already sorted, so the same text serves as body and as signed form.
  auto ip = run(signedPost(server.url(), "/ip/address-query", "ip=10.1.2.3", "ip=10.1.2.3", secret,
                           crypto::randomGuid()));
  ASSERT_TRUE(ip->succeeded()) << ip->errorText();
  auto ipj = Json::parse(ip->responseBody());
  EXPECT_EQ(ipj.at("code"), 200);
  // The gateway's field order differs from that of /ip/checktcp, where ip comes first.
  EXPECT_EQ(keysOf(ipj.at("data")),
            (std::vector<std::string>{"country", "country_id", "area", "region", "region_id",
                                      "city", "city_id", "ip", "long_ip", "isp"}));
  EXPECT_EQ(ipj.at("data").at("ip"), "10.1.2.3");
  // 10 * 16777216 + 1 * 65536 + 2 * 256 + 3 = 167838211.
  EXPECT_EQ(ipj.at("data").at("long_ip"), "167838211");

  std::string log = server.log();
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find(shipped().getString("gateway.app_key")), std::string::npos);
  EXPECT_EQ(log.find("张三"), std::string::npos);
}

TEST(DevServer, LatencyAndFailureOptions) {
  DevServerProcess server({"--delay", "/quillmarsh/remote/1_0_1/android=700", "--fail",
                           "/id/checktcp=503", "--garble", "/ip/checktcp"});
  ASSERT_TRUE(server.started()) << server.error();
  auto start = std::chrono::steady_clock::now();
  // The client allows 0.2 s and the server waits 700 ms. Finishing within 650 ms therefore shows
  // that the client gave up by itself and did not wait for the answer.
  auto late = run(WebRequest::get(server.url("/quillmarsh/remote/1_0_1/android"), 0.2));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(650));
  EXPECT_EQ(late->errorKind(), WebErrorKind::Transport);
  // 28 is curl's code for an operation that timed out.
  EXPECT_TRUE(late->errorText().starts_with("curl 28:")) << late->errorText();
  // The same route with a limit longer than the delay, to show that the answer does come, only
  // late.
  auto patient = run(WebRequest::get(server.url("/quillmarsh/remote/1_0_1/android"), 5));
  EXPECT_TRUE(patient->succeeded());

  auto failed = run(WebRequest::post(server.url("/id/checktcp"),
                                     encrypt(cardBody("11010519491231002X", "张三"))));
  EXPECT_EQ(failed->status(), 503);
  auto garbled = run(WebRequest::post(server.url("/ip/checktcp"), encrypt("{}")));
  // Garbling leaves the HTTP exchange intact and spoils just the body, so the failure shows up in
  // decryptReply.
  EXPECT_TRUE(garbled->succeeded());
  EXPECT_FALSE(decryptReply(garbled->responseBody()));
}

TEST(DevServer, BadOptionsAreRefusedWithAMessage) {
  // The value lacks its "=NUMBER" part. The log can still be read although the server never
  // reported a port.
  DevServerProcess server({"--fail", "id/checktcp"});
  EXPECT_FALSE(server.started());
  EXPECT_NE(server.log().find("--fail expects PATH=NUMBER"), std::string::npos) << server.log();
}
