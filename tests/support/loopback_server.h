#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests that must see the exact bytes a client
// sends, or answer in ways a real server would not (late, never, malformed). Each
// connection carries one request and is closed after the answer.
#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace beamhand::test {

struct RawRequest {
  std::string method;
  std::string target;
  std::string head;  // request line and header lines as received, CRLFs included
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;
  // Number of headers with this name (any case).
  int headerCount(std::string_view name) const;
  std::string header(std::string_view name) const;  // first one, or ""
};

// A complete response with Content-Length and "Connection: close".
std::string httpResponse(int status, std::string_view reason, std::string_view body,
                         const std::vector<std::pair<std::string, std::string>>& headers = {});

class LoopbackServer {
 public:
  // Returns the raw bytes to answer; an empty string closes the connection unanswered.
  // Runs on a connection thread: it may sleep to answer late.
  using Handler = std::function<std::string(const RawRequest&)>;

  // With tls (which the server then shares, not owns), connections speak TLS.
  explicit LoopbackServer(Handler handler, SSL_CTX* tls = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(std::string_view path = "/") const;
  std::vector<RawRequest> requests() const;
  // Connections accepted, whether or not a request was read from them.
  int connections() const { return connections_.load(); }

 private:
  void acceptLoop();
  void serve(int fd);

  Handler handler_;
  SSL_CTX* tls_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<RawRequest> requests_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int closedLoopbackPort();

}  // namespace beamhand::test
