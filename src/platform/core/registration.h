#pragma once
// Registration: the handle on something registered with a World (a frame hook,
// a system, a service lent to the World's context). Destroying the handle, or
// Reset, withdraws it: from then on it is never called or found again, even
// when that happens in the middle of the frame phase that calls it. The handle
// may outlive its World; it then does nothing.
#include <memory>
#include <utility>

namespace engine {

class [[nodiscard]] Registration {
  public:
    Registration() = default;
    // `live` is the registered thing's flag: true while it stays registered.
    explicit Registration(const std::shared_ptr<bool>& live) : _live(live) {}
    ~Registration() { Reset(); }
    Registration(Registration&& other) noexcept : _live(std::move(other._live)) {}
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            Reset();
            _live = std::move(other._live);
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    void Reset() {
        if (auto live = _live.lock()) *live = false;
        _live.reset();
    }
    // Whether what it registered is still registered.
    bool active() const {
        auto live = _live.lock();
        return live && *live;
    }

  private:
    std::weak_ptr<bool> _live;
};

}  // namespace engine
