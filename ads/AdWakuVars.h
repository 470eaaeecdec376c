#pragma once
#include <map>
#include <string>

#include <pugixml.hpp>

namespace com::zelkora::ad {

// One ad frame: a named slot of the screens.
struct 枠情報 {
    std::string 枠名;
};

// The ad frames of the server configuration, by frame name.
struct AdWakuVars {
    std::map<std::string, 枠情報> 枠リスト;

    // Reading the document's frames is not done yet: every document gives an empty table.
    static AdWakuVars fromDocument(const pugi::xml_document& doc);
};

}  // namespace com::zelkora::ad
