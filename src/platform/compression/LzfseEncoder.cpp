// Encoding of LZFSE streams. One match finder (hash chains over the last
// 256 KiB, one step of lazy evaluation on a shorter chain) feeds either an
// LZVN block, for small inputs, or FSE-compressed "bvx2" blocks. A block that does not get
// smaller is stored raw. The block limits match what every decoder accepts.

#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace ferno::lzfse {
namespace {

using namespace detail;

// Inputs below this size become one LZVN block.
constexpr std::size_t kLzvnThreshold = 4096;
// The match finder works on segments of at most this size so that positions
// fit 32 bits; matches never reach across a segment start.
constexpr std::size_t kSegmentSize = std::size_t(1) << 30;
constexpr std::size_t kMinMatch = 4;
// Long enough that looking one byte further is not worth it.
constexpr std::size_t kGoodMatch = 40;
// Literals without a match after which every second position is searched
// from, then every third after twice as many, and so on.
constexpr int kSkipShift = 6;

void append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t b[4];
    store32(b, v);
    out.insert(out.end(), b, b + 4);
}

void appendRawBlock(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t n)
{
    append32(out, kRawMagic);
    append32(out, static_cast<std::uint32_t>(n));
    out.insert(out.end(), data, data + n);
}

// ---- match finder -------------------------------------------------------------

// Hash chains kept as rings: each hash value remembers its last kMaxChain
// insertions, newest last. Walking a chain then reads one short row of
// positions whose candidates can all be fetched at once, where linked chains
// would wait for one cache miss per step; the candidates seen, their order
// and so the matches chosen are those of a linked chain with the same limits.
class MatchFinder {
public:
    // Candidates examined per position, newest first.
    static constexpr int kMaxChain = 24;
    // Candidates examined one byte further on, where only a match longer
    // than the one in hand is of use (lazy evaluation). That second walk
    // cost as much as the first on text; the newest half of the chain finds
    // nearly every longer match there.
    static constexpr int kLazyChain = 12;
    // Distances are bounded by maxDistance and by the 2^windowBits positions
    // a chain may span; small inputs take small tables.
    MatchFinder(int hashBits, int windowBits, std::size_t maxDistance)
        : hashBits_(hashBits)
        , maxDistance_(std::min(maxDistance, (std::size_t(1) << windowBits) - 1))
        , fill_(std::size_t(1) << hashBits)
        , rows_(new std::uint64_t[(std::size_t(1) << hashBits) * kMaxChain])
    {
    }

    // Finds matches in in[begin, end) and reports them through
    // sink(literals, literalCount, matchLength, distance); the final call
    // carries the trailing literals with matchLength 0.
    template <class Sink> void run(const std::uint8_t* in, std::size_t begin, std::size_t end, Sink&& sink)
    {
        std::fill(fill_.begin(), fill_.end(), Fill {});
        in_ = in;
        base_ = begin;
        end_ = end;
        std::size_t i = begin;
        std::size_t litStart = begin;
        std::size_t dPrev = 0;
        // Leave room for the 4-byte hash loads at the end.
        const std::size_t last = end - begin >= 8 ? end - 8 : begin;
        while (i < last) {
            Match m = find(i, dPrev);
            insert(i);
            if (m.length < kMinMatch) {
                // The longer a stretch goes without a match, the fewer of its
                // positions are searched from: incompressible data then costs
                // less per byte than text, and a match that starts between
                // two searches is still found whole by taking literals back
                // below. Every position is still indexed, so a later repeat
                // of the stretch is found.
                const std::size_t next = std::min(last, i + 1 + ((i - litStart) >> kSkipShift));
                for (std::size_t p = i + 1; p < next; ++p) insert(p);
                i = next;
                continue;
            }
            if (m.length < kGoodMatch && i + 1 < last) {
                const Match next = find(i + 1, dPrev, kLazyChain, m.length);
                if (next.length > m.length) {
                    insert(i + 1);
                    ++i;
                    m = next;
                }
            }
            // Take back literals that the match also covers.
            while (i > litStart && i - m.distance > base_ && in_[i - 1] == in_[i - 1 - m.distance]) {
                --i;
                ++m.length;
            }
            sink(in_ + litStart, i - litStart, m.length, m.distance);
            dPrev = m.distance;
            const std::size_t matchEnd = i + m.length;
            // Index the inside of the match; of a long one only its ends, which
            // keeps long runs fast.
            const std::size_t stop = std::min(matchEnd, last);
            if (m.length <= 32) {
                for (std::size_t p = i + 1; p < stop; ++p) insert(p);
            } else {
                for (std::size_t p = i + 1; p < std::min(i + 8, stop); ++p) insert(p);
                for (std::size_t p = std::max(i + 8, matchEnd > 8 ? matchEnd - 8 : 0); p < stop; ++p) insert(p);
            }
            i = matchEnd;
            litStart = i;
        }
        if (litStart < end) sink(in_ + litStart, end - litStart, 0, 0);
    }

private:
    struct Match {
        std::size_t length = 0;
        std::size_t distance = 0;
    };

    // A ring's state: the slot the next insertion takes and how many slots hold one.
    struct Fill {
        std::uint8_t next = 0;
        std::uint8_t count = 0;
    };

    static std::size_t minimumLength(std::size_t distance)
    {
        return kMinMatch + std::size_t(distance >= (1u << 12)) + std::size_t(distance >= (1u << 16));
    }

    std::uint32_t hash(std::uint32_t v) const { return (v * 2654435761u) >> (32 - hashBits_); }

    // Length of the match of a and b (a < b), whose first `known` bytes are equal.
    std::size_t extend(std::size_t a, std::size_t known, std::size_t b) const
    {
        std::size_t len = known;
        const std::size_t max = end_ - b;
        while (len + 8 <= max) {
            const std::uint64_t x = load64(in_ + a + len) ^ load64(in_ + b + len);
            if (x != 0) return len + static_cast<std::size_t>(std::countr_zero(x) >> 3);
            len += 8;
        }
        while (len < max && in_[a + len] == in_[b + len]) ++len;
        return len;
    }

    // The best match at i among the newest `chain` candidates; one no longer
    // than `floor` is not reported (length floor at most).
    Match find(std::size_t i, std::size_t dPrev, int chain = kMaxChain, std::size_t floor = 0) const
    {
        // Locals, so that the walk keeps them in registers.
        const std::uint8_t* const in = in_;
        const std::size_t base = base_;
        const std::size_t end = end_;
        const std::size_t maxDistance = maxDistance_;
        std::size_t bestLength = floor;
        std::size_t bestDistance = 0;
        const std::uint32_t cur = load32(in + i);
        // The previous distance codes cheaply; prefer it unless another
        // candidate is clearly longer.
        if (dPrev != 0 && i - base >= dPrev && load32(in + i - dPrev) == cur) {
            const std::size_t len = extend(i - dPrev, 0, i) + 1;
            if (len > bestLength) {
                bestLength = len;
                bestDistance = dPrev;
            }
        }
        const std::uint32_t h = hash(cur);
        const Fill fill = fill_[h];
        const std::uint64_t* const row = rows_.get() + std::size_t(h) * kMaxChain;
        // i is at least 8 bytes before the end (see run), so 8 bytes load at
        // both places.
        const std::uint64_t here = load64(in + i);
        // Positions are stored + 1 from the segment start; the oldest one
        // still within reach, as stored.
        const std::uint8_t* const stored = in + base - 1;
        const std::uint32_t reach = i - base >= maxDistance ? std::uint32_t(i - base - maxDistance + 1) : 0;
        std::uint32_t link = std::numeric_limits<std::uint32_t>::max();
        // Newest first. The walk ends at the first position out of reach, and
        // at a position indexed again (after literals were taken back into a
        // match), as an older position following a newer one would end a
        // linked chain; one unsigned comparison checks both.
        const std::uint64_t* p = row + fill.next;
        for (int n = std::min<int>(fill.count, chain); n > 0; --n) {
            if (p == row) p += kMaxChain;
            const std::uint64_t entry = *--p;
            const auto candidate = static_cast<std::uint32_t>(entry);
            if (candidate - reach >= link - reach) break;
            link = candidate;
            // Not even the 4 hashed bytes: known from the row, without a
            // trip to the input.
            if (static_cast<std::uint32_t>(entry >> 32) != cur) continue;
            const std::uint64_t diff = load64(stored + candidate) ^ here;
            std::size_t len;
            if (diff != 0) {
                len = static_cast<std::size_t>(std::countr_zero(diff) >> 3);
                if (len <= bestLength) continue;
            } else {
                // Only a candidate that matches one byte past the best so far
                // can beat it; checking that byte first saves most extensions.
                const std::uint8_t* c = stored + candidate;
                if (bestLength >= 8 && (i + bestLength >= end || c[bestLength] != in[i + bestLength])) continue;
                len = extend(std::size_t(c - in), 8, i);
                if (len <= bestLength) continue;
            }
            // A short match far back costs more bits than its literals.
            const std::size_t d = i - (base + candidate - 1);
            if (len >= minimumLength(d)) {
                bestLength = len;
                bestDistance = d;
                if (len >= kGoodMatch) break;
            }
        }
        if (bestDistance == dPrev && bestLength != 0) --bestLength;
        return {bestLength, bestDistance};
    }

    void insert(std::size_t i)
    {
        const std::uint32_t v = load32(in_ + i);
        const std::uint32_t h = hash(v);
        Fill& fill = fill_[h];
        rows_[std::size_t(h) * kMaxChain + fill.next] = (i - base_ + 1) | (std::uint64_t(v) << 32);
        fill.next = fill.next + 1 == kMaxChain ? 0 : std::uint8_t(fill.next + 1);
        if (fill.count < kMaxChain) ++fill.count;
    }

    int hashBits_;
    std::size_t maxDistance_;
    std::vector<Fill> fill_;
    // kMaxChain positions (+1, from the segment start, in the low half) per
    // hash value, each with the 4 bytes found there (in the high half); only
    // the slots a Fill counts are ever read.
    std::unique_ptr<std::uint64_t[]> rows_;
    const std::uint8_t* in_ = nullptr;
    std::size_t base_ = 0;
    std::size_t end_ = 0;
};

// ---- LZVN -------------------------------------------------------------------

class LzvnWriter {
public:
    explicit LzvnWriter(std::vector<std::uint8_t>& out)
        : out_(out)
    {
    }

    void add(const std::uint8_t* lit, std::size_t l, std::size_t m, std::size_t d)
    {
        // Literal opcodes take any count; the match opcodes carry up to 3.
        while (l > 3) {
            const std::size_t n = std::min<std::size_t>(l & ~std::size_t(3), 271);
            if (n < 16) {
                out_.push_back(static_cast<std::uint8_t>(0xe0 | n));
            } else {
                out_.push_back(0xe0);
                out_.push_back(static_cast<std::uint8_t>(n - 16));
            }
            out_.insert(out_.end(), lit, lit + n);
            lit += n;
            l -= n;
        }
        if (m == 0) {
            // Trailing literals: emit whatever is left as a literal run.
            if (l != 0) {
                out_.push_back(static_cast<std::uint8_t>(0xe0 | l));
                out_.insert(out_.end(), lit, lit + l);
            }
            return;
        }
        // Longest first match each form can carry with l literals.
        static constexpr std::size_t kMaxShortMatch[4] = {10, 8, 6, 4};
        std::size_t first;
        if (d == dPrev_ && l == 0) {
            first = 0; // the match opcodes below reuse the distance
        } else if (d == dPrev_) {
            first = std::min(m, kMaxShortMatch[l]);
            out_.push_back(static_cast<std::uint8_t>((l << 6) | ((first - 3) << 3) | 6));
        } else if (d < 1536) {
            first = std::min(m, kMaxShortMatch[l]);
            out_.push_back(static_cast<std::uint8_t>((l << 6) | ((first - 3) << 3) | (d >> 8)));
            out_.push_back(static_cast<std::uint8_t>(d));
        } else if (d < 16384) {
            first = std::min<std::size_t>(m, 34);
            const std::size_t mm = first - 3;
            out_.push_back(static_cast<std::uint8_t>(0xa0 | (l << 3) | (mm >> 2)));
            const std::size_t w = (d << 2) | (mm & 3);
            out_.push_back(static_cast<std::uint8_t>(w));
            out_.push_back(static_cast<std::uint8_t>(w >> 8));
        } else {
            first = std::min(m, kMaxShortMatch[l]);
            out_.push_back(static_cast<std::uint8_t>((l << 6) | ((first - 3) << 3) | 7));
            out_.push_back(static_cast<std::uint8_t>(d));
            out_.push_back(static_cast<std::uint8_t>(d >> 8));
        }
        out_.insert(out_.end(), lit, lit + l);
        dPrev_ = d;
        m -= first;
        while (m != 0) {
            const std::size_t n = std::min<std::size_t>(m, 271);
            if (n < 16) {
                out_.push_back(static_cast<std::uint8_t>(0xf0 | n));
            } else {
                out_.push_back(0xf0);
                out_.push_back(static_cast<std::uint8_t>(n - 16));
            }
            m -= n;
        }
    }

    void finish()
    {
        // End-of-stream opcode and seven bytes of padding.
        out_.push_back(0x06);
        out_.insert(out_.end(), 7, 0);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t dPrev_ = 0;
};

void encodeLzvnBlock(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out)
{
    std::vector<std::uint8_t> payload;
    payload.reserve(input.size() + input.size() / 8 + 16);
    LzvnWriter writer(payload);
    MatchFinder finder(12, 12, 65535);
    finder.run(input.data(), 0, input.size(),
        [&](const std::uint8_t* lit, std::size_t l, std::size_t m, std::size_t d) { writer.add(lit, l, m, d); });
    writer.finish();
    if (payload.size() + 12 >= input.size() + 8) {
        appendRawBlock(out, input.data(), input.size());
        return;
    }
    append32(out, kLzvnMagic);
    append32(out, static_cast<std::uint32_t>(input.size()));
    append32(out, static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// ---- FSE ----------------------------------------------------------------------

// Scales symbol counts to frequencies that fill nstates exactly, every used
// symbol keeping at least one state.
void normalize(const std::uint32_t* counts, int nsymbols, int nstates, std::uint16_t* freq)
{
    std::uint64_t total = 0;
    for (int s = 0; s < nsymbols; ++s) total += counts[s];
    std::fill(freq, freq + nsymbols, std::uint16_t(0));
    if (total == 0) {
        freq[0] = static_cast<std::uint16_t>(nstates);
        return;
    }
    int sum = 0;
    int maxSymbol = 0;
    for (int s = 0; s < nsymbols; ++s) {
        if (counts[s] == 0) continue;
        std::uint64_t f = (std::uint64_t(counts[s]) * std::uint64_t(nstates) + total / 2) / total;
        if (f == 0) f = 1;
        freq[s] = static_cast<std::uint16_t>(f);
        sum += static_cast<int>(f);
        if (freq[s] > freq[maxSymbol]) maxSymbol = s;
    }
    if (sum <= nstates) {
        freq[maxSymbol] = static_cast<std::uint16_t>(freq[maxSymbol] + (nstates - sum));
        return;
    }
    // Over-assigned: take states from the largest frequencies, a quarter of
    // each at most per pass.
    int excess = sum - nstates;
    while (excess > 0) {
        int big = 0;
        for (int s = 1; s < nsymbols; ++s) {
            if (freq[s] > freq[big]) big = s;
        }
        const int take = std::min(excess, std::max(1, (freq[big] - 1) / 4));
        freq[big] = static_cast<std::uint16_t>(freq[big] - take);
        excess -= take;
    }
}

struct EncoderEntry {
    std::int32_t s0 = 0; // states >= s0 emit k bits, the others k - 1
    std::int32_t k = 0;
    std::int32_t delta0 = 0;
    std::int32_t delta1 = 0;
};

// Inverse of the decoder's table: states of a symbol are consecutive, in
// symbol order.
void buildEncoderTable(const std::uint16_t* freq, int nsymbols, int nstates, EncoderEntry* table)
{
    int offset = 0;
    for (int s = 0; s < nsymbols; ++s) {
        const int f = freq[s];
        if (f == 0) continue;
        const int k = fseShift(f, nstates);
        table[s].s0 = (f << k) - nstates;
        table[s].k = k;
        table[s].delta0 = offset - f + (nstates >> k);
        table[s].delta1 = k > 0 ? offset - f + (nstates >> (k - 1)) : 0;
        offset += f;
    }
}

// Writes bits from the low end up; the decoder reads them back from the end.
class ForwardBits {
public:
    explicit ForwardBits(std::uint8_t* p)
        : begin_(p)
        , p_(p)
    {
        // The decoders refill 8 bytes at a time from the end towards the
        // start: zero padding keeps those reads inside the payload.
        std::memset(p_, 0, 8);
        p_ += 8;
    }

    void push(int n, std::uint32_t bits)
    {
        accum_ |= std::uint64_t(bits) << count_;
        count_ += n;
    }

    void flush()
    {
        store64(p_, accum_);
        const int bytes = count_ >> 3;
        p_ += bytes;
        accum_ = bytes == 8 ? 0 : accum_ >> (bytes * 8);
        count_ &= 7;
    }

    // Writes the last partial byte; returns the bit count the header stores
    // (minus the number of unused high bits of the last byte).
    int finish()
    {
        flush();
        if (count_ == 0) return 0;
        store64(p_, accum_);
        p_ += 1;
        return count_ - 8;
    }

    std::size_t size() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    std::uint8_t* begin_;
    std::uint8_t* p_;
    std::uint64_t accum_ = 0;
    int count_ = 0;
};

inline void fseEncode(std::uint32_t& state, const EncoderEntry& e, ForwardBits& out)
{
    const int s = static_cast<int>(state);
    const bool hi = s >= e.s0;
    const int nbits = hi ? e.k : e.k - 1;
    out.push(nbits, static_cast<std::uint32_t>(s) & ((1u << nbits) - 1));
    state = static_cast<std::uint32_t>((hi ? e.delta0 : e.delta1) + (s >> nbits));
}

constexpr std::array<std::uint8_t, kMaxLValue + 1> makeLSymbols()
{
    std::array<std::uint8_t, kMaxLValue + 1> t {};
    for (int s = 0; s < kLSymbols; ++s) {
        const int end = s + 1 < kLSymbols ? kLBaseValue[s + 1] : int(kMaxLValue) + 1;
        for (int v = kLBaseValue[s]; v < end; ++v) t[v] = static_cast<std::uint8_t>(s);
    }
    return t;
}

constexpr std::array<std::uint8_t, kMaxMValue + 1> makeMSymbols()
{
    std::array<std::uint8_t, kMaxMValue + 1> t {};
    for (int s = 0; s < kMSymbols; ++s) {
        const int end = s + 1 < kMSymbols ? kMBaseValue[s + 1] : int(kMaxMValue) + 1;
        for (int v = kMBaseValue[s]; v < end; ++v) t[v] = static_cast<std::uint8_t>(s);
    }
    return t;
}

constexpr std::array<std::uint8_t, kMaxLValue + 1> kLSymbolOf = makeLSymbols();
constexpr std::array<std::uint8_t, kMaxMValue + 1> kMSymbolOf = makeMSymbols();

// Distance symbols come in groups of four that share an extra-bit count and
// split one power-of-two span of d + 4 evenly: with d + 4 in [2^k, 2^(k+1)),
// the symbol is 4 (k - 2) plus the quarter of the span d falls in.
constexpr int dSymbolOf(std::uint32_t d)
{
    const std::uint32_t x = d + 4;
    const int k = std::bit_width(x) - 1;
    return 4 * (k - 2) + static_cast<int>((x - (1u << k)) >> (k - 2));
}

constexpr bool dSymbolsMatchTheTable()
{
    for (int s = 0; s < kDSymbols; ++s) {
        const auto last = s + 1 < kDSymbols ? std::uint32_t(kDBaseValue[s + 1] - 1) : kMaxDValue;
        if (dSymbolOf(std::uint32_t(kDBaseValue[s])) != s || dSymbolOf(last) != s) return false;
    }
    return true;
}
static_assert(dSymbolsMatchTheTable());

class BlockWriter {
public:
    BlockWriter(const std::uint8_t* input, std::size_t start, std::vector<std::uint8_t>& out)
        : input_(input)
        , blockStart_(start)
        , out_(out)
    {
        literals_.reserve(kLiteralsPerBlock + 4);
        lmds_.reserve(kMatchesPerBlock);
        literalPayload_.resize(8 + kLiteralsPerBlock * 10 / 8 + 16);
        lmdPayload_.resize(8 + kMatchesPerBlock * 54 / 8 + 16);
    }

    void add(const std::uint8_t* lit, std::size_t l, std::size_t m, std::size_t d)
    {
        while (l > kMaxLValue) {
            push(lit, kMaxLValue, 0, 0);
            lit += kMaxLValue;
            l -= kMaxLValue;
        }
        if (m == 0) {
            if (l != 0) push(lit, l, 0, 0);
            return;
        }
        std::size_t first = std::min<std::size_t>(m, kMaxMValue);
        push(lit, l, first, d);
        m -= first;
        while (m != 0) {
            const std::size_t n = std::min<std::size_t>(m, kMaxMValue);
            push(nullptr, 0, n, d);
            m -= n;
        }
    }

    void finish() { flush(); }

private:
    struct Lmd {
        std::uint32_t l;
        std::uint32_t m;
        std::uint32_t d; // 0: no match
    };

    void push(const std::uint8_t* lit, std::size_t l, std::size_t m, std::size_t d)
    {
        if (lmds_.size() == kMatchesPerBlock || literals_.size() + l > kLiteralsPerBlock) flush();
        literals_.insert(literals_.end(), lit, lit + l);
        lmds_.push_back({static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(m), static_cast<std::uint32_t>(d)});
        rawBytes_ += l + m;
    }

    void flush()
    {
        if (rawBytes_ == 0) return;
        const std::size_t before = out_.size();
        encodeBlock();
        if (out_.size() - before >= rawBytes_ + 8) {
            out_.resize(before);
            appendRawBlock(out_, input_ + blockStart_, rawBytes_);
        }
        blockStart_ += rawBytes_;
        rawBytes_ = 0;
        literals_.clear();
        lmds_.clear();
    }

    void encodeBlock()
    {
        // The decoders read literals four at a time.
        const std::size_t literalCount = literals_.size();
        while (literals_.size() % 4 != 0) literals_.push_back(0);

        // Distances: 0 repeats the previous one of this block. A match-free
        // entry carries a distance too, which decoders check; 1 is always
        // valid there since the entry has at least one literal.
        std::uint32_t dPrev = 0;
        std::vector<std::uint32_t>& dCodes = dCodes_;
        dCodes.resize(lmds_.size());
        for (std::size_t k = 0; k < lmds_.size(); ++k) {
            const Lmd& e = lmds_[k];
            if (e.m == 0) {
                if (dPrev != 0) {
                    dCodes[k] = 0;
                } else {
                    dCodes[k] = 1;
                    dPrev = 1;
                }
            } else if (e.d == dPrev) {
                dCodes[k] = 0;
            } else {
                dCodes[k] = e.d;
                dPrev = e.d;
            }
        }

        std::uint32_t literalCounts[kLiteralSymbols] = {};
        std::uint32_t lCounts[kLSymbols] = {};
        std::uint32_t mCounts[kMSymbols] = {};
        std::uint32_t dCounts[kDSymbols] = {};
        for (std::uint8_t c : literals_) ++literalCounts[c];
        for (std::size_t k = 0; k < lmds_.size(); ++k) {
            ++lCounts[kLSymbolOf[lmds_[k].l]];
            ++mCounts[kMSymbolOf[lmds_[k].m]];
            ++dCounts[dSymbolOf(dCodes[k])];
        }
        std::uint16_t freq[kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols];
        std::uint16_t* lFreq = freq;
        std::uint16_t* mFreq = freq + kLSymbols;
        std::uint16_t* dFreq = mFreq + kMSymbols;
        std::uint16_t* literalFreq = dFreq + kDSymbols;
        normalize(lCounts, kLSymbols, kLStates, lFreq);
        normalize(mCounts, kMSymbols, kMStates, mFreq);
        normalize(dCounts, kDSymbols, kDStates, dFreq);
        normalize(literalCounts, kLiteralSymbols, kLiteralStates, literalFreq);

        EncoderEntry literalTable[kLiteralSymbols];
        EncoderEntry lTable[kLSymbols];
        EncoderEntry mTable[kMSymbols];
        EncoderEntry dTable[kDSymbols];
        buildEncoderTable(literalFreq, kLiteralSymbols, kLiteralStates, literalTable);
        buildEncoderTable(lFreq, kLSymbols, kLStates, lTable);
        buildEncoderTable(mFreq, kMSymbols, kMStates, mTable);
        buildEncoderTable(dFreq, kDSymbols, kDStates, dTable);

        // Literals, last first, four interleaved states.
        ForwardBits lits(literalPayload_.data());
        std::uint32_t ls[4] = {0, 0, 0, 0};
        for (std::size_t i = literals_.size(); i > 0; i -= 4) {
            fseEncode(ls[3], literalTable[literals_[i - 1]], lits);
            fseEncode(ls[2], literalTable[literals_[i - 2]], lits);
            fseEncode(ls[1], literalTable[literals_[i - 3]], lits);
            fseEncode(ls[0], literalTable[literals_[i - 4]], lits);
            lits.flush();
        }
        const int literalBits = lits.finish();

        // L, M, D triples, last first; in each, D then M then L, and each
        // value's extra bits below its state bits.
        ForwardBits lmd(lmdPayload_.data());
        std::uint32_t lState = 0, mState = 0, dState = 0;
        for (std::size_t k = lmds_.size(); k > 0; --k) {
            const Lmd& e = lmds_[k - 1];
            const std::uint32_t dv = dCodes[k - 1];
            const int ds = dSymbolOf(dv);
            lmd.push(kDExtraBits[ds], dv - static_cast<std::uint32_t>(kDBaseValue[ds]));
            fseEncode(dState, dTable[ds], lmd);
            const int ms = kMSymbolOf[e.m];
            lmd.push(kMExtraBits[ms], e.m - static_cast<std::uint32_t>(kMBaseValue[ms]));
            fseEncode(mState, mTable[ms], lmd);
            const int lsym = kLSymbolOf[e.l];
            lmd.push(kLExtraBits[lsym], e.l - static_cast<std::uint32_t>(kLBaseValue[lsym]));
            fseEncode(lState, lTable[lsym], lmd);
            lmd.flush();
        }
        const int lmdBits = lmd.finish();

        // Frequency tables, prefix-coded from the low bits up.
        std::vector<std::uint8_t> tables;
        std::uint32_t accum = 0;
        int accumBits = 0;
        for (std::uint16_t f : freq) {
            int nbits = 0;
            const std::uint32_t code = encodeFreqValue(f, nbits);
            accum |= code << accumBits;
            accumBits += nbits;
            while (accumBits >= 8) {
                tables.push_back(static_cast<std::uint8_t>(accum));
                accum >>= 8;
                accumBits -= 8;
            }
        }
        if (accumBits > 0) tables.push_back(static_cast<std::uint8_t>(accum));

        const std::uint64_t headerSize = kV2FixedHeaderSize + tables.size();
        const std::uint64_t v0 = std::uint64_t(literals_.size()) | (std::uint64_t(lits.size()) << 20)
            | (std::uint64_t(lmds_.size()) << 40) | (std::uint64_t(literalBits + 7) << 60);
        const std::uint64_t v1 = std::uint64_t(ls[0]) | (std::uint64_t(ls[1]) << 10) | (std::uint64_t(ls[2]) << 20)
            | (std::uint64_t(ls[3]) << 30) | (std::uint64_t(lmd.size()) << 40) | (std::uint64_t(lmdBits + 7) << 60);
        const std::uint64_t v2 = headerSize | (std::uint64_t(lState) << 32) | (std::uint64_t(mState) << 42)
            | (std::uint64_t(dState) << 52);
        std::uint8_t header[kV2FixedHeaderSize];
        store32(header, kV2Magic);
        store32(header + 4, static_cast<std::uint32_t>(rawBytes_));
        store64(header + 8, v0);
        store64(header + 16, v1);
        store64(header + 24, v2);
        out_.insert(out_.end(), header, header + kV2FixedHeaderSize);
        out_.insert(out_.end(), tables.begin(), tables.end());
        out_.insert(
            out_.end(), literalPayload_.begin(), literalPayload_.begin() + static_cast<std::ptrdiff_t>(lits.size()));
        out_.insert(out_.end(), lmdPayload_.begin(), lmdPayload_.begin() + static_cast<std::ptrdiff_t>(lmd.size()));
        literals_.resize(literalCount);
    }

    const std::uint8_t* input_;
    std::size_t blockStart_;
    std::vector<std::uint8_t>& out_;
    std::vector<std::uint8_t> literals_;
    std::vector<Lmd> lmds_;
    std::vector<std::uint32_t> dCodes_;
    std::vector<std::uint8_t> literalPayload_;
    std::vector<std::uint8_t> lmdPayload_;
    std::size_t rawBytes_ = 0;
};

} // namespace

struct StreamEncoder::Tables {
    // 2^15 rows of kMaxChain hold the window's 2^18 positions several
    // times over; a larger table only costs cache misses.
    MatchFinder finder {15, 18, kMaxDValue};
};

StreamEncoder::StreamEncoder() = default;
StreamEncoder::~StreamEncoder() = default;

void StreamEncoder::encodeBlocks(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out)
{
    if (input.size() < kLzvnThreshold) {
        if (!input.empty()) encodeLzvnBlock(input, out);
        return;
    }
    if (!tables_) tables_ = std::make_unique<Tables>();
    for (std::size_t begin = 0; begin < input.size(); begin += kSegmentSize) {
        const std::size_t end = std::min(input.size(), begin + kSegmentSize);
        BlockWriter writer(input.data(), begin, out);
        tables_->finder.run(input.data(), begin, end,
            [&](const std::uint8_t* lit, std::size_t l, std::size_t m, std::size_t d) { writer.add(lit, l, m, d); });
        writer.finish();
    }
}

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input)
{
    std::vector<std::uint8_t> out;
    if (input.size() >= kLzvnThreshold) out.reserve(input.size() / 4 + 64);
    StreamEncoder().encodeBlocks(input, out);
    append32(out, kEndOfStreamMagic);
    return out;
}

} // namespace ferno::lzfse
