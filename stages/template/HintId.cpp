/*
 * Each hint id other than the default one holds a single closure, and resolve runs it against the
 * saved flags as they stand at that moment, so nothing is decided at construction. Without a
 * keyOf, flags are read under their own names.
 */
#include "stages/template/HintId.h"

#include <algorithm>
#include <cctype>

#include "framework/state/GameStat.h"

using com::zelkora::adv::GameStat;

namespace stagekit {

namespace {
bool isSet(const HintId::KeyOf& keyOf, const std::string& flag) { return GameStat::get状態(keyOf ? keyOf(flag) : flag, false); }
}  // namespace

// The closure copies id before the move into fixed_, since pick_ is declared first and members
// initialise in that order.
HintId::HintId(std::string id) : pick_([id](const KeyOf&) { return id; }), fixed_(std::move(id)) {}

HintId HintId::firstUnset(std::vector<std::pair<std::string, std::string>> flagIds, std::string allSet) {
    HintId h;
    h.pick_ = [flagIds = std::move(flagIds), allSet = std::move(allSet)](const KeyOf& keyOf) {
        // With only the first of two flags set, this returns the second's id.
        for (const auto& [flag, id] : flagIds)
            if (!isSet(keyOf, flag)) return id;
        return allSet;
    };
    return h;
}

HintId HintId::byFlag(std::string flag, std::string ifSet, std::string ifNotSet) {
    HintId h;
    h.pick_ = [flag = std::move(flag), ifSet = std::move(ifSet), ifNotSet = std::move(ifNotSet)](const KeyOf& keyOf) {
        return isSet(keyOf, flag) ? ifSet : ifNotSet;
    };
    return h;
}

HintId HintId::rule(std::function<std::string()> pick) {
    HintId h;
    h.pick_ = [pick = std::move(pick)](const KeyOf&) { return pick(); };
    return h;
}

std::optional<std::string> HintId::resolve(const KeyOf& keyOf) const {
    if (!pick_) return std::nullopt;
    std::string id = pick_(keyOf);
    if (id.empty()) return std::nullopt;
    return id;
}

bool HintId::wellFormed(const std::string& id) {
    // isdigit is undefined for negative char values, hence the cast.
    return id.size() == 4 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace stagekit
