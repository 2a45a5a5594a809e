// Screenshots from the headless driver: `shot` draws the game's own scene as
// the window would, with no display, and the PNGs show what a player sees
// where the scene puts it. Where that is comes from the scene's layout, so
// the checks follow the scene when it moves things.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/draw/SceneLayout.h"
#include "platform/draw/Widgets.h"
#include "platform/sdl/SdlRenderer.h"
#include "shops/ShopModels.h"
#include "tests/support/GameFixture.h"
#include "tests/support/PngImage.h"
#include "tests/support/RunEncore.h"
#include "tests/support/SmallDisk.h"

namespace encore {
namespace {

using test::RunEncore;
using test::RunResult;
using test::TempDir;
using testing::Describe;
using testing::GameFixture;
using testing::Near;
using testing::Pixel;
using testing::PngImage;

// One folder feeds both sides: the driver gets it as --assets, and SceneSpots loads the scene file
// in it. The drawn picture and the expected rectangles therefore come from the same data.
const std::filesystem::path kAssets = ENCORE_SOURCE_ASSETS;
const std::filesystem::path kGameScene = kAssets / "scene.json";

// Where the game's scene puts things, laid out from the scene file itself
// (its windows shown, as when they open).
struct SceneSpots {
    // One canvas unit stands for one pixel in a shot taken without a size, which the tests check
    // against the picture's width and height. The rectangles can therefore be used as pixel
    // coordinates without scaling.
    float canvasWidth = 0, canvasHeight = 0;
    ScreenRect coinLabel, shopWindow, quizWindow, quizQuestion;
    Pixel coinColour, questionColour;

    // Loads the scene in this process, apart from the driver's run, and finds the objects through
    // the controllers' own fields instead of by path, so renaming or moving an object needs no
    // change here. Rectangles and colours are copied out, because the references point into the
    // scene that `game` loaded and must not be used after it is gone.
    static SceneSpots Of(const std::filesystem::path& sceneFile)
    {
        GameFixture game;
        game.Load(sceneFile);
        const Label& coins = *game.Controller<CoinsManager>().textTotalCoins;
        GameObject& shop = *game.Controller<ShopModels>().panelBandGroup;
        const GameManager& manager = game.Controller<GameManager>();
        GameObject& quiz = *manager.question.panelQuestion;
        const Label& question = *manager.question.textQuestion;
        // Both windows must be shown before LayOut runs: the layout is computed once, and an
        // object missing from it makes RectOf report a failure.
        shop.SetActive(true);
        quiz.SetActive(true);
        const SceneLayout layout = LayOut(game.engine().root());

        SceneSpots spots;
        spots.canvasWidth = layout.canvasWidth;
        spots.canvasHeight = layout.canvasHeight;
        spots.coinLabel = RectOf(layout, coins.gameObject());
        spots.shopWindow = RectOf(layout, shop);
        spots.quizWindow = RectOf(layout, quiz);
        spots.quizQuestion = RectOf(layout, question.gameObject());
        spots.coinColour = Colour(coins);
        spots.questionColour = Colour(question);
        return spots;
    }

    // Matches by address, so objects that share a name are not confused. A missing object is a
    // non-fatal failure, since an ASSERT cannot be used in a function that returns a value; the
    // caller then goes on with a default rectangle.
    static ScreenRect RectOf(const SceneLayout& layout, const GameObject& object)
    {
        for (const Placement& placement : layout.ui)
            if (placement.object == &object) return placement.rect;
        ADD_FAILURE() << object.name() << " is not laid out";
        return {};
    }

    // Alpha is dropped because the comparisons work on red, green and blue alone.
    static Pixel Colour(const Label& label)
    {
        const Rgba c = ParseColor(label.color);
        return {c.r, c.g, c.b};
    }
};

// Pixels of `rect` in (nearly) the text's colour, and whether the rect's
// most common colour, its background, is another.
struct TextInRect {
    int textPixels = 0;
    bool backgroundDiffers = false;
};

// Makes one pass over the rectangle, counting the pixels within 40 of the text colour and tallying
// each exact colour. A colour is packed into one int as the map key: red 1, green 2, blue 3 gives
// 65536 + 512 + 3 = 66051.
TextInRect FindText(const PngImage& image, const ScreenRect& rect, Pixel text)
{
    TextInRect found;
    std::map<int, int> counts;
    image.ForEachIn(rect, [&](Pixel p, int, int) {
        if (Near(p, text, 40)) ++found.textPixels;
        ++counts[p.r << 16 | p.g << 8 | p.b];
    });
    // Without any pixel, max_element would return end() and reading its key would be undefined.
    // The early return reports no text and no differing background, so the tests' checks fail as
    // they should.
    if (counts.empty()) return found;
    const int background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first;
    // Unpacks the key again: 66051 >> 16 is 1, 66051 >> 8 & 255 is 2, and 66051 & 255 is 3. The
    // shift binds tighter than the mask, so no brackets are needed.
    found.backgroundDiffers = !Near({background >> 16, background >> 8 & 255, background & 255}, text, 40);
    return found;
}

// The share of the rect's pixels that differ clearly between two pictures.
double ShareChanged(const PngImage& before, const PngImage& after, const ScreenRect& rect)
{
    int changed = 0;
    int total = 0;
    // Each position in `after` is looked up in `before`, so the two pictures must have the same
    // size. The test checks both against the canvas size first.
    after.ForEachIn(rect, [&](Pixel p, int x, int y) {
        ++total;
        if (!Near(p, before.At(x, y), 16)) ++changed;
    });
    // An empty rectangle counts as unchanged, which avoids dividing by zero and still fails a
    // check that asks for more than half.
    return total == 0 ? 0 : static_cast<double>(changed) / total;
}

// Each test gets its own folder, but all Run calls within one test share it and its save.db. A
// second Run therefore starts from whatever save the first one left.
class Screenshots : public ::testing::Test {
protected:
    // Runs the driver on the game's scene with no display to draw on.
    RunResult Run(const std::vector<std::string>& lines) const
    {
        std::string script;
        for (const std::string& line : lines) script += line + '\n';
        // The empty display variables override those of the machine running the tests, so a
        // desktop session cannot hide a dependency on a window system.
        return RunEncore(dir,
                         {"headless", "--save", (dir / "save.db").string(), "--assets", kAssets.string()},
                         script, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
};

TEST_F(Screenshots, TheMainScreenAShopAndAPopupAreDrawnWhereTheSceneSaysWithNoDisplay)
{
    // Both starts happen in one script and use the same save, so the band's name given in the
    // first run is what makes the second a relaunch. The extra second in "advance 31" takes the
    // game past the offer at 30 s before the picture is taken.
    const RunResult result = Run({
        "start",
        "advance 1",
        "press /Canvas/BandNamePanel/Panel/Confirm",  // a first launch asks for the band's name
        "advance 4",
        "shot " + File("main.png"),
        "press /Canvas/BandButton",
        "advance 1",
        "shot " + File("shop.png"),
        "press /Canvas/BandShop/Panel/Close",
        "quit",
        // On a relaunch the first offer, a fan's question, comes after 30 s.
        "start",
        "advance 31",
        "get /Canvas/QuizWindow",
        "shot " + File("popup.png"),
    });
    // Fatal, because the pictures read below may not exist if the script stopped early.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Asks the scene itself whether the quiz is open, so a quiz that never opened is told apart
    // from one that was drawn wrongly.
    EXPECT_NE(result.out.find(R"("activeInHierarchy":true)"), std::string::npos)
        << "the quiz should be open: " << result.out;

    const SceneSpots spots = SceneSpots::Of(kGameScene);
    const PngImage main(dir / "main.png");
    const PngImage shop(dir / "shop.png");
    const PngImage popup(dir / "popup.png");
    // The pairs hold pointers, so no picture is copied.
    for (const auto& [name, image] :
         {std::pair{"main", &main}, std::pair{"shop", &shop}, std::pair{"popup", &popup}}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(image->loaded());
        EXPECT_EQ(image->width(), static_cast<int>(spots.canvasWidth));
        EXPECT_EQ(image->height(), static_cast<int>(spots.canvasHeight));
        const std::map<int, int> colours = image->Histogram();
        // Takes the count of the commonest colour, where FindText takes the colour itself. A
        // picture of 100 by 200, for example, must have fewer than 10000 pixels of any one colour.
        const int commonest = std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                              })->second;
        EXPECT_GT(colours.size(), 500u) << "art, text and shading give many colours";
        EXPECT_LT(commonest, image->width() * image->height() / 2) << "no one colour fills the picture";
    }

    // Two checks are needed: a label area filled with the text colour would pass the pixel count,
    // but its background would then equal the text.
    const TextInRect coins = FindText(main, spots.coinLabel, spots.coinColour);
    EXPECT_GT(coins.textPixels, 30) << "the coin total is written in " << Describe(spots.coinColour);
    EXPECT_TRUE(coins.backgroundDiffers);

    EXPECT_GT(ShareChanged(main, shop, spots.shopWindow), 0.5) << "the shop covers the main screen";
    EXPECT_GT(ShareChanged(main, popup, spots.quizWindow), 0.5) << "the quiz covers the main screen";
    const TextInRect question = FindText(popup, spots.quizQuestion, spots.questionColour);
    EXPECT_GT(question.textPixels, 30) << "the question is written in " << Describe(spots.questionColour);
    EXPECT_TRUE(question.backgroundDiffers);
}

TEST_F(Screenshots, ASizeDrawsTheCanvasLetterboxedAndLaterShotsReplaceTheFile)
{
    // small.png is written twice with different sizes, so the size found at the end tells which
    // shot the file holds.
    const RunResult result = Run({
        "start",
        "shot " + File("wide.png") + " 400x200",
        "shot " + File("small.png") + " 360x640",
        "shot " + File("small.png") + " 90x160",
    });
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "") << "shot prints nothing";

    const PngImage wide(dir / "wide.png");
    ASSERT_TRUE(wide.loaded());
    EXPECT_EQ(wide.width(), 400);
    EXPECT_EQ(wide.height(), 200);
    // A portrait canvas in a landscape picture: black bars left and right.
    EXPECT_EQ(wide.At(5, 100), (Pixel{0, 0, 0}));
    // The columns run from 0 to 399, so 394 mirrors the 5 tested on the left. A canvas of 9 to 16,
    // for instance, would be 112.5 wide at this height and cover about 144 to 256, well clear of
    // both points and across the centre.
    EXPECT_EQ(wide.At(394, 100), (Pixel{0, 0, 0}));
    EXPECT_NE(wide.At(200, 100), (Pixel{0, 0, 0}));

    const PngImage small(dir / "small.png");
    ASSERT_TRUE(small.loaded());
    EXPECT_EQ(small.width(), 90);
    EXPECT_EQ(small.height(), 160);
}

TEST_F(Screenshots, BadShotsStopTheScript)
{
    struct Case {
        std::vector<std::string> script;
        // The driver's exit status separates the two kinds of failure: 2 for a command that is
        // wrong or comes at the wrong time, 1 for a picture that could not be written.
        int status;
        std::string error;  // how standard error begins
    };
    const std::string file = File("a.png");
    const std::string missingFolder = File("no/such/folder/shot.png");
    const std::string badSize = "encore: line 2: a size is WIDTHxHEIGHT, each 1 to 4096, not ";
    const std::vector<Case> cases = {
        {{"shot " + File("early.png")}, 2, "encore: line 1: shot needs a run: start one first\n"},
        {{"start", "quit", "shot " + File("late.png")},
         2,
         "encore: line 3: shot needs a run: start one first\n"},
        {{"start", "shot"}, 2, "encore: line 2: usage: shot FILE [WIDTHxHEIGHT]\n"},
        {{"start", "shot " + file + " 1x1 more"}, 2, "encore: line 2: usage: shot FILE [WIDTHxHEIGHT]\n"},
        {{"start", "shot \"\""}, 2, "encore: line 2: shot needs a file name\n"},
        {{"start", "shot " + file + " 640"}, 2, badSize + "\"640\"\n"},
        {{"start", "shot " + file + " 0x10"}, 2, badSize + "\"0x10\"\n"},
        {{"start", "shot " + file + " 10x4097"}, 2, badSize + "\"10x4097\"\n"},
        {{"start", "shot " + file + " x10"}, 2, badSize + "\"x10\"\n"},
        // A picture that cannot be written is a failed write, like a save's.
        {{"start", "shot " + missingFolder},
         1,
         "encore: line 2: cannot write the screenshot " + missingFolder + ": No such file or directory\n"},
        {{"start", "shot " + dir.path().string()},
         1,
         "encore: line 2: cannot write the screenshot " + dir.path().string() + ": Is a directory\n"},
        // Every write is checked: a full disk is no success.
        {{"start", "shot /dev/full"},
         1,
         "encore: line 2: cannot write the screenshot /dev/full: No space left on device\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.back());
        const RunResult result = Run(c.script);
        EXPECT_EQ(result.status, c.status);
        // Comparing only the beginning is enough together with the next check: every expected text
        // ends in the sole newline allowed, so no second line can follow it.
        EXPECT_EQ(result.err.substr(0, c.error.size()), c.error) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    }
    // These names appear only in shots that were refused, so a file here would mean that the
    // driver wrote before it had checked the run, the arguments or the size.
    EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.png"));
}

// A picture that does not fit on the disk fails in one line and leaves the
// earlier picture of that name whole, with nothing half-written beside it.
TEST_F(Screenshots, AFullDiskFailsTheShotAndKeepsTheEarlierPicture)
{
    // One mebibyte is ample for the first picture: 90 by 160 pixels at four bytes each is 57600
    // bytes even uncompressed. Where the disk cannot be mounted the test is skipped with the
    // reason.
    testing::SmallDisk disk(1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::string shot = (disk.path() / "shot.png").string();
    ASSERT_EQ(Run({"start", "shot " + shot + " 90x160"}).status, 0);
    // The bytes must be read before the disk is filled and the second shot is tried, as they are
    // the reference for "unchanged".
    const std::string before = test::ReadFile(shot);
    disk.Fill();

    // The save stays in the fixture's folder, off the full disk, so the picture is what fails to
    // be written. Leaving out the size asks for the canvas size instead of 90x160.
    const RunResult result = Run({"start", "shot " + shot});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "encore: line 2: cannot write the screenshot " + shot + ": No space left on device\n");
    EXPECT_EQ(test::ReadFile(shot), before);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(disk.path()))
        files.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the exact
    // comparison, which would also show a leftover temporary file.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"filler", "shot.png"}));
}

}  // namespace
}  // namespace encore
