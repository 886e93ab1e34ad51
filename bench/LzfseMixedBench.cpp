// LZFSE on the mixed corpus (bench/MixedCorpus.h), one row per kind of data
// and one for the whole, for every entry point: encode, decode into a vector
// and decodeBytes. Each iteration times our call and zlib's counterpart on
// the same bytes back to back (deflate level 6 for encode, inflate into fresh
// memory for the decodes), as thread CPU time; the counters are medians:
//   ms, zlibMs    our time and zlib's
//   vsZlib        zlibMs / ms: how many times as fast as zlib
//   ratio         our compressed size over the input's; zlibRatio likewise
#include "MixedCorpus.h"
#include "platform/compression/Lzfse.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Entry { encode, decodeVector, decodeBytes };

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

Bytes deflate6(const Bytes& in)
{
    uLongf size = compressBound(uLong(in.size()));
    Bytes out(size);
    compress2(out.data(), &size, in.data(), uLong(in.size()), 6);
    out.resize(size);
    return out;
}

// Inflates into memory taken fresh and not cleared, as our decodes do.
void inflateFresh(const Bytes& packed, std::size_t size)
{
    auto* out = static_cast<std::uint8_t*>(std::malloc(size));
    uLongf got = uLongf(size);
    uncompress(out, &got, packed.data(), uLong(packed.size()));
    benchmark::DoNotOptimize(out);
    std::free(out);
}

void run(benchmark::State& state, Entry entry, const Bytes& in)
{
    const Bytes ours = ferno::lzfse::encode(in);
    const Bytes theirs = deflate6(in);
    if (ferno::lzfse::decode(ours, in.size()) != in) {
        state.SkipWithError("round trip failed");
        return;
    }
    std::vector<double> oursTimes, zlibTimes;
    bool zlibFirst = false;
    for (auto _ : state) {
        const auto measureOurs = [&] {
            const double start = threadSeconds();
            switch (entry) {
            case Entry::encode:
                benchmark::DoNotOptimize(ferno::lzfse::encode(in).data());
                break;
            case Entry::decodeVector:
                benchmark::DoNotOptimize(ferno::lzfse::decode(ours, in.size()).data());
                break;
            case Entry::decodeBytes:
                benchmark::DoNotOptimize(ferno::lzfse::decodeBytes(ours, in.size()).data());
                break;
            }
            oursTimes.push_back(threadSeconds() - start);
        };
        const auto measureZlib = [&] {
            const double start = threadSeconds();
            if (entry == Entry::encode)
                benchmark::DoNotOptimize(deflate6(in).data());
            else
                inflateFresh(theirs, in.size());
            zlibTimes.push_back(threadSeconds() - start);
        };
        // Alternating which goes first evens out what one leaves in the caches.
        if (zlibFirst) measureZlib();
        measureOurs();
        if (!zlibFirst) measureZlib();
        zlibFirst = !zlibFirst;
        state.SetIterationTime(oursTimes.back());
    }
    const double ms = median(oursTimes) * 1000, zlibMs = median(zlibTimes) * 1000;
    state.counters["ms"] = ms;
    state.counters["zlibMs"] = zlibMs;
    state.counters["vsZlib"] = zlibMs / ms;
    state.counters["ratio"] = double(ours.size()) / double(in.size());
    state.counters["zlibRatio"] = double(theirs.size()) / double(in.size());
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.size()));
}

const bool registered = [] {
    const struct {
        const char* name;
        Entry entry;
    } entries[] = {{"encode", Entry::encode}, {"decodeVector", Entry::decodeVector},
        {"decodeBytes", Entry::decodeBytes}};
    for (const auto& e : entries) {
        constexpr std::size_t kinds = std::size(ferno::bench::kMixedCorpusKinds);
        for (std::size_t k = 0; k <= kinds; ++k) {
            const bool whole = k == kinds;
            std::string row = whole ? "whole" : ferno::bench::kMixedCorpusKinds[k];
            std::replace(row.begin(), row.end(), ' ', '_');
            benchmark::RegisterBenchmark(("BM_LzfseMixed/" + std::string(e.name) + "/" + row).c_str(),
                [entry = e.entry, k, whole](benchmark::State& state) {
                    const auto& all = ferno::bench::mixedCorpusParts();
                    run(state, entry, whole ? ferno::bench::mixedCorpus() : all[k].bytes);
                })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
