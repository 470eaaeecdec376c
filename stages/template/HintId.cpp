#include "stages/template/HintId.h"

#include <algorithm>
#include <cctype>

#include "framework/state/GameStat.h"

using com::zelkora::adv::GameStat;

namespace stagekit {

HintId::HintId(std::string id) : pick_([id] { return id; }), fixed_(std::move(id)) {}

HintId HintId::firstUnset(std::vector<std::pair<std::string, std::string>> flagIds, std::string allSet) {
    return rule([flagIds = std::move(flagIds), allSet = std::move(allSet)] {
        for (const auto& [flag, id] : flagIds)
            if (!GameStat::get状態(flag, false)) return id;
        return allSet;
    });
}

HintId HintId::byFlag(std::string flag, std::string ifSet, std::string ifNotSet) {
    return rule([flag = std::move(flag), ifSet = std::move(ifSet), ifNotSet = std::move(ifNotSet)] {
        return GameStat::get状態(flag, false) ? ifSet : ifNotSet;
    });
}

HintId HintId::rule(std::function<std::string()> pick) {
    HintId h;
    h.pick_ = std::move(pick);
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
