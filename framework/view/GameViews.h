#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/view/GameView.h"
#include "platform/Element.h"
#include "platform/Handle.h"

namespace com::zelkora::adv {

// Owns the views of one group and shows one of them at a time, by name or along an order list.
class GameViews : public platform::Component {
public:
    using Callback = std::function<void(const std::string&)>;

    std::map<std::string, platform::Handle<GameView>> views;
    // Shared with whoever set it: a later change to the caller's list is the new order.
    std::shared_ptr<std::vector<std::string>> 順番 = std::make_shared<std::vector<std::string>>();
    Callback onShow;
    Callback onHide;
    std::string 前回のview名;
    std::string 現在のview名;
    int 現在の順番 = 0;

    // The manager of the active element of that name, or null.
    static GameViews* Find(const std::string& objname);

    void awake() override;

    void regist(const std::string& name, GameView& g);
    void set順序(std::shared_ptr<std::vector<std::string>> names);
    void set順序(std::vector<std::string> names);

    virtual void show(const std::string& name, bool force = false);
    virtual void show(int num);
    virtual void hide();
    void showNext();
    void showBefore();
    virtual void _show();
    void _hide();

    const std::string& 表示中のview名() const { return 現在のview名; }
    void 表示中のview名(std::string name) { set表示中のView名(std::move(name)); }
    const std::string& get表示中のView名() const { return 現在のview名; }

    virtual std::string ToString() const;

    // Told right after each view is shown or hidden, before onShow and onHide: for panels that
    // go with certain views (SharedByViews). Apart from the two callbacks, which the game sets.
    void addSwitchListener(std::function<void()> listener) { switchListeners_.push_back(std::move(listener)); }

protected:
    void set表示中のView名(std::string name);
    // The registered view of that name, or null (also when its panel is gone).
    GameView* viewOf(const std::string& name) const;

private:
    void stepTo(int i);
    void tellSwitch();
    std::vector<std::function<void()>> switchListeners_;
};

}  // namespace com::zelkora::adv
