#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Element.h"
#include "platform/Scene.h"
#include "platform/Sequence.h"
#include "platform/Ui.h"

namespace platform {

enum class LoadMode { Single, Additive };

struct HitResult {
    Graphic* graphic = nullptr;  // topmost drawn, hit-test-enabled graphic under the point
    Button* button = nullptr;    // nearest enabled button at or above it
};

// A drawn graphic where it lies: canvas points, y up, and the size in points of its outermost canvas.
struct DrawnGraphic {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Rect rect;
    Vec2 space;
};

struct TapResult {
    bool ok = false;
    std::string reason;  // why a press could not reach it: hidden, not tappable, off the canvas, covered by NAME
    Element* reached = nullptr;
    explicit operator bool() const { return ok; }
};

// The headless engine: scenes, the frame loop on a virtual clock, timed sequences and input.
// One exists at a time; game code reaches it through Engine::current().
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* tryCurrent();

    // --- clock and frame loop
    double time() const { return time_; }            // seconds at the start of the frame
    uint64_t frameCount() const { return frame_; }
    int targetFrameRate() const { return fps_; }
    void setTargetFrameRate(int fps);                 // -1 or 0 falls back to 60
    double deltaTime() const { return 1.0 / fps_; }
    bool inFrame() const { return inFrame_; }
    // One frame: first-frame hooks, per-frame hooks, sequences due, end-of-frame waits,
    // then destruction and the scene operations requested during the frame.
    void step();
    void stepFrames(int n);
    void stepSeconds(double seconds);  // frames until the clock has moved on that far

    // --- scenes
    void setBuildList(std::vector<SceneEntry> entries);
    const std::vector<SceneEntry>& buildList() const { return build_; }
    const SceneEntry* findEntry(std::string_view nameOrPath) const;
    const SceneEntry* findEntry(int number) const;
    // Requests; they happen at the end of the current (or next) frame.
    void loadScene(std::string_view nameOrPath, LoadMode mode = LoadMode::Single);
    void loadScene(int number, LoadMode mode = LoadMode::Single);
    void unloadScene(std::string_view nameOrPath);
    bool hasPendingSceneOps() const { return !ops_.empty(); }
    // An empty scene made at once, outside the build list (tests and tools build into it).
    Scene& createScene(std::string name);
    std::vector<Scene*> loadedScenes() const;  // in load order, survivors last
    Scene* sceneByName(std::string_view nameOrPath) const;
    Scene* activeScene() const;
    int activeSceneNumber() const;
    Scene& survivorScene() { return *survivors_; }
    // Builds a scene's content; the default reads assets/scenes/<path>.xml. Returns false on failure.
    using SceneBuilder = std::function<bool(Scene&, const SceneEntry&)>;
    void setSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    std::vector<std::function<void(Scene&)>> onSceneLoaded;

    // --- elements
    Element* findActive(std::string_view name, const std::function<bool(Element&)>& accept = {}) const;
    Element* findAny(std::string_view name) const;
    void destroy(Element& e);  // at the frame boundary
    // A deep copy of tpl (name, active switch, the components that copy themselves, children)
    // under parent, or among the roots of the active scene when parent is null. Creation hooks
    // run once the whole copy exists. Throws std::logic_error when there is no scene to hold it.
    Element& instantiate(const Element& tpl, Element* parent = nullptr);
    // Runs fn on every element of the loaded scenes, in hierarchy order.
    void forEachElement(const std::function<void(Element&)>& fn, bool includeInactive = false) const;

    // --- sequences
    SequenceHandle start(Element& owner, Sequence s);
    void stopSequences(Element& owner);
    size_t runningSequences() const;
    size_t runningSequencesOf(const Element& owner) const;
    // Every started sequence takes the next serial number, from 1, so a caller can tell which
    // sequences began after a point it noted (the console player waits for what a command started).
    uint64_t lastSequenceSerial() const { return serial_; }
    struct RunningSequence {
        uint64_t serial;
        std::string owner;
        bool waitsOnCondition;  // waiting in a waitUntil (or on another sequence's handle, or a request)
    };
    // The sequences still running that were started after that serial, oldest first.
    std::vector<RunningSequence> runningSequencesSince(uint64_t serial) const;

    // --- input and app events
    // Every drawn graphic of the loaded scenes, bottom first: canvas sorting order, then scene load
    // order, then hierarchy order. The hit test and the screen capture both go by it.
    std::vector<DrawnGraphic> drawOrder() const;
    // The same, kept between changes: good until the next change of the tree or of what is drawn where.
    const std::vector<DrawnGraphic>& currentDrawOrder() const;
    HitResult hitTest(Vec2 canvasPoint) const;
    TapResult check(Element& e) const;  // would a press at its centre reach it?
    TapResult tap(Element& e);
    TapResult tap(std::string_view name);
    // The same with a draw order the caller took since the last change, for several in a row.
    TapResult check(Element& e, const std::vector<DrawnGraphic>& drawn) const;
    TapResult tap(Element& e, const std::vector<DrawnGraphic>& drawn);
    // Every element with a button that a press at its centre would reach now, in hierarchy order.
    std::vector<Element*> tappable() const;
    // The primary press: a tap that lands on the canvas presses at the element's centre, and that
    // press goes down in the next frame, so per-frame hooks of that frame see it. Presses made
    // before one frame go down one a frame, in order. Positions are screen points (canvas points).
    bool pressedDownThisFrame() const { return pressFrame_ != 0 && pressFrame_ == frame_; }
    Vec2 pressPosition() const { return pressPosition_; }
    void setPaused(bool paused);  // background (true) and foreground (false)
    bool paused() const { return paused_; }

    // Internal: used by the waits.
    SequenceRun* currentRun() const { return current_; }
    void registerWait(SequenceRun& run);

private:
    friend struct SequenceRun;
    class HitIndex;
    TapResult checkIn(Element& e, const std::vector<DrawnGraphic>& drawn, const HitIndex* index, Vec2 screen) const;
    struct SceneOp {
        enum Kind { Load, Unload } kind;
        SceneEntry entry;
        LoadMode mode;
    };
    void resume(SequenceRun& run);
    void applySceneOps();
    void destroyPending();
    bool buildScene(Scene& s, const SceneEntry& e);
    void destroyElementNow(Element& e);
    static void copyTree(const Element& from, Element& to);
    void runStarts();
    void runUpdates();
    template <class F>
    void eachActiveElement(F&& f) const;
    static bool listsUpdate(const Component& c);

    double time_ = 0;
    uint64_t frame_ = 0;
    int fps_ = 60;
    bool inFrame_ = false;
    bool inEndOfFrame_ = false;
    bool paused_ = false;
    std::vector<SceneEntry> build_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> survivors_;
    Scene* active_ = nullptr;
    std::vector<SceneOp> ops_;
    std::vector<std::weak_ptr<Element>> toDestroy_;
    std::list<std::unique_ptr<SequenceRun>> runs_;
    SequenceRun* current_ = nullptr;
    uint64_t serial_ = 0;
    SceneBuilder builder_;
    Engine* previous_ = nullptr;
    std::deque<Vec2> pendingPresses_;
    uint64_t pressFrame_ = 0;
    Vec2 pressPosition_{};
    static constexpr uint64_t kNoList = UINT64_MAX;
    std::vector<Component*> dueScratch_;
    std::vector<Component*> updates_;  // the per-frame hooks' list, as the tree stood at updatesAt_
    uint64_t updatesAt_ = kNoList;     // as it stood in growth
    uint64_t updatesTree_ = kNoList;   // and in the tree's count
    uint64_t noStartsAt_ = kNoList;    // no first-frame hook was due as the tree stood then
    // The draw order, its hit index and what can be tapped, as the tree and the looks stood at one
    // moment on a screen of one size.
    struct Looked {
        uint64_t tree = kNoList, look = kNoList;
        Vec2 screen{};
        std::vector<DrawnGraphic> drawn;
        std::vector<std::pair<Element*, Placement>> buttons;  // on a canvas, with an enabled button
        std::shared_ptr<const HitIndex> index;
        bool tappableKnown = false;
        std::vector<Element*> tappable;
    };
    mutable Looked looked_;
    const Looked& look() const;
    std::vector<DrawnGraphic> walkDrawOrder(Vec2 screen, std::vector<std::pair<Element*, Placement>>& buttons) const;
    TapResult checkPlaced(Element& e, const std::optional<Placement>& place, const std::vector<DrawnGraphic>& drawn,
                          const HitIndex* index, Vec2 screen) const;
};

}  // namespace platform
