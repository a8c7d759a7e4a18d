/*
 * Checks which addresses count as openable, how they reach xdg-open, and how programs are found
 * and started. The opener tests pass in a launcher that records its arguments, so no browser
 * starts, while the spawn test runs real processes. An address is checked first, and a refused one
 * never gets as far as the launcher.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log/log.h"
#include "engine/os/process.h"
#include "engine/os/url_opener.h"

namespace tug {
namespace {

TEST(Url, OnlyWebAddressesAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.org/", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/path?q=1#top", true},
        {"https://user@example.org:8080/x", true},
        {"https://example.org/a;b&c=$(id)|`x`", true},  // odd but harmless: no shell runs it
        {"market://details?id=com.tug.game", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https:/example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://user@/x", false},
        {"https://exa mple.org", false},
        {"https://example.org/\nnext", false},
        {" https://example.org", false},
        {"-https://example.org", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
    // The prefix has 20 characters, so this address of 2120 is refused for its length alone.
    EXPECT_FALSE(IsOpenableUrl("https://example.org/" + std::string(2100, 'a')));
}

TEST(Url, DesktopRunsXdgOpenWithTheAddressAsOneArgument) {
    std::vector<std::vector<std::string>> started;
    bool succeed = true;
    // Stands in for the process launcher. As with a real failure, the error text is written only
    // when it returns false.
    DesktopUrlOpener opener([&](const std::vector<std::string>& argv, std::string* error) {
        started.push_back(argv);
        if (!succeed) *error = "No such file or directory";
        return succeed;
    });
    LogCapture log;
    const std::string odd = "https://example.org/a;b&c=$(id)|`x`";
    EXPECT_TRUE(opener.OpenURL(odd));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", odd}));

    EXPECT_FALSE(opener.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(opener.OpenURL("market://details?id=com.tug.game"));
    EXPECT_EQ(started.size(), 1u);  // refused addresses start nothing
    EXPECT_EQ(log.CountContaining(LogLevel::Warning, "OpenURL: refused 'file:///etc/passwd'"), 1);

    // The address is fine here, so the warning comes from the failed start and not from the check.
    succeed = false;
    EXPECT_FALSE(opener.OpenURL("https://example.org/"));
    EXPECT_EQ(
        log.CountContaining(LogLevel::Warning, "cannot start xdg-open for 'https://example.org/'"),
        1);
}

TEST(Url, TestOpenerRecordsEveryRequest) {
    TestUrlOpener opener;
    EXPECT_TRUE(opener.OpenURL("https://example.org/"));
    // A refused address is still recorded, with openable set to false.
    EXPECT_FALSE(opener.OpenURL("market://details?id=x"));
    ASSERT_EQ(opener.requests().size(), 2u);
    EXPECT_EQ(opener.requests()[1].url, "market://details?id=x");
    EXPECT_FALSE(opener.requests()[1].openable);
}

TEST(Process, SpawnsWithoutAShellAndReportsMissingPrograms) {
    std::string error;
    // The second string reaches the program as a plain argument, which true ignores. A shell would
    // have run it as a command and ended with status 1.
    EXPECT_TRUE(os_detail::SpawnDetached({"true", "; exit 1"}, &error)) << error;
    EXPECT_FALSE(os_detail::SpawnDetached({"tug-no-such-program-here"}, &error));
    EXPECT_FALSE(error.empty());
    // An empty argument list names no program, so it is a failure too.
    EXPECT_FALSE(os_detail::SpawnDetached({}, &error));
}

TEST(Process, FindsExecutablesOnThePath) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tug_os_path_test_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    // Folder a comes first on the path, so the search has to skip this file and go on to b.
    std::ofstream(dir / "a" / "tool") << "";  // not executable
    std::ofstream(dir / "b" / "tool") << "";
    chmod((dir / "b" / "tool").c_str(), 0755);
    // Directories usually carry execute bits, so the permission check alone would take this one
    // for a program.
    fs::create_directories(dir / "a" / "dir-tool");
    const std::string path = (dir / "a").string() + ":" + (dir / "b").string();
    EXPECT_EQ(os_detail::FindOnPath("tool", path), (dir / "b" / "tool").string());
    EXPECT_EQ(os_detail::FindOnPath("dir-tool", path), "");
    EXPECT_EQ(os_detail::FindOnPath("missing", path), "");
    // The file exists and is executable, but a name with a slash is not looked up on the path.
    EXPECT_EQ(os_detail::FindOnPath("b/tool", (dir).string()), "");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tug
