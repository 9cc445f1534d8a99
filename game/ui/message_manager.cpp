/*
 * Keeps one listener list per Event value and calls it synchronously. Both slot() overloads turn a
 * signal into its list and reject one outside the range, and the public calls rely on that check.
 * Nothing here locks, so calls have to stay on one thread.
 */
#include "game/ui/message_manager.h"

#include <algorithm>

#include "engine/core/log.h"

namespace {

std::unique_ptr<MessageManager>& held() {
  static std::unique_ptr<MessageManager> bus;
  return bus;
}

}  // namespace

bool MessageManager::funsig::operator==(const funsig& o) const {
  // std::function cannot be compared, so the handler is matched by the bytes of its member pointer
  // kept in fnKey_.
  if (target_ != o.target_ || std::memcmp(fnKey_, o.fnKey_, sizeof fnKey_) != 0) return false;
  // A new object at a dead one's address is another listener.
  if (hasLiveness_ != o.hasLiveness_) return false;
  return !hasLiveness_ || (slot_ == o.slot_ && gen_ == o.gen_);
}

MessageManager::MessageManager() : _msgMap(static_cast<size_t>(Event::MAX)) {}

MessageManager& MessageManager::instance() {
  auto& bus = held();
  if (!bus) bus.reset(new MessageManager());
  return *bus;
}

void MessageManager::resetForTests() {
  // Destroys the old bus, so a reference from an earlier instance() call must not be used
  // afterwards.
  held().reset(new MessageManager());
}

std::vector<MessageManager::funsig>* MessageManager::slot(Event signal) {
  auto i = static_cast<int64_t>(signal);
  if (i < 0 || i >= static_cast<int64_t>(_msgMap.size())) {
    eng::logError("kvt MessageManager: signal {} is out of range (0..{})", i,
                  static_cast<int64_t>(_msgMap.size()) - 1);
    return nullptr;
  }
  return &_msgMap[static_cast<size_t>(i)];
}

const std::vector<MessageManager::funsig>* MessageManager::slot(Event signal) const {
  auto i = static_cast<int64_t>(signal);
  if (i < 0 || i >= static_cast<int64_t>(_msgMap.size())) return nullptr;
  return &_msgMap[static_cast<size_t>(i)];
}

bool MessageManager::Subscribe(Event signal, funsig listener) {
  auto* list = slot(signal);
  if (!list) return false;
  if (listener.empty()) return true;
  // Listeners whose objects died without unsubscribing would only pile up.
  std::erase_if(*list, [](const funsig& l) { return !l.alive(); });
  // Duplicates are kept: a listener subscribed twice is called twice per publish.
  list->push_back(std::move(listener));
  return true;
}

bool MessageManager::Unsubscribe(Event signal, const funsig& listener) {
  auto* list = slot(signal);
  if (!list) return false;
  if (listener.empty()) return true;
  std::erase(*list, listener);
  return true;
}

bool MessageManager::Publish(Event signal) {
  auto* list = slot(signal);
  if (!list) return false;
  if (list->empty()) return true;
  // A copy is walked because a handler may change the list, which would invalidate the iteration.
  std::vector<funsig> snapshot = *list;
  // alive() is asked just before each call, so an engine object destroyed by an earlier listener
  // in this round is skipped.
  for (const funsig& l : snapshot)
    if (l.alive()) l();
  return true;
}

void MessageManager::Dispose() {
  _msgMap.clear();
}

size_t MessageManager::listenerCount(Event signal) const {
  const auto* list = slot(signal);
  return list ? list->size() : 0;
}
