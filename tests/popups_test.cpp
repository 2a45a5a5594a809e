// The timed bonus offers: the popup sequence, the popup ring, the sponsor and
// donation windows, and the quiz.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "tests/support/GameFixture.h"

namespace encore {
namespace {

using testing::ComponentJson;
using testing::CoreScene;
using testing::CoreSceneJson;
using testing::CountHaptics;
using testing::GameFixture;

// A game past its first run, so the popup timer runs from 30 s.
class Popups : public ::testing::Test {
protected:
    // The name goes into the store before the launch, so the game already finds it there when it
    // starts. Tests change popupIndex after this and the offers still follow it, so the position
    // is read when an offer is made, not at launch.
    void SetUp() override
    {
        game.store.SetString("BandName", "The Testers");
        game.Launch(CoreScene());
    }
    GameManager& manager() { return game.Controller<GameManager>(); }
    // Counts offers that are over. While a ring is on screen the value stays put, for example at
    // 2, and it moves to 3 when the ring is tapped or runs out.
    int32_t offers() { return game.store.GetInt("popupIndex", 0); }
    std::string windowState() { return game.store.GetString("IsPopUpWindowShow", ""); }
    bool ringShown() { return game.Shown("/Canvas/PopupRing"); }
    bool quizShown() { return game.Shown("/Canvas/Question"); }

    // What the next popup tick offers: "Question", or the ring's icon.
    std::string NextOffer()
    {
        // Calls the tick directly, so no game time passes and the result does not depend on when
        // the timer is due.
        manager().popupringNotification();
        if (quizShown()) return "Question";
        if (ringShown()) return game.Widget<Image>("/Canvas/PopupRing/Icon").sprite.name;
        return "nothing";
    }
    // Closes the quiz with a wrong answer, or lets the ring run out.
    void Dismiss()
    {
        if (quizShown()) {
            // The answers are numbered 0 to 2, so 99 is wrong whichever question is being asked.
            manager().CheckAnswer(99);
        } else {
            // Just over the ring's six seconds, so its own ending runs and moves the position on.
            game.Run(6.1);
        }
    }

    GameFixture game;
};

TEST_F(Popups, OffersFollowTheSequenceAndStartAgain)
{
    const std::vector<std::string> expected = {"Question",      "Question",     "ring_sponsor", "Question",
                                               "ring_donation", "ring_sponsor", "Question"};
    // The three rings use 3 x 6.1 = 18.3 s in all, less than the 30 s of the timer, so every offer
    // here comes from NextOffer and none from the clock.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(NextOffer(), expected[i]) << "offer " << i;
        Dismiss();
        // The saved position keeps growing although the offers repeat after six: the seventh offer
        // is the first kind again, yet it leaves 7 and not 1.
        EXPECT_EQ(offers(), static_cast<int32_t>(i + 1));
        EXPECT_EQ(windowState(), "No");
    }
}

TEST_F(Popups, TheSavedPositionPicksTheFirstOffer)
{
    game.store.SetInt("popupIndex", 4);
    EXPECT_EQ(NextOffer(), "ring_donation");
}

TEST_F(Popups, NoOfferWhileAWindowIsOpen)
{
    manager().OpenInfoWindow();
    // Long enough for the ticks at 30, 60 and 90 s, each of which has to be held back by the open
    // window.
    game.Run(95);
    EXPECT_FALSE(quizShown());
    EXPECT_FALSE(ringShown());
    EXPECT_EQ(offers(), 0);
}

TEST_F(Popups, TheFirstOfferComesThirtySecondsAfterTheStart)
{
    game.Run(29.9);
    EXPECT_FALSE(quizShown());
    game.Run(0.1);
    EXPECT_TRUE(quizShown());
    EXPECT_EQ(windowState(), "Yes");
}

TEST_F(Popups, ARingThatRunsOutLeavesTheNextOfferThirtySecondsAfterIt)
{
    // Position 2 is a ring and position 3 a quiz, which is why the later checks look for the quiz.
    game.store.SetInt("popupIndex", 2);
    game.Run(30);
    ASSERT_TRUE(ringShown());
    // The ring comes at 30 s and is gone by 36.1 s. Its end sets the state to "No" without
    // restarting the timer, so the next tick is still due at 60 s and not at about 66 s.
    game.Run(6.1);
    ASSERT_FALSE(ringShown());

    game.Run(23.8);  // 59.9 s
    EXPECT_FALSE(quizShown());
    game.Run(0.1);
    EXPECT_TRUE(quizShown()) << "offers come every 30 s while nothing restarts the timer";
}

TEST_F(Popups, ARingLeftAloneRunsOutInSixSeconds)
{
    game.store.SetInt("popupIndex", 2);
    manager().popupringNotification();
    ASSERT_TRUE(ringShown());
    EXPECT_FLOAT_EQ(game.Widget<Image>("/Canvas/PopupRing/Bar").fill, 1.0f);

    game.Run(3);
    const float halfway = game.Widget<Image>("/Canvas/PopupRing/Bar").fill;
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 1.0f);
    // 5.9 s in total: the ring is still up and the position has not moved. The 0.2 s further down
    // crosses the six second mark, and both change together.
    game.Run(2.9);
    EXPECT_TRUE(ringShown());
    EXPECT_EQ(offers(), 2);

    game.Run(0.2);
    EXPECT_FALSE(ringShown());
    EXPECT_EQ(offers(), 3);
    EXPECT_EQ(windowState(), "No");
}

TEST_F(Popups, TappingTheRingOpensTheSponsorOnce)
{
    game.store.SetInt("popupIndex", 2);
    manager().popupringNotification();
    game.Run(2);
    game.Press("/Canvas/PopupRing");

    EXPECT_FALSE(ringShown());
    EXPECT_TRUE(game.Shown("/Canvas/Sponsor"));
    // The ring hands over to the sponsor window, so the state has to stay "Yes" or a new offer
    // could appear on top of it.
    EXPECT_EQ(windowState(), "Yes");
    EXPECT_EQ(offers(), 3);
    // Twelve seconds after the ring appeared, well past its six. Had its ending still run, the
    // position would have gone on to 4.
    game.Run(10);
    EXPECT_EQ(offers(), 3) << "the ring's own end never runs once tapped";

    const auto lines = game.TakeEvents("log");
    // Stops the test when nothing was logged, because back() needs at least one entry.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["text"], "popup Sponser");
}

TEST_F(Popups, TheDonorsNameAndPortraitBelongTogether)
{
    std::set<std::string> donors;
    for (int draw = 0; draw < 12; ++draw) {
        // The previous draw left its donation window open and moved the position on. Without
        // resetting both, the next tick would be held back or would offer another kind.
        game.store.SetString("IsPopUpWindowShow", "No");
        game.store.SetInt("popupIndex", 4);
        manager().popupringNotification();
        manager().PopupWindowopen();
        ASSERT_TRUE(game.Shown("/Canvas/Donation"));
        const std::string name = game.Text("/Canvas/Donation/Name");
        const std::string portrait = game.Widget<Image>("/Canvas/Donation/Icon").sprite.name;
        EXPECT_TRUE((name == "Cam" && portrait == "donor_a") || (name == "Dee" && portrait == "donor_b"))
            << name << " with " << portrait;
        donors.insert(name);
    }
    // If both donors are equally likely, twelve draws would all give the same one only about once
    // in 2048 runs.
    EXPECT_EQ(donors.size(), 2u) << "each donation draws its donor";
}

TEST_F(Popups, TheNextOfferComesThirtySecondsAfterACollection)
{
    game.store.SetInt("popupIndex", 2);
    game.Run(30);
    ASSERT_TRUE(ringShown());
    game.Press("/Canvas/PopupRing");
    game.Run(10);  // t = 40
    // Collecting at 40 s moves the next tick to 70 s. The checks at 69.9 s and 70 s tell this
    // apart from a timer left alone, which would fire at 60 s.
    game.Press("/Canvas/Sponsor/Collect");
    EXPECT_EQ(windowState(), "No");

    game.Run(29.9);
    EXPECT_FALSE(quizShown()) << "the timer was restarted by the collection";
    game.Run(0.1);
    EXPECT_TRUE(quizShown());
}

TEST_F(Popups, SettingTheWindowStateRestartsTheTimerOnlyWhenNotClosing)
{
    game.Run(20);
    manager().SetPopUpWindowState("No");
    game.Run(10);
    EXPECT_TRUE(quizShown()) << "\"No\" leaves the timer alone";
    // This answer comes at 30 s and itself restarts the timer, so the following tick is due at 60
    // s.
    manager().CheckAnswer(99);

    game.Run(20);  // t = 50, next tick due at 60
    manager().SetPopUpWindowState("Yes");
    // Closing again matters: with the state left at "Yes" the open window alone would keep the
    // quiz away at 60 s, and the test would say nothing about the timer. The quiz then comes at 50
    // + 30 = 80 s.
    manager().SetPopUpWindowState("No");
    game.Run(10);
    EXPECT_FALSE(quizShown()) << "\"Yes\" put the next tick 30 s ahead";
    game.Run(20);
    EXPECT_TRUE(quizShown());
}

TEST(PopupRing, TheIconIsTheOneAtTheOffersPlaceInTheKinds)
{
    // Two icons more than kinds: the ninth offer is the third kind, a
    // sponsor, and shows the third icon.
    nlohmann::json scene = CoreSceneJson();
    // A reference into the scene, so the added icons are part of what dump() writes below.
    nlohmann::json& icons = ComponentJson(scene, "Managers", "GameManager")["spritRingPop"];
    icons.push_back("ring_spare_a");
    icons.push_back("ring_spare_b");
    GameFixture game;
    game.store.SetString("BandName", "The Testers");
    // With six kinds, 8 wraps to 2, the third kind. Wrapping by the eight icons instead would give
    // 0 and show the first icon.
    game.store.SetInt("popupIndex", 8);
    game.LoadText(scene.dump());
    game.Begin();
    game.Controller<GameManager>().popupringNotification();
    ASSERT_TRUE(game.Shown("/Canvas/PopupRing"));
    EXPECT_EQ(game.Widget<Image>("/Canvas/PopupRing/Icon").sprite.name, "ring_sponsor");
}

// --- the quiz ------------------------------------------------------------

TEST_F(Popups, TheQuizAsksTheQuestionOfItsTurnAndWrapsAfterTen)
{
    game.store.SetInt("QuestionNumber", 9);
    manager().OpenQuesitonWindow();
    EXPECT_EQ(game.Text("/Canvas/Question/Text"), "Question 9?");
    EXPECT_EQ(game.Text("/Canvas/Question/Answer0"), "A9");
    EXPECT_EQ(game.Text("/Canvas/Question/Answer1"), "B9");
    EXPECT_EQ(game.Text("/Canvas/Question/Answer2"), "C9");
    manager().CheckAnswer(2);
    // The saved number runs on to 10, and only the choice of question wraps, so 10 asks question 0
    // again.
    EXPECT_EQ(game.store.GetInt("QuestionNumber", 0), 10);

    manager().OpenQuesitonWindow();
    EXPECT_EQ(game.Text("/Canvas/Question/Text"), "Question 0?");
}

TEST_F(Popups, AWrongAnswerClosesTheQuizWithoutAPrize)
{
    game.Run(30);
    ASSERT_TRUE(quizShown());
    game.Run(5);
    // Drops the events of the first 35 s, so that the haptics counted below can only come from the
    // answer.
    game.TakeEvents();
    const int32_t coins = game.store.GetInt("TotalCoins", 0);
    game.Press("/Canvas/Question/Answer1");  // question 0 wants answer 0

    EXPECT_FALSE(quizShown());
    EXPECT_FALSE(game.Shown("/Canvas/Answer"));
    EXPECT_EQ(windowState(), "No");
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 0u);
    game.Run(3);
    // The answer comes at 35 s, and the three seconds after it hold the income ticks at 36, 37 and
    // 38 s, of 10 coins each.
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), coins + 3 * 10) << "only the income ticks";
    game.Run(26.9);  // t = 64.9: the tick that was due at 60 was moved
    EXPECT_FALSE(quizShown());
    game.Run(0.1);
    EXPECT_TRUE(quizShown()) << "the next offer 30 s after the answer";
}

TEST_F(Popups, ARightAnswerLeadsToAPrizeOfFiveHundred)
{
    manager().OpenQuesitonWindow();
    game.TakeEvents();
    game.Press("/Canvas/Question/Answer0");

    EXPECT_FALSE(quizShown());
    EXPECT_TRUE(game.Shown("/Canvas/Answer"));
    EXPECT_EQ(windowState(), "Yes");
    EXPECT_EQ(CountHaptics(game.TakeEvents()), 1u);
    EXPECT_EQ(game.store.GetInt("QuestionNumber", 0), 1)
        << "a right answer moves on to the next question too";
    game.Run(90);
    EXPECT_FALSE(ringShown());
    // A quiz opened directly does not move popupIndex, although QuestionNumber has gone up. The
    // two counters are separate.
    EXPECT_EQ(offers(), 0) << "no offers while the prize waits";

    const int32_t before = game.store.GetInt("TotalCoins", 0);
    game.Press("/Canvas/Answer/Collect");
    EXPECT_FALSE(game.Shown("/Canvas/Answer"));
    EXPECT_EQ(windowState(), "No");
    // Collected at 90 s, the prize has been counted up in full by 92.5 s, with income ticks of 10
    // at 91 and 92 s.
    game.Run(2.5);
    EXPECT_EQ(game.store.GetInt("TotalCoins", 0), before + 500 + 20) << "the prize and two income ticks";
}

TEST_F(Popups, TheAskingFansNameAndPortraitBelongTogether)
{
    std::set<std::string> fans;
    for (int draw = 0; draw < 12; ++draw) {
        manager().OpenQuesitonWindow();
        const std::string name = game.Text("/Canvas/Question/Name");
        const std::string portrait = game.Widget<Image>("/Canvas/Question/People").sprite.name;
        EXPECT_TRUE((name == "Ada" && portrait == "fan_a") || (name == "Bo" && portrait == "fan_b"))
            << name << " with " << portrait;
        fans.insert(name);
    }
    EXPECT_EQ(fans.size(), 2u) << "each quiz draws the fan who asks";
}

}  // namespace
}  // namespace encore
