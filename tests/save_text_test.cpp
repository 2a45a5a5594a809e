#include "platform/SaveText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace encore {
namespace {

// Keeps what it is handed, as a browser's storage would.
class KeptText final : public TextSaveStore {
public:
    using TextSaveStore::TextSaveStore;
    std::vector<std::string> written;

private:
    void WriteWhole(const std::string& text) override { written.push_back(text); }
};

TEST(SaveText, EveryEntryReadsBackAsItWasWritten)
{
    const SaveEntries entries{{"TotalCoins", int32_t{2147483647}},
                              {"Lowest", int32_t{-2147483647 - 1}},
                              {"BandName", std::string("Die Ärzte \"live\"\n")},
                              {"OfflineTimer", std::string("-8584034474183044735")},
                              {"Empty", std::string()}};
    std::string why;
    const auto read = ParseSaveText(SaveText(entries), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, entries);
    // A number in a string stays a string: the two kinds never mix.
    EXPECT_TRUE(std::holds_alternative<std::string>(read->at("OfflineTimer")));
}

TEST(SaveText, TextsThatAreNoEncoreSaveAreRefusedWithOneLine)
{
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "not JSON"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":{}", "not JSON"},
        {"[]", "not an Encore save"},
        {"{\"prefs\":{}}", "not an Encore save"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":[]}", "not an Encore save"},
        {"{\"encore\":\"save\",\"version\":\"1\",\"prefs\":{}}", "not an Encore save"},
        {"{\"encore\":\"save\",\"version\":2,\"prefs\":{}}", "of version 2"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":{\"A\":2147483648}}", "A is neither"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":{\"A\":1.5}}", "A is neither"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":{\"A\":true}}", "A is neither"},
        {"{\"encore\":\"save\",\"version\":1,\"prefs\":{\"A\":null}}", "A is neither"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseSaveText(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
}

TEST(SaveText, ACommitWritesTheWholeSaveOnlyWhenSomethingChanged)
{
    KeptText store(SaveEntries{{"TotalCoins", int32_t{5}}});
    store.SetInt("TotalCoins", 5);  // unchanged: nothing to write
    EXPECT_FALSE(store.HasPendingWrites());
    store.SetString("BandName", "The Rats");
    ASSERT_TRUE(store.HasPendingWrites());
    store.Commit();
    EXPECT_FALSE(store.HasPendingWrites());
    ASSERT_EQ(store.written.size(), 1u);
    std::string why;
    const auto read = ParseSaveText(store.written.back(), why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, (SaveEntries{{"TotalCoins", int32_t{5}}, {"BandName", std::string("The Rats")}}));
}

}  // namespace
}  // namespace encore
