#pragma once

// Splits row work over the machine's cores. One process-wide set of worker
// threads is started on first use and kept; the calling thread works too,
// so a call returns only when every band is done. Small jobs run inline:
// waking threads costs more than a few rows.

#include <functional>

namespace ferno {

// Calls band(begin, end) over [0, count) in bands of at least minRows rows,
// on several threads at once when that pays; band must be safe to run
// concurrently on disjoint ranges. Calls from inside a band run inline.
void parallelRows(int count, int minRows, const std::function<void(int begin, int end)>& band);

// How many threads parallelRows uses at most (the calling one included).
int parallelRowThreads();

// Caps the threads parallelRows uses (the calling one included) until the
// object goes, for measuring a path at a given core count; 1 runs every
// band on the calling thread. Limits do not nest across threads: one
// process-wide cap, restored on destruction.
class RowThreadLimit {
public:
    explicit RowThreadLimit(int threads);
    ~RowThreadLimit();
    RowThreadLimit(const RowThreadLimit&) = delete;
    RowThreadLimit& operator=(const RowThreadLimit&) = delete;

private:
    int previous_;
};

} // namespace ferno
