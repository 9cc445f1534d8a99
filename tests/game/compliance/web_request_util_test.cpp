/*
 * Covers the encrypted JSON posts from record to reply: a record is serialised, encrypted and sent
 * as the body, and the answer is stripped of quotes and decrypted before it reaches the callback.
 * Serialisation is compared as exact text, and traffic goes to a devserver or to a loopback server
 * whose reply the test chooses. Some refusals call back inside the call itself, while the others
 * need frames, so the tests check the count either before or after stepping. Success here means
 * that a reply arrived, whatever its HTTP status or code field says.
 */
#include "game/compliance/web_request_util.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "engine/platform/web_request.h"
#include "game/compliance/aes_util.h"
#include "tests/game/compliance/compliance_fixture.h"
#include "tests/support/devserver_process.h"
#include "tests/support/loopback_server.h"

using beamhand::test::DevServerProcess;
using beamhand::test::httpResponse;
using beamhand::test::LoopbackServer;
using beamhand::test::RawRequest;
using Vexmoor::WebRequestUtil;

namespace {

// Keeps the last result and the number of calls, so a repeated callback is noticed. The callback
// points at this object, which must therefore outlive the request.
struct Outcome {
  int calls = 0;
  bool ok = false;
  std::string reply;
  WebRequestUtil::Finish callback() {
    return [this](bool o, const std::string& r) {
      ++calls;
      ok = o;
      reply = r;
    };
  }
};

class WebRequestUtilTest : public ComplianceTest {};

}  // namespace

// The text is compared whole, because parsing it would hide the field order and any spaces.
// Channel and version are not set here, so the expected values are the records' own defaults.
TEST_F(WebRequestUtilTest, BodiesAreTheRecordsInFieldOrderWithoutSpaces) {
  Vexmoor::PostCardInfo card;
  card.pkg = "com.beamhand.game";
  card.idCard = "11010519491231002X";
  card.name = "张三";
  EXPECT_EQ(
      WebRequestUtil::serialise(card),
      R"({"pkg":"com.beamhand.game","channel":"vexmoor","version":1,"idCard":"11010519491231002X","name":"张三"})");
  Vexmoor::PostIPInfo ip;
  ip.pkg = "p";
  EXPECT_EQ(WebRequestUtil::serialise(ip), R"({"pkg":"p","channel":"vexmoor","version":1})");
  EXPECT_EQ(WebRequestUtil::packageId(), "com.beamhand.game");
}

TEST_F(WebRequestUtilTest, IdentityAndIpRequestsAgainstTheDevServer) {
  DevServerProcess server({"--city-id", "110000"});
  ASSERT_TRUE(server.started()) << server.error();
  struct Case {
    std::string id, name;
    int code;
  };
  // The second number differs only in its check character. The refusal arrives as code 91001
  // inside a normal reply, so the transport result stays true for both.
  for (const Case& c :
       {Case{"11010519491231002X", "张三", 200}, Case{"110105194912310021", "张三", 91001}}) {
    Outcome out;
    WebRequestUtil::PostShiming(server.url(WebRequestUtil::kIdCheckPath), c.id, c.name,
                                out.callback());
    ASSERT_TRUE(frameUntil([&] { return out.calls > 0; }));
    // A few more frames give a repeated callback time to show before the count is checked.
    framesFor(0.1);
    EXPECT_EQ(out.calls, 1);
    ASSERT_TRUE(out.ok);
    auto reply = nlohmann::json::parse(out.reply);
    EXPECT_EQ(reply.at("code"), c.code);
  }
  Outcome ip;
  WebRequestUtil::PostIP(server.url(WebRequestUtil::kIpCheckPath), ip.callback());
  ASSERT_TRUE(frameUntil([&] { return ip.calls > 0; }));
  ASSERT_TRUE(ip.ok);
  // Finding the city passed on the command line shows that the reply was decrypted and is the
  // server's own.
  EXPECT_EQ(nlohmann::json::parse(ip.reply).at("data").at("city_id"), "110000");
}

TEST_F(WebRequestUtilTest, QuotedAndBareRepliesDecryptAlikeAndTheBodyIsRawCiphertext) {
  const std::string record = R"({"msg":"ok","code":200,"data":""})";
  const std::string cipher = AesUtil::encryptWithAES(record);
  // The same ciphertext is served once inside JSON quotes and once bare, and both must yield the
  // original record.
  for (std::string answer : {"\"" + cipher + "\"", cipher}) {
    // Created afresh in each round, so request 0 below belongs to this round. The handler refers
    // to the loop's answer, which lives as long as the server does.
    LoopbackServer server([&](const RawRequest&) { return httpResponse(200, "OK", answer); });
    Outcome out;
    WebRequestUtil::PostJson(server.url("/id/checktcp"), "{\"a\":1}", out.callback());
    ASSERT_TRUE(frameUntil([&] { return out.calls > 0; }));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.reply, record);
    auto q = server.requests().at(0);
    EXPECT_EQ(q.method, "POST");
    // The body decrypts as received, so it carries neither quotes nor form encoding around the
    // ciphertext.
    EXPECT_EQ(AesUtil::decryptWithAES(q.body), "{\"a\":1}");
    // For a POST curl adds a form Content-Type by itself, and an Expect header for larger bodies.
    // Zero of each shows that neither is sent.
    EXPECT_EQ(q.headerCount("Content-Type"), 0);
    EXPECT_EQ(q.headerCount("Expect"), 0);
  }
}

TEST_F(WebRequestUtilTest, EmptyUrlReportsAtOnce) {
  bool called = false;
  // Starts as a valid pointer, so the null found later must have come from the callback.
  std::shared_ptr<eng::WebRequest> seen = std::make_shared<eng::WebRequest>();
  WebRequestUtil::SendRequest(std::make_shared<eng::WebRequest>("POST", ""),
                              [&](const std::shared_ptr<eng::WebRequest>& r) {
                                called = true;
                                seen = r;
                              });
  EXPECT_TRUE(called);
  EXPECT_EQ(seen, nullptr);
  called = false;
  // A missing request is treated like an empty address. The flag becomes true only if the callback
  // receives null.
  WebRequestUtil::SendRequest(nullptr, [&](const auto& r) { called = !r; });
  EXPECT_TRUE(called);

  Outcome out;
  WebRequestUtil::PostJson("", "{\"a\":1}", out.callback());
  EXPECT_EQ(out.calls, 1);  // before any frame
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.reply, "");
}

// Tells apart the ways a post can go wrong. A reply that arrived gives true with its text, even
// for status 502, while a request that got no reply or was never sent gives false.
TEST_F(WebRequestUtilTest, FailuresAndWhatPassesThrough) {
  DevServerProcess server({"--fail", "/id/checktcp=502", "--garble", "/ip/checktcp"});
  ASSERT_TRUE(server.started()) << server.error();
  eng::LogCapture log;

  // An HTTP error is still a reply: its undecryptable body is handed on as received.
  Outcome httpError;
  WebRequestUtil::PostShiming(server.url("/id/checktcp"), "11010519491231002X", "张三",
                              httpError.callback());
  // A reply that does not decrypt is handed on without its quotes.
  Outcome garbled;
  WebRequestUtil::PostIP(server.url("/ip/checktcp"), garbled.callback());
  // No server: transport error.
  Outcome refused;
  WebRequestUtil::PostIP(
      "http://127.0.0.1:" + std::to_string(beamhand::test::closedLoopbackPort()) + "/ip/checktcp",
      refused.callback());
  // Plain http to another host is never sent.
  Outcome insecure;
  WebRequestUtil::PostIP("http://verify.example.invalid/ip/checktcp", insecure.callback());
  // Checked before any frame runs: the refusal comes inside the call, which is why the wait below
  // leaves this outcome out.
  EXPECT_EQ(insecure.calls, 1);
  EXPECT_FALSE(insecure.ok);

  ASSERT_TRUE(frameUntil([&] { return httpError.calls && garbled.calls && refused.calls; }));
  // True despite the 502, so callers must judge the text and cannot take this flag as success.
  EXPECT_TRUE(httpError.ok);
  EXPECT_EQ(httpError.reply, "forced failure");
  EXPECT_TRUE(garbled.ok);
  EXPECT_EQ(garbled.reply, "this is not a ciphertext");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reply, "");

  // A blank body is not sent at all.
  Outcome blank;
  WebRequestUtil::PostJson(server.url("/ip/checktcp"), "  ", blank.callback());
  // No frame lies between the call and this check, so a blank body is also answered at once.
  EXPECT_EQ(blank.calls, 1);
  EXPECT_FALSE(blank.ok);

  {
    // The braces end the simulated loss of network with this block. Unlike the refusals above, the
    // offline answer is awaited over frames.
    eng::ScopedNetworkReachability offline(false);
    Outcome offlineOut;
    WebRequestUtil::PostIP(server.url("/ip/checktcp"), offlineOut.callback());
    ASSERT_TRUE(frameUntil([&] { return offlineOut.calls > 0; }));
    EXPECT_FALSE(offlineOut.ok);
  }
  // The capture has been open since before the first request, so these checks cover each failure
  // above, including the posts that carried the number and name.
  EXPECT_FALSE(log.contains("11010519491231002X"));
  EXPECT_FALSE(log.contains("张三"));
  EXPECT_FALSE(log.contains(AesUtil::KEY));
}
