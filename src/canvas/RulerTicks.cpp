/*
 * Turns zoom, pan and view size into ruler ticks. rulerScale finds where canvas coordinate 0
 * falls, asks rulerTickStep for the spacing, narrows the visible range to whole steps and emits
 * one tick per step, with rulerLabel naming the major ones. The functions keep no state, so equal
 * input gives equal ticks.
 */
#include "canvas/RulerTicks.h"

#include "base/DecimalText.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

constexpr double minimumTickSpacing = 40;
constexpr double margin = 20;

} // namespace

int rulerTickStep(double zoom, int canvasSize)
{
    // At zoom 1.5, 16 pixels span 24 points and 32 span 48, so the step is 32. Below a zoom of
    // about 0.01 even 4096 is too short and the canvas quarter is used.
    for (int step = 1; step <= 4096; step *= 2)
        if (step * zoom >= minimumTickSpacing) return step;
    return std::max(canvasSize / 4, 1);
}

std::string rulerLabel(long long value, int canvasSize, RulerUnit unit)
{
    if (unit == RulerUnit::pixels) return decimalText(value);
    if (canvasSize < 1) return "0%";
    // 1 of 8 pixels is 12.5 and reads "13%"; -1 reads "-13%".
    return decimalText((std::int64_t)std::llround(double(value) / double(canvasSize) * 100.0)) + "%";
}

RulerScale rulerScale(const RulerInput& in)
{
    RulerScale scale;
    const double z = in.zoom;
    // Written as a negated comparison so that a NaN zoom is refused too.
    if (!(z > 0) || !std::isfinite(z) || !std::isfinite(in.pan) || !std::isfinite(in.viewLength)
        || !std::isfinite(in.viewStart) || !std::isfinite(in.rulerLength))
        return scale;
    const long long size = in.canvasSize;
    // View 500, zoom 2, canvas 100 and pan 0.5 give 150.5, floored to 150.
    const double origin = in.viewStart + std::floor((in.viewLength - z * double(size)) * 0.5 + in.pan);
    if (!std::isfinite(origin)) return scale;
    scale.startEdge = origin;
    scale.endEdge = origin + z * double(size);

    const long long step = rulerTickStep(z, in.canvasSize);
    const double span = z * double(step);
    // The visible range in whole steps, then held to -2S ... 3S; doubles
    // first, so a pan far off the canvas cannot overflow the integers.
    const double firstSteps = std::floor(-origin / span);
    const double lastSteps = std::ceil((in.rulerLength - origin) / span);
    const long long loSteps = -((2 * size) / step); // the smallest multiple of step not below -2S
    const long long hiSteps = (3 * size) / step;
    const double loD = std::max(firstSteps, double(loSteps));
    const double hiD = std::min(lastSteps, double(hiSteps));
    // Also true for NaN, so the casts below see only finite values in the clamped range.
    if (!(loD <= hiD)) return scale;
    const long long lo = (long long)loD;
    const long long hi = (long long)hiD;
    for (long long n = lo; n <= hi; ++n) {
        const long long v = n * step;
        const double pos = origin + z * double(v);
        // Rounding outward can add a tick too far out: with origin 10 and span 64 the first lies
        // at -54 and is skipped.
        if (pos < -margin || pos > in.rulerLength + margin) continue;
        RulerTick tick;
        tick.value = v;
        tick.position = pos;
        tick.inside = v >= 0 && v <= size;
        // Every second multiple is major; at steps 1 and 2 all are.
        tick.major = v % (2 * step) == 0 || step < 3;
        tick.length = tick.major ? 8 : 5;
        if (tick.major) tick.label = rulerLabel(v, in.canvasSize, in.unit);
        scale.ticks.push_back(std::move(tick));
    }
    return scale;
}

} // namespace ferno
