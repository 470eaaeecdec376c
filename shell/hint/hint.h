#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "platform/Element.h"
#include "platform/Sequence.h"

// One hint entry of the house server's hint document.
struct hintobj {
    std::string 場所;
    std::string タイトル;  // the hint id, the key
    std::string ヒント1;
    std::string ヒント2;
    std::string ヒント3;

    std::string ToString() const;
};

// Downloads the hint document when it starts and keeps the hints by hint id.
class hint : public platform::Component {
public:
    static hint* instance;  // the one that started last

    std::vector<std::string> ヒントタイトルリスト;  // ids in document order, each once
    std::map<std::string, hintobj> ヒントリスト;

    static constexpr const char* URLテンプレート = "tollen/h.php?os=#OS#&version=#バージョン#&aid=#aid#";
    static constexpr const char* 取得失敗テキスト = "ヒントの取得で問題が発生しています。\n再起動をお願いします。";

    static std::string getヒント1(const std::string& name);
    static std::string getヒント2(const std::string& name);
    static std::string getヒント3(const std::string& name);
    // The id list, or none when no hint behaviour exists.
    static const std::vector<std::string>* getヒントリスト();

    // Reads every "ヒント" element. A repeated id keeps its first entry and an entry without an id is
    // skipped, each with a warning; the reading goes on, so one bad entry loses no later hint.
    void ヒント作成(const pugi::xml_document& x);

    std::string ToString() const;
    void dump() const;

    // "\n" written as backslash and n becomes a line break; white space at both ends goes.
    static std::string ヒント文整形(const std::string& text);

    void start() override;
    void onDestroy() override;

private:
    platform::Sequence 取得();
    static const hintobj* entry(const std::string& name);
};
