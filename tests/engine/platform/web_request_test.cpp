/*
 * Drives the web request manager against small servers on the loopback interface, and without any
 * server for refusals and simulated loss of network. A request is created, handed to send, and
 * makes progress only while the test pumps; its completion runs inside pump, at most once per
 * send. Refused addresses are the exception: they are finished when send returns and have no
 * completion call. The last part adds TLS servers with self-signed certificates to show that both
 * the issuer and the host name are checked.
 */
#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/network.h"
#include "tests/support/loopback_server.h"
#include "tests/support/tls_test_cert.h"

using namespace eng;
using beamhand::test::httpResponse;
using beamhand::test::LoopbackServer;
using beamhand::test::RawRequest;
using Clock = std::chrono::steady_clock;

namespace {

// Pumps as a frame loop would until the request is done or the limit passes.
bool pumpUntilDone(WebRequests& web, const WebRequest& r, double limitSeconds = 10) {
  // A steady clock keeps the limit right even if the system time is changed.
  auto end = Clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!r.done() && Clock::now() < end) {
    web.pump();
    // Asked again after the pump, so a request that has just finished costs no further wait. The
    // return value lets callers assert, instead of hanging when a request never ends.
    if (!r.done()) web.wait(10);
  }
  return r.done();
}

// The header with an empty value is there so that tests can tell a header that is present but
// empty from one that is absent.
std::string okAnswer(const RawRequest&) {
  return httpResponse(200, "OK", "hello", {{"X-Test-Reply", "yes"}, {"X-Ca-Error-Message", ""}});
}

}  // namespace

TEST(WebRequest, GetDeliversBodyStatusAndHeadersFromPumpOnly) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  auto r = WebRequest::get(server.url("/quillmarsh/remote/x?a=1"), 5);
  int calls = 0;
  ASSERT_TRUE(web.send(r, [&](const std::shared_ptr<WebRequest>& done) {
    EXPECT_EQ(done, r);
    EXPECT_TRUE(done->done());
    ++calls;
  }));
  // Even if the server has already answered, the request stays in flight until the first pump;
  // send itself delivers nothing.
  EXPECT_TRUE(r->inFlight());
  EXPECT_FALSE(r->done());
  ASSERT_TRUE(pumpUntilDone(web, *r));
  // Further pumps after the end must not run the completion again.
  for (int i = 0; i < 3; ++i) web.pump();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->errorKind(), WebErrorKind::None);
  EXPECT_EQ(r->errorText(), "");
  EXPECT_EQ(r->status(), 200);
  EXPECT_EQ(r->responseBody(), "hello");
  // Header names are looked up without regard to case. The "?" fallback would show up if the
  // header were missing, which an empty fallback would hide for the next one.
  EXPECT_EQ(r->responseHeader("x-test-REPLY").value_or("?"), "yes");
  EXPECT_EQ(r->responseHeader("X-Ca-Error-Message").value_or("?"), "");
  EXPECT_FALSE(r->responseHeader("X-Absent"));
  EXPECT_EQ(web.inFlight(), 0u);

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].target, "/quillmarsh/remote/x?a=1");
  EXPECT_EQ(reqs[0].body, "");
}

TEST(WebRequest, PostSendsRawBodyAndHeadersInOrderWithoutExpectOrContentType) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  // Large enough that curl would ask for "100 Continue" unless told not to.
  std::string body(1536 * 1024, 'x');
  // Puts 3 raw bytes, the zero byte among them, and 6 bytes of UTF-8 in place of 12 letters, so
  // the body is 1,572,861 bytes long. Anything that treats it as a C string would send nothing.
  body.replace(0, 12, std::string("\0\x01\xff", 3) + "实名");
  auto r = WebRequest::post(server.url("/id/checktcp"), body, 10);
  // The names are neither sorted nor of uniform case, so sorting or changing the spelling would
  // show in the comparison below.
  r->headers = {{"Zeta", "1"}, {"alpha", "2"}, {"X-Ca-Timestamp", "3"}, {"x-ca-key", "4"}};
  ASSERT_TRUE(web.send(r));
  ASSERT_TRUE(pumpUntilDone(web, *r));
  ASSERT_TRUE(r->succeeded()) << r->errorText();

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  const RawRequest& q = reqs[0];
  EXPECT_EQ(q.method, "POST");
  EXPECT_EQ(q.body, body);
  EXPECT_EQ(q.headerCount("Expect"), 0);
  // For a POST libcurl adds a form content type by itself, so its absence has to be arranged; the
  // request must carry only what the caller named.
  EXPECT_EQ(q.headerCount("Content-Type"), 0) << q.head;
  std::vector<std::string> ours;
  // Leaves out the headers that the HTTP client adds on its own, such as Host, and keeps the
  // others in the order received.
  for (const auto& h : q.headers)
    if (h.first == "Zeta" || h.first == "alpha" || h.first.starts_with("X-Ca") ||
        h.first.starts_with("x-ca"))
      ours.push_back(h.first + "=" + h.second);
  EXPECT_EQ(ours,
            (std::vector<std::string>{"Zeta=1", "alpha=2", "X-Ca-Timestamp=3", "x-ca-key=4"}));
}

// Two libcurl habits matter here. Its default content type has to be replaced, not joined, by the
// caller's, and a header line with nothing after the colon tells it to drop the header, so an
// empty value needs a different form to be sent at all.
TEST(WebRequest, NamedContentTypeAndEmptyHeaderValueAreSentOnce) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  auto r = WebRequest::post(server.url("/idcard/validate"), "name=张三&idCardNo=1");
  r->headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"},
                {"X-Empty", ""}};
  ASSERT_TRUE(web.send(r));
  ASSERT_TRUE(pumpUntilDone(web, *r));
  auto q = server.requests().at(0);
  EXPECT_EQ(q.headerCount("Content-Type"), 1);
  EXPECT_EQ(q.header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
  EXPECT_EQ(q.headerCount("X-Empty"), 1);
  EXPECT_EQ(q.body, "name=张三&idCardNo=1");
}

TEST(WebRequest, HttpErrorKeepsBodyAndHeadersAndSaysSo) {
  LoopbackServer server([](const RawRequest&) {
    return httpResponse(400, "Bad Request", "{\"code\":400}",
                        {{"X-Ca-Error-Message", "Invalid Signature"}});
  });
  WebRequests web;
  auto r = WebRequest::post(server.url("/ip/address-query"), "ip=1");
  ASSERT_TRUE(web.send(r));
  ASSERT_TRUE(pumpUntilDone(web, *r));
  // An HTTP error is a transfer that worked: status, body and headers stay readable, and the error
  // text is the server's status line. Transport errors, by contrast, have status 0.
  EXPECT_EQ(r->errorKind(), WebErrorKind::Http);
  EXPECT_FALSE(r->succeeded());
  EXPECT_EQ(r->status(), 400);
  EXPECT_EQ(r->errorText(), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(r->responseBody(), "{\"code\":400}");
  EXPECT_EQ(r->responseHeader("x-ca-error-message").value_or(""), "Invalid Signature");
}

TEST(WebRequest, TransportErrorsCarryTheirText) {
  WebRequests web;
  // Nothing listens.
  auto refused = WebRequest::get(
      "http://127.0.0.1:" + std::to_string(beamhand::test::closedLoopbackPort()) + "/");
  // Connection closed without an answer.
  LoopbackServer mute([](const RawRequest&) { return std::string(); });
  auto empty = WebRequest::get(mute.url("/"));
  // Both failures happen below HTTP but at different points: one never connects, the other
  // connects and gets no bytes back.
  for (auto& r : {refused, empty}) {
    ASSERT_TRUE(web.send(r));
    ASSERT_TRUE(pumpUntilDone(web, *r));
    EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
    EXPECT_EQ(r->status(), 0);
    EXPECT_TRUE(r->errorText().starts_with("curl ")) << r->errorText();
    // A prefix such as "curl 28:" is 8 characters, so more than 10 means that a description
    // follows the number.
    EXPECT_GT(r->errorText().size(), 10u);
  }
  EXPECT_NE(refused->errorText(), empty->errorText());
}

TEST(WebRequest, TimeOutEndsTheRequestAtItsLimit) {
  LoopbackServer slow([](const RawRequest& q) {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    return okAnswer(q);
  });
  WebRequests web;
  // The limit of 0.25 seconds is well under the server's 0.9, so only the limit can end this
  // request in time.
  auto r = WebRequest::get(slow.url("/slow"), 0.25);
  auto start = Clock::now();
  ASSERT_TRUE(web.send(r));
  ASSERT_TRUE(pumpUntilDone(web, *r));
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
  // 28 is libcurl's code for a timeout.
  EXPECT_TRUE(r->errorText().starts_with("curl 28:")) << r->errorText();
  // The lower bound leaves 10 ms for timer rounding. The upper one stays below the server's 0.9
  // seconds, proving that the request didn't simply wait for the answer.
  EXPECT_GE(took, 0.24);
  EXPECT_LT(took, 0.8);
}

TEST(WebRequest, RefusedAddressesAreNeverSentAndAreLogged) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  struct Case {
    std::string url;
    std::string why;
  };
  // Plain http is accepted for loopback hosts only. The host beginning with "localhost." must not
  // pass as loopback because of its prefix, and the two cases that use the live server's port
  // would be noticed by it if a connection were made.
  const Case cases[] = {
      {"", "empty address"},
      {"not an address", "malformed address"},
      {"http://example.invalid/remote", "plain http to the non-loopback host example.invalid"},
      {"http://localhost.example.invalid:" + std::to_string(server.port()) + "/", "plain http"},
      {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/", "unsupported scheme ftp"},
      {"file:///etc/passwd", "unsupported scheme file"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    auto r = WebRequest::get(c.url);
    bool called = false;
    EXPECT_FALSE(web.send(r, [&](const auto&) { called = true; })) << c.url;
    // A refusal is complete when send returns: the request is done, and the false result takes the
    // place of the completion, which doesn't run in a later pump either.
    EXPECT_TRUE(r->done());
    EXPECT_FALSE(r->inFlight());
    EXPECT_EQ(r->errorKind(), WebErrorKind::Refused) << c.url;
    EXPECT_TRUE(r->errorText().starts_with(c.why)) << r->errorText();
    EXPECT_TRUE(log.contains("web request refused: " + c.why)) << log.text();
    web.pump();
    EXPECT_FALSE(called);
  }
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(web.inFlight(), 0u);
}

// The whole 127.x.x.x range counts, as does ::1 with or without brackets and an IPv4 loopback
// address mapped into IPv6. Names that merely begin like a loopback host don't, and neither does
// 0.0.0.0.
TEST(WebRequest, LoopbackHostTable) {
  for (const char* h :
       {"localhost", "LOCALHOST", "127.0.0.1", "127.8.9.10", "[::1]", "::1", "[::ffff:127.0.0.1]"})
    EXPECT_TRUE(isLoopbackHost(h)) << h;
  for (const char* h : {"", "example.invalid", "128.0.0.1", "10.0.0.1", "[::2]", "127.0.0.1.nip",
                        "localhost.example", "[::ffff:10.0.0.1]", "0.0.0.0"})
    EXPECT_FALSE(isLoopbackHost(h)) << h;
}

TEST(WebRequest, LocalhostNameIsAcceptedOverHttp) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  auto r = WebRequest::get("http://localhost:" + std::to_string(server.port()) + "/");
  ASSERT_TRUE(web.send(r));
  ASSERT_TRUE(pumpUntilDone(web, *r));
  EXPECT_TRUE(r->succeeded()) << r->errorText();
}

TEST(WebRequest, UnreachableOverrideFailsRequestsLikeNoNetwork) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  {
    // The server is up and could answer, so the failure comes from the override alone; the count
    // of zero connections at the end confirms it.
    ScopedNetworkReachability offline(false);
    EXPECT_FALSE(Network::reachable());
    auto r = WebRequest::get(server.url("/"));
    int calls = 0;
    ASSERT_TRUE(web.send(r, [&](const auto&) { ++calls; }));
    EXPECT_FALSE(r->done());  // fails as a transfer would: later, from pump
    web.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
    EXPECT_EQ(r->errorText(), "network unreachable");
    {
      // Overrides nest: when the inner one ends, the outer "offline" applies again instead of the
      // real state of the network.
      ScopedNetworkReachability online(true);
      EXPECT_TRUE(Network::reachable());
    }
    EXPECT_FALSE(Network::reachable());
  }
  // Once the outer scope has ended no override is left, which is different from one that says
  // "reachable".
  EXPECT_FALSE(Network::reachableOverride());
  EXPECT_EQ(server.connections(), 0);
}

TEST(WebRequest, AbortStopsTheRequestAndItsCompletion) {
  LoopbackServer slow([](const RawRequest& q) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return okAnswer(q);
  });
  WebRequests web;
  auto r = WebRequest::get(slow.url("/"));
  bool called = false;
  ASSERT_TRUE(web.send(r, [&](const auto&) { called = true; }));
  // One pump before the abort gives the transfer a chance to start, so this isn't merely the
  // removal of a waiting request.
  web.pump();
  web.abort(r);
  EXPECT_TRUE(r->done());
  EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
  EXPECT_EQ(r->errorText(), "aborted");
  // Pumping goes on after the abort so that a late answer from the server would have its chance to
  // trigger the completion.
  for (int i = 0; i < 50; ++i) {
    web.pump();
    web.wait(10);
  }
  EXPECT_FALSE(called);
  EXPECT_EQ(web.inFlight(), 0u);
}

TEST(WebRequest, CompletionMayAbortASiblingOfItsBatchAndThrowingIsContained) {
  WebRequests web;
  ScopedNetworkReachability offline(false);  // both fail in the same pump
  auto a = WebRequest::get("http://127.0.0.1:1/a");
  auto b = WebRequest::get("http://127.0.0.1:1/b");
  int aCalls = 0, bCalls = 0;
  ASSERT_TRUE(web.send(a, [&](const auto&) {
    ++aCalls;
    // By now b has failed in the same pump, but its completion hasn't run yet. The abort must
    // still cancel it, so the manager can't just walk through a list of completions fixed
    // beforehand.
    web.abort(b);
    // Thrown after the abort, so one completion tests both things. The exception must end in the
    // log and not leave pump.
    throw std::runtime_error("boom");
  }));
  ASSERT_TRUE(web.send(b, [&](const auto&) { ++bCalls; }));
  LogCapture log;
  web.pump();
  EXPECT_EQ(aCalls, 1);
  EXPECT_EQ(bCalls, 0);
  EXPECT_TRUE(log.contains("web request completion threw: boom"));
}

TEST(WebRequest, InFlightRequestCannotBeSentTwiceButAFinishedOneCan) {
  LoopbackServer server(okAnswer);
  WebRequests web;
  auto r = WebRequest::get(server.url("/"));
  ASSERT_TRUE(web.send(r));
  {
    LogCapture log;
    // Sending a request that is still running is refused without changing it: it stays in flight
    // and finishes normally below.
    EXPECT_FALSE(web.send(r));
    EXPECT_TRUE(r->inFlight());  // untouched
  }
  ASSERT_TRUE(pumpUntilDone(web, *r));
  // Sending a finished request again starts it anew, so done() goes back to false until the second
  // answer.
  ASSERT_TRUE(web.send(r));
  EXPECT_FALSE(r->done());
  ASSERT_TRUE(pumpUntilDone(web, *r));
  EXPECT_TRUE(r->succeeded());
  // Two, not three: the refused send never reached the server.
  EXPECT_EQ(server.requests().size(), 2u);
}

// The request is shared and outlives its manager, so it must not be left looking as if it were in
// flight. Its completion is dropped, since whatever it captured may be going away along with the
// manager.
TEST(WebRequest, DestroyingTheManagerEndsRequestsInFlight) {
  LoopbackServer slow([](const RawRequest& q) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return okAnswer(q);
  });
  auto r = WebRequest::get(slow.url("/"));
  bool called = false;
  {
    WebRequests web;
    ASSERT_TRUE(web.send(r, [&](const auto&) { called = true; }));
    web.pump();
  }
  EXPECT_TRUE(r->done());
  EXPECT_EQ(r->errorText(), "aborted");
  EXPECT_FALSE(called);
}

// --- certificate validation ---

namespace {
// The process id in the name keeps test processes running side by side from overwriting each
// other's file. The stream is a temporary, closed at the end of its statement, so the text is on
// file before the path is returned. Callers remove the file.
std::string writeTemp(const std::string& name, const std::string& text) {
  auto path =
      std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".pem");
  std::ofstream(path) << text;
  return path.string();
}
}  // namespace

TEST(WebRequestTls, SelfSignedServerIsRefusedUnlessItsCertificateIsTheCaBundle) {
  auto cert = beamhand::test::makeSelfSignedCertificate("IP:127.0.0.1");
  // The context belongs to the test. The block below ends the server first, and only then is the
  // context freed.
  SSL_CTX* ctx = beamhand::test::makeServerContext(cert);
  {
    LoopbackServer server(okAnswer, ctx);
    WebRequests web;  // the system's authorities
    auto r = WebRequest::get(server.url("/quillmarsh/remote/1_0_1/android"), 5);
    ASSERT_TRUE(web.send(r));
    ASSERT_TRUE(pumpUntilDone(web, *r));
    EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
    // 60 is libcurl's code for a peer certificate that failed verification.
    EXPECT_TRUE(r->errorText().starts_with("curl 60:")) << r->errorText();
    EXPECT_EQ(r->responseBody(), "");
    // The handshake fails before any HTTP is sent, so not even the path of the request reaches a
    // server that wasn't verified.
    EXPECT_TRUE(server.requests().empty());

    // The same server, trusted through the setting: validation really ran above.
    std::string bundle = writeTemp("beamhand-ca", cert.certPem);
    // A second manager, because the bundle is given at construction. Only the trusted authorities
    // differ from the first attempt, so its failure can't be blamed on the server.
    WebRequests trusting(WebSettings{bundle});
    auto t = WebRequest::get(server.url("/"), 5);
    ASSERT_TRUE(trusting.send(t));
    ASSERT_TRUE(pumpUntilDone(trusting, *t));
    EXPECT_TRUE(t->succeeded()) << t->errorText();
    EXPECT_EQ(t->responseBody(), "hello");
    std::filesystem::remove(bundle);
  }
  SSL_CTX_free(ctx);
}

TEST(WebRequestTls, TrustedCertificateForAnotherNameIsRefused) {
  // The certificate is trusted through the bundle but made out to example.test, while the request
  // goes to 127.0.0.1. Only the comparison of names is left to fail, which shows that trusting the
  // issuer isn't enough.
  auto cert = beamhand::test::makeSelfSignedCertificate("DNS:example.test");
  SSL_CTX* ctx = beamhand::test::makeServerContext(cert);
  {
    LoopbackServer server(okAnswer, ctx);
    std::string bundle = writeTemp("beamhand-ca-other", cert.certPem);
    WebRequests web(WebSettings{bundle});
    auto r = WebRequest::get(server.url("/"), 5);
    ASSERT_TRUE(web.send(r));
    ASSERT_TRUE(pumpUntilDone(web, *r));
    EXPECT_EQ(r->errorKind(), WebErrorKind::Transport);
    EXPECT_TRUE(r->errorText().starts_with("curl 60:")) << r->errorText();
    // As with an unknown issuer, the connection ends before a request is sent.
    EXPECT_TRUE(server.requests().empty());
    std::filesystem::remove(bundle);
  }
  SSL_CTX_free(ctx);
}
