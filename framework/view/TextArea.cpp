/*
 * Looks up the text element once in awake and afterwards writes strings into it through a handle.
 * Without a text, or before awake, settext logs a line and drops the string.
 */
#include "framework/view/TextArea.h"

#include "framework/scene/FindActive.h"
#include "platform/Engine.h"
#include "platform/Log.h"

TextArea* TextArea::Find(const std::string& objname) {
    return com::zelkora::adv::findActiveComponent<TextArea>(objname);
}

void TextArea::awake() {
    auto texts = element().getComponentsInChildren<platform::Text>();
    if (texts.empty()) {
        platform::Log::info("エラー：テキストエリアの子にTextがありません");
        return;
    }
    // Several texts are only logged; the first one found is used.
    if (texts.size() > 1) platform::Log::info("エラー：テキストエリアの子に複数のTextがあります");
    textbody = platform::handleOf(texts.front());
}

void TextArea::settext(const std::string& str) {
    platform::Text* t = textbody.get();
    if (!t) {
        platform::Log::info("テキストエリアの子にTextがありません");
        return;
    }
    t->text = str;
}
