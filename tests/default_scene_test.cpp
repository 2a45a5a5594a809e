// The scene the game loads by default: it holds the whole cast, shows only art
// that exists and sounds the game synthesises, plays ten minutes as a player
// would, and the loader refuses a copy whose lists are cut short.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameComponents.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "economy/FansControll.h"
#include "platform/audio/Synth.h"
#include "platform/draw/Visuals.h"
#include "platform/draw/Widgets.h"
#include "platform/load/SceneLoader.h"
#include "platform/scene/Audio.h"
#include "platform/scene/Tweens.h"
#include "shops/InstrumetControll.h"
#include "shops/ShopDecorationScene1.h"
#include "shops/ShopDecorationScene2.h"
#include "shops/ShopInstrument.h"
#include "shops/ShopModels.h"
#include "tests/support/GameFixture.h"
#include "venue/AudioManager.h"
#include "venue/Location.h"
#include "venue/UvScroll.h"

namespace encore {
namespace {

using testing::GameFixture;

const std::filesystem::path kAssets = ENCORE_SOURCE_ASSETS;

std::filesystem::path DefaultScene()
{
    return kAssets / "scene.json";
}

nlohmann::json DefaultSceneJson()
{
    std::ifstream in(DefaultScene());
    return nlohmann::json::parse(in, nullptr, true, true);
}

// Every object of a subtree, parents first.
void ForEachObject(const GameObject& object, const std::function<void(const GameObject&)>& visit)
{
    visit(object);
    for (const auto& child : object.children()) ForEachObject(*child, visit);
}

bool IsInside(const GameObject* object, const GameObject* ancestor)
{
    for (; object != nullptr; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

// Collects every picture named by a component's fields, records and lists included.
class PictureCollector final : public FieldVisitor {
public:
    std::set<std::string> names;

    void Int(std::string_view, int32_t&) override {}
    void Float(std::string_view, float&) override {}
    void Bool(std::string_view, bool&) override {}
    void Text(std::string_view, std::string&) override {}
    void Sprite(std::string_view, Picture& value) override
    {
        if (!value.name.empty()) names.insert(value.name);
    }
    void Object(std::string_view, GameObject*&) override {}
    void Reference(std::string_view, ReferenceSlot&) override {}
    void List(std::string_view, ListSlot& list) override
    {
        for (size_t i = 0; i < list.Size(); ++i) list.Element(i, "", *this);
    }
    void Record(std::string_view, RecordSlot& record) override { record.Reflect(*this); }
};

// Reads a shop price as the buttons show it: "950", "25k".
int32_t ShownPrice(const std::string& text)
{
    const int32_t number = std::atoi(text.c_str());
    return !text.empty() && text.back() == 'k' ? number * 1000 : number;
}

// A player who reacts to what is on screen, as a person would: names the
// band, collects every offer, answers the quiz right, takes the level-up, and
// buys the cheapest thing it can afford in any shop whose dot lights up. It
// looks twice a second and taps the screen twice a second.
class Player {
public:
    explicit Player(GameFixture& game) : game_(game) {}

    double firstPurchase = -1;
    double firstLevelUpOffer = -1;
    int purchases = 0;
    int offersCollected = 0;
    int quizPrizes = 0;

    void Play(double seconds)
    {
        const double end = game_.time() + seconds;
        while (game_.time() < end) {
            game_.Tap();
            game_.Run(0.25);
            game_.Tap();
            game_.Run(0.25);
            Look();
        }
    }

    bool Press(const std::string& path)
    {
        GameObject* const object = game_.engine().Find(path);
        if (object == nullptr || !object->activeInHierarchy()) return false;
        Button* const button = object->GetComponent<Button>();
        if (button == nullptr || !button->Interactable()) return false;
        button->Press();
        return true;
    }

private:
    bool Shown(const std::string& path) const { return game_.Shown(path); }

    void Look()
    {
        const double now = game_.time();
        if (Shown("/Canvas/BandNamePanel")) Press("/Canvas/BandNamePanel/Panel/Confirm");
        if (Shown("/Canvas/WelcomeBackWindow")) Press("/Canvas/WelcomeBackWindow/Panel/Collect");
        if (Shown("/Canvas/HudTop/LevelUp")) {
            if (firstLevelUpOffer < 0) firstLevelUpOffer = now;
            Press("/Canvas/HudTop/LevelUp");
        }
        if (Shown("/Canvas/PopupRing")) Press("/Canvas/PopupRing");
        if (Press("/Canvas/SponsorWindow/Panel/Collect")) ++offersCollected;
        if (Press("/Canvas/DonationWindow/Panel/Collect")) ++offersCollected;
        if (Shown("/Canvas/QuizWindow")) {
            const GameManager::Question& quiz = game_.Controller<GameManager>().question;
            const int32_t right =
                quiz.CorrenctAns[static_cast<size_t>(game_.store.GetInt("QuestionNumber", 0) % 10)];
            Press("/Canvas/QuizWindow/Panel/Answer" + std::to_string(right));
        }
        if (Press("/Canvas/PrizeWindow/Panel/Collect")) ++quizPrizes;
        Press("/Canvas/BandCongrats/Panel/Confirm");
        Press("/Canvas/GearCongrats/Panel/Confirm");
        if (game_.store.GetString("IsPopUpWindowShow", "No") == "No") Shop();
    }

    void Shop()
    {
        const bool firstVenue = game_.store.GetString("CurrentScene", "Scene_1") == "Scene_1";
        const std::string shops[][2] = {
            {"/Canvas/BandButton", "/Canvas/BandShop"},
            {"/Canvas/GearButton", "/Canvas/GearShop"},
            {"/Canvas/DecorButton", firstVenue ? "/Canvas/DecorShop1" : "/Canvas/DecorShop2"},
        };
        for (const auto& [opener, window] : shops) {
            if (!game_.Widget<Image>(opener + "/Dot").enabled) continue;
            Press(opener);
            if (!Shown(window)) continue;
            BuyCheapest(window);
            Press(window + "/Panel/Close");
            if (game_.store.GetString("IsPopUpWindowShow", "No") != "No") return;  // a congratulation is up
        }
    }

    void BuyCheapest(const std::string& window)
    {
        std::string best;
        int32_t bestPrice = 0;
        const GameObject& rows = game_.Object(window + "/Panel/Rows");
        for (const auto& row : rows.children()) {
            for (const char* control : {"Buy", "Upgrade"}) {
                const GameObject* const object = row->FindChild(control);
                if (object == nullptr || !object->activeInHierarchy()) continue;
                if (!object->GetComponent<Button>()->Interactable()) continue;
                const int32_t price = ShownPrice(object->FindChild("Price")->GetComponent<Label>()->text);
                if (best.empty() || price < bestPrice) {
                    best = row->Path() + "/" + control;
                    bestPrice = price;
                }
            }
        }
        if (best.empty() || !Press(best)) return;
        ++purchases;
        if (firstPurchase < 0) firstPurchase = game_.time();
    }

    GameFixture& game_;
};

// --- the content -------------------------------------------------------------------

TEST(DefaultScene, HoldsTheWholeCast)
{
    GameFixture game;
    game.Load(DefaultScene());
    const GameManager& manager = game.Controller<GameManager>();
    const ShopModels& band = game.Controller<ShopModels>();
    const ShopInstrument& gear = game.Controller<ShopInstrument>();
    const FansControll& crowd = game.Controller<FansControll>();
    const Location& venues = game.Controller<Location>();

    // Band members: the vocalist free from the start, then rising lock levels;
    // six levels each, every figure carrying the instrument switcher.
    ASSERT_GE(band.modelInfo.size(), 5u);
    EXPECT_EQ(band.modelInfo[0].StartingPrice, 0);
    EXPECT_EQ(band.modelInfo[0].IsLockAtLevelNumber, 0);
    std::set<std::string> names;
    for (size_t i = 0; i < band.modelInfo.size(); ++i) {
        const ShopModels::ModelInfo& member = band.modelInfo[i];
        SCOPED_TRACE(member.name);
        names.insert(member.name);
        EXPECT_FALSE(member.discription.empty());
        EXPECT_EQ(member.model3DBand.size(), 6u);
        if (i > 0) {
            EXPECT_GT(member.StartingPrice, 0);
            EXPECT_GT(member.IsLockAtLevelNumber, band.modelInfo[i - 1].IsLockAtLevelNumber);
        }
        for (const GameObject* figure : member.model3DBand) {
            const auto* switcher = figure->GetComponent<InstrumetControll>();
            ASSERT_NE(switcher, nullptr) << figure->Path();
            EXPECT_EQ(switcher->instrumentModel.size(), gear.modelInfo[i].Logo.size());
            EXPECT_NE(switcher->ModelParticleEffect, nullptr);
            EXPECT_NE(switcher->instruemntParticleEffect, nullptr);
        }
    }

    // One instrument per member, unlocked by that member.
    ASSERT_EQ(gear.modelInfo.size(), band.modelInfo.size());
    for (size_t i = 0; i < gear.modelInfo.size(); ++i) {
        EXPECT_EQ(gear.modelInfo[i].DependOn, band.modelInfo[i].name);
        EXPECT_EQ(gear.modelInfo[i].Logo.size(), 6u);
        names.insert(gear.modelInfo[i].name);
    }

    // Two venues or more, unlocking later and later; each decoration shop's
    // props lie inside its own venue's surroundings.
    ASSERT_GE(venues.listScene.size(), 2u);
    for (size_t v = 1; v < venues.listScene.size(); ++v)
        EXPECT_GT(venues.listScene[v].unlockAtLevel, venues.listScene[v - 1].unlockAtLevel);
    const DecorationShop* const decorations[] = {&game.Controller<ShopDecorationScene1>(),
                                                 &game.Controller<ShopDecorationScene2>()};
    for (size_t v = 0; v < 2; ++v) {
        EXPECT_GE(decorations[v]->modelInfo.size(), 6u);
        for (const DecorationShop::ModelInfo& prop : decorations[v]->modelInfo) {
            EXPECT_TRUE(IsInside(prop.DecorationProb, venues.listScene[v].Environment)) << prop.name;
            EXPECT_GE(prop.DecorationProb->childCount(), 1u) << prop.name << " has no purchase effect";
            names.insert(prop.name);
        }
    }
    const size_t items = band.modelInfo.size() + gear.modelInfo.size() + decorations[0]->modelInfo.size() +
                         decorations[1]->modelInfo.size();
    EXPECT_EQ(names.size(), items) << "item names prefix the saved keys, so they must all differ";

    // The crowd: twenty fans with their marks, each with a bubble that pops in.
    ASSERT_GE(crowd.fans.size(), 20u);
    for (const GameObject* fan : crowd.fans) {
        SCOPED_TRACE(fan->Path());
        const Animator* const animator = fan->GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(std::find(animator->states.begin(), animator->states.end(), "walk"),
                  animator->states.end());
        ASSERT_GE(fan->childCount(), 1u);
        EXPECT_NE(fan->GetChild(0)->GetComponent<SpriteRenderer>(), nullptr);
        const TweenPreset* const pop = fan->GetChild(0)->GetComponent<TweenPreset>();
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->id, "bubbleMassage");
        EXPECT_FALSE(fan->GetChild(0)->activeSelf()) << "bubbles start hidden";
    }
    EXPECT_GE(crowd.spriteBubble.size(), 3u);

    // Eight coin pops after the unused child 0, each rising and fading away.
    const GameObject& pops = *game.Controller<CoinsManager>().CoinsList;
    ASSERT_GE(pops.childCount(), 9u);
    for (size_t k = 1; k < pops.childCount(); ++k) {
        const GameObject& pop = *pops.GetChild(k);
        // The award writes the first label in the pop (its text may sit off the pop's point).
        EXPECT_NE(pop.GetComponentInChildren<Label>(), nullptr) << pop.Path();
        bool hides = false;
        for (const auto& component : pop.components())
            if (const auto* preset = dynamic_cast<const TweenPreset*>(component.get()))
                hides |= preset->hideOnComplete;
        EXPECT_TRUE(hides) << pop.Path() << " never leaves the screen";
    }
    const ParticleEffect* const burst = manager.BundleCoinsEffect->GetComponent<ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE(burst->hideWhenDone);

    // Popups: a ring icon per slot, four donors and five asking fans with
    // portraits, ten questions whose right answers are among the numbers the
    // three answer controls pass.
    EXPECT_GE(manager.spritRingPop.size(), manager.stringpopup.size());
    EXPECT_GE(manager.donation.strName.size(), 4u);
    EXPECT_GE(manager.question.strNames.size(), 5u);
    std::set<int32_t> answerNumbers;
    ForEachObject(*manager.question.panelQuestion, [&](const GameObject& object) {
        if (const Button* const button = object.GetComponent<Button>())
            for (const ControlAction& action : button->onClick)
                if (action.call == "GameManager.CheckAnswer") answerNumbers.insert(action.intArg);
    });
    EXPECT_EQ(answerNumbers, (std::set<int32_t>{1, 2, 3}));
    ASSERT_EQ(manager.question.CorrenctAns.size(), 10u);
    for (const int32_t right : manager.question.CorrenctAns)
        EXPECT_TRUE(answerNumbers.contains(right)) << right;

    // The stage lights slide.
    int scrolling = 0;
    ForEachObject(game.engine().root(), [&](const GameObject& object) {
        if (object.GetComponent<UvScroll>() != nullptr && object.GetComponent<Renderer>() != nullptr)
            ++scrolling;
    });
    EXPECT_GE(scrolling, 2);
}

TEST(DefaultScene, ShowsOnlyArtAndSoundsThatExist)
{
    GameFixture game;
    game.Load(DefaultScene());
    PictureCollector pictures;
    std::set<std::string> clips;
    std::vector<const AudioSource*> sources;
    for (const GameObject* tree : {&game.engine().root(), game.engine().templates()}) {
        ForEachObject(*tree, [&](const GameObject& object) {
            for (const auto& component : object.components()) {
                component->Reflect(pictures);
                if (const auto* source = dynamic_cast<const AudioSource*>(component.get())) {
                    clips.insert(source->clip);
                    sources.push_back(source);
                }
                if (const auto* renderer = dynamic_cast<const Renderer*>(component.get()))
                    pictures.names.insert(renderer->material().texture.name);
            }
        });
    }
    EXPECT_GE(pictures.names.size(), 100u);
    for (const std::string& name : pictures.names) {
        const std::filesystem::path file = kAssets / "art" / (name + ".svg");
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
        // Kept to what SDL2_image draws: shapes and paths, no text, styles or bitmaps.
        std::ifstream in(file);
        std::stringstream svg;
        svg << in.rdbuf();
        for (const char* unsupported : {"<text", "<style", "style=", "<image", "<filter"})
            EXPECT_EQ(svg.str().find(unsupported), std::string::npos) << file << " uses " << unsupported;
    }
    // Every sound is one the game makes itself, and a source plays for as
    // long as its clip lasts when no sound is heard.
    EXPECT_EQ(clips.size(), 8u);
    const Song song = LoadSong(kAssets / "song.json");
    for (const AudioSource* const source : sources) {
        const std::optional<SynthClip> clip = Synthesise(song, source->clip, 44100);
        ASSERT_TRUE(clip.has_value()) << source->clip << " is not synthesised";
        EXPECT_NEAR(source->length, clip->seconds(), 0.01) << source->clip;
    }
}

// --- playing it ----------------------------------------------------------------------

// Every window's close control hides it and gives the screen back to the
// popup offers and the level-up.
TEST(DefaultScene, CloseControlsFreeTheScreen)
{
    GameFixture game;
    game.Launch(DefaultScene());
    game.Run(1);
    Player player(game);
    ASSERT_TRUE(player.Press("/Canvas/BandNamePanel/Panel/Confirm"));
    const std::string windows[] = {"BandShop",   "GearShop",      "DecorShop1",    "DecorShop2",
                                   "InfoWindow", "RankWindow",    "VenueWindow",   "SettingsWindow",
                                   "QuizWindow", "SponsorWindow", "DonationWindow"};
    for (const std::string& name : windows) {
        SCOPED_TRACE(name);
        const std::string window = "/Canvas/" + name;
        game.Object(window).SetActive(true);
        game.Controller<GameManager>().SetIsPopUpWindowShow("Yes");
        ASSERT_TRUE(player.Press(window + "/Panel/Close"));
        EXPECT_FALSE(game.Shown(window));
        EXPECT_EQ(game.store.GetString("IsPopUpWindowShow", ""), "No");
    }
}

// The name field takes 20 characters; a label's text can hold any number
// (set by a tool, or pasted), and the stored name never more.
TEST(DefaultScene, TheBandNameIsCappedAtTheFieldsLimitInCharacters)
{
    struct Case {
        std::string typed, stored;
    };
    const std::string twentyAccents = [] {
        std::string text;
        for (int i = 0; i < 20; ++i) text += "\xc3\xa9";  // é, two bytes
        return text;
    }();
    const Case cases[] = {
        {std::string(100'000, 'x'), std::string(20, 'x')},
        {twentyAccents + "\xc3\xa9\xc3\xa9", twentyAccents},
        {std::string(19, 'a') + "\xe2\x82\xac\xe2\x82\xac", std::string(19, 'a') + "\xe2\x82\xac"},  // €
        {"The Garage Kids", "The Garage Kids"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameFixture game;
        game.Launch(DefaultScene());
        game.Run(0.5);
        game.Widget<Label>("/Canvas/BandNamePanel/Panel/NameField").text = c.typed;
        game.Press("/Canvas/BandNamePanel/Panel/Confirm");
        EXPECT_EQ(game.store.GetString("BandName", ""), c.stored);
    }
}

// A longer name already in a save is shown cut and kept until a rename.
TEST(DefaultScene, ALongSavedBandNameIsShownCutAndKept)
{
    GameFixture game;
    const std::string saved =
        std::string(18, 'n') + "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8" + std::string(5'000, 'n');
    game.store.SetString("BandName", saved);
    game.Launch(DefaultScene());
    EXPECT_EQ(game.Text("/Canvas/HudTop/BandName"),
              std::string(18, 'n') + "\xf0\x9f\x8e\xb8\xf0\x9f\x8e\xb8");
    game.Run(2);
    EXPECT_EQ(game.store.GetString("BandName", ""), saved);
}

// Ten minutes from a fresh install, then a return after an hour and a half.
TEST(DefaultScene, PlaysTenMinutesAndWelcomesThePlayerBack)
{
    GameFixture game;
    game.Launch(DefaultScene());
    Player player(game);

    // The first run asks for the band's name.
    game.Run(0.5);
    ASSERT_TRUE(game.Shown("/Canvas/BandNamePanel"));
    game.Widget<Label>("/Canvas/BandNamePanel/Panel/NameField").text = "The Garage Kids";
    ASSERT_TRUE(player.Press("/Canvas/BandNamePanel/Panel/Confirm"));
    EXPECT_EQ(game.store.GetString("BandName", ""), "The Garage Kids");

    player.Play(300);
    EXPECT_GT(player.firstPurchase, 0);
    EXPECT_LE(player.firstPurchase, 60) << "the first purchase should come within about a minute";
    EXPECT_NEAR(player.firstLevelUpOffer, 215, 1) << "the first level-up is offered on the eleventh fan tick";
    EXPECT_GE(game.store.GetInt("CurrentLevel", 0), 1);

    // The venue list: the garage is home, the arena still locked.
    ASSERT_TRUE(player.Press("/Canvas/VenueButton"));
    EXPECT_TRUE(game.Shown("/Canvas/VenueWindow/Panel/Venue1/Here"));
    EXPECT_TRUE(game.Shown("/Canvas/VenueWindow/Panel/Venue2/Locked"));
    EXPECT_EQ(game.Text("/Canvas/VenueWindow/Panel/Venue2/Locked/Text"), "Level5");
    ASSERT_TRUE(player.Press("/Canvas/VenueWindow/Panel/Close"));

    // The rank and info windows fill in.
    ASSERT_TRUE(player.Press("/Canvas/RankButton"));
    EXPECT_EQ(game.Text("/Canvas/RankWindow/Panel/Rank"), "BEGINNER");
    ASSERT_TRUE(player.Press("/Canvas/RankWindow/Panel/Close"));
    ASSERT_TRUE(player.Press("/Canvas/InfoButton"));
    EXPECT_EQ(game.Text("/Canvas/InfoWindow/Panel/Value1"), game.Text("/Canvas/HudTop/CoinPill/Coins"));
    ASSERT_TRUE(player.Press("/Canvas/InfoWindow/Panel/Close"));

    player.Play(300);
    EXPECT_GE(player.purchases, 10);
    EXPECT_GE(player.offersCollected, 1);
    EXPECT_GE(player.quizPrizes, 1);
    // The guitarist joined at level 2: on stage, guitar in hand, track playing.
    const ShopModels& band = game.Controller<ShopModels>();
    EXPECT_EQ(game.store.GetString("Rex RiffIsModelBuyed", ""), "Yes");
    ASSERT_NE(band.modelInfo[1].currentModel3DBand, nullptr);
    EXPECT_TRUE(band.modelInfo[1].currentModel3DBand->activeInHierarchy());
    EXPECT_TRUE(game.Controller<AudioManager>().MusicGuaitar->IsPlaying());
    const int32_t fansShown = game.store.GetInt("TotalNumbersOfFansShow", 0);
    EXPECT_GE(fansShown, 3);
    const int32_t decorations = game.store.GetInt("AFKincome", 0) / 100;
    EXPECT_GE(decorations, 1);

    // Quit, come back an hour and a half later: the reward for the time away.
    game.Quit();
    game.Away(std::chrono::minutes(90));
    game.Launch(DefaultScene());
    EXPECT_EQ(game.Text("/Canvas/HudTop/BandName"), "The Garage Kids");
    ASSERT_TRUE(game.Shown("/Canvas/WelcomeBackWindow"));
    const int32_t reward = 500 + decorations * 100;
    EXPECT_EQ(game.Text("/Canvas/WelcomeBackWindow/Panel/Reward"), "+" + std::to_string(reward));
    // The crowd and the band are rebuilt where they stood.
    int fanFigures = 0;
    for (const auto& object : game.engine().root().children())
        if (object->name().starts_with("Fan")) ++fanFigures;
    EXPECT_EQ(fanFigures, fansShown);
    EXPECT_NE(game.Controller<ShopModels>().modelInfo[1].currentModel3DBand, nullptr);

    game.Run(0.5);
    const int32_t before = game.store.GetInt("TotalCoins", 0);
    ASSERT_TRUE(player.Press("/Canvas/WelcomeBackWindow/Panel/Collect"));
    EXPECT_FALSE(game.Shown("/Canvas/WelcomeBackWindow"));
    game.Run(3);
    EXPECT_GE(game.store.GetInt("TotalCoins", 0), before + reward);
}

// --- the loader's guard --------------------------------------------------------------

nlohmann::json& Controller(nlohmann::json& scene, std::string_view type)
{
    return testing::ComponentJson(scene, "Managers", type);
}

TEST(DefaultScene, LoaderRefusesListsCutShort)
{
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> cut;
        const char* field;  // the end of the JSON pointer in the message
    };
    const Case cases[] = {
        {"the quiz with nine questions",
         [](nlohmann::json& s) { Controller(s, "GameManager")["question"]["strQuestion"].erase(9); },
         "/question/strQuestion"},
        {"nine right answers",
         [](nlohmann::json& s) { Controller(s, "GameManager")["question"]["CorrenctAns"].erase(9); },
         "/question/CorrenctAns"},
        {"a ring icon short",
         [](nlohmann::json& s) { Controller(s, "GameManager")["spritRingPop"].erase(5); }, "/spritRingPop"},
        {"a donor without a portrait",
         [](nlohmann::json& s) { Controller(s, "GameManager")["donation"]["sprtDonationIcon"].erase(0); },
         "/donation/sprtDonationIcon"},
        {"an asking fan without a portrait",
         [](nlohmann::json& s) { Controller(s, "GameManager")["question"]["iconPeople"].erase(0); },
         "/question/iconPeople"},
        {"a fan without a place to stand",
         [](nlohmann::json& s) { Controller(s, "FansControll")["fansFinalPosition"].erase(0); },
         "/fansFinalPosition"},
        {"a member level without its large picture",
         [](nlohmann::json& s) { Controller(s, "ShopModels")["modelInfo"][2]["bigLogo"].erase(5); },
         "/modelInfo/2/bigLogo"},
        {"fewer instruments than members",
         [](nlohmann::json& s) { Controller(s, "ShopInstrument")["modelInfo"].erase(4); },
         "/objShopInstrument"},
    };
    const ComponentFactory factory = GameFactory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json scene = DefaultSceneJson();
        c.cut(scene);
        try {
            LoadSceneText(scene.dump(), "scene.json", factory);
            ADD_FAILURE() << "the loader took it";
        } catch (const SceneError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.field), std::string::npos) << message;
            EXPECT_NE(message.find("needs at least"), std::string::npos) << message;
        }
    }
    // Untouched, it loads.
    GameFixture game;
    EXPECT_NO_THROW(game.LoadText(DefaultSceneJson().dump()));
}

}  // namespace
}  // namespace encore
