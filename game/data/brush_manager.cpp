/*
 * Loads two id lists on first use and answers ownership questions by comparing them with the list
 * PrefManager stores. The lists are read once per instance, so a first use without a running
 * engine leaves them empty until resetForTests drops the instance.
 */
#include "game/data/brush_manager.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/data/text_lines.h"

namespace {

std::unique_ptr<BrushManager>& held() {
  static std::unique_ptr<BrushManager> instance;
  return instance;
}

std::vector<std::string> loadCatalogue(const char* path) {
  eng::Engine* engine = eng::Engine::current();
  std::optional<std::string> text;
  if (engine) text = engine->resources().loadText(path);
  if (!text) {
    std::string message = std::string("kvt BrushManager: the catalogue \"") + path +
                          "\" is missing; it has no brushes";
    if (engine) {
      engine->reportContentError(message);
    } else {
      eng::logError("{}", message);
    }
    return {};
  }
  return BrushManager::parseCatalogue(*text);
}

}  // namespace

BrushManager& BrushManager::Instance() {
  auto& instance = held();
  if (!instance) {
    // The constructor is private, so std::make_unique could not call it.
    instance.reset(new BrushManager());
    instance->init();
  }
  return *instance;
}

void BrushManager::resetForTests() {
  held().reset();
}

std::vector<std::string> BrushManager::parseCatalogue(std::string_view text) {
  std::vector<std::string> ids;
  for (auto& line : splitTextLines(text)) ids.push_back(std::move(line.text));
  return ids;
}

// Appends without clearing: a second call on the same instance would list each id twice.
void BrushManager::init() {
  for (auto& id : loadCatalogue(kOrderResource)) brushes.push_back(std::move(id));
  for (auto& id : loadCatalogue(kProgressOrderResource)) progressBrushed.push_back(std::move(id));
}

bool BrushManager::hasLockedNormalBrush() const {
  auto owned = PrefManager::getUnlockedBrush();
  if (auto it = std::find(owned.begin(), owned.end(), vipMan); it != owned.end()) owned.erase(it);
  // Signed counts: an empty catalogue has nothing locked.
  return static_cast<int64_t>(owned.size()) < static_cast<int64_t>(brushes.size()) - 1;
}

bool BrushManager::isVipUnlocked() const {
  auto owned = PrefManager::getUnlockedBrush();
  return std::find(owned.begin(), owned.end(), vipMan) != owned.end();
}

void BrushManager::unlockVipMan() {
  PrefManager::unlockBrush(vipMan);
}
