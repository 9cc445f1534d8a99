#pragma once
// The start-up compliance gate of the loading scene: consent to the terms and the privacy
// policy, then, where verification is required (forced, or the IP lookup's city is listed),
// a name and an identity number checked locally and by the verification server, and the
// play-time rule that admits minors only from 20:00 to 20:59 on Fridays, weekends and listed
// holidays. The rule is applied only when the gate is evaluated. Neither the name nor the
// number is ever logged; the number's birth date is the only part stored.
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/compliance/response_ip_info.h"

namespace eng {
class Animator;
class Button;
class Image;
class InputField;
class Sprite;
class Text;
}  // namespace eng

// The identity check's reply.
struct checkResult {
  std::string msg;
  int code = 0;
  std::string data;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"msg", &checkResult::msg}, std::pair{"code", &checkResult::code},
                      std::pair{"data", &checkResult::data}};
  }
};

// The IP lookup's reply.
struct checkResult1 {
  std::string msg;
  int code = 0;
  ResponseIPInfo data;
  static constexpr auto jsonFields() {
    return std::tuple{std::pair{"msg", &checkResult1::msg}, std::pair{"code", &checkResult1::code},
                      std::pair{"data", &checkResult1::data}};
  }
};

class CNAuthManager : public eng::Component {
 public:
  enum class CADPA { eight = 0, twelve = 1, sixteen = 2 };
  using Callback = std::function<void()>;

  static constexpr const char* kPrivaceShowedKey = "privaceShowed";
  static constexpr const char* kCnauthKey = "cnauth";
  static constexpr const char* kCnauthBirthKey = "cnauth_birth";
  static constexpr int kAdultDays = 6570;  // 18 x 365: leap days are not counted
  static constexpr double kConsentDelaySeconds = 0.3;
  static constexpr int kIdCheckPassed = 200;
  static constexpr int kIdCheckMismatch = 91001;

  // Toasts, as the player reads them.
  static constexpr const char* kToastNameEmpty = "姓名不能为空";
  static constexpr const char* kToastIdEmpty = "身份证号码不能为空";
  static constexpr const char* kToastNoNetwork = "当前网络不可用,请稍后重试";
  static constexpr const char* kToastIdInvalid = "请输入正确的身份证号码";
  static constexpr const char* kToastIdMismatch = "请输入正确的身份证信息";
  static constexpr const char* kToastNetworkError = "网络错误，请稍后重试";

  CNAuthManager() { setHooks(0); }
  static void describe(eng::Fields<CNAuthManager>& f);

  void start() override;

  // The loading flow's entry: appends the holidays, decides how verification is required,
  // and runs the gate; onFinsh runs once it is passed and the badge's window is closed.
  void DoProgress2(bool isForceShiming, const std::vector<std::string>& fangjia,
                   std::optional<std::vector<std::string>> shimingCity, Callback onFinsh);
  // (Re)evaluates the gate; a given callback replaces the stored one.
  void DoProgress(Callback onAuthFinish = nullptr);

  // Bound to the windows' buttons.
  void tongyi();
  void jujue();
  void openXieyi();
  void openYinsi();
  void openCadpaWindow();
  void closeCadpaWindow();
  void auth();
  void quitGame();

  void setCADPA(CADPA c);
  void setFangjia(const std::vector<std::string>& list);  // replaces
  void addFangjia(const std::vector<std::string>& list);  // appends
  void setShimingCity(std::optional<std::vector<std::string>> cities);
  void setForceShiming(bool on) { forceShiming = on; }

  bool isPrivaceShowed() const;
  // Verified: "cnauth" is 1 and a readable birth date is stored (without one the age rule
  // could not be applied, so the player verifies again).
  bool hasAuthed() const;
  std::string getCacheBirth() const;
  bool isChild() const;
  bool isChildValidTime() const;
  bool isNeedShiming() const;
  // The local check of the number as entered; a valid number's birth date is stored.
  bool isValidPcode(const std::string& pcode);
  bool isCadapWindowOpen() const;

  void loadIpData(Callback onComplete);
  void showToast(const std::string& msg);

  // Layout.
  eng::Ref<eng::GameObject> authObj;
  eng::Ref<eng::GameObject> closeObj;
  eng::Ref<eng::GameObject> progressObj;
  eng::Ref<eng::InputField> pcodeInputField;
  eng::Ref<eng::InputField> pnameInputField;
  eng::Ref<eng::Button> authBtn;
  eng::Ref<eng::Button> closeBtn;
  eng::Ref<eng::Animator> toastAnim;
  eng::Ref<eng::Text> toastMsg;
  eng::Ref<eng::Image> cadpaImg;
  eng::Asset<eng::Sprite> img8;
  eng::Asset<eng::Sprite> img12;
  eng::Asset<eng::Sprite> img16;
  eng::Ref<eng::GameObject> privaceWindow;
  eng::Ref<eng::GameObject> cadpaWindow;

  // State.
  std::vector<std::string> fangjia;
  bool forceShiming = false;
  std::string currentCity;
  std::optional<std::vector<std::string>> _shimingCity;
  CADPA cadpa = CADPA::sixteen;
  // The last toast shown, for tests and logs.
  std::string lastToast;
  bool gatePassed() const { return passed_; }

 private:
  void check1();
  void onCheckSuccess();
  void finish();
  eng::Routine onMainFinsh(Callback onFinish);
  static void show(const eng::Ref<eng::GameObject>& obj, bool on);
  std::string serverUrl(const char* path) const;

  Callback _onAuthFinish;
  bool checking_ = false;
  bool passed_ = false;
};
