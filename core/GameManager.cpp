#include "core/GameManager.h"

#include "economy/CoinsManager.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "venue/AudioManager.h"

namespace encore {

GameManager* GameManager::Instance = nullptr;
std::unique_ptr<AnalyticsReporter> GameManager::analyticsReporter_;
std::mutex GameManager::syncRoot;

GameManager::~GameManager()
{
    if (Instance == this) Instance = nullptr;
}

void GameManager::InFo::Reflect(FieldVisitor& v)
{
    Visit(v, "textTotalCoins", textTotalCoins);
    Visit(v, "textTotalFans", textTotalFans);
    Visit(v, "textTotalSponser", textTotalSponser);
    Visit(v, "textTicketPrice", textTicketPrice);
}

void GameManager::Question::Reflect(FieldVisitor& v)
{
    Visit(v, "panelQuestion", panelQuestion);
    Visit(v, "panelAnswer", panelAnswer);
    Visit(v, "textName", textName);
    Visit(v, "textQuestion", textQuestion);
    Visit(v, "textAnswer", textAnswer);
    Visit(v, "imagePeople", imagePeople);
    Visit(v, "iconPeople", iconPeople);
    Visit(v, "strNames", strNames);
    Visit(v, "strQuestion", strQuestion);
    Visit(v, "strAnswer1", strAnswer1);
    Visit(v, "strAnswer2", strAnswer2);
    Visit(v, "strAnswer3", strAnswer3);
    Visit(v, "CorrenctAns", CorrenctAns);
}

void GameManager::Shop::Reflect(FieldVisitor& v)
{
    Visit(v, "shopBandModels", shopBandModels);
    Visit(v, "shopInstrument", shopInstrument);
    Visit(v, "shopDecoration1", shopDecoration1);
    Visit(v, "shopDecoration2", shopDecoration2);
    Visit(v, "PanelShopScene1", PanelShopScene1);
    Visit(v, "PanelShopScene2", PanelShopScene2);
}

void GameManager::GamePlay::Reflect(FieldVisitor& v)
{
    Visit(v, "buttonLevelUp", buttonLevelUp);
    Visit(v, "panelLevelBar", panelLevelBar);
    Visit(v, "imageLevelBar", imageLevelBar);
    Visit(v, "textLevelNumber", textLevelNumber);
}

void GameManager::Donation::Reflect(FieldVisitor& v)
{
    Visit(v, "panelDonation", panelDonation);
    Visit(v, "imageDonationIcon", imageDonationIcon);
    Visit(v, "sprtDonationIcon", sprtDonationIcon);
    Visit(v, "textname", textname);
    Visit(v, "strName", strName);
}

void GameManager::Reflect(FieldVisitor& v)
{
    Visit(v, "coinsManager", coinsManager);
    Visit(v, "audioManager", audioManager);
    Visit(v, "BundleCoinsEffect", BundleCoinsEffect);
    Visit(v, "toggleSound", toggleSound);
    Visit(v, "toggleMusic", toggleMusic);
    Visit(v, "toggleVibration", toggleVibration);
    Visit(v, "textRank", textRank);
    Visit(v, "textRankBarMin", textRankBarMin);
    Visit(v, "textRankBarMax", textRankBarMax);
    Visit(v, "textRankNumberMin", textRankNumberMin);
    Visit(v, "textRankNumberMax", textRankNumberMax);
    Visit(v, "RankBar", RankBar);
    Visit(v, "panalSponser", panalSponser);
    Visit(v, "panalWellcomeback", panalWellcomeback);
    Visit(v, "textWellcomeBackReward", textWellcomeBackReward);
    Visit(v, "panalPopupRing", panalPopupRing);
    Visit(v, "ringPopupBar", ringPopupBar);
    Visit(v, "iconRingPopupBar", iconRingPopupBar);
    Visit(v, "panelBandGroup", panelBandGroup);
    Visit(v, "textBandGroupName", textBandGroupName);
    Visit(v, "stringpopup", stringpopup);
    Visit(v, "spritRingPop", spritRingPop);
    Visit(v, "wellcomeBackRewardCoins", wellcomeBackRewardCoins);
    Visit(v, "info", info);
    Visit(v, "question", question);
    Visit(v, "gameplay", gameplay);
    Visit(v, "donation", donation);
    Visit(v, "shop", shop);
}

// --- placeholders, filled in by the game core and popups work -------------

int32_t GameManager::CurrentLevel() const { return 0; }
void GameManager::SetCurrentLevel(int32_t) {}
int32_t GameManager::TotalTargetFansPerLevelArrieved() const { return 0; }
void GameManager::SetTotalTargetFansPerLevelArrieved(int32_t) {}
int32_t GameManager::QuestionNumber() const { return 0; }
void GameManager::SetQuestionNumber(int32_t) {}
int32_t GameManager::popupIndex() const { return 0; }
void GameManager::SetpopupIndex(int32_t) {}
std::string GameManager::IsPopUpWindowShow() const { return "No"; }
void GameManager::SetIsPopUpWindowShow(const std::string&) {}
std::string GameManager::BandName() const { return "DORE STAR"; }
void GameManager::SetBandName(const std::string&) {}
std::string GameManager::OfflineTimer() const { return ""; }
void GameManager::SetOfflineTimer(const std::string&) {}
std::string GameManager::CurrentScene() const { return "Scene_1"; }
void GameManager::SetCurrentScene(const std::string&) {}
std::string GameManager::IsVibration() const { return "Yes"; }
void GameManager::SetIsVibration(const std::string&) {}
std::string GameManager::IsSoundOn() const { return "Yes"; }
void GameManager::SetIsSoundOn(const std::string&) {}
std::string GameManager::IsMusicOn() const { return "Yes"; }
void GameManager::SetIsMusicOn(const std::string&) {}
int32_t GameManager::TotalTargetFansPerLevel() const { return 10; }
float GameManager::LevelBarPercentage() const { return 0; }
void GameManager::CheckLevelComplete() {}
void GameManager::Awake() { Instance = this; }
void GameManager::Start() {}
void GameManager::OnApplicationQuit() {}
void GameManager::SetSetting() {}
void GameManager::SetMusic(Toggle&) {}
void GameManager::SetSound(Toggle&) {}
void GameManager::SetVibration(Toggle&) {}
void GameManager::ButtonSoundPlay() {}
void GameManager::Vibrate() {}
void GameManager::SetBandName(Label&) {}
AnalyticsReporter& GameManager::AnalyticsInstance() { return *analyticsReporter_; }
void GameManager::ResetAnalyticsInstance() { analyticsReporter_.reset(); }
void GameManager::RewardLevelComplete() {}
void GameManager::CollectAnswerReward() {}
void GameManager::CollectSponserReward() {}
void GameManager::CollectDonationReward() {}
void GameManager::CollectWellcomeBackReward() {}
void GameManager::InvokeResetPopupringNotification() {}
std::string GameManager::PriceToString(int32_t price) { return std::to_string(price); }
void GameManager::DeclareOperations(OperationTable&) {}
void GameManager::Validate(SceneCheck&) const {}
void GameManager::StartRewardCountUp(int32_t) {}
void GameManager::StartPopupTimer() {}

}  // namespace encore
