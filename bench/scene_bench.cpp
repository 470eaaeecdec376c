// Lookups by name sit in nearly every tap handler and redraw; a frame must stay cheap with a
// full room loaded, and building or tapping a large room must cost in proportion to its size.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SceneFile.h"
#include "stages/StageTypes.h"

using com::zelkora::adv::SceneObject;
using namespace platform;

namespace {

// Scene objects in views of 50, under one canvas, like a room.
void buildRoom(Scene& s, int count) {
    auto& canvas = s.createRoot("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectLayout>().stretch();
    Element* view = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            view = &canvas.createChild("view_" + std::to_string(i / 50));
            view->addComponent<RectLayout>().stretch();
        }
        auto& e = view->createChild("obj_" + std::to_string(i));
        e.addComponent<RectLayout>();
        e.addComponent<Image>();
        e.addComponent<SceneObject>();
    }
}

// Time per 1,000 elements (or per element), so runs of different sizes compare at a glance.
benchmark::Counter perElements(double elements) {
    return benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Find(benchmark::State& state) {
    Engine engine;
    buildRoom(engine.createScene("room"), 1000);
    SceneObject::キャッシュをする = state.range(0) != 0;
    SceneObject::キャッシュリセット();
    int i = 0;
    for (auto _ : state) {
        // Names spread over the whole room, the last ones deepest in the search.
        benchmark::DoNotOptimize(SceneObject::Find("obj_" + std::to_string(999 - (i++ % 100) * 7)));
    }
    SceneObject::キャッシュをする = false;
    SceneObject::キャッシュリセット();
}
BENCHMARK(Find)->Arg(0)->Arg(1)->ArgNames({"cache"});

class Ticker : public Component {
public:
    void update() override { ++ticks; }
    int ticks = 0;
};

// A room of N scene objects, each element with a per-frame hook, past its first frame.
void tickingRoom(Engine& engine, int n) {
    buildRoom(engine.createScene("room"), n);
    engine.forEachElement([](Element& e) { e.addComponent<Ticker>(); });
    engine.step();
}

// One frame over such a room.
void FrameStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    tickingRoom(engine, n);
    for (auto _ : state) engine.step();
    state.counters["per_element"] = perElements(n);
}
BENCHMARK(FrameStep)->ArgName("elements")->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000);

// The same with one object shown or hidden before every frame, so each frame walks the scenes again.
void FrameStepAfterChange(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    tickingRoom(engine, n);
    Element* flip = engine.findActive("obj_0");
    for (auto _ : state) {
        flip->setActive(!flip->activeSelf());
        engine.step();
    }
    state.counters["per_element"] = perElements(n);
}
BENCHMARK(FrameStepAfterChange)->ArgName("elements")->Arg(1000)->Arg(20000);

// A generated room as a scene file: views of 50 pictures and zones.
std::string roomFile(int count) {
    std::string xml = "<scene>\n<canvas name=\"Canvas\">\n<views name=\"Views\">\n";
    for (int i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            if (i) xml += "</view>\n";
            xml += "<view name=\"view_" + std::to_string(i / 50) + "\">\n";
        }
        const std::string n = std::to_string(i);
        if (i % 5 == 0) xml += "<zone name=\"zone_" + n + "\" x=\"" + std::to_string(i % 600 - 300) + "\" w=\"40\" h=\"40\"/>\n";
        else xml += "<img name=\"obj_" + n + "\" x=\"" + std::to_string(i % 600 - 300) + "\" w=\"40\" h=\"40\" hit=\"0\"/>\n";
    }
    if (count) xml += "</view>\n";
    xml += "</views>\n</canvas>\n</scene>\n";
    return xml;
}

// Reading and building a scene file into a fresh scene, creation hooks included.
void buildEach(benchmark::State& state, const std::string& xml, const std::string& label) {
    registerStageTypes();
    size_t built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        Scene& scene = engine->createScene("room");
        state.ResumeTiming();
        SceneFile::build(scene, xml, label);
        state.PauseTiming();
        built = 0;
        engine->forEachElement([&](Element&) { ++built; }, true);
        engine.reset();
        Log::clear();
        state.ResumeTiming();
    }
    state.counters["elements"] = static_cast<double>(built);
}

void SceneBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    buildEach(state, roomFile(n), "generated.xml");
    state.counters["per_1k_elements"] = perElements(n / 1000.0);
}
BENCHMARK(SceneBuild)->ArgName("elements")->Arg(1000)->Arg(2000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The first room as shipped (its scene file alone; the shared scenes are not loaded).
void St0Build(benchmark::State& state) {
    const auto xml = readFile(SceneFile::fileOf("st0"));
    if (!xml) {
        state.SkipWithError("assets/scenes/st0.xml is missing");
        return;
    }
    buildEach(state, *xml, "st0.xml");
}
BENCHMARK(St0Build)->Unit(benchmark::kMillisecond);

// A grid of N buttons on one canvas, each reachable: what `screen` lists every time.
void Tappable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto& s = engine.createScene("room");
    auto& canvas = s.createRoot("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectLayout>().stretch();
    for (int i = 0; i < n; ++i) {
        auto& e = canvas.createChild("btn_" + std::to_string(i));
        auto& r = e.addComponent<RectLayout>();
        r.anchoredPosition = {static_cast<float>(i % 40) * 15 - 300, static_cast<float>(i / 40) * 20 - 500};
        r.sizeDelta = {10, 10};
        e.addComponent<Image>();
        e.addComponent<Button>();
    }
    engine.step();
    size_t reached = 0;
    for (auto _ : state) reached = engine.tappable().size();
    state.counters["tappable"] = static_cast<double>(reached);
}
BENCHMARK(Tappable)->ArgName("elements")->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
