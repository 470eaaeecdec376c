#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace stagekit {

// The hint id a step leaves behind: none (the id stays as it was), a fixed id, or a rule over the
// saved flags. A rule is read when the step runs, so a take and its redraw block pick alike.
class HintId {
public:
    HintId() = default;  // unchanged
    HintId(const char* id) : HintId(std::string(id)) {}
    HintId(std::string id);

    // The id of the first flag in the list that is not set; allSet when every one is.
    static HintId firstUnset(std::vector<std::pair<std::string, std::string>> flagIds, std::string allSet);
    // One id while the flag is set, the other while it is not.
    static HintId byFlag(std::string flag, std::string ifSet, std::string ifNotSet);
    // Any other test a room needs; an empty result leaves the id unchanged.
    static HintId rule(std::function<std::string()> pick);

    // How a room names a flag in the saved state (StageScript::savedKey); none: the flag itself.
    using KeyOf = std::function<std::string(const std::string&)>;
    // Empty when the step leaves the id as it was. The rules over flags read each through keyOf,
    // so a room that keeps a shared key as its own reads its own.
    std::optional<std::string> resolve(const KeyOf& keyOf = {}) const;
    bool changes() const { return static_cast<bool>(pick_); }
    // The id of a fixed HintId; empty for none and for rules.
    const std::string& fixedText() const { return fixed_; }

    // Four decimal digits: the stage number + 1, then the step in three digits.
    static bool wellFormed(const std::string& id);

private:
    std::function<std::string(const KeyOf&)> pick_;
    std::string fixed_;
};

}  // namespace stagekit
