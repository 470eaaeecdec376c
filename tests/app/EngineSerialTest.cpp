// The engine's bookkeeping the player waits on: which sequences began after a point, what they
// wait on, and how many requests are still under way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Engine.h"
#include "platform/Http.h"

using namespace platform;

namespace {

Sequence seconds(double s) { co_await waitSeconds(s); }
// Keeps only the pointer and reads through it on later frames, so the flag must live as long as
// the sequence does.
Sequence until(const bool* flag) {
    co_await waitUntil([flag] { return *flag; });
}

TEST(SequenceSerials, OnlyTheSequencesStartedAfterAPointAndStillRunning) {
    Engine engine;
    Element& a = engine.createScene("s").createRoot("a");
    Element& b = engine.createScene("t").createRoot("b");
    EXPECT_EQ(engine.lastSequenceSerial(), 0u);
    engine.start(a, seconds(10));
    const uint64_t mark = engine.lastSequenceSerial();
    EXPECT_EQ(mark, 1u);

    // Stays false, so this sequence can end only with its owner.
    bool go = false;
    engine.start(b, until(&go));
    engine.start(a, seconds(0.01));
    engine.start(b, Sequence{});  // nothing to run takes no number
    // The mark itself is left out: of serials 1 to 3, those after 1 are returned, in the order
    // they were started and across both scenes.
    auto since = engine.runningSequencesSince(mark);
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[0].serial, 2u);
    EXPECT_EQ(since[0].owner, "b");
    EXPECT_TRUE(since[0].waitsOnCondition);
    EXPECT_EQ(since[1].owner, "a");
    EXPECT_FALSE(since[1].waitsOnCondition);

    engine.stepFrames(2);  // the short one ends
    since = engine.runningSequencesSince(mark);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_EQ(since[0].owner, "b");
    engine.destroy(b);  // and one dies with its owner
    engine.step();
    EXPECT_TRUE(engine.runningSequencesSince(mark).empty());
    EXPECT_EQ(engine.runningSequencesSince(0).size(), 1u) << "the one begun before the mark still runs";
    // Serials of ended sequences are not given back, so the last one stays 3 while only number 1
    // still runs.
    EXPECT_EQ(engine.lastSequenceSerial(), 3u);
}

TEST(RequestsInFlight, CountedUntilTheWorkerIsDone) {
    httplib::Server server;
    // Holds the handler back, so the request is certain to be under way when it is counted.
    std::atomic<bool> release{false};
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.set_content("ok", "text/plain");
    });
    // The port is bound before the listener thread starts, so its number is known to the request
    // at once.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });

    // Counts are compared with this start value, as the counter is shared by the process.
    const int before = HttpRequest::inFlight();
    auto req = HttpRequest::get("http://127.0.0.1:" + std::to_string(port) + "/slow");
    auto bad = HttpRequest::get("ftp://nowhere/");  // refused at once: never in flight
    EXPECT_TRUE(bad->done());
    EXPECT_EQ(HttpRequest::inFlight(), before + 1);
    release = true;
    // If the worker hangs, the loop gives up after ten seconds and the check below fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (HttpRequest::inFlight() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(HttpRequest::inFlight(), before);
    EXPECT_TRUE(req->done());
    EXPECT_EQ(req->body(), "ok");
    // Stopping makes listen_after_bind return, without which join would wait for ever. The join is
    // needed because destroying a thread that is still joinable ends the process.
    server.stop();
    listener.join();
}

}  // namespace
