/*
 * Parses the scenario XML into entries and hands out their lines one at a time. start() publishes
 * the instance and loads the data; callers then find an entry by key through the static pointer
 * and step through it with getセリフ(). Entries are shared pointers, so all holders of an entry
 * advance the same cursor. Load failures are logged, not thrown.
 */
#include "shell/dialogue/kyakuhonManager.h"

#include <optional>
#include <pugixml.hpp>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/StrictXml.h"

using platform::Log;

kyakuhonManager* kyakuhonManager::_instance = nullptr;

// ---------------------------------------------------------------- one entry

void kyakuhonManager::脚本内容::setセリフ(const std::string& s) {
    // Empty text is dropped, so an element without "テキスト" adds no line and セリフ件数 keeps matching
    // the stored lines.
    if (s.empty()) return;
    ++セリフ件数;
    セリフ.push_back(s);
}

std::string kyakuhonManager::脚本内容::getセリフ() {
    const int next = セリフ場所 + 1;
    if (next >= static_cast<int>(セリフ.size())) {
        // The cursor is left alone, so an entry without lines keeps reading as finished.
        Log::error("存在しないセリフを出力しようとしました/" + ToString());
        return "";
    }
    セリフ場所 = next;
    std::string line = セリフ[static_cast<size_t>(next)];
    // With two lines the cursor goes -1, 0, then back to -1, and a third call returns the first
    // line again. A caller can therefore read -1 after a call as "that was the last line".
    if (next == static_cast<int>(セリフ.size()) - 1) セリフ場所 = -1;
    return line;
}

std::string kyakuhonManager::脚本内容::ToString() const {
    std::string s = "イベント名=" + イベント名 + "\n";
    s += "開始番号=" + std::to_string(脚本開始行) + "\n";
    s += "終了番号=" + std::to_string(脚本終了行) + "\n";
    s += "セリフ場所=" + std::to_string(セリフ場所) + "\n";
    for (size_t i = 0; i < セリフ.size(); ++i) s += "セリフ[" + std::to_string(i) + "]" + セリフ[i] + "\n";
    return s;
}

// ---------------------------------------------------------------- the manager

void kyakuhonManager::start() {
    _instance = this;
    create脚本データ();
}

void kyakuhonManager::onDestroy() {
    // Another instance may have started since and taken the pointer; that one must stay reachable.
    if (_instance == this) _instance = nullptr;
}

void kyakuhonManager::create脚本データ() {
    脚本.clear();
    // Both containers are cleared and filled together, because ToString() looks up each key of
    // this list with at(), which throws if the map lacks it.
    追加順.clear();

    std::optional<std::string> text;
    // Loading can fail in two ways, by an exception or by an empty result, and each is logged
    // separately.
    try {
        text = platform::Resources::loadText(脚本リソース);
    } catch (const std::exception& e) {
        Log::error(std::string("指示書XMLの読み込みに失敗しました。") + e.what());
        return;
    }
    if (!text) {
        Log::error(std::string("指示書XMLの読み込みに失敗しました。") + "no text resource " + 脚本リソース);
        return;
    }
    pugi::xml_document doc;
    const platform::StrictXmlResult parsed = platform::parseStrictly(doc, *text);
    if (!parsed) {
        Log::error("指示書XMLの読み込みに失敗しました。" + parsed.description + " at offset " +
                   std::to_string(parsed.offset));
        return;
    }

    // "指示書/*" from the root element, in document order.
    std::vector<pugi::xml_node> lines;
    for (pugi::xml_node book : doc.document_element().children("指示書"))
        for (pugi::xml_node line : book.children())
            if (line.type() == pugi::node_element) lines.push_back(line);
    if (lines.empty()) {
        Log::error("脚本データが読み込めていません。データを確認してください。xml=" + *text);
        return;
    }

    脚本Ptr current;
    // The index counts from 0 across the elements of all "指示書" blocks joined together, so start
    // and end rows are positions in that list, not lines of the file.
    for (size_t i = 0; i < lines.size(); ++i) {
        const pugi::xml_node line = lines[i];
        const std::string event = line.attribute("イベント名").as_string();
        const std::string words = line.attribute("テキスト").as_string();
        if (event.empty()) {
            if (!current) {
                // A line before any named entry has nowhere to go.
                Log::warning("イベント名のない行が最初の脚本より前にあります 行=" + std::to_string(i) + " テキスト=" + words);
                continue;
            }
            current->setセリフ(words);
            continue;
        }
        const std::string key = std::string(line.name()) + event;
        // A new name closes the entry before it. With names at rows 0 and 2 and a nameless row 1,
        // the first entry covers 0 to 1 and the second starts at 2.
        if (current) current->脚本終了行 = static_cast<int>(i) - 1;
        current = std::make_shared<脚本内容>(key, static_cast<int>(i));
        current->setセリフ(words);
        // A repeated key ends the whole load: entries stored so far stay available, while this one
        // and all later rows are left out.
        if (脚本.count(key)) {
            Log::error("同一のイベント名が存在しています イベント名=" + key);
            return;
        }
        // The map shares the object with current, so nameless rows that follow still add their
        // lines to the stored entry.
        脚本.emplace(key, current);
        追加順.push_back(key);
    }
    // No later name closes the last entry, so it ends at the final row.
    if (current) current->脚本終了行 = static_cast<int>(lines.size()) - 1;
}

kyakuhonManager::脚本Ptr kyakuhonManager::get脚本情報(const std::string& イベント名) {
    if (!_instance) return nullptr;
    auto it = _instance->脚本.find(イベント名);
    return it == _instance->脚本.end() ? nullptr : it->second;
}

std::string kyakuhonManager::ToString() const {
    std::string s;
    for (const std::string& key : 追加順) {
        const std::string block =
            "[イベント名=" + key + "]\n--------\n" + 脚本.at(key)->ToString() + "--------------\n";
        Log::info(block);
        s += block;
    }
    return s;
}

// Called for the logging inside ToString(); the returned text is dropped.
void kyakuhonManager::dump() const { ToString(); }
