#pragma once

// The time-based economy: the income tick, the tap award, the fan tick, the
// coin pops and the totals on the main screen. Owns the saved economy values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/ShopFace.h"
#include "platform/draw/Widgets.h"
#include "platform/scene/Engine.h"

namespace encore {

class FansControll;

class CoinsManager : public ComponentOf<CoinsManager> {
public:
    static constexpr std::string_view kType = "CoinsManager";

    float timer = 0;             // seconds since the pending press
    float delayActiveCoins = 0;  // seconds from a press to its tap award
    Label* textTotalCoins = nullptr;
    Label* textTotalFans = nullptr;
    GameObject* CoinsList = nullptr;  // Object Pool: its children are the coin pops (child 0 is none)
    GameObject* CoinsStartingPosition = nullptr;
    Image* notificationBandGroup = nullptr;
    Image* notificationInstrument = nullptr;
    Image* notificationSceneProbs = nullptr;
    // The shops, of the classes ShopModels, ShopInstrument,
    // ShopDecorationScene1 and ShopDecorationScene2; held by the face they
    // share, since shops/ sits above this folder.
    ShopFace* objShopModels = nullptr;
    ShopFace* objShopInstrument = nullptr;
    ShopFace* objShopDecoration1 = nullptr;
    ShopFace* objShopDecoration2 = nullptr;
    FansControll* objFansControll = nullptr;
    bool isTouchDown = false;  // a tap award is pending
    int32_t coinIndex = 1;

    // --- saved economy values
    int32_t TotalCoins() const;
    void SetTotalCoins(int32_t value);
    int32_t CoinsPrice() const;  // key "Coins"
    void SetCoinsPrice(int32_t value);
    int32_t TotalFans() const;
    void SetTotalFans(int32_t value);
    int32_t FansNumber() const;  // key "FansCounter"
    void SetFansNumber(int32_t value);
    int32_t TicketPrice() const;
    void SetTicketPrice(int32_t value);
    int32_t TotalSponser() const;
    void SetTotalSponser(int32_t value);
    int32_t AFKincome() const;
    void SetAFKincome(int32_t value);

    void Awake() override;   // writes both totals
    void Start() override;   // starts the income tick and the fan tick
    void Update() override;  // the tap path
    int64_t QuietFrames(double deltaTime, int64_t limit) const override;  // up to a tap award
    void SkipFrames(int64_t count, double deltaTime) override;

    void CoinsEarn();
    void FansCounters();
    void SetText();
    void CheckNotificationOnPassivecoins();
    void CheckNotificationOnBuy();

    void Reflect(FieldVisitor& v) override;
    void DeclareOperations(OperationTable& table) override;
    void Validate(SceneCheck& check) const override;

private:
    // What the income tick's last look at a shop found: it is passed over
    // while the coins stay within its band and nothing else it reads changed.
    struct ShopLook {
        bool taken = false;
        CoinsBand band;
        int32_t level = 0;
        uint64_t shopEdits = 0;
        uint64_t outsideEdits = 0;
    };
    enum ShopSlot : size_t { kBandSlot, kInstrumentSlot, kDecoration1Slot, kDecoration2Slot };

    void LookAt(ShopFace* shop, ShopLook& last, int64_t coins, int32_t level);
    void ShowCoinPop(int32_t award);
    uint64_t ShopEdits() const;

    // An amount a label shows, formatted again only when the amount changed
    // or something else wrote the label meanwhile.
    struct ShownAmount {
        bool known = false;
        int32_t value = 0;
        std::string text;
    };
    static void Show(Label* label, int32_t value, ShownAmount& shown, std::string (*format)(int32_t));

    static std::string PriceToString(int32_t price);
    std::array<ShopLook, 4> looks_;
    ShownAmount coinsShown_, fansShown_, popShown_;
    // Each pop's label, found once: a pop is shown every second.
    struct PopLabel {
        const GameObject* pop = nullptr;
        Label* label = nullptr;
        uint64_t foundAt = 0;  // the engine's sceneChanges() then
    };
    std::vector<PopLabel> popLabels_;
    Label* PopLabelOf(size_t index, const GameObject& pop);
};

}  // namespace encore
