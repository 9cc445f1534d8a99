/*
 * Turns a request record into JSON text, encrypts it, posts it and hands the decrypted reply to
 * the caller's completion. PostShiming and PostIP differ only in the record they fill; both go
 * through PostJson and then SendRequest. Failures before sending come back through the same
 * completion, during the call itself, so callers must be ready for it to run before the function
 * returns.
 */
#include "game/compliance/web_request_util.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_info.h"
#include "engine/platform/json_record.h"
#include "engine/platform/settings.h"
#include "engine/platform/web_module.h"
#include "game/compliance/aes_util.h"

namespace Vexmoor {

std::string WebRequestUtil::serialise(const PostCardInfo& info) {
  return eng::writeRecordText(info);
}

std::string WebRequestUtil::serialise(const PostIPInfo& info) {
  return eng::writeRecordText(info);
}

std::string WebRequestUtil::packageId() {
  eng::Engine* e = eng::Engine::current();
  // With no running engine the id is empty; SendRequest then refuses the request anyway.
  return e ? eng::AppInfo(e->settings()).packageId() : std::string();
}

void WebRequestUtil::PostShiming(std::string url, std::string idCard, std::string name,
                                 Finish onFinish) {
  PostCardInfo info;
  info.pkg = packageId();
  info.idCard = std::move(idCard);
  info.name = std::move(name);
  PostJson(std::move(url), serialise(info), std::move(onFinish));
}

void WebRequestUtil::PostIP(std::string url, Finish onFinish) {
  PostIPInfo info;
  info.pkg = packageId();
  PostJson(std::move(url), serialise(info), std::move(onFinish));
}

void WebRequestUtil::PostJson(std::string url, std::string postData, Finish onFinish) {
  auto finish = [onFinish](bool ok, const std::string& reply) {
    if (onFinish) onFinish(ok, reply);
  };
  // The body must be a ciphertext: a blank text or an unusable cipher sends nothing.
  auto body = AesUtil::tryEncrypt(postData);
  if (!body) {
    finish(false, {});
    return;
  }
  auto request = std::make_shared<eng::WebRequest>("POST", std::move(url));
  request->body = std::move(*body);
  request->timeoutSeconds = kTimeoutSeconds;
  SendRequest(request, [finish](const std::shared_ptr<eng::WebRequest>& done) {
    // Only a transport error counts as no reply; a response with another error kind is still
    // decrypted and reported with ok true.
    if (!done || done->errorKind() == eng::WebErrorKind::Transport) {
      finish(false, {});
      return;
    }
    // The server sends the ciphertext as a JSON string.
    std::string text = done->responseBody();
    // Removes every quote, not just the outer pair: "abc" in quotes becomes abc.
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    finish(true, AesUtil::decryptWithAES(text));
  });
}

void WebRequestUtil::SendRequest(std::shared_ptr<eng::WebRequest> request, Sent callback) {
  // Captures by reference because it runs only within this call; the completion below copies
  // callback, since it outlives the call.
  auto report = [&callback](const std::shared_ptr<eng::WebRequest>& r) {
    if (callback) callback(r);
  };
  eng::Engine* engine = eng::Engine::current();
  if (!request || request->url.empty() || !engine) {
    report(nullptr);
    return;
  }
  eng::WebRequests& web = eng::WebModule::of(*engine);
  // The completion holds the request until it has run; then it is released.
  bool sent = web.send(request, [callback](const std::shared_ptr<eng::WebRequest>& done) {
    if (callback) callback(done);
  });
  if (!sent) report(nullptr);
}

}  // namespace Vexmoor
