/*
 * Accepts loopback connections on one thread and serves each accepted one on a thread of its own,
 * over plain TCP or TLS. The request is parsed into a RawRequest, recorded under the mutex and
 * passed to the handler, whose string goes back unchanged. Destruction wakes the accept loop
 * through a pipe, joins it and then joins the workers, so no thread outlives the members it uses.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <stdexcept>

namespace beamhand::test {
namespace {

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for a negative char other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

int listenOn(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 64) != 0) {
    close(fd);
    throw std::runtime_error("bind/listen on 127.0.0.1 failed");
  }
  socklen_t len = sizeof a;
  // Binding to port 0 let the kernel choose a free port; this reads back which one it chose.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Reads or writes through TLS when ssl is set.
struct Conn {
  int fd;
  SSL* ssl = nullptr;
  long read(char* buf, size_t n) {
    return ssl ? SSL_read(ssl, buf, static_cast<int>(n)) : ::read(fd, buf, n);
  }
  // One call may take just part of the text, so the loop drops what was sent and goes on with the
  // rest.
  bool writeAll(std::string_view s) {
    while (!s.empty()) {
      long n = ssl ? SSL_write(ssl, s.data(), static_cast<int>(s.size()))
                   : ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
};

}  // namespace

int RawRequest::headerCount(std::string_view name) const {
  return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                        [&](const auto& h) { return iequals(h.first, name); }));
}

// A missing header and one with an empty value both give ""; headerCount() tells them apart.
std::string RawRequest::header(std::string_view name) const {
  for (const auto& h : headers)
    if (iequals(h.first, name)) return h.second;
  return {};
}

std::string httpResponse(int status, std::string_view reason, std::string_view body,
                         const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string r = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [k, v] : headers) r += k + ": " + v + "\r\n";
  r += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  r += body;
  return r;
}

LoopbackServer::LoopbackServer(Handler handler, SSL_CTX* tls)
    : handler_(std::move(handler)), tls_(tls) {
  // TLS writes to a peer that hung up would otherwise kill the test process.
  signal(SIGPIPE, SIG_IGN);
  // The socket is already listening when the thread starts, so a client may connect as soon as the
  // constructor returns.
  listenFd_ = listenOn(port_);
  if (pipe(stopPipe_) != 0) throw std::runtime_error("pipe failed");
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  char c = 1;
  (void)!write(stopPipe_[1], &c, 1);
  // Joined first: after this nobody adds to workers_, so the swap below catches every worker.
  acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    workers.swap(workers_);
  }
  // Joined without the lock, because serve() takes the same mutex to record its request and would
  // otherwise deadlock with this thread.
  for (auto& w : workers) w.join();
  close(listenFd_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string LoopbackServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         std::string(path);
}

std::vector<RawRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackServer::acceptLoop() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) continue;
    // Checked before the listening socket, so a stop wins over connections still waiting to be
    // accepted.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  Conn c{fd};
  if (tls_) {
    c.ssl = SSL_new(tls_);
    SSL_set_fd(c.ssl, fd);
    if (SSL_accept(c.ssl) != 1) {
      SSL_free(c.ssl);
      close(fd);
      return;
    }
  }
  // Give up on a client that stalls, so the destructor never waits long.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

  std::string data;
  char buf[65536];
  size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    long n = c.read(buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  if (headEnd != std::string::npos) {
    RawRequest req;
    // Keeps the CRLF of the last header line, so the line loop below finds an end for each line.
    req.head = data.substr(0, headEnd + 2);
    size_t lineEnd = req.head.find("\r\n");
    std::string first = req.head.substr(0, lineEnd);
    size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
    // "/a".
    req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = lineEnd + 2;
    while (pos < req.head.size()) {
      size_t e = req.head.find("\r\n", pos);
      std::string line = req.head.substr(pos, e - pos);
      pos = e + 2;
      size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      req.headers.emplace_back(line.substr(0, colon), value);
    }
    size_t length = 0;
    if (std::string cl = req.header("Content-Length"); !cl.empty()) length = std::stoul(cl);
    // The reads above may have gone past the blank line; those bytes start the body, and the loop
    // fetches what Content-Length still lacks.
    req.body = data.substr(headEnd + 4);
    while (req.body.size() < length) {
      long n = c.read(buf, sizeof buf);
      if (n <= 0) break;
      req.body.append(buf, static_cast<size_t>(n));
    }
    {
      // Recorded before the handler runs, so a test can see a request that is answered late or
      // never. The lock is released first, so a sleeping handler holds up no other connection.
      std::lock_guard lock(mutex_);
      requests_.push_back(req);
    }
    std::string answer = handler_(req);
    if (!answer.empty()) c.writeAll(answer);
  }
  if (c.ssl) {
    SSL_shutdown(c.ssl);
    SSL_free(c.ssl);
  }
  close(fd);
}

int closedLoopbackPort() {
  int port = 0;
  int fd = listenOn(port);
  close(fd);
  return port;
}

}  // namespace beamhand::test
