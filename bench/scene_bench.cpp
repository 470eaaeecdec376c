// Lookups by name sit in nearly every tap handler and redraw; a frame must stay cheap with a
// full room loaded.
#include <benchmark/benchmark.h>

#include <string>

#include "framework/scene/SceneObject.h"
#include "platform/Engine.h"

using com::zelkora::adv::SceneObject;
using namespace platform;

namespace {

// 1,000 scene objects in 20 views of 50, under one canvas, like a room.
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

void FrameStep(benchmark::State& state) {
    Engine engine;
    auto& s = engine.createScene("room");
    buildRoom(s, 1000);
    engine.forEachElement([](Element& e) { e.addComponent<Ticker>(); });
    engine.step();
    for (auto _ : state) engine.step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FrameStep);

}  // namespace

BENCHMARK_MAIN();
