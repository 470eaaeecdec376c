#pragma once
#include <string>
#include <vector>

#include "framework/view/GameViews.h"

namespace com::zelkora::adv {

// The close-up manager: close-ups opened with showTop stack, and hide brings back the one beneath.
class GameViewsForFront : public GameViews {
public:
    bool dumpbutton_placeholder = false;
    bool 表示中か = false;  // the close button reads it
    std::vector<std::string> views;  // the overlay stack, top last; the map is GameViews::views

    static GameViewsForFront* Find(const std::string& objname);

    void showTop(const std::string& name);
    void show(const std::string& name, bool force = false) override;
    void show(int num) override;
    void hide() override;
    void hide_force();
    int views数() const { return static_cast<int>(views.size()); }

    std::string ToString() const override;
    void dump() const;

    void _show() override;
};

}  // namespace com::zelkora::adv
