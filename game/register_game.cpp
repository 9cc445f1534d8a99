#include "game/register_game.h"

#include "engine/assets/component_registry.h"
#include "game/actors/box_mode_anim.h"
#include "game/actors/bullet.h"
#include "game/actors/coin.h"
#include "game/actors/door.h"
#include "game/actors/door_box.h"
#include "game/actors/effects/blood_pool.h"
#include "game/actors/effects/destroy_on_time.h"
#include "game/actors/effects/layer_with_canvas.h"
#include "game/actors/effects/sound_on_active.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "game/actors/enemy1.h"
#include "game/actors/enemy2.h"
#include "game/actors/gun.h"
#include "game/actors/laser_shooter.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/man_box.h"
#include "game/actors/man_shoot.h"
#include "game/actors/mover.h"
#include "game/actors/spinner.h"
#include "game/actors/spring.h"
#include "game/actors/thorn.h"
#include "game/actors/water.h"
#include "game/compliance/cn_auth_manager.h"
#include "game/compliance/test_auth.h"
#include "game/data/coin_manager.h"
#include "game/data/coin_ui.h"
#include "game/level_play/base_controller.h"
#include "game/level_play/dont_destroy.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/game_controller_for_video.h"
#include "game/level_play/game_controller_for_video_shoot.h"
#include "game/level_play/hand_btn_status.h"
#include "game/level_play/hint_gesture.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/level_play/splash.h"
#include "game/localization/button_language.h"
#include "game/localization/localization_image.h"
#include "game/localization/localization_text.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/help_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/startup/analytics_imp.h"
#include "game/startup/loading_controller.h"
#include "game/startup/local_notification_manager.h"
#include "game/tools/draw_obj.h"
#include "game/tools/guide_help.h"
#include "game/tools/hand.h"
#include "game/tools/hand_deal_ice.h"
#include "game/tools/hand_deal_move.h"
#include "game/tools/hand_deal_scale.h"
#include "game/tools/hand_draw.h"
#include "game/tools/hand_gun.h"
#include "game/tools/hand_ice.h"
#include "game/tools/hand_move.h"
#include "game/tools/hand_scale.h"
#include "game/ui/buttons/button_base.h"
#include "game/ui/buttons/button_sound.h"
#include "game/ui/buttons/button_toggle.h"
#include "game/ui/buttons/button_toggle_bg_music.h"
#include "game/ui/buttons/button_toggle_sound.h"
#include "game/ui/buttons/button_toggle_vibrate.h"
#include "game/ui/dialog.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_bonus.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "game/ui/dialogs/dialog_unlock.h"
#include "game/ui/dialogs/dialog_win.h"
#include "sdk/ik/arm_ik.h"
// Screens, their buttons and the video buttons.
#include "game/data/free_gift.h"
#include "game/data/free_gift_tip.h"
#include "game/monetisation/banner_ui_helper.h"
#include "game/monetisation/button_video.h"
#include "game/monetisation/home_no_ads.h"
#include "game/monetisation/tarn_video_btn.h"
#include "game/ui/buttons/button_iap.h"
#include "game/ui/buttons/button_open_dialog.h"
#include "game/ui/buttons/button_shake.h"
#include "game/ui/buttons/skin_entranse.h"
#include "game/ui/dialogs/brush_ui_item.h"
#include "game/ui/dialogs/brush_ui_video_item.h"
#include "game/ui/dialogs/dialog_debug.h"
#include "game/ui/dialogs/dialog_notification_tip.h"
#include "game/ui/dialogs/dialog_pens.h"
#include "game/ui/dialogs/dialog_promotion.h"
#include "game/ui/dialogs/dialog_setting.h"
#include "game/ui/dialogs/dialog_shop.h"
#include "game/ui/dialogs/dialog_unlock_man.h"
#include "game/ui/dialogs/dialog_unlock_man2.h"
#include "game/ui/dialogs/dialog_upgrade_client.h"
#include "game/ui/no_internet_tips.h"
// The slicer kit's character.
#include "sdk/slicer/sliceable_character.h"

void registerGameComponents(eng::ComponentRegistry& registry) {
  registry.add<CoinManager>("CoinManager");
  registry.add<CoinUI>("CoinUI");
  registry.add<AnalyticsImp>("AnalyticsImp");
  registry.add<LocalNotificationManager>("LocalNotificationManager");
  registry.add<LocalizationText>("LocalizationText");
  registry.add<LocalizationImage>("LocalizationImage");
  registry.add<ButtonLanguage>("ButtonLanguage");
  // Bases only: a bare button base acts on nothing, a bare toggle stores nothing, and every
  // dialog kind has its own class.
  registry.addAbstract<ButtonBase>("ButtonBase");
  registry.add<ButtonSound>("ButtonSound");
  registry.addAbstract<ButtonToggle>("ButtonToggle");
  registry.add<ButtonToggleBgMusic>("ButtonToggleBgMusic");
  registry.add<ButtonToggleSound>("ButtonToggleSound");
  registry.add<ButtonToggleVibrate>("ButtonToggleVibrate");
  registry.add<Man>("Man");
  registry.add<Door>("Door");
  registry.add<Lock>("Lock");
  registry.add<Thorn>("Thorn");
  registry.add<Money>("Money");
  registry.add<Spring>("Spring");
  registry.add<Move>("Move");
  registry.add<CRotate>("CRotate");
  registry.add<Roate1>("Roate1");
  registry.add<Enemy1>("Enemy1");
  registry.add<Water>("Water");
  registry.add<LaserShooter>("LaserShooter");
  registry.add<slicer::SliceableCharacter>("SliceableCharacter");
  registry.addAbstract<Hand>("Hand");
  registry.add<HandDealMove>("HandDealMove");
  registry.add<HandDealScale>("HandDealScale");
  registry.addAbstract<HandDealIce>("HandDealIce");
  registry.add<HandMove>("HandMove");
  registry.add<HandScale>("HandScale");
  registry.add<HandIce>("HandIce");
  registry.add<HandDraw>("HandDraw");
  registry.add<DrawObj>("DrawObj");
  registry.add<HandGun>("HandGun");
  registry.add<gun>("gun");
  registry.add<Bullet>("Bullet");
  registry.add<Enemy2>("Enemy2");
  registry.add<ManShoot>("ManShoot");
  registry.add<sdk::ArmIK>("ArmIK");
  registry.add<ManBox>("ManBox");
  registry.add<DoorBox>("DoorBox");
  registry.add<BoxModeAnim>("BoxModeAnim");
  registry.add<GameControllerForVideo>("GameControllerForVideo");
  registry.add<GameControllerForVideoShoot>("GameControllerForVideoShoot");
  registry.add<GuideHelp>("GuideHelp");
  registry.add<HintGesture>("HintGesture");
  registry.add<Velk_Laser_new1>("Velk_Laser_new1");
  registry.add<Velk_Laser_gameLaser>("Velk_Laser_gameLaser");
  registry.add<Velk_Laser2_new>("Velk_Laser2_new");
  registry.add<Velk_Laser2_Enemy>("Velk_Laser2_Enemy");
  registry.add<DestroyOnTime>("DestroyOnTime");
  registry.add<SoundOnActive>("SoundOnActive");
  registry.add<BloodPool>("BloodPool");
  registry.add<DisableOnTime>("DisableOnTime");
  registry.add<CanvasLayerWithCanvas>("CanvasLayerWithCanvas");
  registry.add<ParticalLayerWithCanvas>("ParticalLayerWithCanvas");
  registry.add<SpriteLayerWithCanvas>("SpriteLayerWithCanvas");
  registry.add<TrailLayer>("TrailLayer");
  registry.add<BaseController>("BaseController");  // alone in the box video scenes
  registry.add<GameController>("GameController");
  registry.add<LoadingController>("LoadingController");
  registry.add<CNAuthManager>("CNAuthManager");
  registry.add<TestAuth>("TestAuth");
  registry.add<DontDestroy>("DontDestroy");
  registry.add<HandBtnStatus>("HandBtnStatus");
  registry.add<SceneAnimCoverManager>("SceneAnimCoverManager");
  registry.add<Splash>("Splash");
  registry.addAbstract<Dialog>("Dialog");
  registry.add<DialogController>("DialogController");
  registry.add<DialogUnlock>("DialogUnlock");
  registry.add<DialogWin>("DialogWin");
  registry.add<DialogFail>("DialogFail");
  registry.add<DialogBonus>("DialogBonus");
  // Screens, their buttons and the video buttons.
  registry.add<DialogSetting>("DialogSetting");
  registry.add<DialogShop>("DialogShop");
  registry.add<DialogPromotion>("DialogPromotion");
  registry.add<DialogUpgradeClient>("DialogUpgradeClient");
  registry.add<DialogNotificationTip>("DialogNotificationTip");
  registry.add<DialogDebug>("DialogDebug");
  registry.add<FreeGift>("FreeGift");
  registry.add<FreeGiftTip>("FreeGiftTip");
  registry.add<HomeNoAds>("HomeNoAds");
  registry.add<BannerUIHelper>("BannerUIHelper");
  registry.add<ButtonIAP>("ButtonIAP");
  registry.add<ButtonShake>("ButtonShake");
  registry.add<NoInternetTips>("NoInternetTips");
  registry.add<DialogPens>("DialogPens");
  registry.add<BrushUiItem>("BrushUiItem");
  registry.add<BrushUiVideoItem>("BrushUiVideoItem");
  registry.add<SkinEntranse>("SkinEntranse");
  registry.add<DialogUnlockMan>("DialogUnlockMan");
  registry.add<DialogUnlockMan2>("DialogUnlockMan2");
  registry.add<ButtonOpenDialog>("ButtonOpenDialog");
  registry.add<ButtonVideo>("ButtonVideo");
  registry.add<TarnVideoBtn>("TarnVideoBtn");
  registry.add<AdsManager>("AdsManager");
  registry.add<NoAdsTips>("NoAdsTips");
  registry.add<HelpManager>("HelpManager");
}
