#include "economy/CoinsManager.h"

#include "economy/FansControll.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"

namespace encore {

void CoinsManager::Reflect(FieldVisitor& v)
{
    Visit(v, "timer", timer);
    Visit(v, "delayActiveCoins", delayActiveCoins);
    Visit(v, "textTotalCoins", textTotalCoins);
    Visit(v, "textTotalFans", textTotalFans);
    Visit(v, "CoinsList", CoinsList);
    Visit(v, "CoinsStartingPosition", CoinsStartingPosition);
    Visit(v, "notificationBandGroup", notificationBandGroup);
    Visit(v, "notificationInstrument", notificationInstrument);
    Visit(v, "notificationSceneProbs", notificationSceneProbs);
    Visit(v, "objShopModels", objShopModels);
    Visit(v, "objShopInstrument", objShopInstrument);
    Visit(v, "objShopDecoration1", objShopDecoration1);
    Visit(v, "objShopDecoration2", objShopDecoration2);
    Visit(v, "objFansControll", objFansControll);
    Visit(v, "isTouchDown", isTouchDown);
    Visit(v, "coinIndex", coinIndex);
}

// --- placeholders, filled in by the game core work --------------------------

int32_t CoinsManager::TotalCoins() const { return 0; }
void CoinsManager::SetTotalCoins(int32_t) {}
int32_t CoinsManager::CoinsPrice() const { return 10; }
void CoinsManager::SetCoinsPrice(int32_t) {}
int32_t CoinsManager::TotalFans() const { return 0; }
void CoinsManager::SetTotalFans(int32_t) {}
int32_t CoinsManager::FansNumber() const { return 1; }
void CoinsManager::SetFansNumber(int32_t) {}
int32_t CoinsManager::TicketPrice() const { return 50; }
void CoinsManager::SetTicketPrice(int32_t) {}
int32_t CoinsManager::TotalSponser() const { return 0; }
void CoinsManager::SetTotalSponser(int32_t) {}
int32_t CoinsManager::AFKincome() const { return 0; }
void CoinsManager::SetAFKincome(int32_t) {}
void CoinsManager::Awake() {}
void CoinsManager::Start() {}
void CoinsManager::Update() {}
void CoinsManager::CoinsEarn() {}
void CoinsManager::FansCounters() {}
void CoinsManager::SetText() {}
void CoinsManager::CheckNotificationOnPassivecoins() {}
void CoinsManager::CheckNotificationOnBuy() {}
void CoinsManager::DeclareOperations(OperationTable&) {}
void CoinsManager::Validate(SceneCheck&) const {}
std::string CoinsManager::PriceToString(int32_t price) { return std::to_string(price); }

}  // namespace encore
