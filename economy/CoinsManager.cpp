#include "economy/CoinsManager.h"

#include "common/AmountText.h"
#include "common/GameManagerServices.h"
#include "common/Saturating.h"
#include "economy/FansControll.h"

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
    Visit(v, "objShopModels", objShopModels, "ShopModels");
    Visit(v, "objShopInstrument", objShopInstrument, "ShopInstrument");
    Visit(v, "objShopDecoration1", objShopDecoration1, "ShopDecorationScene1");
    Visit(v, "objShopDecoration2", objShopDecoration2, "ShopDecorationScene2");
    Visit(v, "objFansControll", objFansControll);
    Visit(v, "isTouchDown", isTouchDown);
    Visit(v, "coinIndex", coinIndex);
}

void CoinsManager::DeclareOperations(OperationTable& table)
{
    // Start schedules "CoinsEarn" and "FansCounters" by these names, so the spelling has to match
    // in both places.
    table.Add("CoinsEarn", &CoinsManager::CoinsEarn);
    table.Add("FansCounters", &CoinsManager::FansCounters);
    table.Add("SetText", &CoinsManager::SetText);
    table.Add("CheckNotificationOnPassivecoins", &CoinsManager::CheckNotificationOnPassivecoins);
    table.Add("CheckNotificationOnBuy", &CoinsManager::CheckNotificationOnBuy);
}

void CoinsManager::Validate(SceneCheck& check) const
{
    // Zero is a valid delay: Update then pays in the same frame as the press.
    if (delayActiveCoins < 0) check.Fail("delayActiveCoins", "must be 0 or more seconds");
    // Child 0 is no coin pop, so the pool needs a second child.
    if (CoinsList != nullptr) check.AtLeast("CoinsList", CoinsList->childCount(), 2);
}

// --- saved economy values -------------------------------------------------------

namespace {

constexpr std::string_view kTotalCoinsKey = "TotalCoins";
// Holds the coins paid per award, not a balance; the balance is under "TotalCoins".
constexpr std::string_view kCoinsPriceKey = "Coins";
constexpr std::string_view kTotalFansKey = "TotalFans";
// Holds how many fans arrive per tick; the running total is under "TotalFans".
constexpr std::string_view kFansNumberKey = "FansCounter";
constexpr std::string_view kTicketPriceKey = "TicketPrice";
constexpr std::string_view kTotalSponserKey = "TotalSponser";
constexpr std::string_view kAFKincomeKey = "AFKincome";

}  // namespace

int32_t CoinsManager::TotalCoins() const
{
    return engine().store().GetInt(kTotalCoinsKey, 0);
}
void CoinsManager::SetTotalCoins(int32_t value)
{
    engine().store().SetInt(kTotalCoinsKey, value);
}
int32_t CoinsManager::CoinsPrice() const
{
    return engine().store().GetInt(kCoinsPriceKey, 10);
}
void CoinsManager::SetCoinsPrice(int32_t value)
{
    engine().store().SetInt(kCoinsPriceKey, value);
}
int32_t CoinsManager::TotalFans() const
{
    return engine().store().GetInt(kTotalFansKey, 0);
}
void CoinsManager::SetTotalFans(int32_t value)
{
    engine().store().SetInt(kTotalFansKey, value);
}
int32_t CoinsManager::FansNumber() const
{
    return engine().store().GetInt(kFansNumberKey, 1);
}
void CoinsManager::SetFansNumber(int32_t value)
{
    engine().store().SetInt(kFansNumberKey, value);
}
int32_t CoinsManager::TicketPrice() const
{
    // With nothing saved, one fan arrives per tick at a price of 50, so a fan tick pays 50 coins.
    return engine().store().GetInt(kTicketPriceKey, 50);
}
void CoinsManager::SetTicketPrice(int32_t value)
{
    engine().store().SetInt(kTicketPriceKey, value);
}
int32_t CoinsManager::TotalSponser() const
{
    return engine().store().GetInt(kTotalSponserKey, 0);
}
void CoinsManager::SetTotalSponser(int32_t value)
{
    engine().store().SetInt(kTotalSponserKey, value);
}
int32_t CoinsManager::AFKincome() const
{
    return engine().store().GetInt(kAFKincomeKey, 0);
}
void CoinsManager::SetAFKincome(int32_t value)
{
    engine().store().SetInt(kAFKincomeKey, value);
}

// --- the run ----------------------------------------------------------------------

// Object Pool: the pops are the children of CoinsList from index 1 on, reused
// in turn; each award moves one back to the start and replays its tween.
void CoinsManager::ShowCoinPop(int32_t award)
{
    GameObject* const pop = CoinsList != nullptr && coinIndex >= 0
                                ? CoinsList->GetChild(static_cast<size_t>(coinIndex))
                                : nullptr;
    if (pop != nullptr) {
        if (CoinsStartingPosition != nullptr) pop->SetPosition(CoinsStartingPosition->position());
        pop->SetActive(true);
        engine().tweens().RestartPresets(*pop);
        Show(PopLabelOf(static_cast<size_t>(coinIndex), *pop), award, popShown_, PlusAmountText);
    }
    const size_t pops = CoinsList != nullptr ? CoinsList->childCount() : 0;
    coinIndex = SaturatingAdd(coinIndex, 1);
    if (coinIndex < 0 || static_cast<size_t>(coinIndex) >= pops) coinIndex = 1;
}

Label* CoinsManager::PopLabelOf(size_t index, const GameObject& pop)
{
    if (index >= popLabels_.size()) popLabels_.resize(index + 1);
    PopLabel& kept = popLabels_[index];
    if (kept.pop != &pop || kept.foundAt != engine().sceneChanges())
        kept = {&pop, pop.GetComponentInChildren<Label>(), engine().sceneChanges()};
    return kept.label;
}

void CoinsManager::Awake()
{
    SetText();
    Show(textTotalFans, TotalFans(), fansShown_, PriceToString);
}

void CoinsManager::Start()
{
    engine().scheduler().InvokeRepeating(*this, "CoinsEarn", 1, 1);
    // Fans first arrive after 15 seconds and then every 20, so at 15, 35 and 55 seconds.
    engine().scheduler().InvokeRepeating(*this, "FansCounters", 15, 20);
}

// The tap path: a press anywhere pays one award after delayActiveCoins; more
// presses meanwhile neither add awards nor restart the wait.
void CoinsManager::Update()
{
    // The flag outlives the press itself: letting go early does not cancel the award.
    if (engine().pointerDown() && !isTouchDown) isTouchDown = true;
    if (!isTouchDown) return;
    timer += static_cast<float>(engine().deltaTime());
    if (timer >= delayActiveCoins) {
        timer = 0;
        // Must be cleared before the call, because CoinsEarn returns without paying while the flag
        // is set.
        isTouchDown = false;
        CoinsEarn();
    }
}

// Counts the coming frames, up to the limit, in which Update would not pay for the current press.
// The paying frame is left out: with a delay of 0.25, an empty timer and frames of 0.125, the
// second frame pays, so the answer is 1.
int64_t CoinsManager::QuietFrames(double deltaTime, int64_t limit) const
{
    if (!isTouchDown) return limit;
    float waited = timer;
    for (int64_t frame = 0; frame < limit; ++frame) {
        // Adds frame by frame in float, as Update does, so that rounding reaches the delay on the
        // same frame.
        waited += static_cast<float>(deltaTime);
        if (waited >= delayActiveCoins) return frame;
    }
    return limit;
}

// Moves the wait forward without ever paying, so the count should not exceed what QuietFrames
// answered; the paying frame belongs to Update. The sum is repeated rather than multiplied to
// leave the same float in the timer.
void CoinsManager::SkipFrames(int64_t count, double deltaTime)
{
    if (!isTouchDown) return;
    for (int64_t frame = 0; frame < count; ++frame) timer += static_cast<float>(deltaTime);
}

void CoinsManager::CoinsEarn()
{
    // An income tick inside a press's wait is lost, not postponed.
    if (isTouchDown) return;

    const int32_t award = CoinsPrice();
    SetTotalCoins(SaturatingAdd(TotalCoins(), award));
    ShowCoinPop(award);

    // Service Locator: the game manager, when the scene has one.
    if (GameManagerServices* const game = GameManagerServices::Instance) game->Vibrate();
    CheckNotificationOnPassivecoins();
    SetText();
}

void CoinsManager::FansCounters()
{
    const int32_t arriving = FansNumber();
    SetTotalFans(SaturatingAdd(arriving, TotalFans()));
    SetTotalCoins(SaturatingAdd(TotalCoins(), SaturatingMultiply(arriving, TicketPrice())));
    Show(textTotalFans, TotalFans(), fansShown_, PriceToString);
    if (objFansControll != nullptr) objFansControll->FansShow();

    // The check sees the steps from before this tick; one step per tick,
    // however many fans it brought.
    if (GameManagerServices* const game = GameManagerServices::Instance) {
        game->CheckLevelComplete();
        game->SetTotalTargetFansPerLevelArrieved(SaturatingAdd(game->TotalTargetFansPerLevelArrieved(), 1));
    }
    SetText();
}

void CoinsManager::SetText()
{
    Show(textTotalCoins, TotalCoins(), coinsShown_, PriceToString);
}

// --- the shops' indicator dots ------------------------------------------------------

namespace {

bool IsOff(const Image* dot)
{
    // A dot that is not wired does not count as off, so its shop is passed over on passive income.
    return dot != nullptr && !dot->enabled;
}

bool OnFirstVenue()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    // A scene without a game manager is treated as the first venue.
    return game == nullptr || game->CurrentScene() == "Scene_1";
}

int32_t GameLevel()
{
    const GameManagerServices* const game = GameManagerServices::Instance;
    return game != nullptr ? game->CurrentLevel() : 0;
}

}  // namespace

// A lit dot stays lit until a purchase or the shop itself clears it.
void CoinsManager::CheckNotificationOnPassivecoins()
{
    const bool bandOff = IsOff(notificationBandGroup);
    const bool instrumentOff = IsOff(notificationInstrument);
    const bool propsOff = IsOff(notificationSceneProbs);
    if (!bandOff && !instrumentOff && !propsOff) return;
    // Read once for every look: a look spends nothing and changes no level.
    const int64_t coins = TotalCoins();
    const int32_t level = GameLevel();
    if (bandOff) LookAt(objShopModels, looks_[kBandSlot], coins, level);
    if (instrumentOff) LookAt(objShopInstrument, looks_[kInstrumentSlot], coins, level);
    if (!propsOff) return;
    if (OnFirstVenue()) {
        LookAt(objShopDecoration1, looks_[kDecoration1Slot], coins, level);
    } else {
        LookAt(objShopDecoration2, looks_[kDecoration2Slot], coins, level);
    }
}

// The shop's IndicatorControll and SetButtonState, unless they would only
// do again what they did last time: the coins still fall between the same
// prices, the level is the same, no shop operation ran and nothing was
// edited from outside since. A settled game's tick then costs a comparison
// per shop instead of a pass over every item's saved keys.
void CoinsManager::LookAt(ShopFace* shop, ShopLook& last, int64_t coins, int32_t level)
{
    if (shop == nullptr) return;
    if (last.taken && last.band.Holds(coins) && last.level == level && last.shopEdits == ShopEdits() &&
        last.outsideEdits == engine().outsideEdits())
        return;
    last.band = shop->LookOnIncome();
    last.taken = true;
    last.level = level;
    last.shopEdits = ShopEdits();
    last.outsideEdits = engine().outsideEdits();
}

// One shop's records bear on another's look (an instrument waits for its
// band member), so every look watches all four.
uint64_t CoinsManager::ShopEdits() const
{
    uint64_t edits = 0;
    for (const ShopFace* shop : {objShopModels, objShopInstrument, objShopDecoration1, objShopDecoration2})
        if (shop != nullptr) edits += shop->edits();
    return edits;
}

// Asks the shops whether their dots are lit or not, since spending can make a lit dot out of date.
// Button states are not refreshed on this path.
void CoinsManager::CheckNotificationOnBuy()
{
    if (objShopModels != nullptr) objShopModels->IndicatorControll();
    if (objShopInstrument != nullptr) objShopInstrument->IndicatorControll();
    if (OnFirstVenue()) {
        if (objShopDecoration1 != nullptr) objShopDecoration1->IndicatorControll();
    } else {
        if (objShopDecoration2 != nullptr) objShopDecoration2->IndicatorControll();
    }
}

void CoinsManager::Show(Label* label, int32_t value, ShownAmount& shown, std::string (*format)(int32_t))
{
    if (label == nullptr) return;
    if (!shown.known || shown.value != value) {
        shown = {true, value, format(value)};
    } else if (label->text == shown.text) {
        return;
    }
    label->text = shown.text;
}

std::string CoinsManager::PriceToString(int32_t price)
{
    return TotalsAmountText(price);
}

}  // namespace encore
