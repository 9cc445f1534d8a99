/*
 * Exercises the download of a text by URL with a time-out, where the reply and a real-time timer
 * race and exactly one of them may finish the call. Each test passes a recording callback to
 * loadUrl, steps frames past the moment when the loser would have acted, and then checks the call
 * count, the text and the logged reason. The engine must keep being stepped, since both the reply
 * and the timer are served from its frames.
 */
#include "game/compliance/net_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "tests/game/compliance/compliance_fixture.h"
#include "tests/support/devserver_process.h"
#include "tests/support/loopback_server.h"

using beamhand::test::DevServerProcess;

namespace {

// The devserver answers this path with the asset file remote/config.json, unless an option delays
// or fails it.
const char* kPath = "/quillmarsh/remote/1_0_1/android";

// Counts calls instead of keeping a flag, so a second finish is noticed. The callback holds this
// object's address, so the object must outlive any request still running.
struct Finished {
  int calls = 0;
  std::optional<std::string> text;
  double at = -1;  // engine real time of the first call
  NetManager::Finish callback(eng::Engine& e) {
    return [this, &e](const std::optional<std::string>& t) {
      // The time is that of the first call, while the text is replaced by each call.
      if (++calls == 1) at = e.time().realtimeSinceStartup();
      text = t;
    };
  }
};

class NetManagerTest : public ComplianceTest {};

}  // namespace

TEST_F(NetManagerTest, InstanceIsOnePersistentObjectNamedNetManager) {
  NetManager* a = NetManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().name(), "NetManager");
  EXPECT_EQ(NetManager::Instance(), a);
  EXPECT_EQ(engine.find("NetManager"), &a->gameObject());
  engine.destroy(&a->gameObject());
  // A frame runs between the destruction and the next lookup. The new pointer is tested for life
  // and not compared with the old one, whose address may be used again.
  engine.step(50);
  NetManager* b = NetManager::Instance();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->alive());
}

TEST_F(NetManagerTest, DeliversTheBodyOnceAndCancelsTheTimer) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  eng::LogCapture log;
  Finished f;
  NetManager::Instance()->loadUrl(server.url(kPath), 1, f.callback(engine));
  ASSERT_TRUE(frameUntil([&] { return f.calls > 0; }, 3));
  framesFor(1.2);  // past the time-out: the cancelled timer stays quiet
  EXPECT_EQ(f.calls, 1);
  ASSERT_TRUE(f.text);
  // Binary mode keeps line ends as stored, so the comparison is byte for byte.
  std::ifstream in(std::string(BEAMHAND_ASSETS) + "/remote/config.json", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(*f.text, file.str());
  EXPECT_FALSE(log.contains("kvt 数据加载超时"));
}

// The answer is held back 1.6 s against a time-out of 1 s. Running for 2.5 s leaves 0.9 s in which
// a late answer could wrongly call again.
TEST_F(NetManagerTest, AnswerAfterTheTimeOutIsIgnored) {
  DevServerProcess server({"--delay", std::string(kPath) + "=1600"});
  ASSERT_TRUE(server.started()) << server.error();
  eng::LogCapture log;
  // Real time: a frozen game does not stop the time-out.
  engine.time().setTimeScale(0);
  Finished f;
  NetManager::Instance()->loadUrl(server.url(kPath), 1, f.callback(engine));
  framesFor(2.5);
  EXPECT_EQ(f.calls, 1);
  EXPECT_FALSE(f.text);
  // No frame has run before loadUrl, so the engine's time starts near zero. The margin of 0.05 s
  // is about three frames of 1/60 s.
  EXPECT_NEAR(f.at, 1.0, 0.05);
  EXPECT_TRUE(log.contains("kvt 数据加载超时:url:" + server.url(kPath))) << log.text();
  EXPECT_FALSE(log.contains("kvt 数据加载失败"));
}

TEST_F(NetManagerTest, ErrorsFinishWithNoneAndSayWhy) {
  DevServerProcess server({"--fail", std::string(kPath) + "=404"});
  ASSERT_TRUE(server.started()) << server.error();
  eng::LogCapture log;
  Finished notFound, refused, empty;
  NetManager::Instance()->loadUrl(server.url(kPath), 1, notFound.callback(engine));
  // Nothing listens on this port, so the connection is refused well before the time-out.
  std::string closed =
      "http://127.0.0.1:" + std::to_string(beamhand::test::closedLoopbackPort()) + kPath;
  NetManager::Instance()->loadUrl(closed, 1, refused.callback(engine));
  NetManager::Instance()->loadUrl("", 1, empty.callback(engine));
  EXPECT_EQ(empty.calls, 1);  // refused at once
  ASSERT_TRUE(frameUntil([&] { return notFound.calls && refused.calls; }, 3));
  // Runs beyond the 1 s time-outs, so a timer left alive after an error would show as a second
  // call or a time-out message.
  framesFor(1.2);
  for (auto* f : {&notFound, &refused, &empty}) {
    EXPECT_EQ(f->calls, 1);
    EXPECT_FALSE(f->text);
  }
  EXPECT_TRUE(
      log.contains("kvt 数据加载失败:url:" + server.url(kPath) + "\n error:HTTP/1.1 404 Not Found"))
      << log.text();
  // 7 is curl's code for a failed connection. Only the start is compared, since the words after it
  // depend on the library.
  EXPECT_TRUE(log.contains("kvt 数据加载失败:url:" + closed + "\n error:curl 7:")) << log.text();
  EXPECT_TRUE(log.contains("kvt 数据加载失败:url:\n error:empty address")) << log.text();
  EXPECT_FALSE(log.contains("kvt 数据加载超时"));
}

// One frame starts the request before its manager goes. The 1.5 s afterwards cover both the answer
// due at 0.3 s and the time-out at 1 s.
TEST_F(NetManagerTest, DestroyedManagerCallsNothingAfterwards) {
  DevServerProcess server({"--delay", std::string(kPath) + "=300"});
  ASSERT_TRUE(server.started()) << server.error();
  Finished f;
  NetManager* m = NetManager::Instance();
  m->loadUrl(server.url(kPath), 1, f.callback(engine));
  frame();
  engine.destroy(&m->gameObject());
  framesFor(1.5);
  EXPECT_EQ(f.calls, 0);
}
