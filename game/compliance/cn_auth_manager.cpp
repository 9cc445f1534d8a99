/*
 * Holds back the loading flow until the player may enter. DoProgress2 collects holidays and listed
 * cities, looks up the player's city unless verification is forced, then calls DoProgress, which
 * tests consent, identity and play time in that order. A test that fails opens a window and
 * returns; consent leads back into DoProgress after a short delay, and a successful identity check
 * goes on through onCheckSuccess. Both ways end in finish, which releases the stored callback
 * once. Consent, the verified flag and the birth date live in the stored settings and so carry
 * over to the next start.
 */
#include "game/compliance/cn_auth_manager.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/timers.h"
#include "engine/platform/clock.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/json_record.h"
#include "engine/platform/network.h"
#include "engine/platform/settings.h"
#include "engine/platform/stored_settings.h"
#include "engine/platform/system.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "game/compliance/id_card.h"
#include "game/compliance/web_request_util.h"
#include "game/compliance/white_space.h"
#include "game/localization/localization_manager.h"

namespace {

eng::StoredSettings& store() {
  return eng::StoredSettings::current();
}

// A decrypted reply as a record; false when it is not a JSON object.
template <class R>
bool readReply(const std::string& reply, const char* what, R& out) {
  nlohmann::json json;
  if (auto err = eng::parseJson(reply, what, json)) {
    eng::logError("kvt 实名: {}", err->message());
    return false;
  }
  std::vector<std::string> errors;
  bool ok = eng::readRecord(json, out, &errors);
  for (const auto& e : errors) eng::logError("kvt 实名: {}: {}", what, e);
  return ok;
}

// The language table's text, or the built-in one when the table lacks the key.
std::string toastText(const char* key, const char* fallback) {
  std::string t = LocalizationManager::Instance().getLocalizeString(key);
  return t.empty() ? fallback : t;
}

}  // namespace

void CNAuthManager::describe(eng::Fields<CNAuthManager>& f) {
  f.field("authObj", &CNAuthManager::authObj);
  f.field("closeObj", &CNAuthManager::closeObj);
  f.field("progressObj", &CNAuthManager::progressObj);
  f.field("pcodeInputField", &CNAuthManager::pcodeInputField);
  f.field("pnameInputField", &CNAuthManager::pnameInputField);
  f.field("authBtn", &CNAuthManager::authBtn);
  f.field("closeBtn", &CNAuthManager::closeBtn);
  f.field("toastAnim", &CNAuthManager::toastAnim);
  f.field("toastMsg", &CNAuthManager::toastMsg);
  f.field("cadpaImg", &CNAuthManager::cadpaImg);
  f.field("img8", &CNAuthManager::img8);
  f.field("img12", &CNAuthManager::img12);
  f.field("img16", &CNAuthManager::img16);
  f.field("privaceWindow", &CNAuthManager::privaceWindow);
  f.field("cadpaWindow", &CNAuthManager::cadpaWindow);
  f.method("tongyi", &CNAuthManager::tongyi);
  f.method("jujue", &CNAuthManager::jujue);
  f.method("openXieyi", &CNAuthManager::openXieyi);
  f.method("openYinsi", &CNAuthManager::openYinsi);
  f.method("openCadpaWindow", &CNAuthManager::openCadpaWindow);
  f.method("closeCadpaWindow", &CNAuthManager::closeCadpaWindow);
  f.method("auth", &CNAuthManager::auth);
  f.method("quitGame", &CNAuthManager::quitGame);
}

void CNAuthManager::start() {
  if (eng::Button* b = authBtn.get()) b->onClick.add(this, &CNAuthManager::auth);
  if (eng::Button* b = closeBtn.get()) b->onClick.add(this, &CNAuthManager::quitGame);
}

void CNAuthManager::show(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (eng::GameObject* o = obj.get()) o->setActive(on);
}

std::string CNAuthManager::serverUrl(const char* path) const {
  // Plain concatenation: the slash between server and path has to come from one of the two
  // strings.
  return engine().settings().getString("verify.server") + path;
}

void CNAuthManager::DoProgress2(bool isForceShiming, const std::vector<std::string>& dates,
                                std::optional<std::vector<std::string>> shimingCity,
                                Callback onFinsh) {
  addFangjia(dates);
  eng::Ref<CNAuthManager> self(this);
  // The gate's callback does not run onFinsh itself: it starts a routine that first waits for
  // cadpaWindow to close. The Ref is tested because this runs later, when the component may be
  // gone.
  Callback next = [self, onFinsh] {
    if (CNAuthManager* m = self.get()) m->startRoutine(m->onMainFinsh(onFinsh));
  };
  // Forced verification makes the city irrelevant, as DoProgress tests forceShiming before
  // isNeedShiming. The lookup is skipped and shimingCity stays unused on this path; a later
  // unforced call does not clear the flag.
  if (isForceShiming) {
    forceShiming = true;
    DoProgress(next);
    return;
  }
  loadIpData([self, next, cities = std::move(shimingCity)] {
    CNAuthManager* m = self.get();
    if (!m) return;
    // None keeps a list set earlier. The list must be in place before DoProgress, which reads it
    // through isNeedShiming.
    if (cities) m->_shimingCity = cities;
    m->DoProgress(next);
  });
}

void CNAuthManager::DoProgress(Callback onAuthFinish) {
  // The argument-free call from tongyi relies on this test: it evaluates the gate again and keeps
  // the callback given by DoProgress2.
  if (onAuthFinish) _onAuthFinish = std::move(onAuthFinish);
  if (!isPrivaceShowed()) {
    eng::logError("kvt 实名: 显示隐私协议");
    show(privaceWindow, true);
    return;
  }
  // The age rule sits inside this branch: a player whose city is not listed, with nothing forced,
  // goes straight to finish with neither identity nor play time tested.
  if (forceShiming || isNeedShiming()) {
    if (!hasAuthed()) {
      eng::logError("kvt 实名: 需要实名认证");
      show(authObj, true);
      return;
    }
    if (isChild() && !isChildValidTime()) {
      eng::logError("kvt 实名: 未成年人非可玩时间");
      show(closeObj, true);
      return;
    }
  }
  finish();
}

void CNAuthManager::finish() {
  if (passed_) return;
  // Set before the call, so that a callback which evaluates the gate again is not run a second
  // time. Nothing resets the flag: a callback handed to DoProgress after the first pass is stored
  // but not run.
  passed_ = true;
  if (_onAuthFinish) _onAuthFinish();
}

// onFinish is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
eng::Routine CNAuthManager::onMainFinsh(Callback onFinish) {
  while (isCadapWindowOpen()) co_await eng::nextFrame();
  if (onFinish) onFinish();
}

void CNAuthManager::loadIpData(Callback onComplete) {
  eng::Ref<CNAuthManager> self(this);
  Vexmoor::WebRequestUtil::PostIP(
      serverUrl(Vexmoor::WebRequestUtil::kIpCheckPath),
      [self, onComplete](bool ok, const std::string& reply) {
        CNAuthManager* m = self.get();
        if (!m) return;
        checkResult1 result;
        if (ok && readReply(reply, "ip reply", result) && result.code == 200) {
          m->currentCity = result.data.city_id;
        } else {
          eng::logError("kvt 实名: IP 查询失败");
        }
        // Runs after a failed lookup too, or the gate would not be evaluated at all. currentCity
        // then keeps its earlier value, an empty string at first.
        if (onComplete) onComplete();
      });
}

void CNAuthManager::tongyi() {
  // Stored before the gate runs again, since DoProgress reads this value back; otherwise the same
  // window would open once more.
  store().setInt(kPrivaceShowedKey, 1);
  show(privaceWindow, false);
  engine().timers().after(
      kConsentDelaySeconds, [this] { DoProgress(); }, this, eng::TimeMode::Real);
}

void CNAuthManager::jujue() {
  quitGame();
}

void CNAuthManager::openXieyi() {
  eng::openUrl(engine().settings().getString("publisher.website") + "/cn/tous.html");
}

void CNAuthManager::openYinsi() {
  eng::openUrl(engine().settings().getString("publisher.website") + "/cn/privacy.html");
}

void CNAuthManager::openCadpaWindow() {
  show(cadpaWindow, true);
}

void CNAuthManager::closeCadpaWindow() {
  show(cadpaWindow, false);
}

bool CNAuthManager::isCadapWindowOpen() const {
  const eng::GameObject* w = cadpaWindow.get();
  // A window missing from the layout counts as closed; onMainFinsh would otherwise wait without
  // end.
  return w && w->activeSelf();
}

void CNAuthManager::quitGame() {
  eng::logError("kvt 实名: 退出游戏");
  eng::requestQuit();
}

void CNAuthManager::showToast(const std::string& msg) {
  lastToast = msg;
  eng::logError("kvt toast: {}", msg);
  if (eng::Text* t = toastMsg.get()) t->setText(msg);
  if (eng::Animator* a = toastAnim.get()) a->setTrigger("show");
}

void CNAuthManager::auth() {
  if (checking_) return;  // one request at a time: a second tap waits for the answer
  std::string pcode = pcodeInputField ? pcodeInputField->text() : std::string();
  std::string pname = pnameInputField ? pnameInputField->text() : std::string();
  if (white_space::isBlank(pname)) return showToast(toastText("toast_name_empty", kToastNameEmpty));
  if (white_space::isBlank(pcode)) return showToast(toastText("toast_id_empty", kToastIdEmpty));
  if (!eng::Network::reachable()) return showToast(toastText("toast_no_network", kToastNoNetwork));
  // Last of the tests because it has an effect: a valid number's birth date is written to the
  // store before the server has answered. hasAuthed also needs the cnauth flag, which is set once
  // the server agrees.
  if (!isValidPcode(pcode)) return showToast(toastText("toast_id_invalid", kToastIdInvalid));
  check1();
}

bool CNAuthManager::isValidPcode(const std::string& pcode) {
  if (!IdCardNumber::isValid(pcode)) return false;
  store().setString(kCnauthBirthKey, std::string(IdCardNumber::birthDate(pcode)));
  return true;
}

// Called from auth, whose blank tests have shown both input fields to be present; that is why they
// are used below without a null test.
void CNAuthManager::check1() {
  checking_ = true;
  show(progressObj, true);
  std::string pcode(white_space::trim(pcodeInputField->text()));
  std::string pname(white_space::trim(pnameInputField->text()));
  eng::Ref<CNAuthManager> self(this);
  Vexmoor::WebRequestUtil::PostShiming(
      serverUrl(Vexmoor::WebRequestUtil::kIdCheckPath), std::move(pcode), std::move(pname),
      [self](bool ok, const std::string& reply) {
        CNAuthManager* m = self.get();
        if (!m) return;
        // Cleared on success and failure alike, or auth would ignore further taps after the first
        // failed attempt.
        m->checking_ = false;
        show(m->progressObj, false);
        checkResult result;
        bool read = ok && readReply(reply, "id reply", result);
        if (read && result.code == kIdCheckMismatch) {
          m->showToast(toastText("toast_id_mismatch", kToastIdMismatch));
        } else if (read && result.code == kIdCheckPassed) {
          m->onCheckSuccess();
        } else {
          // A failed request, an unreadable reply and any code other than 200 and 91001 end here
          // with the same toast.
          m->showToast(toastText("toast_network_error", kToastNetworkError));
        }
      });
}

void CNAuthManager::onCheckSuccess() {
  show(authObj, false);
  // Stored before the play-time test: a minor verified at 15:00 is shown closeObj, but at the next
  // start hasAuthed is true and no number is asked for.
  store().setInt(kCnauthKey, 1);
  eng::logError("kvt 实名: 认证成功");
  if (isChild() && !isChildValidTime()) {
    show(closeObj, true);
    return;
  }
  finish();
}

void CNAuthManager::setCADPA(CADPA c) {
  cadpa = c;
  eng::Image* img = cadpaImg.get();
  if (!img) return;
  const eng::Asset<eng::Sprite>& face = c == CADPA::eight    ? img8
                                        : c == CADPA::twelve ? img12
                                                             : img16;
  img->setSprite(face.value);
}

void CNAuthManager::setFangjia(const std::vector<std::string>& list) {
  fangjia = list;
}

void CNAuthManager::addFangjia(const std::vector<std::string>& list) {
  fangjia.insert(fangjia.end(), list.begin(), list.end());
}

void CNAuthManager::setShimingCity(std::optional<std::vector<std::string>> cities) {
  _shimingCity = std::move(cities);
}

bool CNAuthManager::isPrivaceShowed() const {
  return store().getInt(kPrivaceShowedKey) == 1;
}

std::string CNAuthManager::getCacheBirth() const {
  return store().getString(kCnauthBirthKey);
}

bool CNAuthManager::hasAuthed() const {
  return store().getInt(kCnauthKey) == 1 && eng::parseYyyyMmDd(getCacheBirth()).has_value();
}

bool CNAuthManager::isChild() const {
  std::optional<eng::CivilDate> birth = eng::parseYyyyMmDd(getCacheBirth());
  // Without a birth date the age is unknown: the stricter rule applies.
  if (!birth) return true;
  // Both values count milliseconds on the local calendar, the birth at 00:00. For someone born on
  // 1 January of a leap year, five leap days usually fall in the next 18 years, so the limit of
  // 6570 days is reached on 27 December, five days before the birthday.
  int64_t born = eng::daysFromCivil(*birth) * eng::kMillisPerDay;
  int64_t now = eng::Clock::localMillisSince1970();
  return now - born < static_cast<int64_t>(kAdultDays) * eng::kMillisPerDay;
}

bool CNAuthManager::isChildValidTime() const {
  eng::LocalDateTime now = eng::Clock::localNow();
  // Weekdays count from Sunday as 0. On a Wednesday at 20:30 the answer is true just when today's
  // date is in fangjia, whose entries must have the text form formatYyyyMmDd gives; on a Saturday
  // the list is not consulted.
  bool weekendOrFriday = now.weekday == 0 || now.weekday == 5 || now.weekday == 6;
  if (!weekendOrFriday) {
    std::string today = eng::formatYyyyMmDd(now.date());
    if (std::find(fangjia.begin(), fangjia.end(), today) == fangjia.end()) return false;
  }
  return now.hour == 20;
}

bool CNAuthManager::isNeedShiming() const {
  // No list means everyone, an empty list no one. With cities {A, B}, a currentCity of B needs
  // verification and C does not.
  if (!_shimingCity) return true;
  return std::find(_shimingCity->begin(), _shimingCity->end(), currentCity) != _shimingCity->end();
}
