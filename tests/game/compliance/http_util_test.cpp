/*
 * Checks how identity-number and IP requests are built, signed, sent and logged. Pure ordering
 * tests come first, then one request is compared header by header with a signature computed here
 * through OpenSSL. The later tests put the util's host fields on a local server, start requests
 * and step frames until the callbacks have run, because replies arrive only while the engine is
 * stepped. Callbacks write into locals by reference, so each test waits for its answers before
 * those locals go out of scope. Log captures then show that failures are reported without the key,
 * the secrets or the personal values.
 */
#include "game/compliance/http_util.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/web_request.h"
#include "tests/game/compliance/compliance_fixture.h"
#include "tests/support/devserver_process.h"
#include "tests/support/loopback_server.h"

using beamhand::test::DevServerProcess;

namespace {

// HMAC-SHA256 and Base64 straight from OpenSSL's one-shot calls, apart from the game's code.
std::string referenceSignature(const std::string& secret, const std::string& text) {
  // SHA-256 gives 32 bytes. Base64 turns them into 44 characters plus a terminating zero, 45 in
  // all, so the 64-byte buffer below is large enough.
  unsigned char mac[32];
  unsigned int len = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len);
  unsigned char b64[64];
  // The returned length leaves out the terminating zero, so the string holds just the 44
  // characters that belong in the header.
  int n = EVP_EncodeBlock(b64, mac, static_cast<int>(len));
  return std::string(reinterpret_cast<char*>(b64), static_cast<size_t>(n));
}

class HttpUtilTest : public ComplianceTest {
 protected:
  // Call it inside a test body: by then the fixture's constructor has loaded the settings from
  // which appKey is expected to come.
  HttpUtil* util() { return HttpUtil::Instance(); }
};

}  // namespace

// The body and the signed line use the same pairs in different orders. Sorting must therefore
// return a reordered copy for signing and leave the body's order as the caller gave it.
TEST(HttpUtilParams, BodyKeepsInsertionOrderSignedLineSortsOrdinally) {
  HttpUtil::Params p = {{"name", "张三"}, {"idCardNo", "11010519491231002X"}};
  EXPECT_EQ(HttpUtil::dictionaryToStr(p), "name=张三&idCardNo=11010519491231002X");
  EXPECT_EQ(HttpUtil::dictionaryToStr(HttpUtil::Dictionaryorder(p)),
            "idCardNo=11010519491231002X&name=张三");
  // Ordinal: upper case before lower case; nothing escaped.
  HttpUtil::Params q = {{"b", "1"}, {"a", "x y&z"}, {"B", "2"}, {"_", "3"}};
  // The code units decide: B is 0x42, _ is 0x5F, a is 0x61 and b is 0x62. The space and the &
  // inside a value stay as they are.
  EXPECT_EQ(HttpUtil::dictionaryToStr(HttpUtil::Dictionaryorder(q)), "B=2&_=3&a=x y&z&b=1");
  EXPECT_EQ(HttpUtil::dictionaryToStr({}), "");
  // By UTF-16 code unit, not UTF-8 byte: a character outside the basic plane (surrogates
  // D800..DFFF) sorts before one of U+E000..U+FFFF, though its first UTF-8 byte is larger.
  HttpUtil::Params planes = {
      {"\uFF21", "1"}, {"\U0001F600", "2"}, {"\uE000", "3"}, {"\u4E2D", "4"}};
  // U+1F600 begins with the surrogate D83D, so the order is 4E2D, D83D, E000, FF21. A plain byte
  // sort would put it last, since its UTF-8 form starts with F0 and the others with E4, EE and EF.
  EXPECT_EQ(HttpUtil::dictionaryToStr(HttpUtil::Dictionaryorder(planes)),
            "\u4E2D=4&\U0001F600=2&\uE000=3&\uFF21=1");
}

// With the timestamp and nonce passed in, the request is fully determined and can be compared text
// for text. No frame is run, so nothing has to be listening at the address.
TEST_F(HttpUtilTest, RequestHeadersInOrderAndSignatureCheckedIndependently) {
  HttpUtil* h = util();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->gameObject().name(), "HttpUtil");
  EXPECT_EQ(h->appKey, "203900001");  // from the settings file
  const std::string nonce = "0f8fad5b-d9cb-469f-a165-70867728950e";
  auto r =
      h->buildRequest("http://127.0.0.1:18080", HttpUtil::pathShing,
                      {{"name", "张三"}, {"idCardNo", "11010519491231002X"}}, 1700000000123, nonce);
  EXPECT_EQ(r->method, "POST");
  EXPECT_EQ(r->url, "http://127.0.0.1:18080/idcard/validate");
  EXPECT_EQ(r->body, "name=张三&idCardNo=11010519491231002X");
  EXPECT_EQ(r->timeoutSeconds, 4);

  // The parameters are sorted here though the body above keeps name first. The header lines are
  // sorted ordinally too, which puts the capital X of X-Ca-Timestamp before the lower-case names.
  // The blank lines are part of the signed text; dropping one changes the signature.
  const std::string expectedToSign =
      "POST\n"
      "application/json; charset=utf-8\n"
      "\n"
      "application/x-www-form-urlencoded; charset=UTF-8\n"
      "\n"
      "X-Ca-Timestamp:1700000000123\n"
      "x-ca-key:203900001\n"
      "x-ca-nonce:0f8fad5b-d9cb-469f-a165-70867728950e\n"
      "x-ca-signature-method:HmacSHA256\n"
      "/idcard/validate?idCardNo=11010519491231002X&name=张三";
  // Flattening the headers into one list makes their order, their spelling and the absence of
  // extra ones part of a single comparison.
  std::vector<std::string> lines;
  for (const auto& hd : r->headers) lines.push_back(hd.name + ": " + hd.value);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "HTTPMethod: POST",
                "Accept: application/json; charset=utf-8",
                "Content-Type: application/x-www-form-urlencoded; charset=UTF-8",
                "X-Ca-Timestamp: 1700000000123",
                "x-ca-key: 203900001",
                "x-ca-nonce: 0f8fad5b-d9cb-469f-a165-70867728950e",
                "x-ca-signature-method: HmacSHA256",
                "X-Ca-Signature-Headers: x-ca-key,x-ca-signature-method,X-Ca-Timestamp,x-ca-nonce",
                "x-ca-signature: " +
                    referenceSignature("devGatewaySecret0123456789abcdef", expectedToSign),
            }));
}

TEST_F(HttpUtilTest, TimestampIsLocalClockMilliseconds) {
  // The override's offset is 480 minutes, or 8 hours. The expected stamp is therefore
  // 1,700,000,000,000 + 28,800,000 = 1,700,028,800,000, local time rather than UTC.
  eng::ScopedClockOverride clock(1'700'000'000'000, 480);
  EXPECT_EQ(HttpUtil::GetCurrentTimeInMills(), 1'700'000'000'000 + 8 * 3600 * 1000);
}

TEST_F(HttpUtilTest, ValidateAndIpLookupAgainstTheDevServerGateway) {
  DevServerProcess server({"--city-id", "440300"});
  ASSERT_TRUE(server.started()) << server.error();
  HttpUtil* h = util();
  // The server picks its own address, so both hosts must be replaced before the first call below.
  h->hostShiming = server.url();
  h->hostIP = server.url();
  eng::LogCapture log;

  // The three requests are in flight together and may complete in any order.
  std::vector<std::optional<bool>> results(3);
  // An empty optional in results means no answer yet, which a plain bool could not tell from a
  // refusal.
  int answered = 0;
  // Each callback keeps its own index by value, so an answer lands in the right slot whatever the
  // order of arrival. The counter and the results are shared by reference.
  auto answer = [&](size_t i) {
    return [&, i](bool ok) {
      results[i] = ok;
      ++answered;
    };
  };
  // The devserver refuses a reused nonce, so two passes also prove each nonce fresh.
  h->idcardValidate("11010519491231002X", "张三", answer(0));
  h->idcardValidate("11010519491231002X", "张三", answer(1));
  h->idcardValidate("110105194912310021", "张三", answer(2));
  std::optional<IpAddressData> data;
  int ipCalls = 0;
  h->ipAddress("127.0.0.1", [&](const std::optional<IpAddressData>& d) {
    ++ipCalls;
    data = d;
  });
  ASSERT_TRUE(frameUntil([&] { return answered == 3 && ipCalls == 1; }));
  // The third number has the same first 17 digits as the others but ends in 1 where the check
  // character is X, so it alone is refused.
  EXPECT_EQ(results, (std::vector<std::optional<bool>>{true, true, false}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->city_id, "440300");
  EXPECT_EQ(data->city, "深圳");
  EXPECT_EQ(data->ip, "127.0.0.1");
  // The address as one number: 127 * 16777216 + 1 = 2130706433.
  EXPECT_EQ(data->long_ip, "2130706433");
  // The expected false above could also come from a refused signature or nonce. These two checks
  // rule that out.
  EXPECT_FALSE(log.contains("Invalid Signature")) << log.text();
  EXPECT_FALSE(log.contains("Nonce Used")) << log.text();
}

// The second post carries the two keys whose UTF-16 and UTF-8 orders differ. If client and gateway
// sorted them differently, the signed texts would not match and the gateway would refuse the
// request.
TEST_F(HttpUtilTest, TheGatewayAcceptsARequestWithoutParametersAndKeysAcrossPlanes) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  HttpUtil* h = util();
  std::vector<std::optional<std::string>> replies;
  auto reply = [&](const std::optional<std::string>& body) { replies.push_back(body); };
  h->post(server.url(), HttpUtil::pathIP, {}, reply);
  // Waiting here before the second post fixes the order of replies: index 0 is the request without
  // parameters, index 1 the one with them.
  ASSERT_TRUE(frameUntil([&] { return replies.size() == 1; }));
  h->post(server.url(), HttpUtil::pathIP,
          {{"ip", "127.0.0.1"}, {"\uE000", "a"}, {"\U0001F600", "b"}}, reply);
  ASSERT_TRUE(frameUntil([&] { return replies.size() == 2; }));
  // For the request without parameters only the signature matters, so its reply is not examined.
  // The second must also bring a body.
  EXPECT_EQ(server.log().find("Invalid Signature"), std::string::npos) << server.log();
  EXPECT_TRUE(replies[1]) << server.log();
}

TEST_F(HttpUtilTest, HttpErrorsFailAndTheLogIsMasked) {
  DevServerProcess server({"--fail", "/ip/address-query=500"});
  ASSERT_TRUE(server.started()) << server.error();
  HttpUtil* h = util();
  h->hostShiming = server.url();
  h->hostIP = server.url();
  // Kept before it is overwritten, because neither the configured secret nor its replacement may
  // appear in the log.
  const std::string secret = h->appSecret;
  h->appSecret = "wrongSecret0123456789abcdefghijk";  // the gateway answers 400 Invalid Signature
  eng::LogCapture log;
  std::optional<bool> valid;
  h->idcardValidate("11010519491231002X", "张三", [&](bool ok) { valid = ok; });
  int ipCalls = 0;
  // Starts out holding a value, so finding it empty later proves that the callback passed none.
  std::optional<IpAddressData> data = IpAddressData{};
  h->ipAddress("127.0.0.1", [&](const std::optional<IpAddressData>& d) {
    ++ipCalls;
    data = d;
  });
  ASSERT_TRUE(frameUntil([&] { return valid.has_value() && ipCalls == 1; }));
  // An optional without a value does not equal false, so this also proves that an answer came.
  EXPECT_EQ(valid, false);
  EXPECT_FALSE(data);
  EXPECT_TRUE(log.contains("HTTP/1.1 400 Bad Request")) << log.text();
  EXPECT_TRUE(log.contains("X-Ca-Error-Message:Invalid Signature")) << log.text();
  EXPECT_TRUE(log.contains("HTTP/1.1 500 Internal Server Error")) << log.text();
  // The checks above have shown that both failures were logged, so the search runs over text in
  // which these values could have appeared.
  for (const std::string& s :
       {secret, h->appSecret, h->appKey, std::string("11010519491231002X"), std::string("张三")})
    EXPECT_FALSE(log.contains(s)) << s << "\n" << log.text();
}

TEST_F(HttpUtilTest, MaskingHidesEchoedKeyAndValues) {
  // A gateway that echoes its string to sign puts the app key and the parameters in the
  // error message; none of it may reach the log.
  HttpUtil* h = util();
  std::string echoed = "Invalid Signature, Server StringToSign:`POST\nx-ca-key:" + h->appKey +
                       "\n/idcard/validate?idCardNo=11010519491231002X&name=张三`";
  beamhand::test::LoopbackServer gateway([&](const beamhand::test::RawRequest&) {
    return beamhand::test::httpResponse(400, "Bad Request", "", {{"X-Ca-Error-Message", echoed}});
  });
  // Only this host is redirected, as the test makes no IP lookup.
  h->hostShiming = "http://127.0.0.1:" + std::to_string(gateway.port());
  eng::LogCapture log;
  std::optional<bool> valid;
  h->idcardValidate("11010519491231002X", "张三", [&](bool ok) { valid = ok; });
  ASSERT_TRUE(frameUntil([&] { return valid.has_value(); }));
  EXPECT_EQ(valid, false);
  // The words around the hidden values must survive: masking replaces the values and keeps the
  // gateway's reason readable.
  EXPECT_TRUE(log.contains("Invalid Signature, Server StringToSign")) << log.text();
  EXPECT_FALSE(log.contains(h->appKey)) << log.text();
  EXPECT_FALSE(log.contains("11010519491231002X"));
  EXPECT_FALSE(log.contains("张三"));
}
