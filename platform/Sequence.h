#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct SequenceRun;

// A timed sequence: a coroutine that the engine resumes after each wait. It is started on an
// element (Component::startSequence / Engine::start), runs its first step inside that call, and
// dies with the element. Awaiting another Sequence runs it nested and resumes when it ends.
class Sequence {
public:
    struct promise_type;
    using handle_type = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(handle_type h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        SequenceRun* run = nullptr;

        Sequence get_return_object() { return Sequence(handle_type::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    handle_type handle() const { return h_; }

    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

private:
    explicit Sequence(handle_type h) : h_(h) {}
    handle_type h_;
};

struct Sequence::NestedAwaiter {
    Sequence child;
    bool await_ready() const noexcept { return child.done(); }
    std::coroutine_handle<> await_suspend(handle_type parent) noexcept;
    void await_resume();
};
inline Sequence::NestedAwaiter Sequence::operator co_await() && { return NestedAwaiter{std::move(*this)}; }

// The awaitable waits. Each works only inside a Sequence coroutine.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::handle_type h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::handle_type h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::handle_type h) const;
    void await_resume() const noexcept {}
};
// Checked once a frame with the waits that are due; ready at once when already true.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Sequence::handle_type h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) { return {s}; }
inline NextFrame nextFrame() { return {}; }
inline EndOfFrame endOfFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return {std::move(c)}; }

// Runs `inner` to its end while holding `keep`. A coroutine lambda's captures live in its
// closure, not in the sequence it made: whoever started the sequence may drop the closure (a
// rebind, a replaced callback) while the sequence still runs.
template <class T>
Sequence keepingAlive([[maybe_unused]] std::shared_ptr<T> keep, Sequence inner) {
    co_await std::move(inner);
}

// A running sequence seen from outside: done once it ended, failed or died with its owner.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::shared_ptr<bool> doneFlag) : done_(std::move(doneFlag)) {}
    bool done() const { return !done_ || *done_; }
    // co_await on a handle waits until that sequence has ended.
    WaitUntil operator co_await() const {
        auto d = done_;
        return WaitUntil{[d] { return !d || *d; }};
    }

private:
    std::shared_ptr<bool> done_;
};

}  // namespace platform
