// NotificationManager as a scene component: start-up order, the single instance, the permission
// wait and the configuration read from content files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/os/os.h"
#include "engine/storage/preference_store.h"
#include "engine/testing/test_world.h"
#include "sdk/clock/tamper_resistant_clock.h"
#include "services/notifications/notification_manager.h"

namespace tug {
namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Runs the manager inside a test world, with the process-wide service, clocks and preferences set
// up for the test. The constructor body can use os_ and store_ because members are built before
// it; the destructor body undoes the bindings while those members still exist. store_ takes its
// path from world_, so it has to be declared after it.
class NotificationComponentTest : public ::testing::Test {
  protected:
    NotificationComponentTest() {
        // Install takes ownership of the service, so the raw pointer for the assertions is saved
        // before the move.
        auto service =
            std::make_unique<LocalNotificationService>("", &os_.notificationPermissions());
        service_ = service.get();
        Notifications::Install(std::move(service));
        // Wednesday 10 April 2024, 13:00 local time.
        Clocks::Install(
            std::make_unique<ManualDeviceClock>(DateTime::FromCivil(2024, 4, 10, 11), 7200),
            nullptr);
        PlayerPrefs::Bind(&store_);
        // Requests stay open until a test calls Respond, so the wait can be watched over several
        // frames.
        os_.notificationPermissions().Hold(true);
    }
    ~NotificationComponentTest() override {
        PlayerPrefs::Bind(nullptr);
        Clocks::Install(nullptr, nullptr);
        Notifications::Install(nullptr);
    }

    // Builds a manager with one 21:00 weekday entry and one reminder text. Its fields can be
    // filled in after AddComponent because scheduling waits for the first frame. The clock's 11:00
    // plus its offset of 7200 seconds gives 13:00 local time, so that day's 21:00 is still ahead.
    NotificationManager* AddManager(const char* name) {
        GameObject* object = GameObject::Create(name);
        auto* manager = object->AddComponent<NotificationManager>();
        manager->Configure({});  // reads the date from the installed clock
        manager->data = std::make_shared<NotificationConfig>();
        NotiData daily;
        daily.notiType = NotiType::DAILY_9_PM;
        daily.channelID = "daily";
        manager->data->dataList.push_back(daily);
        manager->contents = {"Come back"};
        return manager;
    }

    ScopedTestOs os_;
    TestWorld world_;
    PreferenceStore store_{(world_.dataDir() / "prefs.sqlite").string()};
    LocalNotificationService* service_ = nullptr;
};

TEST_F(NotificationComponentTest, StartsOnceSurvivesSceneLoadsAndWaitsForThePermission) {
    NotificationManager* first = AddManager("Notifications");
    // A Ref and not a raw pointer, because this manager is destroyed during the first frame and
    // the test looks at it afterwards; the Ref then reads as empty.
    Ref<NotificationManager> second = AddManager("Notifications copy");
    EXPECT_TRUE(service_->Scheduled().empty());  // nothing before the first frame
    world_.StepFrames(1);

    EXPECT_EQ(NotificationManager::instance.get(), first);
    EXPECT_EQ(first->gameObject()->scene(), &world_.persistentScene());
    EXPECT_FALSE(second) << "the second manager destroys itself";
    EXPECT_EQ(service_->Scheduled().size(), 1u + 14);  // 21:00 on each weekday left in April
    EXPECT_EQ(PlayerPrefs::GetInt("monthNoti"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("YeahNoti"), 2024);
    EXPECT_EQ(service_->channels().size(), 1u);

    // The permission routine waits while the request is pending, then ends.
    EXPECT_EQ(os_.notificationPermissions().requests(), 1);
    world_.StepFrames(3);
    EXPECT_EQ(world_.routines().CountFor(first), 1);
    // The routine ends when the next frame runs after the answer. The schedule of 15 stays even
    // though the answer is a refusal.
    os_.notificationPermissions().Respond(PermissionStatus::Denied);
    world_.StepFrames(1);
    EXPECT_EQ(world_.routines().CountFor(first), 0);
    EXPECT_EQ(service_->Scheduled().size(), 15u);

    Destroy(first->gameObject());
    world_.StepFrames(1);
    EXPECT_FALSE(NotificationManager::instance);
}

TEST_F(NotificationComponentTest, ConfigurationComesFromAContentFile) {
    const auto root = world_.dataDir() / "content";
    // A kind can be given by name or by number. Only the weekend entry names an icon, which lets
    // the count below pick out its notifications.
    WriteFile(root / "notifications" / "reminders.json", R"({"dataList": [
        {"channelID": "weekend", "channelName": "Weekend", "channelDes": "Weekend reminders",
         "notiType": "WEEKEND_22PM", "smallIconName": "icon_small"},
        {"channelID": "daily", "notiType": 2}]})");
    WriteFile(root / "scenes" / "Services.json", R"({"roots": [{"name": "Notifications",
        "components": [{"type": "NotificationManager", "data": "notifications/reminders.json",
                        "contents": ["Come back"], "target9pm": 20}]}]})");
    // The content root and the config loader have to be set up before LoadScene, because the
    // component's data field names a file under that root.
    world_.SetContentRoot(root);
    NotificationConfig::UseContentFiles();
    ASSERT_NE(world_.LoadScene("Services"), nullptr);
    world_.StepFrames(1);

    const auto list = service_->Scheduled();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().fireTime, DateTime::FromCivil(2024, 4, 10, 20));  // target9pm = 20
    EXPECT_EQ(list.front().group, "daily");
    std::size_t weekend = 0;
    // The comparison adds 1 or 0. The weekend days left are 13, 14, 20, 21, 27 and 28 April, which
    // makes six.
    for (const auto& n : list) weekend += n.smallIcon == "icon_small";
    EXPECT_EQ(weekend, 6u);  // 22:00 on each weekend day
    ASSERT_EQ(service_->channels().size(), 2u);
    EXPECT_EQ(service_->channels()[0].description, "Weekend reminders");
}

TEST(NotificationConfigTest, FromJsonNamesThePlaceOfAProblem) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each message gives the path to the value, with list positions counted from 0. In the second
    // case the empty entry {} passes and the problem is reported at dataList[1], so no field of an
    // entry is required. Unknown names are refused, which catches a misspelt field that would
    // otherwise be ignored.
    const Case cases[] = {
        {R"({"dataList": [{"notiType": "DAILY_13"}]})", "dataList[0].notiType: unknown kind"},
        {R"({"dataList": [{}, {"notiType": 12}]})", "dataList[1].notiType: 12 is not a kind"},
        {R"({"dataList": [{"channelID": 5}]})", "dataList[0].channelID: wrong type"},
        {R"({"dataList": [{"chanelID": "x"}]})", "dataList[0].chanelID: unknown field"},
        {R"({"dataList": {}})", "dataList: expected a list"},
        {R"({"dataList": [], "extra": 1})", "extra: unknown field"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(NotificationConfig::FromJson(nlohmann::json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    const auto config = NotificationConfig::FromJson(
        nlohmann::json::parse(R"({"dataList": [{"notiType": "WEEKEND_11AM",
            "virationPattern": [100, 200], "canShowBadge": true}]})"),
        error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->dataList[0].notiType, NotiType::WEEKEND_11AM);
    EXPECT_EQ(config->dataList[0].virationPattern, (std::vector<long>{100, 200}));
    EXPECT_TRUE(config->dataList[0].canShowBadge);
}

}  // namespace
}  // namespace tug
