/*
 * Commits a store of save values through a subclass that keeps the written documents in memory,
 * then checks that a changed store writes one document that parses back to the same values, and
 * that a text which is not UTF-8 leaves nothing written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/save/SaveDocument.h"
#include "platform/save/SaveText.h"

namespace encore {
namespace {

// Keeps what it is handed, as a browser's storage would.
class KeptText final : public TextSaveStore {
public:
    using TextSaveStore::TextSaveStore;
    std::vector<std::string> written;

private:
    void WriteWhole(const std::string& document) override { written.push_back(document); }
};

TEST(TextSaveStore, ACommitWritesTheWholeSaveAsOneDocumentOnlyWhenSomethingChanged)
{
    KeptText store(
        SaveEntries{{"TotalCoins", int32_t{5}}, {"OfflineTimer", std::string("-8584034474183044735")}},
        "0.1.0");
    store.SetInt("TotalCoins", 5);  // unchanged: nothing to write
    EXPECT_FALSE(store.HasPendingWrites());
    store.SetString("BandName", "Die Ärzte");
    // Written as a subtraction because 2147483648 does not fit an int; the result is the smallest
    // int32_t.
    store.SetInt("Lowest", -2147483647 - 1);
    store.Commit();
    EXPECT_FALSE(store.HasPendingWrites());
    ASSERT_EQ(store.written.size(), 1u);
    const SaveDocument read = ParseSaveDocument(store.written.back(), "the stored save");
    EXPECT_EQ(read.gameVersion, "0.1.0");
    EXPECT_EQ(read.entries, (SaveEntries{{"TotalCoins", int32_t{5}},
                                         {"OfflineTimer", std::string("-8584034474183044735")},
                                         {"BandName", std::string("Die Ärzte")},
                                         {"Lowest", int32_t{-2147483647 - 1}}}));
}

TEST(TextSaveStore, ATextThatIsNotUtf8IsNeverHalfWritten)
{
    KeptText store(SaveEntries{}, "0.1.0");
    // Neither 0xff nor 0xfe can occur in UTF-8.
    store.SetString("BandName", std::string("\xff\xfe"));
    EXPECT_THROW(store.Commit(), DocumentError);
    EXPECT_TRUE(store.written.empty());
    // The change stays pending after the failed commit, so it is not mistaken for stored.
    EXPECT_TRUE(store.HasPendingWrites());
}

}  // namespace
}  // namespace encore
