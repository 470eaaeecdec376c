#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Element.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace platform {

// A scene file that cannot be built: names the file and the line.
class SceneFileError : public std::runtime_error {
public:
    SceneFileError(std::string file, int line, const std::string& message);
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }  // without the file and line

private:
    std::string file_;
    int line_;
    std::string message_;
};

// The attributes of one element of a scene file. Each read marks the attribute used; an
// attribute that nobody reads is an error, so a typo never passes silently.
class Attrs {
public:
    virtual ~Attrs() = default;
    virtual std::optional<std::string> get(std::string_view key) = 0;
    virtual const std::string& elementName() const = 0;
    [[noreturn]] virtual void fail(const std::string& message) const = 0;

    bool has(std::string_view key);
    std::string str(std::string_view key, const std::string& def = "");
    float number(std::string_view key, float def);
    int integer(std::string_view key, int def);
    bool flag(std::string_view key, bool def);                 // "1"/"0", "true"/"false"
    Vec2 vec2(std::string_view key, Vec2 def);                  // "x,y"
    Color color(std::string_view key, Color def);               // "#RRGGBB" or "#RRGGBBAA"

protected:
    // The value read as get() reads it, without a copy; valid until the next call.
    virtual const std::string* find(std::string_view key);

private:
    std::optional<std::string> scratch_;
};

using ComponentFactory = std::function<void(Element&, Attrs&)>;

// What a tag or a name role adds to an element, and the attribute values it assumes
// unless the file gives its own.
struct ElementDefaults {
    std::vector<std::string> components;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// The file: <scene> holds elements; the tag names their kind (registered tags give components
// and default attributes), "name" is required, "c" lists more component types, and every other
// attribute is read by the element's components. Besides elements:
// - <for var="k" from="1" to="{n}">...</for> writes its content once per value of k;
// - "{expr}" in any attribute is replaced by the value of an integer expression over the loop
//   variables (+ - * / %, comparisons giving 1 or 0, parentheses); "{expr:02}" pads it with
//   zeros to two digits, "{expr:X}" and "{expr:02X}" write it in hex ("x" for lower case);
// - <family tag="dial" lock="" faces="5">...</family>, at the top of the scene, defines the
//   tag <dial lock="3"/>: its content built where the tag stands, with its attributes as the
//   only variables; an attribute left empty in the definition must be given, the others default;
// - <families file="quiz/families"/>, at the top of the scene, defines the families of another
//   file (assets/scenes/quiz/families.xml, root <families>), so scenes of one kind share them.
//   Only a file inside the folder of scene files: no "..", no absolute path, no link leading out.
class SceneFile {
public:
    // One registry from type name to factory. A factory adds (or finds) its component on the
    // element and reads its own attributes.
    static void registerComponent(const std::string& type, ComponentFactory factory);
    static bool hasComponent(const std::string& type);
    static void registerTag(const std::string& tag, ElementDefaults defaults);
    // A role applies to every element whose whole name matches the pattern: "*" stands for any
    // run of characters, "#" for a run of one or more digits ("透明_*", "*_ani#"). Roles apply
    // in the order they were first registered; registering a pattern again replaces its defaults.
    static void registerRole(const std::string& namePattern, ElementDefaults defaults);
    static bool nameMatches(std::string_view name, std::string_view pattern);
    // True the first time a group of registrations is named in this process, false after: a
    // group registers once, so a later refinement of its tags is never undone, and a group may
    // call another that calls it back.
    static bool firstRegistration(std::string_view group);

    // Builds the file's elements into the scene: every component is constructed before any
    // creation hook runs. Throws SceneFileError; the scene is left as it was on failure.
    static void build(Scene& scene, std::string_view xml, const std::string& fileLabel);
    static void buildFile(Scene& scene, const std::filesystem::path& file);
    // The file of a scene path under the assets folder: assets/scenes/<path>.xml.
    static std::filesystem::path fileOf(const std::string& scenePath);
    // The build list: assets/scenes/build.xml, <build><scene name=".." path=".."/>...</build>;
    // numbers follow the order. Throws SceneFileError.
    static std::vector<SceneEntry> readBuildList(const std::filesystem::path& file);
};

}  // namespace platform
