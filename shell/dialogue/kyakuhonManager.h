#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Element.h"

// Reads the scenario document "Xml/advdata" into entries keyed by element name + event name.
// The dialogue display of the stage base takes its lines from here.
class kyakuhonManager : public platform::Component {
public:
    // One entry: its lines and the cursor of the line shown last.
    class 脚本内容 {
    public:
        脚本内容(std::string イベント名, int 脚本開始行) : イベント名(std::move(イベント名)), 脚本開始行(脚本開始行) {}

        std::string イベント名;
        int 脚本開始行;
        int 脚本終了行 = 9999999;
        int セリフ件数 = 0;
        int セリフ場所 = -1;  // -1: before the first line

        void setセリフ(const std::string& s);
        // The next line; after the last one the entry starts over. Past the end: logged, empty text.
        std::string getセリフ();
        const std::vector<std::string>& lines() const { return セリフ; }
        std::string ToString() const;

    private:
        std::vector<std::string> セリフ;
    };
    using 脚本Ptr = std::shared_ptr<脚本内容>;

    static constexpr const char* 脚本リソース = "Xml/advdata";

    static kyakuhonManager* _instance;
    // Shared, so a display showing an entry keeps it (and its cursor) if this scene goes first.
    std::map<std::string, 脚本Ptr> 脚本;

    void start() override;
    void onDestroy() override;

    void create脚本データ();
    // The entry under that key in the behaviour that started last; null when there is none.
    static 脚本Ptr get脚本情報(const std::string& イベント名);
    // Also logs each entry's block as it is added.
    std::string ToString() const;
    void dump() const;
    void load脚本XML() {}

private:
    std::vector<std::string> 追加順;  // keys in document order, for the debugging text
};
