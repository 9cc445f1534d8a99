/*
 * Checks, starts and finishes HTTP transfers on one curl multi handle. send() validates the
 * address, builds a Transfer that owns the curl handles, and stores it in transfers_. pump() then
 * drives curl, whose callbacks fill the WebRequest's body and headers. Ended transfers get their
 * outcome from complete() and move to finished_, and only then do the completions run. The
 * request's inFlight_ and done_ flags follow this path, and a finished request can go through
 * send() again.
 */
#include "engine/platform/web_request.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <exception>
#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/network.h"

namespace eng {
namespace {

// The size test must come first, because std::equal reads as many characters from b as a holds.
// Only ASCII letters are folded, independent of the locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Returns a view into the caller's text, so the result must be copied if it is to outlive that
// text. Line ends are cut only at the back, where header lines from curl carry them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

void globalInit() {
  // curl's global set-up is per process, so several WebRequests objects share this one call.
  static std::once_flag once;
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A TLS write to a server that hung up raises SIGPIPE, which would end the game.
    struct sigaction old {};
    // Only the default action is replaced; a handler the app has installed stays in force.
    if (sigaction(SIGPIPE, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
      signal(SIGPIPE, SIG_IGN);
  });
}

}  // namespace

// The switch has no default, so a compiler can warn about a kind that is not listed; "?" is
// reached only by a value outside the enum.
const char* webErrorKindName(WebErrorKind kind) {
  switch (kind) {
    case WebErrorKind::None:
      return "none";
    case WebErrorKind::Http:
      return "http";
    case WebErrorKind::Transport:
      return "transport";
    case WebErrorKind::Refused:
      return "refused";
  }
  return "?";
}

bool isLoopbackHost(std::string_view host) {
  std::string h(host);
  std::transform(h.begin(), h.end(), h.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  if (h == "localhost" || h == "localhost.") return true;
  // URL hosts write IPv6 addresses in brackets, which inet_pton does not accept: "[::1]" becomes
  // "::1".
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

// --- WebRequest ---

std::shared_ptr<WebRequest> WebRequest::get(std::string url, double timeoutSeconds) {
  auto r = std::make_shared<WebRequest>("GET", std::move(url));
  r->timeoutSeconds = timeoutSeconds;
  return r;
}

std::shared_ptr<WebRequest> WebRequest::post(std::string url, std::string body,
                                             double timeoutSeconds) {
  auto r = std::make_shared<WebRequest>("POST", std::move(url));
  r->body = std::move(body);
  r->timeoutSeconds = timeoutSeconds;
  return r;
}

// A header that is present but empty gives an empty string; nullopt means that it did not arrive.
std::optional<std::string> WebRequest::responseHeader(std::string_view name) const {
  for (const auto& h : responseHeaders_)
    if (equalsIgnoreCase(h.name, name)) return h.value;
  return std::nullopt;
}

// Clears only results. Method, address, body and headers stay, so the same request can be sent
// again unchanged.
void WebRequest::resetOutcome() {
  done_ = false;
  inFlight_ = false;
  error_ = WebErrorKind::None;
  status_ = 0;
  responseBody_.clear();
  responseHeaders_.clear();
  errorText_.clear();
  statusLine_.clear();
}

// Leaves status, body and response headers alone, so an Http error still offers the server's reply
// and a broken transfer whatever had arrived.
void WebRequest::finish(WebErrorKind kind, std::string errorText) {
  error_ = kind;
  errorText_ = std::move(errorText);
  inFlight_ = false;
  done_ = true;
}

// --- WebRequests ---

struct WebRequests::Transfer {
  std::shared_ptr<WebRequest> request;
  Completion onDone;
  // Stays null for a simulated failure, so code that walks transfers_ tests it before calling
  // curl.
  CURL* easy = nullptr;
  CURLU* url = nullptr;
  curl_slist* headers = nullptr;
  // curl writes here for as long as the easy handle uses it. It starts empty, which lets
  // complete() tell whether curl gave any detail.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Set when no transfer is started and the request fails at the next pump instead.
  std::optional<std::string> simulatedFailure;

  // The easy handle goes first because it still refers to the parsed address and the header list.
  // It must already have been removed from the multi handle.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (url) curl_url_cleanup(url);
    if (headers) curl_slist_free_all(headers);
  }

  // curl may deliver the body in many pieces, none of them zero-terminated. Returning anything
  // other than the full byte count would make curl fail the transfer.
  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    t->request->responseBody_.append(data, size * count);
    return size * count;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    WebRequest& r = *t->request;
    if (line.starts_with("HTTP/")) {
      // A new response begins (after "100 Continue", for one): keep only the last.
      r.responseHeaders_.clear();
      r.statusLine_ = std::string(trim(line));
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      // Splits at the first colon only, so "X: a:b" gives the name "X" and the value "a:b". The
      // blank line that ends the headers has no colon and is dropped.
      r.responseHeaders_.push_back(
          {std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1)))});
    }
    return size * count;
  }
};

// The global set-up has to precede any other curl call. If multi_ ends up null, send() refuses
// every request, and pump() and wait() return at once.
WebRequests::WebRequests(WebSettings settings) : settings_(std::move(settings)) {
  globalInit();
  multi_ = curl_multi_init();
}

// Order matters: easy handles leave the multi handle, then the Transfers clean them up, and the
// multi handle is freed last.
WebRequests::~WebRequests() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (auto& t : transfers_) {
    if (t->easy) curl_multi_remove_handle(multi, t->easy);
    t->request->finish(WebErrorKind::Transport, "aborted");
  }
  transfers_.clear();
  finished_.clear();
  if (multi) curl_multi_cleanup(multi);
}

bool WebRequests::send(const std::shared_ptr<WebRequest>& request, Completion onDone) {
  if (!request) return false;
  WebRequest& r = *request;
  // Tested before resetOutcome(), which would otherwise wipe the results of the transfer still
  // running.
  if (r.inFlight_) {
    logError("web request refused: already in flight");
    return false;
  }
  r.resetOutcome();
  auto refuse = [&](std::string why) {
    logError("web request refused: {}", why);
    r.finish(WebErrorKind::Refused, std::move(why));
    return false;
  };
  if (r.url.empty()) return refuse("empty address");
  if (!multi_) return refuse("web requests unavailable (curl did not start)");

  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->onDone = std::move(onDone);
  t->url = curl_url();
  // With no flags set curl guesses no scheme, so "example.com/x" is refused here as malformed.
  if (!t->url || curl_url_set(t->url, CURLUPART_URL, r.url.c_str(), 0) != CURLUE_OK)
    return refuse("malformed address");
  char* schemePart = nullptr;
  char* hostPart = nullptr;
  curl_url_get(t->url, CURLUPART_SCHEME, &schemePart, 0);
  curl_url_get(t->url, CURLUPART_HOST, &hostPart, 0);
  // Copied before curl_free releases the parts; the null test is needed because a std::string
  // cannot be built from a null pointer.
  std::string scheme = schemePart ? schemePart : "";
  std::string host = hostPart ? hostPart : "";
  curl_free(schemePart);
  curl_free(hostPart);
  const bool loopback = isLoopbackHost(host);
  if (scheme == "http") {
    if (!loopback) return refuse("plain http to the non-loopback host " + host);
  } else if (scheme != "https") {
    return refuse("unsupported scheme " + scheme);
  }

  r.inFlight_ = true;
  // The request still counts as sent: it stays in flight until the next pump, so the caller meets
  // the failure through the same completion as a real one.
  if (Network::reachableOverride() == false) {
    t->simulatedFailure = "network unreachable";
    transfers_.push_back(std::move(t));
    return true;
  }

  CURL* e = curl_easy_init();
  if (!e) {
    r.inFlight_ = false;
    return refuse("web requests unavailable (no transfer handle)");
  }
  t->easy = e;
  // The parsed handle is the one checked above, so curl cannot read the address otherwise.
  curl_easy_setopt(e, CURLOPT_CURLU, t->url);
  // Limits curl to the scheme just checked. Redirects are not followed, as that is curl's default,
  // so a 3xx reply comes back to the caller as a response without error.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, scheme.c_str());
  // Keeps curl from using signals for its time-outs. With this set curl also leaves SIGPIPE to the
  // program, which is why globalInit() deals with it.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caBundle.c_str());
  // The development server on this machine is never reached through a proxy.
  if (loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
  if (r.timeoutSeconds > 0) {
    // curl reads 0 as no limit, so a tiny limit must not round down to it: 0.0004 s rounds to 0 ms
    // and is raised to 1 ms.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1.0, std::round(r.timeoutSeconds * 1000))));
  }
  if (r.method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (r.method == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    // The post fields make this a POST with a body; CUSTOMREQUEST changes only the verb, for
    // example to PUT.
    if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes. Without it curl
    // would stop at the first zero byte of the body.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
  }

  bool hasContentType = false;
  for (const auto& h : r.headers) {
    if (equalsIgnoreCase(h.name, "Content-Type")) hasContentType = true;
    // "Name;" is curl's way of sending a header with an empty value.
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    // curl copies the line, so the local string may go; the list itself is not copied by the easy
    // handle and stays with the Transfer.
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  // Send the body at once rather than wait for "100 Continue".
  t->headers = curl_slist_append(t->headers, "Expect:");
  // A raw body carries no content type unless the caller names one.
  if (!hasContentType && r.method != "GET" && r.method != "HEAD")
    t->headers = curl_slist_append(t->headers, "Content-Type:");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  // The raw pointer stays valid when the Transfer moves between vectors, since only the unique_ptr
  // moves. PRIVATE below lets pump() get from a curl handle back to its Transfer.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

  if (CURLMcode mc = curl_multi_add_handle(static_cast<CURLM*>(multi_), e); mc != CURLM_OK) {
    r.inFlight_ = false;
    return refuse(std::string("could not start: ") + curl_multi_strerror(mc));
  }
  // Stored only once curl has accepted the handle. On the earlier returns the local unique_ptr
  // frees everything.
  transfers_.push_back(std::move(t));
  return true;
}

// A request still in transfers_ is ended as "aborted". One already in finished_ keeps the outcome
// it reached and loses only its completion.
void WebRequests::abort(const std::shared_ptr<WebRequest>& request) {
  if (!request) return;
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if ((*it)->request != request) continue;
    if ((*it)->easy) curl_multi_remove_handle(static_cast<CURLM*>(multi_), (*it)->easy);
    request->finish(WebErrorKind::Transport, "aborted");
    transfers_.erase(it);
    return;
  }
  // Finished during this pump, completion not yet run: it must not run now.
  for (auto& t : finished_)
    if (t->request == request) t->onDone = nullptr;
}

void WebRequests::complete(Transfer& t, int curlCode) {
  WebRequest& r = *t.request;
  // Such a transfer has no easy handle to question, so this must return before the curl calls;
  // curlCode is ignored.
  if (t.simulatedFailure) {
    r.finish(WebErrorKind::Transport, *t.simulatedFailure);
    return;
  }
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status_ = status;
  // Tested before the status, because a transfer can break after its status line: a time-out in
  // the middle of a 200 body is a Transport error with status 200.
  if (curlCode != CURLE_OK) {
    std::string detail = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(CURLcode(curlCode));
    r.finish(WebErrorKind::Transport, "curl " + std::to_string(curlCode) + ": " + detail);
  } else if (status >= 400) {
    r.finish(WebErrorKind::Http,
             r.statusLine_.empty() ? "HTTP " + std::to_string(status) : r.statusLine_);
  } else {
    r.finish(WebErrorKind::None, {});
  }
}

void WebRequests::pump() {
  auto* multi = static_cast<CURLM*>(multi_);
  // A completion that pumps would run the rest of its own batch twice.
  if (!multi || pumping_) return;
  pumping_ = true;
  int running = 0;
  // Does not block; onHeader and onBody run inside this call.
  curl_multi_perform(multi, &running);

  // Collect everything that ended before any completion runs, so completions may send
  // and abort freely.
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if ((*it)->simulatedFailure) {
      complete(**it, CURLE_OK);
      finished_.push_back(std::move(*it));
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // Read before the handle is removed, since removal invalidates the message.
    int code = msg->data.result;
    curl_multi_remove_handle(multi, msg->easy_handle);
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [t](const auto& p) { return p.get() == t; });
    if (it == transfers_.end()) continue;
    complete(**it, code);
    finished_.push_back(std::move(*it));
    transfers_.erase(it);
  }

  // Completions run with the batch still in finished_, so one may abort a later one.
  for (size_t i = 0; i < finished_.size(); ++i) {
    if (!finished_[i]->onDone) continue;
    // Moved out and cleared first, so a completion that aborts its own request does not destroy
    // the function it is running in.
    Completion cb = std::move(finished_[i]->onDone);
    finished_[i]->onDone = nullptr;
    std::shared_ptr<WebRequest> request = finished_[i]->request;
    // An exception must not escape: the remaining completions would be skipped and pumping_ would
    // stay true, which stops every later pump.
    try {
      cb(request);
    } catch (const std::exception& ex) {
      logError("web request completion threw: {}", ex.what());
    } catch (...) {
      logError("web request completion threw");
    }
  }
  finished_.clear();
  pumping_ = false;
}

void WebRequests::wait(int timeoutMs) {
  if (!multi_) return;
  // A simulated failure has no socket to wake the poll and is due at the next pump, so there is
  // nothing to sleep for.
  for (auto& t : transfers_)
    if (t->simulatedFailure) return;
  // With no transfers at all this still sleeps for the whole timeoutMs.
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, nullptr);
}

size_t WebRequests::inFlight() const {
  // Transfers whose completions are now running have already left this list and are not counted.
  return transfers_.size();
}

}  // namespace eng
