#pragma once
// Routines: behaviour-owned C++20 coroutines that suspend and resume on later
// frames.
//
//     Routine Blink() {
//         co_await WaitForSeconds{0.5};
//         co_await WaitWhile{[this] { return busy; }};
//         co_await NextFrame{};
//     }
//     _blink = StartCoroutine(Blink());   // the first step runs at once
//
// A Routine is created suspended; it has a handle from the moment it exists, so
// that code can store the handle before starting it (and a routine can stop
// itself through that handle).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Waits, each valid only inside a routine.
struct NextFrame {};
struct WaitForSeconds {
    double seconds;
};  // scaled time
struct WaitForSecondsRealtime {
    double seconds;
};
struct WaitWhile {
    std::function<bool()> predicate;
};
struct WaitUntil {
    std::function<bool()> predicate;
};

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, While };

class Routine {
  public:
    struct promise_type {
        uint64_t id;
        WaitKind wait = WaitKind::None;
        double duration = 0;
        double elapsed = 0;
        std::function<bool()> keepWaiting;
        std::exception_ptr error;

        promise_type();
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        auto await_transform(NextFrame) { return Suspend(WaitKind::NextFrame, 0, {}); }
        auto await_transform(WaitForSeconds w) { return Suspend(WaitKind::Seconds, w.seconds, {}); }
        auto await_transform(WaitForSecondsRealtime w) {
            return Suspend(WaitKind::RealSeconds, w.seconds, {});
        }
        auto await_transform(WaitWhile w) {
            return Suspend(WaitKind::While, 0, std::move(w.predicate));
        }
        auto await_transform(WaitUntil w) {
            auto p = std::move(w.predicate);
            return Suspend(WaitKind::While, 0, [p] { return !p(); });
        }

      private:
        struct Awaiter {
            promise_type* self;
            bool ready;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) noexcept {}
            void await_resume() const noexcept {}
        };
        // A predicate wait that is already over does not suspend: the routine
        // goes on in the same step.
        Awaiter Suspend(WaitKind kind, double duration, std::function<bool()> keep) {
            wait = kind;
            this->duration = duration;
            elapsed = 0;
            bool ready = kind == WaitKind::While && !keep();
            keepWaiting = std::move(keep);
            return Awaiter{this, ready};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    RoutineHandle handle() const { return _h ? RoutineHandle{_h.promise().id} : RoutineHandle{}; }
    // Hands the coroutine frame over to the scheduler.
    Handle Release() { return std::exchange(_h, {}); }

  private:
    explicit Routine(Handle h) : _h(h) {}
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

}  // namespace engine
