#include "app/ReloadCheck.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>

#include "app/Changes.h"
#include "app/Command.h"
#include "framework/items/ItemBox.h"
#include "framework/scene/SceneObject.h"
#include "framework/view/GameView.h"
#include "framework/view/GameViews.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "shell/stage/gamebase.h"
#include "stages/template/StageScript.h"

namespace rumowana {

namespace {

std::multiset<std::string> sortedWords(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool inRoom(const platform::Element& e, const std::string& room) { return e.scene() && e.scene()->name() == room; }

}  // namespace

RoomSight roomSight(const platform::Engine& engine, const std::string& room) {
    const stagekit::StageScript* script = nullptr;
    engine.forEachElement(
        [&](platform::Element& e) {
            if (auto* s = e.getComponent<stagekit::StageScript>(); s && s->isSetUp() && inRoom(e, room)) script = s;
        },
        true);
    RoomSight out;
    if (!script || !script->基礎 || !script->基礎->Views.get()) return out;
    // The wall views: what lies in a close-up is seen only while it is open, and a reload opens none.
    std::set<const platform::Element*> walls;
    for (const auto& [name, view] : script->基礎->Views->views)
        if (view.get()) walls.insert(&view->element());
    auto onAWall = [&](const platform::Element& e) {
        for (const platform::Element* up = e.parent(); up; up = up->parent())
            if (walls.count(up)) return true;
        return false;
    };
    engine.forEachElement(
        [&](platform::Element& e) {
            auto* so = e.getComponent<com::zelkora::adv::SceneObject>();
            if (!so || !inRoom(e, room) || !onAWall(e)) return;
            out[e.name()] += std::string(so->get表示可() ? "shown " : "hidden ") + (so->getタップ可() ? "on" : "off");
        },
        true);
    auto* box = script->基礎->itembox.get();
    out["(box)"] = box ? joined(heldItems(*box), " ") : "";
    out["(hint)"] = script->help_str;
    return out;
}

ReloadCheck::ReloadCheck(std::string room, std::filesystem::path store) : room_(std::move(room)), store_(std::move(store)) {}

void ReloadCheck::after(Player& player, int line, const std::string& text) {
    // Only once the game is still: after a command that ran it (an expectation runs nothing), with
    // no sequence running (a press, a count of frames or a short wait leaves one) and no ad or page
    // awaiting its answer. A step saved meanwhile is looked at after the next still command.
    std::string why;
    const auto c = parseCommand(text, why);
    if (!c || !CommandWatch::tells(c->kind) || c->kind == CommandKind::Press || c->kind == CommandKind::Frames ||
        player.ads().awaiting() || player.engine().runningSequences() > 0)
        return;
    std::string store = platform::readFile(store_).value_or("");
    if (store == lastStore_) return;
    lastStore_ = store;
    RoomSight live = roomSight(player.engine(), room_);
    if (!live.empty()) points_.push_back({line, text, std::move(live), std::move(store)});
}

bool ReloadCheck::replay(const Restarter& restart, std::ostream& out) {
    size_t differences = 0;
    bool checked = true;
    std::string why;
    const auto enter = parseCommand("move " + room_, why);
    for (const Point& p : points_) {
        const std::string at = std::to_string(p.line) + ": " + p.text + ": ";
        {
            std::ofstream back(store_, std::ios::binary | std::ios::trunc);
            back << p.store;
        }
        std::ostringstream quiet;
        Player* player = restart ? restart(quiet) : nullptr;
        const Outcome o = player && enter ? player->run(*enter, quiet) : Outcome{false, "the game did not start again"};
        const RoomSight reloaded = player ? roomSight(player->engine(), room_) : RoomSight{};
        if (!o.ok || reloaded.empty()) {
            out << "reload failed: " << at << (o.ok ? room_ + " did not set up" : o.reason) << "\n";
            checked = false;
            continue;
        }
        // The log starts afresh at each launch: what it holds now is this reload's.
        for (const platform::LogRecord& r : platform::Log::records())
            if (r.level == platform::LogLevel::Error) {
                out << "reload failed: " << at << "logged: " << r.text << "\n";
                checked = false;
            }
        std::set<std::string> names;
        for (const auto& [name, sight] : p.live) names.insert(name);
        for (const auto& [name, sight] : reloaded) names.insert(name);
        for (const std::string& name : names) {
            const auto live = p.live.find(name);
            const auto again = reloaded.find(name);
            const std::string a = live == p.live.end() ? "absent" : live->second;
            const std::string b = again == reloaded.end() ? "absent" : again->second;
            if (a == b) continue;
            // The same items in another order is told apart from items lost or gained.
            const bool reordered = name == "(box)" && sortedWords(a) == sortedWords(b);
            out << "reload difference: " << at << (reordered ? "(box order)" : name) << ": live " << a << ", reloaded "
                << b << "\n";
            ++differences;
        }
    }
    out << "reload check of " << room_ << ": " << points_.size() << " saved steps, " << differences << " differences\n";
    return checked && differences == 0 && !points_.empty();
}

}  // namespace rumowana
