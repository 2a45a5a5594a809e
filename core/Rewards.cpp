// Every coin reward is paid through one count-up: after a short pause the
// coin total counts up by the reward over two seconds while the counter
// sound plays. Collecting a reward also closes the popup state and gives the
// next offer a full 30 s.

#include <memory>
#include <vector>

#include "common/AmountText.h"
#include "common/Saturating.h"
#include "common/SceneEdits.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "venue/AudioManager.h"

namespace encore {

namespace {

constexpr float kCountUpDelay = 0.5f;
constexpr float kCountUpSeconds = 2.0f;

constexpr int32_t kAnswerReward = 500;
constexpr int32_t kSponserReward = 550;
constexpr int32_t kDonationReward = 450;
constexpr int32_t kLevelReward = 1100;

AudioSource* CounterSound(const GameManager& owner)
{
    return owner.audioManager != nullptr ? owner.audioManager->Counter : nullptr;
}

}  // namespace

// One reward being counted up; its tween's callbacks own it.
struct GameManager::RewardCountUp {
    int32_t counted = 0;
    int32_t amount = 0;
    GameManager* owner = nullptr;
};

void GameManager::StartRewardCountUp(int32_t amount)
{
    const auto record = std::make_shared<RewardCountUp>(RewardCountUp{0, amount, this});
    std::erase_if(countUps_, [](const std::weak_ptr<RewardCountUp>& running) { return running.expired(); });
    countUps_.push_back(record);

    TweenOptions options;
    options.delay = kCountUpDelay;
    // Played directly: the counter is heard whatever the sound setting.
    options.onStart = [record] { Play(CounterSound(*record->owner)); };
    options.onComplete = [record] { Pause(CounterSound(*record->owner)); };
    engine().tweens().Int(
        record->counted, amount, kCountUpSeconds,
        [record](int32_t value) {
            const int32_t rise = value - record->counted;
            record->counted = value;
            CoinsManager* const coins = record->owner->coinsManager;
            if (coins == nullptr) return;
            // Only the rise is added, so coins earned meanwhile are kept.
            coins->SetTotalCoins(SaturatingAdd(coins->TotalCoins(), rise));
            coins->SetText();
        },
        std::move(options));
}

void GameManager::FinishRewardCountUps()
{
    // A player who quits right after collecting keeps the whole reward.
    for (const std::weak_ptr<RewardCountUp>& running : countUps_) {
        const std::shared_ptr<RewardCountUp> record = running.lock();
        if (!record || coinsManager == nullptr) continue;
        coinsManager->SetTotalCoins(
            SaturatingAdd(coinsManager->TotalCoins(), record->amount - record->counted));
        record->counted = record->amount;
    }
    countUps_.clear();
}

void GameManager::CollectAnswerReward()
{
    SetIsPopUpWindowShow("No");
    SetShown(question.panelAnswer, false);
    SetShown(BundleCoinsEffect, true);
    StartRewardCountUp(kAnswerReward);
    ButtonSoundPlay();
    InvokeResetPopupringNotification();
    Vibrate();
}

void GameManager::CollectSponserReward()
{
    if (coinsManager != nullptr)
        coinsManager->SetTotalSponser(SaturatingAdd(coinsManager->TotalSponser(), 1));
    SetIsPopUpWindowShow("No");
    SetShown(BundleCoinsEffect, true);
    StartRewardCountUp(kSponserReward);
    ButtonSoundPlay();
    InvokeResetPopupringNotification();
    Vibrate();
}

void GameManager::CollectDonationReward()
{
    SetIsPopUpWindowShow("No");
    SetShown(BundleCoinsEffect, true);
    StartRewardCountUp(kDonationReward);
    ButtonSoundPlay();
    InvokeResetPopupringNotification();
    Vibrate();
}

void GameManager::CollectWellcomeBackReward()
{
    SetIsPopUpWindowShow("No");
    SetShown(BundleCoinsEffect, true);
    StartRewardCountUp(wellcomeBackRewardCoins);
    ButtonSoundPlay();
    InvokeResetPopupringNotification();
    Vibrate();
}

void GameManager::RewardLevelComplete()
{
    SetIsPopUpWindowShow("No");
    SetShown(gameplay.buttonLevelUp, false);
    SetShown(gameplay.panelLevelBar, true);
    SetShown(BundleCoinsEffect, true);

    SetCurrentLevel(SaturatingAdd(CurrentLevel(), 1));
    // Steps counted beyond the target are dropped.
    SetTotalTargetFansPerLevelArrieved(0);
    if (gameplay.imageLevelBar != nullptr) gameplay.imageLevelBar->fill = 0;
    if (gameplay.textLevelNumber != nullptr) gameplay.textLevelNumber->text = LevelText(CurrentLevel());

    StartRewardCountUp(kLevelReward);
    ButtonSoundPlay();
    InvokeResetPopupringNotification();

    AnalyticsReporter& reporter = AnalyticsInstance();
    reporter.Report("LevelUp", {{"Next Level", int64_t{CurrentLevel()}}});
    reporter.Flush();
}

}  // namespace encore
