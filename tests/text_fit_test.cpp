// Every label of the default scene keeps its text inside its box, drawn by
// the window's painter at two output sizes: the scene's own texts with every
// window open and every shop's rows filled, then the texts the game writes
// at their longest (amounts at the 32-bit limit, a band name of twenty wide
// letters). The page draws through the same layout with its own painter
// (tests/web/page.test.js checks the HUD there).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/AmountText.h"
#include "platform/sdl/SdlRenderer.h"
#include "tests/support/GameFixture.h"
#include "tests/support/SdlTestKit.h"

namespace encore {
namespace {

using testing::GameFixture;
using testing::SurfaceCanvas;

const std::filesystem::path kAssets = ENCORE_SOURCE_ASSETS;
constexpr int32_t kMost = std::numeric_limits<int32_t>::max();

// Every window and panel under the canvas shown, whatever it covers.
void ShowEverything(GameObject& object)
{
    object.SetActive(true);
    for (size_t i = 0; i < object.childCount(); ++i) ShowEverything(*object.GetChild(i));
}

// The labels drawn now whose text leaves their box, by path.
std::vector<std::string> Spilling(SdlRenderer& renderer, const GameObject& root)
{
    renderer.Draw(root);
    std::vector<std::string> spilling;
    for (const Placement& placement : renderer.layout().ui) {
        const Label* const label = placement.object->GetComponent<Label>();
        if (label == nullptr || renderer.TextFits(*label, placement)) continue;
        std::string path;
        for (const GameObject* o = placement.object; o->parent() != nullptr; o = o->parent())
            path = "/" + o->name() + path;
        spilling.push_back(path + " \"" + label->text + "\"");
    }
    return spilling;
}

class TextFit : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override
    {
        game.Launch(kAssets / "scene.json");
        game.Press("/Canvas/BandNamePanel/Panel/Confirm");
        // Each shop fills its rows when it opens; the arena's when the band plays there.
        game.Press("/Canvas/BandButton");
        game.Press("/Canvas/GearButton");
        game.Press("/Canvas/DecorButton");
        game.store.SetString("CurrentScene", "Scene_2");
        game.Press("/Canvas/DecorButton");
        game.Press("/Canvas/RankButton");
        game.Frames(2);
        ShowEverything(game.Object("/Canvas"));
    }

    GameFixture game;
};

TEST_P(TextFit, TheScenesOwnTextsFitTheirBoxes)
{
    const auto [w, h] = GetParam();
    SurfaceCanvas surface(w, h);
    SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
    EXPECT_EQ(Spilling(renderer, game.engine().root()), std::vector<std::string>{});
}

TEST_P(TextFit, TheLongestTextsTheGameWritesFitTheirBoxes)
{
    const std::string totals = TotalsAmountText(kMost);  // 2147483.65k
    const std::string price = ShopAmountText(kMost);
    const std::string plus = PlusAmountText(kMost);
    const std::string name(20, 'W');
    std::vector<std::pair<std::string, std::string>> longest = {
        {"/Canvas/HudTop/CoinPill/Coins", totals},
        {"/Canvas/HudTop/FanPill/Fans", totals},
        {"/Canvas/HudTop/BandName", name},
        {"/Canvas/BandNamePanel/Panel/NameField", name},
        {"/Canvas/HudTop/Level", LevelText(kMost)},
        {"/Canvas/InfoWindow/Panel/Value1", totals},
        {"/Canvas/InfoWindow/Panel/Value2", totals},
        {"/Canvas/InfoWindow/Panel/Value3", totals},
        {"/Canvas/InfoWindow/Panel/Value4", totals},
        {"/Canvas/RankWindow/Panel/Rank", "PROFESSIONAL"},
        {"/Canvas/RankWindow/Panel/RankMin", "PROFESSIONAL"},
        {"/Canvas/RankWindow/Panel/RankMax", "PROFESSIONAL"},
        {"/Canvas/RankWindow/Panel/LevelMin", "2147483645"},
        {"/Canvas/RankWindow/Panel/LevelMax", "2147483650"},
        {"/Canvas/WelcomeBackWindow/Panel/Reward", plus},
    };
    for (int pop = 1; pop <= 8; ++pop)
        longest.push_back({"/Canvas/CoinPops/Pop" + std::to_string(pop) + "/Text", plus});
    for (const std::string shop : {"BandShop", "GearShop", "DecorShop1", "DecorShop2"}) {
        for (int row = 1; row <= 6; ++row) {
            const std::string rowPath = "/Canvas/" + shop + "/Panel/Rows/Row" + std::to_string(row);
            if (game.engine().Find(rowPath) == nullptr) continue;
            for (const std::string control : {"/Buy/Price", "/Upgrade/Price"})
                if (game.engine().Find(rowPath + control) != nullptr)
                    longest.push_back({rowPath + control, price});
        }
    }
    for (const auto& [path, text] : longest) game.Widget<Label>(path).text = text;

    const auto [w, h] = GetParam();
    SurfaceCanvas surface(w, h);
    SdlRenderer renderer(surface.renderer(), kAssets, DefaultFontFiles({}));
    EXPECT_EQ(Spilling(renderer, game.engine().root()), std::vector<std::string>{});
}

// The canvas's own size, and a phone's (a 19.5:9 screen, letterboxed).
INSTANTIATE_TEST_SUITE_P(Outputs, TextFit, ::testing::Values(std::pair{720, 1280}, std::pair{1080, 2340}));

}  // namespace
}  // namespace encore
