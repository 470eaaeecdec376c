#pragma once
#include <string>

#include "platform/Element.h"
#include "platform/Handle.h"
#include "platform/Ui.h"

// A named area that shows one text: the one text element of its panel.
class TextArea : public platform::Component {
public:
    platform::Handle<platform::Text> textbody;  // empty when the panel has no text

    // The text area of the active element of that name, or null.
    static TextArea* Find(const std::string& objname);

    void awake() override;
    void settext(const std::string& str);
};
