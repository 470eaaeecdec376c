#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Element.h"

namespace platform {

// One request to the audio player, kept in the order it came.
struct AudioCall {
    enum Kind { Play, Stop };
    std::string name;
    Kind kind = Play;
    bool loop = false;   // played over the item's whole sequence of clips without end
    bool known = true;   // the name is an item of the catalogue
    bool operator==(const AudioCall&) const = default;
};

// The audio stand-in: a scene component holding the catalogue of sound and music items. Nothing
// is heard; every request is recorded so tests and the console player can follow the sound.
class AudioPlayer : public Component {
public:
    std::vector<std::string> items;                  // the catalogue, from the scene data
    std::function<void(const AudioCall&)> onCall;    // sees each request as it comes

    bool hasItem(const std::string& name) const;
    void play(const std::string& name);
    void playLooped(const std::string& name);
    void stop(const std::string& name);

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    bool isLooping(const std::string& name) const { return looping_.count(name) != 0; }
    std::vector<std::string> loopingItems() const { return {looping_.begin(), looping_.end()}; }

    void awake() override;
    void onDestroy() override;

    // Scene files: <e name="AudioController" c="AudioPlayer" items="push,get,bgm"/>.
    static void registerSceneType();
    // The names of such a list, trimmed, each once, in order.
    static std::vector<std::string> parseItems(const std::string& list);

private:
    void record(AudioCall call);
    std::vector<AudioCall> calls_;
    std::set<std::string> looping_;
};

// Requests by item name to the scenes' audio player; without one every call does nothing.
class Audio {
public:
    static AudioPlayer* player();
    static void play(const std::string& name);
    static void playLooped(const std::string& name);
    static void stop(const std::string& name);
};

}  // namespace platform
