#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/items/ItemBoxCell.h"
#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"

namespace com::zelkora::adv::ui {

// The items the player has picked up, one a cell, the newest first. A tap selects an item; a
// second tap on the selected one asks for its close-up.
class ItemBox : public platform::Component {
public:
    using Kicker = std::function<void(const std::string&)>;
    using CoroutineKicker = std::function<platform::Sequence(std::string)>;

    std::vector<platform::Handle<ItemBoxCell>> boxCells;  // display order; the length is the capacity
    std::map<std::string, platform::Handle<ItemBoxCell>> 割当表;
    std::string 選択中アイテム名;
    Kicker onShowCallKicker;
    Kicker onSelectKicker;

    // Takes the cells on the box's children, in order, unless they were set before.
    void awake() override;

    virtual void setitem(const std::string& itemname, const std::string& imgpath);
    virtual void deleteitem(const std::string& itemname);
    virtual void onClick(ItemBoxCell& c);

    const std::string& get選択中() const { return 選択中アイテム名; }
    bool is選択中(const std::string& itemname) const;
    void 全選択解除();

    void onShowCall(Kicker k) { onShowCallKicker = std::move(k); }
    // The sequence runs on the item box; the function is kept alive by each run it starts.
    void onShowCallCoroutine(CoroutineKicker f) { onShowCallKicker = startsOnSelf(std::move(f)); }
    void onSelect(Kicker k) { onSelectKicker = std::move(k); }
    void onSelectCoroutine(CoroutineKicker f) { onSelectKicker = startsOnSelf(std::move(f)); }

    // The box (or a subclass) of the active element of that name, or null.
    static ItemBox* Find(const std::string& objname);

protected:
    ItemBoxCell* cellAt(size_t i) const { return i < boxCells.size() ? boxCells[i].get() : nullptr; }

private:
    Kicker startsOnSelf(CoroutineKicker f);
};

}  // namespace com::zelkora::adv::ui
