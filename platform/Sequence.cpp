/*
 * Links nested coroutines and parks them on engine waits. Parent and child share one SequenceRun:
 * awaiting a child records the parent as its continuation, and the child's end transfers straight
 * back to it. Each wait stores the suspended handle as the run's leaf, fills in the kind of wait
 * and then registers the run with the engine.
 */
#include "platform/Sequence.h"

#include <stdexcept>

#include "platform/Engine.h"
#include "platform/SequenceRun.h"

namespace platform {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        // The old frame goes first, since overwriting h_ would leak it.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(handle_type h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;
    // No parent waits here, so the outermost sequence has ended and nothing is left to resume.
    if (p.run) p.run->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::NestedAwaiter::await_suspend(handle_type parent) noexcept {
    auto& cp = child.handle().promise();
    cp.run = parent.promise().run;
    cp.continuation = parent;
    if (cp.run) cp.run->leaf = child.handle();
    return child.handle();
}

void Sequence::NestedAwaiter::await_resume() {
    if (!child.valid()) return;
    // An exception that ended the child was kept in its promise and goes on in the parent from
    // here.
    if (auto& p = child.handle().promise(); p.error) std::rethrow_exception(p.error);
}

namespace {
SequenceRun& runOf(Sequence::handle_type h) {
    auto* run = h.promise().run;
    if (!run) throw std::logic_error("a wait outside a started sequence");
    return *run;
}
}  // namespace

void WaitSeconds::await_suspend(Sequence::handle_type h) const {
    auto& run = runOf(h);
    run.leaf = h;
    run.wait = SequenceRun::Wait::Seconds;
    run.resumeAt = Engine::current().time() + seconds;
    Engine::current().registerWait(run);
}

void NextFrame::await_suspend(Sequence::handle_type h) const {
    auto& run = runOf(h);
    run.leaf = h;
    run.wait = SequenceRun::Wait::Frame;
    Engine::current().registerWait(run);
}

void EndOfFrame::await_suspend(Sequence::handle_type h) const {
    auto& run = runOf(h);
    run.leaf = h;
    run.wait = SequenceRun::Wait::EndOfFrame;
    Engine::current().registerWait(run);
}

void WaitUntil::await_suspend(Sequence::handle_type h) const {
    auto& run = runOf(h);
    run.leaf = h;
    run.wait = SequenceRun::Wait::Until;
    run.until = condition;
    Engine::current().registerWait(run);
}

}  // namespace platform
