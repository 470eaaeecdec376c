/*
 * Takes sound requests by item name, checks each against the catalogue of one scene component and
 * records it; nothing is played. The static Audio calls reach that component through a shared
 * handle, which awake fills and onDestroy resets. Each play or stop ends in record, where the call
 * list grows and the looping set changes.
 */
#include "platform/Audio.h"

#include <algorithm>

#include "platform/Handle.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"

namespace platform {
namespace {
Handle<AudioPlayer>& current() {
    static Handle<AudioPlayer> h;
    return h;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

bool AudioPlayer::hasItem(const std::string& name) const {
    return std::find(items.begin(), items.end(), name) != items.end();
}

void AudioPlayer::record(AudioCall call) {
    // An unknown name is still stored, with known false, but leaves the looping set alone. Playing
    // a looping item once keeps it in the set; only a stop takes it out.
    call.known = hasItem(call.name);
    // A name missing from the catalogue is a scene-data fault worth seeing, not worth a crash.
    if (!call.known) Log::warning("audio item not in the catalogue: " + call.name);
    else if (call.kind == AudioCall::Stop) looping_.erase(call.name);
    else if (call.loop) looping_.insert(call.name);
    calls_.push_back(call);
    // The listener runs last, so it sees the looping set already updated.
    if (onCall) onCall(calls_.back());
}

void AudioPlayer::play(const std::string& name) { record({name, AudioCall::Play, false}); }
void AudioPlayer::playLooped(const std::string& name) { record({name, AudioCall::Play, true}); }
void AudioPlayer::stop(const std::string& name) { record({name, AudioCall::Stop, false}); }

void AudioPlayer::awake() {
    auto& h = current();
    if (h && h.get() != this) {
        Log::warning("a second audio player is ignored: " + objectName());
        return;
    }
    h = handleOf(this);
}

void AudioPlayer::onDestroy() {
    // A player turned away in awake must not clear the handle of the one in use.
    if (current().get() == this) current().reset();
}

void AudioPlayer::registerSceneType() {
    SceneFile::registerComponent("AudioPlayer", [](Element& e, Attrs& a) {
        auto& p = e.getOrAddComponent<AudioPlayer>();
        for (auto& item : parseItems(a.str("items")))
            if (!p.hasItem(item)) p.items.push_back(item);
    });
}

std::vector<std::string> AudioPlayer::parseItems(const std::string& list) {
    std::vector<std::string> out;
    size_t from = 0;
    // A final comma leaves from equal to the size, where substr still gives an empty piece,
    // dropped below. "push,, get,push" yields push and get.
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        std::string item = trim(list.substr(from, comma - from));
        if (!item.empty() && std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
        from = comma + 1;
    }
    return out;
}

AudioPlayer* Audio::player() { return current().get(); }

void Audio::play(const std::string& name) {
    if (auto* p = player()) p->play(name);
}
void Audio::playLooped(const std::string& name) {
    if (auto* p = player()) p->playLooped(name);
}
void Audio::stop(const std::string& name) {
    if (auto* p = player()) p->stop(name);
}

}  // namespace platform
