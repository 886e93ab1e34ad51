// The status bar's texts for one pointer move (position, cell, colour,
// hex, selection and three layer names), beside a same-run copy of the
// same strings: formatting should cost about as much as copying its result.
#include "kit/StatusReadout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace ferno;

namespace {

StatusFacts sampleFacts()
{
    StatusFacts facts;
    facts.width = 1024;
    facts.height = 768;
    facts.tileSize = std::pair {16, 16};
    facts.selectionSize = Size {120, 48};
    return facts;
}

const std::vector<std::string> sampleNames {"Line Art", "Colour", "Background"};

void BM_CopyStatusTexts(benchmark::State& state)
{
    const StatusTexts shown = statusText::all(sampleFacts(), Point {517.4, 333.9}, PixelColor {255, 8, 0, 255}, sampleNames);
    for (auto _ : state) {
        StatusTexts copy = shown;
        benchmark::DoNotOptimize(copy.position.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyStatusTexts);

void BM_FormatStatusTextsForOneMove(benchmark::State& state)
{
    const StatusFacts facts = sampleFacts();
    double x = 0;
    for (auto _ : state) {
        x = x > 1000 ? 0 : x + 1.25;
        StatusTexts texts = statusText::all(facts, Point {x, 333.9}, PixelColor {255, std::uint8_t(x), 0, 255}, sampleNames);
        benchmark::DoNotOptimize(texts.position.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FormatStatusTextsForOneMove);

} // namespace
