#pragma once

namespace ferno {

// Monotonic time in seconds. The program uses the steady clock; tests use
// ManualScheduler, whose time moves only when the test advances it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override;
    static SteadyClock& shared();
};

} // namespace ferno
