#include "framework/view/TextArea.h"

#include "platform/Engine.h"
#include "platform/Log.h"

TextArea* TextArea::Find(const std::string& objname) {
    auto* engine = platform::Engine::tryCurrent();
    platform::Element* e = engine ? engine->findActive(objname) : nullptr;
    return e ? e->getComponent<TextArea>() : nullptr;
}

void TextArea::awake() {
    auto texts = element().getComponentsInChildren<platform::Text>();
    if (texts.empty()) {
        platform::Log::info("エラー：テキストエリアの子にTextがありません");
        return;
    }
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
