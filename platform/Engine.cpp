#include "platform/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "platform/SequenceRun.h"

namespace platform {
namespace {
Engine* g_current = nullptr;

std::string lastComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

Engine::Engine() : survivors_(std::make_unique<Scene>("DontDestroyOnLoad", "", -1)), previous_(g_current) {
    g_current = this;
}

Engine::~Engine() {
    runs_.clear();
    auto hooks = [](Scene& s) {
        for (auto& r : s.roots())
            for (auto* c : r->getComponentsInChildren<Component>(true)) c->onDestroy();
    };
    for (auto& s : scenes_) hooks(*s);
    hooks(*survivors_);
    scenes_.clear();
    survivors_.reset();
    g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}
Engine* Engine::tryCurrent() { return g_current; }

void Engine::setTargetFrameRate(int fps) { fps_ = fps > 0 ? fps : 60; }

// ---------------------------------------------------------------- frame loop

namespace {
// Active elements in hierarchy order; nothing may change the tree while this walks.
template <class F>
void walkActive(const Element& e, F& f) {
    if (!e.activeSelf()) return;
    f(e);
    for (auto& ch : e.children()) walkActive(*ch, f);
}
}  // namespace

constexpr size_t kPrefetchAhead = 32;

template <class F>
void Engine::eachActiveElement(F&& f) const {
    for (auto& s : scenes_)
        for (auto& r : s->roots()) walkActive(*r, f);
    for (auto& r : survivors_->roots()) walkActive(*r, f);
}

bool Engine::listsUpdate(const Component& c) { return c.started_ && c.enabled_ && !c.plainUpdate_; }

// The lists are gathered before any hook runs. Components are only freed at the frame boundary, so
// plain pointers stay good through the hooks; while the tree stands still from one frame to the
// next, the same walk would find the same components, so it is not walked again.
void Engine::runStarts() {
    if (noStartsAt_ == growthGeneration()) return;
    std::vector<Component*> due = std::move(dueScratch_);
    due.clear();
    // The same walk lists the per-frame hooks, those due to start among them: each is asked again
    // when its turn comes, so the list stands until something is added to the tree or freed.
    std::vector<Component*> updates = std::move(updates_);
    updates.clear();
    eachActiveElement([&](const Element& e) {
        for (auto& c : e.components()) {
            const bool starts = c->awoken_ && !c->started_ && c->enabled_;
            if (starts) due.push_back(c.get());
            if (starts || listsUpdate(*c)) updates.push_back(c.get());
        }
    });
    updates_ = std::move(updates);
    const uint64_t walked = growthGeneration();
    updatesAt_ = walked;
    updatesTree_ = treeGeneration();
    for (auto* c : due) {
        if (c->started_ || !c->isActiveAndEnabled() || c->element_->destroyPending()) continue;
        c->started_ = true;
        noteTreeShrink();
        try {
            c->start();
        } catch (const std::exception& ex) {
            Log::error("start failed on " + c->objectName() + ": " + ex.what());
        }
    }
    // Nothing came into the tree: no other first-frame hook is due until something does.
    if (growthGeneration() == walked) noStartsAt_ = walked;
    dueScratch_ = std::move(due);
}

void Engine::runUpdates() {
    std::vector<Component*> due = std::move(updates_);
    uint64_t listed = updatesAt_;
    updatesAt_ = kNoList;  // a hook that steps the engine again walks afresh
    if (listed != growthGeneration()) {
        due.clear();
        eachActiveElement([&](const Element& e) {
            for (auto& c : e.components())
                if (listsUpdate(*c)) due.push_back(c.get());
        });
        listed = growthGeneration();
        updatesTree_ = treeGeneration();
    }
    const uint64_t tree = updatesTree_;
    for (size_t i = 0; i < due.size(); ++i) {
        Component* c = due[i];
        // A large room's components lie all over the heap: ask for the ones ahead early.
        if (i + kPrefetchAhead < due.size()) __builtin_prefetch(due[i + kPrefetchAhead]);
        // Listed only if active and enabled then; a hook since may have changed that.
        if (!listsUpdate(*c)) continue;
        if (treeGeneration() != tree && !c->isActiveAndEnabled()) continue;
        try {
            c->update();
        } catch (const std::exception& ex) {
            Log::error("update failed on " + c->objectName() + ": " + ex.what());
        }
    }
    // What left the loop since the list was made is dropped from it, so it is not asked again.
    if (treeGeneration() != tree && growthGeneration() == listed) {
        std::erase_if(due, [](Component* c) { return !listsUpdate(*c) || !c->isActiveAndEnabled(); });
        updatesTree_ = treeGeneration();
    }
    updates_ = std::move(due);
    updatesAt_ = listed;
}

void Engine::step() {
    inFrame_ = true;
    ++frame_;
    time_ += 1.0 / fps_;
    if (!pendingPresses_.empty()) {
        pressPosition_ = pendingPresses_.front();
        pendingPresses_.pop_front();
        pressFrame_ = frame_;
    }
    runStarts();
    runUpdates();

    std::vector<SequenceRun*> snapshot;
    for (auto& r : runs_) snapshot.push_back(r.get());
    for (auto* r : snapshot) {
        if (r->finished || r->stopped) continue;
        if (r->owner.expired()) {
            r->stopped = true;
            continue;
        }
        if (r->waitFrame >= frame_) continue;
        bool due = false;
        switch (r->wait) {
            case SequenceRun::Wait::Seconds: due = time_ + 1e-9 >= r->resumeAt; break;
            case SequenceRun::Wait::Frame: due = true; break;
            case SequenceRun::Wait::Until: {
                try {
                    due = r->until();
                } catch (...) {
                    due = true;  // the sequence itself sees the failure when it looks
                }
                break;
            }
            default: break;
        }
        if (due) resume(*r);
    }

    inEndOfFrame_ = true;
    snapshot.clear();
    for (auto& r : runs_)
        if (r->wait == SequenceRun::Wait::EndOfFrame && !r->finished && !r->stopped &&
            (r->waitFrame < frame_ || !r->waitBeganInEndOfFrame))
            snapshot.push_back(r.get());
    for (auto* r : snapshot)
        if (!r->finished && !r->stopped && !r->owner.expired()) resume(*r);
    inEndOfFrame_ = false;
    inFrame_ = false;

    destroyPending();
    applySceneOps();
    runs_.remove_if([](const std::unique_ptr<SequenceRun>& r) {
        if (r->finished || r->stopped || r->owner.expired()) {
            *r->doneFlag = true;
            return true;
        }
        return false;
    });
}

void Engine::stepFrames(int n) {
    for (int i = 0; i < n; ++i) step();
}

void Engine::stepSeconds(double seconds) {
    const double target = time_ + seconds;
    while (time_ + 1e-9 < target) step();
}

// ---------------------------------------------------------------- sequences

SequenceHandle Engine::start(Element& owner, Sequence s) {
    if (!s.valid()) return {};
    auto run = std::make_unique<SequenceRun>();
    run->root = std::move(s);
    run->owner = owner.weak_from_this();
    run->ownerKey = &owner;
    run->ownerName = owner.name();
    run->serial = ++serial_;
    run->root.handle().promise().run = run.get();
    run->leaf = run->root.handle();
    SequenceRun& ref = *run;
    runs_.push_back(std::move(run));
    SequenceHandle handle(ref.doneFlag);
    resume(ref);
    return handle;
}

void Engine::resume(SequenceRun& run) {
    SequenceRun* outer = current_;
    current_ = &run;
    run.wait = SequenceRun::Wait::Running;
    run.leaf.resume();
    current_ = outer;
    if (run.root.done()) {
        run.finished = true;
        *run.doneFlag = true;
        if (auto err = run.root.handle().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Log::error("timed sequence failed on " + run.ownerName + ": " + e.what());
            } catch (...) {
                Log::error("timed sequence failed on " + run.ownerName + ": unknown failure");
            }
        }
    }
}

void Engine::registerWait(SequenceRun& run) {
    run.waitFrame = frame_;
    run.waitBeganInEndOfFrame = inEndOfFrame_;
}

void Engine::stopSequences(Element& owner) {
    for (auto& r : runs_)
        if (r->ownerKey == &owner) {
            r->stopped = true;
            *r->doneFlag = true;
        }
}

size_t Engine::runningSequences() const {
    size_t n = 0;
    for (auto& r : runs_)
        if (!r->finished && !r->stopped && !r->owner.expired()) ++n;
    return n;
}

std::vector<Engine::RunningSequence> Engine::runningSequencesSince(uint64_t serial) const {
    std::vector<RunningSequence> out;
    for (auto& r : runs_)
        if (r->serial > serial && !r->finished && !r->stopped && !r->owner.expired())
            out.push_back({r->serial, r->ownerName, r->wait == SequenceRun::Wait::Until});
    return out;
}

size_t Engine::runningSequencesOf(const Element& owner) const {
    size_t n = 0;
    for (auto& r : runs_)
        if (r->ownerKey == &owner && !r->finished && !r->stopped && !r->owner.expired()) ++n;
    return n;
}

// ---------------------------------------------------------------- scenes

void Engine::setBuildList(std::vector<SceneEntry> entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].number < 0) entries[i].number = static_cast<int>(i);
        if (entries[i].name.empty()) entries[i].name = lastComponent(entries[i].path);
        if (entries[i].path.empty()) entries[i].path = entries[i].name;
    }
    build_ = std::move(entries);
}

const SceneEntry* Engine::findEntry(std::string_view nameOrPath) const {
    for (auto& e : build_)
        if (e.path == nameOrPath) return &e;
    for (auto& e : build_)
        if (e.name == nameOrPath) return &e;
    return nullptr;
}

const SceneEntry* Engine::findEntry(int number) const {
    for (auto& e : build_)
        if (e.number == number) return &e;
    return nullptr;
}

void Engine::loadScene(std::string_view nameOrPath, LoadMode mode) {
    if (build_.empty()) {
        try {
            setBuildList(SceneFile::readBuildList(SceneFile::fileOf("build")));
        } catch (const std::exception& e) {
            Log::error(e.what());
        }
    }
    const SceneEntry* entry = findEntry(nameOrPath);
    if (!entry) {
        Log::error("scene not in the build list: " + std::string(nameOrPath));
        return;
    }
    ops_.push_back({SceneOp::Load, *entry, mode});
}

void Engine::loadScene(int number, LoadMode mode) {
    const SceneEntry* entry = findEntry(number);
    if (!entry) {
        Log::error("scene number not in the build list: " + std::to_string(number));
        return;
    }
    ops_.push_back({SceneOp::Load, *entry, mode});
}

void Engine::unloadScene(std::string_view nameOrPath) {
    SceneEntry e;
    e.name = std::string(nameOrPath);
    ops_.push_back({SceneOp::Unload, e, LoadMode::Additive});
}

Scene& Engine::createScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(name, name, -1));
    noteTreeChange();
    if (!active_) active_ = scenes_.back().get();
    return *scenes_.back();
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    out.push_back(survivors_.get());
    return out;
}

Scene* Engine::sceneByName(std::string_view n) const {
    for (auto& s : scenes_)
        if (s->path() == n || s->name() == n) return s.get();
    return nullptr;
}

Scene* Engine::activeScene() const { return active_; }
int Engine::activeSceneNumber() const { return active_ ? active_->buildIndex() : -1; }

bool Engine::buildScene(Scene& s, const SceneEntry& e) {
    if (builder_) {
        if (builder_(s, e)) return true;
        Log::error("scene could not be loaded: " + e.path);
        return false;
    }
    try {
        SceneFile::buildFile(s, SceneFile::fileOf(e.path));
        return true;
    } catch (const std::exception& ex) {
        Log::error(std::string("scene could not be loaded: ") + ex.what());
        return false;
    }
}

void Engine::applySceneOps() {
    // Operations requested by hooks run while applying wait for the next boundary.
    auto ops = std::move(ops_);
    ops_.clear();
    for (auto& op : ops) {
        if (op.kind == SceneOp::Unload) {
            auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) {
                return s->path() == op.entry.name || s->name() == op.entry.name;
            });
            if (it == scenes_.end()) {
                Log::warning("unload of a scene that is not loaded: " + op.entry.name);
                continue;
            }
            Scene* gone = it->get();
            auto roots = gone->roots();
            for (auto& r : roots) destroyElementNow(*r);
            scenes_.erase(it);
            noteTreeChange();
            if (active_ == gone) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
            continue;
        }
        auto scene = std::make_unique<Scene>(op.entry.name, op.entry.path, op.entry.number);
        std::optional<AwakeBatch> batch(std::in_place);
        if (!buildScene(*scene, op.entry)) continue;  // the scenes already loaded stay
        if (op.mode == LoadMode::Single) {
            for (auto& s : scenes_) {
                auto roots = s->roots();
                for (auto& r : roots) destroyElementNow(*r);
            }
            scenes_.clear();
            active_ = nullptr;
        }
        scenes_.push_back(std::move(scene));
        noteTreeChange();
        Scene& added = *scenes_.back();
        if (!active_) active_ = &added;
        batch.reset();  // creation hooks of the new scene, after the old one is gone
        auto listeners = onSceneLoaded;
        for (auto& l : listeners) l(added);
    }
}

// ---------------------------------------------------------------- elements

namespace {
// fn may add children as it goes: they are walked by index over what is there at each step.
void walkEach(Element& e, const std::function<void(Element&)>& fn, bool includeInactive) {
    if (!includeInactive && !e.activeSelf()) return;
    fn(e);
    for (size_t i = 0; i < e.children().size(); ++i) walkEach(*e.children()[i], fn, includeInactive);
}
}  // namespace

void Engine::forEachElement(const std::function<void(Element&)>& fn, bool includeInactive) const {
    for (auto* s : loadedScenes()) {
        auto roots = s->roots();
        for (auto& r : roots) walkEach(*r, fn, includeInactive);
    }
}

Element* Engine::findActive(std::string_view name, const std::function<bool(Element&)>& accept) const {
    for (auto* s : loadedScenes())
        if (auto* e = s->findActive(name, accept)) return e;
    return nullptr;
}

Element* Engine::findAny(std::string_view name) const {
    for (auto* s : loadedScenes())
        if (auto* e = s->findAny(name)) return e;
    return nullptr;
}

void Engine::destroy(Element& e) {
    if (e.destroyPending_) return;
    e.destroyPending_ = true;
    noteTreeShrink();  // freed at the frame boundary, which notes it then
    toDestroy_.push_back(e.weak_from_this());
}

void Engine::copyTree(const Element& from, Element& to) {
    for (auto& c : from.components()) {
        std::shared_ptr<Component> k = c->clone();
        if (!k) continue;
        k->setEnabled(c->enabled());
        to.attach(k);
    }
    for (auto& ch : from.children()) {
        Element& k = to.createChild(ch->name());
        k.active_ = ch->activeSelf();
        copyTree(*ch, k);
    }
}

Element& Engine::instantiate(const Element& tpl, Element* parent) {
    Scene* scene = nullptr;
    if (!parent) {
        scene = active_ ? active_ : tpl.scene();
        if (!scene) throw std::logic_error("instantiate: no scene to hold a copy of " + tpl.name());
    }
    AwakeBatch batch;
    // Built apart and linked in at the end, so a copy under the template's own subtree is never
    // walked while it is being made.
    std::shared_ptr<Element> copy = Element::make(tpl.name(), nullptr, nullptr);
    copy->active_ = tpl.activeSelf();
    try {
        copyTree(tpl, *copy);
    } catch (...) {
        copy->active_ = false;  // the half-made copy is dropped without any of its hooks running
        throw;
    }
    if (parent) {
        copy->parent_ = parent;
        parent->children_.push_back(copy);
    } else {
        copy->scene_ = scene;
        scene->roots_.push_back(copy);
    }
    noteTreeChange();
    return *copy;
}

void Engine::destroyPending() {
    auto list = std::move(toDestroy_);
    toDestroy_.clear();
    for (auto& w : list)
        if (auto e = w.lock()) destroyElementNow(*e);
}

void Engine::destroyElementNow(Element& e) {
    std::shared_ptr<Element> keep = e.shared_from_this();
    noteTreeChange();
    std::vector<const Element*> subtree;
    std::function<void(Element&)> mark = [&](Element& x) {
        x.destroyPending_ = true;
        subtree.push_back(&x);
        for (auto& c : x.children()) mark(*c);
    };
    mark(e);
    for (auto* c : e.getComponentsInChildren<Component>(true)) {
        try {
            c->onDestroy();
        } catch (const std::exception& ex) {
            Log::error("onDestroy failed on " + c->objectName() + ": " + ex.what());
        }
    }
    runs_.remove_if([&](const std::unique_ptr<SequenceRun>& r) {
        if (std::find(subtree.begin(), subtree.end(), r->ownerKey) == subtree.end()) return false;
        if (r.get() == current_) {  // a sequence destroying its own owner ends at its next wait
            r->stopped = true;
            return false;
        }
        *r->doneFlag = true;
        return true;
    });
    auto drop = [&](std::vector<std::shared_ptr<Element>>& list) {
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    };
    if (e.parent_) drop(e.parent_->children_);
    else if (Scene* s = e.scene_) drop(s->roots_);
    noteTreeChange();  // its hooks may have looked at the tree it was still in
}

// ---------------------------------------------------------------- input

namespace {
// The walk meets the graphics in scene load order, then hierarchy order; keys holds the sorting
// order of each one's canvas. The screen size is read once for the whole walk.
void collectDrawn(Element& e, std::optional<Placement> place, Vec2 space, Vec2 screen, std::vector<DrawnGraphic>& out,
                  std::vector<int>& keys, std::vector<std::pair<Element*, Placement>>& buttons) {
    if (!e.activeSelf()) return;
    if (auto* c = uiComponent<Canvas>(e)) {
        if (!place) {
            place = Placement{c, c->rectFor(screen), c->scaleFactorFor(screen)};
            space = {place->rect.width(), place->rect.height()};
        } else {
            place->canvas = c;  // a nested canvas lies in its parent's space, as placementOf has it
            if (auto* r = uiComponent<RectLayout>(e)) place->rect = r->rectIn(place->rect);
        }
    } else if (place) {
        if (auto* r = uiComponent<RectLayout>(e)) place->rect = r->rectIn(place->rect);
    }
    if (place)
        for (auto& k : e.components()) {
            if ((k->kinds() & Button::kKind) && k->enabled() && (buttons.empty() || buttons.back().first != &e))
                buttons.emplace_back(&e, *place);
            if (!(k->kinds() & Graphic::kKind)) continue;
            auto* g = static_cast<Graphic*>(k.get());
            if (!g->drawn()) continue;
            out.push_back({g, place->canvas, place->rect, space});
            keys.push_back(place->canvas->sortingOrder);
        }
    for (size_t i = 0; i < e.children().size(); ++i)
        collectDrawn(*e.children()[i], place, space, screen, out, keys, buttons);
}

// Itself or an active descendant has a drawn graphic.
bool anyDrawn(const Element& e) {
    if (!e.activeSelf()) return false;
    for (auto& c : e.components())
        if ((c->kinds() & Graphic::kKind) && static_cast<const Graphic*>(c.get())->drawn()) return true;
    for (auto& ch : e.children())
        if (anyDrawn(*ch)) return true;
    return false;
}

bool takesPress(const DrawnGraphic& d, Vec2 p) { return d.graphic->hitTest && d.rect.contains(p); }

// The topmost graphic of a draw order that takes a press at p; -1 for none.
int topAt(const std::vector<DrawnGraphic>& drawn, Vec2 p) {
    for (size_t i = drawn.size(); i-- > 0;)
        if (takesPress(drawn[i], p)) return static_cast<int>(i);
    return -1;
}

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

// The graphics of one draw order that take presses, filed by the grid cells their rectangles
// cover, so many presses can be checked against a large room without a walk over all of it each.
// Rectangles too large for the grid, or not finite, stay in one list that every query walks.
class Engine::HitIndex {
public:
    explicit HitIndex(const std::vector<DrawnGraphic>& drawn) : drawn_(drawn) {
        bool any = false;
        for (const auto& d : drawn) {
            if (!d.graphic->hitTest || !finiteRect(d.rect)) continue;
            if (!any) {
                x0_ = d.rect.x0, y0_ = d.rect.y0, x1_ = d.rect.x1, y1_ = d.rect.y1;
                any = true;
            }
            x0_ = std::min<double>(x0_, d.rect.x0), y0_ = std::min<double>(y0_, d.rect.y0);
            x1_ = std::max<double>(x1_, d.rect.x1), y1_ = std::max<double>(y1_, d.rect.y1);
        }
        const auto side = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(drawn.size()) / 2), 1.0, 64.0));
        side_ = side;
        cw_ = (x1_ - x0_) / side, ch_ = (y1_ - y0_) / side;
        if (!(cw_ > 0)) cw_ = 1;
        if (!(ch_ > 0)) ch_ = 1;
        const int limit = std::max(4, side * side / 8);  // cells one rectangle may take
        std::vector<int> count(static_cast<size_t>(side * side) + 1, 0);
        auto span = [&](const Rect& r, auto&& fn) {
            const int cx0 = cell(r.x0, x0_, cw_), cx1 = cell(r.x1, x0_, cw_);
            const int cy0 = cell(r.y0, y0_, ch_), cy1 = cell(r.y1, y0_, ch_);
            if (!finiteRect(r) || (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > limit) return false;
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x) fn(y * side_ + x);
            return true;
        };
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (!drawn[i].graphic->hitTest) continue;
            if (!span(drawn[i].rect, [&](int c) { ++count[static_cast<size_t>(c) + 1]; })) large_.push_back(static_cast<int>(i));
        }
        for (size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
        start_ = count;
        entries_.resize(static_cast<size_t>(count.back()));
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (!drawn[i].graphic->hitTest) continue;
            span(drawn[i].rect, [&](int c) { entries_[static_cast<size_t>(count[static_cast<size_t>(c)]++)] = static_cast<int>(i); });
        }
    }

    // As topAt over the whole draw order.
    int top(Vec2 p) const {
        if (!finite(p)) return topAt(drawn_, p);
        int best = -1;
        for (size_t k = large_.size(); k-- > 0;)
            if (takesPress(drawn_[static_cast<size_t>(large_[k])], p)) {
                best = large_[k];
                break;
            }
        const int c = cellOf(p);
        for (int k = start_[static_cast<size_t>(c) + 1]; k-- > start_[static_cast<size_t>(c)];) {
            const int i = entries_[static_cast<size_t>(k)];
            if (i <= best) break;
            if (takesPress(drawn_[static_cast<size_t>(i)], p)) return i;
        }
        return best;
    }

    // Whether any graphic that takes a press at p passes the test.
    template <class F>
    bool any(Vec2 p, F&& test) const {
        if (!finite(p)) {
            for (const auto& d : drawn_)
                if (takesPress(d, p) && test(d)) return true;
            return false;
        }
        for (int i : large_)
            if (takesPress(drawn_[static_cast<size_t>(i)], p) && test(drawn_[static_cast<size_t>(i)])) return true;
        const int c = cellOf(p);
        for (int k = start_[static_cast<size_t>(c)]; k < start_[static_cast<size_t>(c) + 1]; ++k) {
            const auto& d = drawn_[static_cast<size_t>(entries_[static_cast<size_t>(k)])];
            if (takesPress(d, p) && test(d)) return true;
        }
        return false;
    }

private:
    static bool finiteRect(const Rect& r) {
        return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
    }
    // The same rounding for rectangles and points: a point inside a rectangle falls in one of its cells.
    int cell(double v, double origin, double size) const {
        const double at = std::floor((v - origin) / size);
        if (!(at > 0)) return 0;
        return at >= side_ - 1 ? side_ - 1 : static_cast<int>(at);
    }
    int cellOf(Vec2 p) const { return cell(p.y, y0_, ch_) * side_ + cell(p.x, x0_, cw_); }

    const std::vector<DrawnGraphic>& drawn_;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, cw_ = 1, ch_ = 1;
    int side_ = 1;
    std::vector<int> start_;    // per cell, where its entries begin (one more at the end)
    std::vector<int> entries_;  // draw order positions, lowest first within a cell
    std::vector<int> large_;    // lowest first
};

std::vector<DrawnGraphic> Engine::drawOrder() const { return currentDrawOrder(); }

const std::vector<DrawnGraphic>& Engine::currentDrawOrder() const { return look().drawn; }

const Engine::Looked& Engine::look() const {
    const Vec2 screen = Canvas::screenSize();
    if (looked_.tree == treeGeneration() && looked_.look == lookGeneration() && looked_.screen == screen) return looked_;
    looked_.index.reset();
    looked_.tappableKnown = false;
    looked_.tappable.clear();
    looked_.buttons.clear();
    looked_.drawn = walkDrawOrder(screen, looked_.buttons);
    looked_.index = std::make_shared<const HitIndex>(looked_.drawn);
    looked_.tree = treeGeneration(), looked_.look = lookGeneration(), looked_.screen = screen;
    return looked_;
}

std::vector<DrawnGraphic> Engine::walkDrawOrder(Vec2 screen, std::vector<std::pair<Element*, Placement>>& buttons) const {
    std::vector<DrawnGraphic> walked;
    std::vector<int> keys;
    for (auto* s : loadedScenes())
        for (auto& r : s->roots()) collectDrawn(*r, std::nullopt, {}, screen, walked, keys, buttons);
    // Ranked by sorting order, then scene, then hierarchy: the walk already has the last two, so a
    // stable placement by sorting order alone (a counting sort over the few orders in use) gives the
    // rank. Equal ranks keep their walk order: the later one lies on top.
    std::vector<int> orders;
    for (size_t i = 0; i < keys.size(); ++i)
        if ((i == 0 || keys[i] != keys[i - 1]) && std::find(orders.begin(), orders.end(), keys[i]) == orders.end())
            orders.push_back(keys[i]);
    std::sort(orders.begin(), orders.end());
    if (orders.size() <= 1) return walked;
    auto slot = [&](int key) { return static_cast<size_t>(std::lower_bound(orders.begin(), orders.end(), key) - orders.begin()); };
    std::vector<size_t> next(orders.size() + 1, 0);
    for (int k : keys) ++next[slot(k) + 1];
    for (size_t i = 1; i < next.size(); ++i) next[i] += next[i - 1];
    std::vector<DrawnGraphic> out(walked.size());
    for (size_t i = 0; i < walked.size(); ++i) out[next[slot(keys[i])]++] = walked[i];
    return out;
}

namespace {
HitResult hitOf(const std::vector<DrawnGraphic>& drawn, int top) {
    HitResult hit;
    if (top < 0) return hit;
    hit.graphic = drawn[static_cast<size_t>(top)].graphic;
    for (Element* e = &hit.graphic->element(); e; e = e->parent()) {
        for (auto& c : e->components())
            if ((c->kinds() & Button::kKind) && c->enabled()) {
                hit.button = static_cast<Button*>(c.get());
                return hit;
            }
    }
    return hit;
}
}  // namespace

HitResult Engine::hitTest(Vec2 p) const {
    const Looked& l = look();
    return hitOf(l.drawn, l.index->top(p));
}

TapResult Engine::check(Element& e) const {
    const Looked& l = look();
    return checkIn(e, l.drawn, l.index.get(), l.screen);
}

TapResult Engine::check(Element& e, const std::vector<DrawnGraphic>& drawn) const {
    return checkIn(e, drawn, nullptr, Canvas::screenSize());
}

TapResult Engine::checkIn(Element& e, const std::vector<DrawnGraphic>& drawn, const HitIndex* index, Vec2 screen) const {
    TapResult r;
    if (!e.activeInHierarchy() || e.destroyPending()) {
        r.reason = "hidden";
        return r;
    }
    return checkPlaced(e, placementOf(e, screen), drawn, index, screen);
}

TapResult Engine::checkPlaced(Element& e, const std::optional<Placement>& place, const std::vector<DrawnGraphic>& drawn,
                              const HitIndex* index, Vec2 screen) const {
    TapResult r;
    if (!place) {
        r.reason = "off the canvas";
        return r;
    }
    const Vec2 c = place->rect.center();
    if (!place->canvas->rectFor(screen).contains(c)) {
        r.reason = "off the canvas";
        return r;
    }
    if (!anyDrawn(e)) {
        r.reason = "hidden";
        return r;
    }
    HitResult hit = hitOf(drawn, index ? index->top(c) : topAt(drawn, c));
    if (!hit.graphic) {
        r.reason = "not tappable";
        return r;
    }
    Element& top = hit.graphic->element();
    if (!top.isDescendantOf(e)) {
        // Covered only if the element itself would have taken the press.
        auto isMine = [&](const DrawnGraphic& d) { return d.graphic->element().isDescendantOf(e); };
        bool mine = false;
        if (index) mine = index->any(c, isMine);
        else
            for (auto& d : drawn) mine = mine || (takesPress(d, c) && isMine(d));
        r.reason = mine ? "covered by " + top.name() : "not tappable";
        return r;
    }
    if (!hit.button) {
        r.reason = "not tappable";
        return r;
    }
    r.ok = true;
    r.reached = &hit.button->element();
    return r;
}

// The click comes last, so nothing reads the kept look after it may have changed.
TapResult Engine::tap(Element& e) { return tap(e, currentDrawOrder()); }

TapResult Engine::tap(Element& e, const std::vector<DrawnGraphic>& drawn) {
    const Vec2 screen = Canvas::screenSize();
    TapResult r = checkIn(e, drawn, nullptr, screen);
    // A press that lands on the canvas is a press, whether or not a button takes it.
    if (r.ok || r.reason == "not tappable" || r.reason.starts_with("covered by"))
        pendingPresses_.push_back(placementOf(e, screen)->rect.center());
    if (!r.ok) return r;
    HitResult hit = hitOf(drawn, topAt(drawn, placementOf(e, screen)->rect.center()));
    if (hit.button) hit.button->click();
    return r;
}

TapResult Engine::tap(std::string_view name) {
    Element* e = findActive(name);
    if (!e) {
        TapResult r;
        r.reason = findAny(name) ? "hidden" : "no such object";
        return r;
    }
    return tap(*e);
}

std::vector<Element*> Engine::tappable() const {
    const Looked& l = look();
    if (l.tappableKnown) return l.tappable;
    // The draw order's walk met every element with a button on a canvas, in hierarchy order.
    std::vector<Element*> out;
    for (auto& [e, place] : l.buttons) {
        if (e->destroyPending()) continue;
        TapResult r = checkPlaced(*e, place, l.drawn, l.index.get(), l.screen);
        if (r.ok && r.reached == e) out.push_back(e);
    }
    looked_.tappable = out;
    looked_.tappableKnown = true;
    return out;
}

void Engine::setPaused(bool p) {
    if (paused_ == p) return;
    paused_ = p;
    std::vector<std::shared_ptr<Component>> all;
    forEachElement([&](Element& e) {
        for (auto& c : e.components())
            if (c->enabled_) all.push_back(c);
    });
    for (auto& c : all) {
        try {
            c->onApplicationPause(p);
        } catch (const std::exception& ex) {
            Log::error("pause hook failed on " + c->objectName() + ": " + ex.what());
        }
    }
}

}  // namespace platform
