#pragma once
#include <string>
#include <vector>

#include "platform/Element.h"
#include "platform/Ui.h"

namespace com::zelkora::adv {

// A panel that several views of one manager share (one text area that two screens write): on the
// canvas origin while one of them is shown, back where the scene put it otherwise, as a view
// itself would be. It follows the GameViews on its parent at each switch.
class SharedByViews : public platform::Component {
public:
    std::vector<std::string> views;

    void awake() override;
    bool shownNow() const;  // one of its views is the manager's current one

private:
    platform::Vec2 offPlace_{};
    void follow();
};

}  // namespace com::zelkora::adv
