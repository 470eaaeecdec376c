#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdDriver.h"
#include "app/Changes.h"
#include "app/Command.h"
#include "app/LineEditor.h"

#include "platform/Audio.h"
#include "platform/Handle.h"

namespace platform {
class Element;
class Engine;
struct DrawnGraphic;
struct TapResult;
}  // namespace platform

namespace tools {
struct HouseReport;
}

namespace rumowana {

struct Outcome {
    bool ok = true;
    std::string reason;  // why the command could not be done
    bool quit = false;
    bool restart = false;  // the game is to be torn down and started again
};

// How frames ran after a command.
struct Settled {
    bool ended = true;               // false: the cap was reached first
    std::vector<std::string> still;  // owners of the sequences still running at the cap
    int frames = 0;
};

// The console player's hands and eyes on a running engine: it carries out one command at a time,
// then runs frames until what the command started has ended or waits on the player.
class Player {
public:
    explicit Player(platform::Engine& engine);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The house server's reports, for `expect report`; unset when the player started none.
    std::function<std::vector<tools::HouseReport>()> reports;
    double settleCapSeconds = 30;

    Outcome run(const Command& c, std::ostream& out);
    // Frames until every sequence started after `since` has ended or waits on the player, no
    // request is in flight, no scene operation is due and one whole frame passed quietly.
    Settled settle(uint64_t since, bool oneFrameFirst = true);
    std::string screen() const;
    // The names a press reaches now, and the items the box holds, as `screen` lists them.
    std::vector<std::string> tappableNames() const;
    std::vector<std::string> itemNames() const;
    // The sounds played and the music started or stopped since the last call, one line each
    // ("sounds: ...", "music: ..."); empty when there were none.
    std::string heard();

    AdDriver& ads() { return ads_; }
    const AdDriver& ads() const { return ads_; }
    const platform::Engine& engine() const { return engine_; }

    // What a person sees that a command may change; with tellChanges, what each command changed is
    // told after it (the program does; tests of other behaviour read the output without it).
    Glance glance() const;
    // The same without the hit test's part; lookAt adds it while the game still stands as glanced.
    Glance glanceWithoutTaps() const;
    void lookAt(Glance& g) const;
    // The last glance while nothing has moved since (no frame, no change of the tree or of what
    // is drawn where): between two commands the game stands still, so one command's after is the
    // next one's before.
    Glance lastGlance() const;
    bool tellChanges = false;

private:
    Outcome perform(const Command& c, std::ostream& out);
    void frame();
    bool quiet(uint64_t since);
    std::vector<platform::Element*> named(const std::string& name) const;
    Outcome tap(const std::string& name);
    Outcome select(const std::string& item);
    Outcome expect(const Command& c) const;
    std::string screenNotes() const;
    // The hit test's reason, told as a person sees it: a view that is not shown is named.
    std::string reasonFor(platform::Element& e, const platform::TapResult& r) const;
    // The hit test's verdict as a person sees it: a graphic in front that has no colour (a tap
    // zone) takes the press but hides nothing, so it covers nothing.
    platform::TapResult seen(platform::Element& e, const std::vector<platform::DrawnGraphic>& drawn) const;

    platform::Engine& engine_;
    AdDriver ads_;
    std::shared_ptr<bool> sceneLoaded_ = std::make_shared<bool>(false);
    platform::Handle<platform::AudioPlayer> heardFrom_;
    size_t heardCalls_ = 0;
    std::vector<std::string> heardSounds_;  // of heard()'s last call
    std::vector<std::string> lastSounds_;   // of the last command that ran the game
    struct GlanceAt {
        uint64_t frame = 0, tree = 0, look = 0;
        Glance glance;
    };
    mutable std::optional<GlanceAt> glanced_;
};

// Tears the game down and starts it again; the new player, or null when it could not start (the
// reason written to the stream).
using Restarter = std::function<Player*(std::ostream& out)>;

// Runs a script: one command a line, skipping blank lines and comments. Echoes each command and
// what it prints to `out`; stops at the first command that cannot be done, naming the line on
// `err`. Returns the exit status: 0 done (or quit), 1 a command failed. Without a restarter,
// `restart` cannot be done.
// `after` is told of each command done: the player that did it, the line's number and text.
using AfterCommand = std::function<void(Player& player, int line, const std::string& text)>;
int runScript(Player& player, std::istream& script, const std::string& label, std::ostream& out, std::ostream& err,
              const Restarter& restart = {}, const AfterCommand& after = {});

// Reads commands until the end of input or quit; a command that cannot be done is reported and
// the next one is read. For a person at a terminal (`person`), each line is asked for with a
// prompt and what can be tapped is listed after each command.
int runInteractive(Player& player, LineSource& lines, std::ostream& out, bool person, const Restarter& restart = {});
// The same over plain lines of a stream.
int runInteractive(Player& player, std::istream& in, std::ostream& out, bool prompt, const Restarter& restart = {});

}  // namespace rumowana
