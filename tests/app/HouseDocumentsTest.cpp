// The house server's documents as the player's --documents folders use them: a ".raw" document is
// served as it stands, so a folder can hold a broken reply for the game's failure paths.
#include <gtest/gtest.h>

#include "tests/support/RandomPair.h"
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "framework/net/Crypt.h"
#include "platform/Http.h"
#include "tools/house_server/HouseServer.h"

namespace fs = std::filesystem;

namespace {

const std::string kKey = testsupport::randomCipherText();
const std::string kIv = testsupport::randomCipherText();

std::shared_ptr<platform::HttpRequest> fetch(const std::string& url) {
    auto r = platform::HttpRequest::get(url);
    for (int i = 0; i < 5000 && !r->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r;
}

TEST(HouseDocuments, ARawDocumentIsServedAsItStandsInPlaceOfTheEncipheredOne) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* path;
        int status;
        std::string body;
    };
    const std::string config = "<config><conf name=\"adenable\" value=\"on\"/></config>";
    const Case cases[] = {
        {"xml enciphered", {{"c.xml", config}}, "tollen/c.php", 200, com::zelkora::Crypt::encrypt(config, kKey, kIv)},
        {"raw first", {{"c.raw", "<config/>"}, {"c.xml", config}}, "tollen/c.php", 200, "<config/>"},
        {"an empty raw body", {{"c.raw", ""}}, "tollen/c.php", 200, ""},
        {"hints raw", {{"h.raw", "not Base64!"}}, "tollen/h.php", 200, "not Base64!"},
        {"one raw leaves the other", {{"c.raw", ""}, {"h.xml", "<hints/>"}}, "tollen/h.php", 200,
         com::zelkora::Crypt::encrypt("<hints/>", kKey, kIv)},
        {"nothing", {}, "tollen/c.php", 500, "missing document c.xml\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string pattern = (fs::temp_directory_path() / "rumowana-docs-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        const fs::path folder = pattern;
        for (auto& [name, text] : c.files) std::ofstream(folder / name, std::ios::binary) << text;
        tools::HouseServer server({folder, kKey, kIv});
        server.start();
        auto reply = fetch(server.baseUrl() + c.path);
        ASSERT_TRUE(reply->done());
        EXPECT_EQ(reply->status(), c.status);
        EXPECT_EQ(reply->body(), c.body);
        server.stop();
        fs::remove_all(folder);
    }
}

}  // namespace
