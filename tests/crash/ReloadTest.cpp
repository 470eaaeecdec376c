// Reload equals live, for every room: its walkthrough played by the optimised player, which at each
// step the walk saves keeps what the room shows, then launches the game again on that save, enters
// the room and tells every name that shows otherwise. Only the differences a room's redraw makes on
// purpose, listed below by name for that room, may be told; each listed one must still be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "stages/Rooms.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Names = std::set<std::string>;

// A name a reload shows otherwise, on purpose: at every saved step, or only after one command of the
// walkthrough.
struct Deliberate {
    std::string name;
    std::string after = {};
    bool operator<(const Deliberate& o) const { return std::tie(name, after) < std::tie(o.name, o.after); }
};
using Allowed = std::set<Deliberate>;

const std::map<std::string, Allowed>& deliberate() {  // by walkthrough part
    static const std::map<std::string, Allowed> rooms{
        // The opening's and the ending's first text pages stay shown on their views, which a reload
        // does not show again; the pump's and the lamp's cut-scene frames stay until the next load.
        // Items taken out of story order come back in story order (the box's order is not saved).
        // The fan put into its housing saves nothing: after the ending's pages (which save only
        // the clear record) a reload hands the fan back.
        {"st0", {{"txt01"}, {"ttxt01", "tap btn_ed"}, {"bg_01_obj05"}, {"bg_01_obj07", "tap btn_ed"}, {"(box order)"},
                 {"(box)", "tap btn_ed"}}},
        // The pole's and the bucket's last frames stay shown after their step until the next load;
        // the box's order as in the first room.
        {"st1", {{"ex_01_pole_ani05"}, {"ex_01_pole_ani06"}, {"ex_04_holl_bk_ani07"}, {"ex_04_holl_bk_ani08"},
                 {"ex_04_holl_bk_ani09"}, {"(box order)"}}},
        {"st1-2", {}},
        // The last cut-scene frames of the radio and the tower as well; the way out of ex09 saves
        // nothing, so after the all-clear a reload stands before it again.
        {"st1-3", {{"(box order)"}, {"ex_08_radio_up_ani09"}, {"ex_08_radio_up_ani10"}, {"ex_08_radio_up_ani11"},
                   {"ex_08_radio_up_ani12"}, {"ex_05_tower_ani05"}, {"ex_05_tower_ani06"},
                   {"透明_ex09_1", "tap 透明_オールクリア"}}},
        {"st2", {}},
        // The kill of the last zombie is not saved: a reload brings it back, with the bomb in the box.
        {"st2-end", {{"(box)", "wait 3.1"}, {"ex_07_a_obj", "wait 3.1"}, {"ex_07_obj", "wait 3.1"},
                     {"移動_ex_07_back", "wait 3.1"}, {"移動_ex_07_左", "wait 3.1"}, {"透明_ex_07_ゾンビ", "wait 3.1"},
                     {"透明_exp_clear", "wait 3.1"}}},
        // The meat's frame stays shown after its step; the path out saves nothing, so after the
        // all-clear (which saves only the clear record) a reload stands before the path again.
        {"st3", {{"obj_ex_05_meat_ani00"}, {"透明_ex42_左", "tap 透明_オールクリア"}, {"透明_ex42_右", "tap 透明_オールクリア"},
                 {"透明_オールクリア", "tap 透明_オールクリア"}}},
        {"st4", {}},
        // The path out as in stage 3.
        {"st5", {{"透明_ex42_左", "tap 透明_オールクリア"}, {"透明_ex42_右", "tap 透明_オールクリア"}}},
    };
    return rooms;
}

// A room's walkthrough and the parts that go on from it ("st1-2", "st2-end"), as "st1/st1-2".
std::vector<std::string> walkthroughParts() {
    std::vector<std::string> out;
    for (const stagekit::RoomEntry& r : stagekit::rooms()) {
        if (r.scene == "skeleton") continue;  // the copy to start a room from: no walkthrough
        out.push_back(r.scene + "/" + r.scene);
        const std::regex part(r.scene + R"(-(\d+|end)\.txt)");
        std::vector<std::string> parts;
        for (const auto& f : fs::directory_iterator(RUMOWANA_WALKTHROUGHS))
            if (std::regex_match(f.path().filename().string(), part)) parts.push_back(f.path().stem().string());
        std::sort(parts.begin(), parts.end());
        for (const std::string& p : parts) out.push_back(r.scene + "/" + p);
    }
    return out;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

class ReloadEqualsLive : public ::testing::TestWithParam<std::string> {};

TEST_P(ReloadEqualsLive, AtEverySavedStepOfItsWalkthrough) {
    const std::string room = GetParam().substr(0, GetParam().find('/'));
    const fs::path walks = RUMOWANA_WALKTHROUGHS;
    const fs::path script = walks / (GetParam().substr(GetParam().find('/') + 1) + ".txt");
    const std::string walk = script.stem().string();
    ASSERT_TRUE(fs::is_regular_file(script)) << "every room has a walkthrough";
    ASSERT_TRUE(deliberate().count(walk)) << "list the deliberate differences " << walk << " shows, or none";
    // The walkthrough's first run's options ("#! --seed 1").
    std::string options;
    {
        std::ifstream in(script);
        std::getline(in, options);
        options = options.rfind("#!", 0) == 0 ? options.substr(2) : "";
    }
    testsupport::TempFolder work("rumowana-reload");
    const fs::path data = work.path() / "data", out = work.path() / "out.txt", err = work.path() / "err.txt";
    const std::string command = "cd " + quoted(walks.string()) + " && " + quoted(RUMOWANA_OPTIMISED_PLAYER) +
                                " --data " + quoted(data.string()) + " " + options + " --quiet --script " +
                                quoted(script.filename().string()) + " --reload-check " + room + " > " +
                                quoted(out.string()) + " 2> " + quoted(err.string());
    std::system(command.c_str());

    std::ifstream told(out);
    const std::regex difference(R"(^reload difference: (\d+): (.*): ([^:]+): live (.*), reloaded (.*)$)");
    const std::regex summary(R"(^reload check of \S+: (\d+) saved steps, \d+ differences$)");
    const Allowed& allowed = deliberate().at(walk);
    Allowed seen;
    int steps = -1;
    for (std::string line; std::getline(told, line);) {
        std::smatch m;
        if (std::regex_match(line, m, difference)) {
            const Deliberate always{m[3]}, here{m[3], m[2]};
            const bool listed = allowed.count(always) || allowed.count(here);
            EXPECT_TRUE(listed) << line;
            seen.insert(allowed.count(always) ? always : here);
        } else if (std::regex_match(line, m, summary)) {
            steps = std::stoi(m[1]);
        } else {
            EXPECT_EQ(line.rfind("reload failed", 0), std::string::npos) << line;
        }
    }
    std::ifstream complaints(err);
    std::stringstream why;
    why << complaints.rdbuf();
    ASSERT_GT(steps, 0) << "the walkthrough did not end, or saved no step in " << room << ":\n" << why.str();
    for (const Deliberate& d : allowed)
        EXPECT_TRUE(seen.count(d)) << d.name << (d.after.empty() ? "" : " after " + d.after) << " is listed for " << walk
                                   << " but shows alike: take it off the list";
}

INSTANTIATE_TEST_SUITE_P(Rooms, ReloadEqualsLive, ::testing::ValuesIn(walkthroughParts()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
