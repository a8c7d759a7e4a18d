// Every damaged progress file is kept: each save that replaces one moves it to a copy of its own
// ("saveData.json.bad", ".bad.2", ...), up to five; past that the oldest goes, with a log line.
#include <gtest/gtest.h>

#include <string>

#include "engine/log/log.h"
#include "engine/storage/kept_copies.h"
#include "tests/reliability/stores_fixture.h"
#include "tests/storage/temp_folder.h"

namespace tug::reliability {
namespace {

class KeptProgressCopiesTest : public StoresTest {
  protected:
    /// A start on a damaged file with `text`, then a save (the first level won).
    void StartOnDamageAndSave(const std::string& text) {
        WriteSave(text);
        LoadStores();
        GameManager::LevelSelected = 1;
        UserData::OnCompleteLevel();
        ASSERT_EQ(ReadSave(), R"({"HighestLevel":2,"HighestBonusLevel":0})");
    }
    std::string Copy(int number) const { return Read(KeptCopyPath(savePath(), number)); }
};

TEST_F(KeptProgressCopiesTest, TwoDamagedSavesLeaveTwoCopies) {
    StartOnDamageAndSave(R"({"HighestLevel":12,"Highes)");
    StartOnDamageAndSave(R"({"HighestLevel":"twelve"})");
    EXPECT_EQ(Copy(1), R"({"HighestLevel":12,"Highes)");
    EXPECT_EQ(Copy(2), R"({"HighestLevel":"twelve"})");
}

TEST_F(KeptProgressCopiesTest, PastFiveTheOldestIsDroppedWithALogLine) {
    for (int n = 1; n <= 5; ++n) StartOnDamageAndSave("damage " + std::to_string(n));
    LogCapture log;
    StartOnDamageAndSave("damage 6");
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Dropped " + savePath() + ".bad, the oldest"),
              1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "kept as " + savePath() + ".bad.5"), 1);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(Copy(n), "damage " + std::to_string(n + 1));
    EXPECT_FALSE(tug::testing::Exists(KeptCopyPath(savePath(), 6)));
}

}  // namespace
}  // namespace tug::reliability
