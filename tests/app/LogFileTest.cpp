#include "app/LogFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace rumowana;
using platform::LogLevel;
using platform::LogRecord;

namespace {

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RotatingLogFile, KeepsEveryRecordAndItsFurtherLinesIndented) {
    testsupport::TempFolder data;
    const fs::path file = logFileIn(data.path());
    {
        RotatingLogFile log(file, 1 << 20, 3);
        log.write({LogLevel::Info, "WEBVIEW:\r\n画面幅=640"});
        log.write({LogLevel::Error, "GAMEENV失敗"});
    }
    RotatingLogFile again(file, 1 << 20, 3);  // a later launch goes on in the same file
    again.write({LogLevel::Warning, "third"});
    const std::string text = contentOf(file);
    EXPECT_NE(text.find("[info] WEBVIEW:\n    画面幅=640\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] GAMEENV失敗\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] third\n"), std::string::npos) << text;
    EXPECT_EQ(file.parent_path().filename(), "logs");
}

TEST(RotatingLogFile, RotatesAndStaysBounded) {
    testsupport::TempFolder data;
    const fs::path file = data.path() / "logs" / "rumowana.log";
    constexpr uintmax_t kMost = 400;
    RotatingLogFile log(file, kMost, 2);
    for (int i = 0; i < 100; ++i) log.write({LogLevel::Info, "record " + std::to_string(i) + std::string(20, '.')});
    log.write({LogLevel::Info, std::string(5000, 'x')});  // larger than a whole file
    log.write({LogLevel::Info, "last"});
    uintmax_t total = 0;
    int files = 0;
    for (auto& e : fs::directory_iterator(file.parent_path())) {
        ++files;
        EXPECT_LE(fs::file_size(e.path()), kMost) << e.path();
        total += fs::file_size(e.path());
    }
    EXPECT_EQ(files, 3) << "the file and two old ones";
    EXPECT_LE(total, 3 * kMost);
    EXPECT_NE(contentOf(file).find("[info] last\n"), std::string::npos);
    EXPECT_NE(contentOf(fs::path(file.string() + ".2")).find("record 9"), std::string::npos) << "the oldest kept";
}

// No record goes through a link planted as the log or its folder, and a FIFO does not hold the
// start: each is moved aside, told, and the log begins anew as a file of its own.
TEST(RotatingLogFile, WhatIsNoRegularFileIsMovedAsideAndNeverWrittenThrough) {
    struct Case {
        const char* label;
        const char* planted;  // the path, under the data folder, of what stands in the way
        std::function<void(const fs::path& at, const fs::path& outside)> plant;
    };
    const Case cases[] = {
        {"a link as the log", "logs/rumowana.log",
         [](const fs::path& at, const fs::path& outside) {
             std::ofstream(outside) << "someone else's\n";
             fs::create_directories(at.parent_path());
             fs::create_symlink(outside, at);
         }},
        {"a dangling link as the log", "logs/rumowana.log",
         [](const fs::path& at, const fs::path& outside) {
             fs::create_directories(at.parent_path());
             fs::create_symlink(outside, at);
         }},
        {"a FIFO as the log", "logs/rumowana.log",
         [](const fs::path& at, const fs::path&) {
             fs::create_directories(at.parent_path());
             ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
         }},
        {"a link as the folder", "logs",
         [](const fs::path& at, const fs::path& outside) {
             fs::create_directories(outside);
             fs::create_symlink(outside, at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempFolder data;
        const fs::path at = data.path() / c.planted, outside = data.path() / "elsewhere";
        c.plant(at, outside);
        const std::string before = fs::is_regular_file(outside) ? contentOf(outside) : "";
        const fs::path file = logFileIn(data.path());
        {
            RotatingLogFile log(file, 1 << 20, 3);
            log.write({LogLevel::Info, "kept"});
            ASSERT_EQ(log.trouble().size(), 1u);
            EXPECT_EQ(log.trouble()[0].rfind("log: \"" + at.string() + "\" is ", 0), 0u) << log.trouble()[0];
            EXPECT_NE(log.trouble()[0].find("moved it aside as \"" + at.filename().string() + ".unreadable\""),
                      std::string::npos)
                << log.trouble()[0];
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(file.parent_path())));
        EXPECT_NE(contentOf(file).find("[info] kept\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(fs::symlink_status(at.string() + ".unreadable")));
        if (fs::is_regular_file(outside)) {
            EXPECT_EQ(contentOf(outside), before);
        }
        if (fs::is_directory(outside)) {
            EXPECT_TRUE(fs::is_empty(outside));
        }
        if (std::string(c.label) == "a dangling link as the log") {
            EXPECT_FALSE(fs::exists(outside));
        }
    }
}

TEST(TerminalLine, ShowsWarningsAndErrorsShortOrEverythingWhenAskedFor) {
    const std::string longLine(300, 'a');
    struct Case {
        LogLevel level;
        std::string text;
        bool all;
        std::optional<std::string> shown;
    };
    const Case cases[] = {
        {LogLevel::Info, "Iron loadInterstitial", false, std::nullopt},
        {LogLevel::Info, "Iron loadInterstitial", true, "[info] Iron loadInterstitial"},
        {LogLevel::Error, "GAMEENV失敗", false, "[error] GAMEENV失敗"},
        {LogLevel::Warning, "WEBVIEW:\n画面幅=640\n", false, "[warning] WEBVIEW: ..."},
        {LogLevel::Warning, "WEBVIEW:\n画面幅=640\n", true, "[warning] WEBVIEW:\n画面幅=640\n"},
        {LogLevel::Warning, "ends\n", false, "[warning] ends"},
        {LogLevel::Error, longLine, false, "[error] " + longLine.substr(0, 160) + " ..."},
        {LogLevel::Error, std::string(159, 'a') + "字", false, "[error] " + std::string(159, 'a') + " ..."},
    };
    for (const Case& c : cases) EXPECT_EQ(terminalLine(LogRecord{c.level, c.text}, c.all), c.shown) << c.text;
}

}  // namespace
