#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Element.h"

namespace platform {

// One entry of the build list: scenes are loaded by name, by path or by number.
struct SceneEntry {
    std::string name;  // "gameenv"
    std::string path;  // "MyGameAsset/Scene/gameenv"; the file is assets/scenes/<path>.xml
    int number = -1;
};

class Scene {
public:
    Scene(std::string name, std::string path, int number);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return number_; }

    Element& createRoot(std::string name);
    const std::vector<std::shared_ptr<Element>>& roots() const { return roots_; }
    // The first active element of that name, in hierarchy order; with `accept`, the first of them
    // it accepts.
    Element* findActive(std::string_view name, const std::function<bool(Element&)>& accept = {}) const;
    // Any element of that name, active or not.
    Element* findAny(std::string_view name) const;

private:
    friend class Element;
    friend class Engine;
    std::string name_;
    std::string path_;
    int number_;
    std::vector<std::shared_ptr<Element>> roots_;
};

}  // namespace platform
