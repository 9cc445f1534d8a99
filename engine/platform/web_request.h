#pragma once
// Web requests over libcurl's multi interface. Nothing runs on another thread: the
// engine calls WebRequests::pump() once per frame on the main thread, and completion
// callbacks run from inside it. https always validates the server's certificate; plain
// http is accepted only for loopback addresses (the local development server).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class WebErrorKind {
  None,       // a response arrived with a status below 400
  Http,       // a response arrived with status 400 or more; its body is kept
  Transport,  // no response: connection, TLS, time-out, no network, aborted
  Refused,    // never sent: empty or malformed address, or an address not allowed
};

const char* webErrorKindName(WebErrorKind kind);

struct WebHeader {
  std::string name;
  std::string value;
};

class WebRequest {
 public:
  WebRequest() = default;
  WebRequest(std::string method, std::string url)
      : method(std::move(method)), url(std::move(url)) {}
  static std::shared_ptr<WebRequest> get(std::string url, double timeoutSeconds = 0);
  static std::shared_ptr<WebRequest> post(std::string url, std::string body,
                                          double timeoutSeconds = 0);

  // --- What to send; read when the request is sent ---
  std::string method = "GET";
  std::string url;
  std::string body;                // sent raw, as bytes
  std::vector<WebHeader> headers;  // sent in this order
  double timeoutSeconds = 0;       // the whole exchange, in seconds; 0 = no limit

  // --- Outcome, valid once done() ---
  bool done() const { return done_; }
  bool inFlight() const { return inFlight_; }
  WebErrorKind errorKind() const { return error_; }
  bool succeeded() const { return done_ && error_ == WebErrorKind::None; }
  long status() const { return status_; }  // 0 when no response arrived
  const std::string& responseBody() const { return responseBody_; }
  // Response headers of the final response, in arrival order.
  const std::vector<WebHeader>& responseHeaders() const { return responseHeaders_; }
  // The first header of that name, compared without regard to case.
  std::optional<std::string> responseHeader(std::string_view name) const;
  // Empty when errorKind() is None; otherwise a line for the developer log.
  const std::string& errorText() const { return errorText_; }

 private:
  friend class WebRequests;
  void resetOutcome();
  void finish(WebErrorKind kind, std::string errorText);

  bool done_ = false;
  bool inFlight_ = false;
  WebErrorKind error_ = WebErrorKind::None;
  long status_ = 0;
  std::string responseBody_;
  std::vector<WebHeader> responseHeaders_;
  std::string errorText_;
  std::string statusLine_;
};

struct WebSettings {
  // PEM file of the certificate authorities that https servers are checked against;
  // empty for the system's bundle.
  std::string caBundle;
};

class WebRequests {
 public:
  // Runs on the main thread, from pump(), exactly once per request sent (not for a
  // refused or aborted one). It may send or abort requests.
  using Completion = std::function<void(const std::shared_ptr<WebRequest>&)>;

  explicit WebRequests(WebSettings settings = {});
  // Aborts whatever is in flight; no completion runs.
  ~WebRequests();
  WebRequests(const WebRequests&) = delete;
  WebRequests& operator=(const WebRequests&) = delete;

  // Starts the request. False when it is refused: it is then done at once with
  // WebErrorKind::Refused (and the reason logged), and onDone never runs. A request
  // already in flight is refused without being touched; a finished one may be sent again.
  bool send(const std::shared_ptr<WebRequest>& request, Completion onDone = {});
  // Stops a request in flight: it is done with a Transport error "aborted" and its
  // completion does not run. Does nothing to a request that is not ours or not in flight.
  void abort(const std::shared_ptr<WebRequest>& request);

  // Moves every transfer on and runs the completions of those that finished.
  void pump();
  // Sleeps until some transfer has something to do or timeoutMs passes; for tools and
  // tests that drive requests outside the frame loop.
  void wait(int timeoutMs);
  size_t inFlight() const;

  const WebSettings& settings() const { return settings_; }
  void setSettings(WebSettings settings) { settings_ = std::move(settings); }

 private:
  struct Transfer;
  void complete(Transfer& t, int curlCode);

  WebSettings settings_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> transfers_;
  std::vector<std::unique_ptr<Transfer>> finished_;
  bool pumping_ = false;
};

// True for "localhost" and addresses in 127.0.0.0/8 or ::1 (with or without brackets).
bool isLoopbackHost(std::string_view host);

}  // namespace eng
