#pragma once
#include <string>

#include "framework/scene/SceneObject.h"
#include "platform/Element.h"

// The stage select, added over a running stage (or the title): stage p opens once the recorded
// last clear is at least p - 1; locked stages stay visible at half opacity. A back button removes it.
class select : public platform::Component {
public:
    using SceneObject = com::zelkora::adv::SceneObject;

    select() = default;

    void start() override;

    void onTapst(SceneObject& me, const std::string& stnum);
    void onTap戻る(SceneObject& me);

    // The saved last clear as a whole number; a value that is not one counts as no clear, with a warning.
    int 最終クリア() const;

    const std::string& 記録キー() const { return 記録キー_; }
    int ステージ数() const { return ステージ数_; }

protected:
    select(std::string key, int stages) : 記録キー_(std::move(key)), ステージ数_(stages) {}

private:
    std::string 記録キー_ = "最終クリア";
    int ステージ数_ = 15;
};
