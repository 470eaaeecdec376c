#include "stages/template/HintId.h"

#include <algorithm>
#include <cctype>

#include "framework/state/GameStat.h"

using com::zelkora::adv::GameStat;

namespace stagekit {

HintId::HintId(std::string id) : pick_([id] { return id; }), fixed_(std::move(id)) {
    if (!fixed_.empty()) canGive_.push_back(fixed_);
}

HintId HintId::firstUnset(std::vector<std::pair<std::string, std::string>> flagIds, std::string allSet) {
    std::vector<std::string> ids;
    for (const auto& [flag, id] : flagIds) ids.push_back(id);
    ids.push_back(allSet);
    return rule(
        [flagIds = std::move(flagIds), allSet = std::move(allSet)] {
            for (const auto& [flag, id] : flagIds)
                if (!GameStat::get状態(flag, false)) return id;
            return allSet;
        },
        std::move(ids));
}

HintId HintId::byFlag(std::string flag, std::string ifSet, std::string ifNotSet) {
    std::vector<std::string> ids{ifSet, ifNotSet};
    return rule([flag = std::move(flag), ifSet = std::move(ifSet), ifNotSet = std::move(ifNotSet)] {
        return GameStat::get状態(flag, false) ? ifSet : ifNotSet;
    }, std::move(ids));
}

HintId HintId::rule(std::function<std::string()> pick, std::vector<std::string> canGive) {
    HintId h;
    h.pick_ = std::move(pick);
    // An empty pick leaves the id as it was: it is no id of its own.
    std::erase(canGive, std::string());
    h.canGive_ = std::move(canGive);
    return h;
}

std::optional<std::string> HintId::resolve() const {
    if (!pick_) return std::nullopt;
    std::string id = pick_();
    if (id.empty()) return std::nullopt;
    return id;
}

bool HintId::wellFormed(const std::string& id) {
    return id.size() == 4 &&
           std::all_of(id.begin(), id.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace stagekit
