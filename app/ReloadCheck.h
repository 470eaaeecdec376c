#pragma once
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/Player.h"

namespace platform {
class Engine;
}

namespace rumowana {

// What a reload must give back of a room, whichever wall shows: each object on the room's wall
// views ("shown on", "hidden off", ...: its picture shown or not, a tap taken or not), the box's
// items in order ("(box)") and the hint id ("(hint)"). Empty while the room is not set up.
using RoomSight = std::map<std::string, std::string>;
RoomSight roomSight(const platform::Engine& engine, const std::string& room);

// Reload equals live for one room along a script: after each command that changed the saved store
// while the room is set up, what the room shows and the store as it lies on disk are kept; then
// each kept store is put back, the game is launched again on it and the room entered, and every
// name that shows otherwise than it did live is told.
class ReloadCheck {
public:
    ReloadCheck(std::string room, std::filesystem::path store);

    void after(Player& player, int line, const std::string& text);
    // The differences, one a line ("reload difference: LINE: COMMAND: NAME: live A, reloaded B"),
    // then a count; a reload that could not be done or logged an error is told as "reload failed".
    // False when one of them failed or differs.
    bool replay(const Restarter& restart, std::ostream& out);

private:
    struct Point {
        int line;
        std::string text;
        RoomSight live;
        std::string store;
    };
    std::string room_;
    std::filesystem::path store_;
    std::string lastStore_;
    std::vector<Point> points_;
};

}  // namespace rumowana
