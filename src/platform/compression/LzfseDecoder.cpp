// Decoding of LZFSE streams. Every size in a block header is checked against
// the input that is actually there and against the caller's output limit
// before anything is allocated or copied; matches may reach back into the
// output of earlier blocks, as the format allows, but never before its start.

#include "base/AllocationFaults.h"
#include "platform/compression/Lzfse.h"
#include "platform/compression/LzfseFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <sys/mman.h>

namespace ferno::lzfse {
namespace {

using namespace detail;
using Kind = LzfseError::Kind;

// Room past the end of every block in the output buffer and past the
// literals, so that copies may move whole 16-byte chunks.
constexpr std::size_t kSlack = 64;

[[noreturn]] void fail(Kind kind, const std::string& message)
{
    throw LzfseError(kind, "LZFSE: " + message);
}

[[noreturn]] void noRoom(std::size_t bytes)
{
    fail(Kind::outOfMemory, "the stream's " + std::to_string(bytes) + " bytes do not fit in this computer's memory");
}

[[noreturn]] void corrupt(const std::string& message)
{
    fail(Kind::corrupt, message);
}
[[noreturn]] void truncated(const std::string& message)
{
    fail(Kind::truncated, message);
}

// The output, in space taken once for the whole stream's checked claim:
// nothing moves or is copied while it fills. Fixed space (see DecodedBytes)
// is usable as it is. A vector has its capacity reserved up front, but its
// bytes must be made elements before they are written: that happens in steps
// of kCommitStep just ahead of the decoder, so each step is still in the
// cache when the decoder overwrites it and a stream that stops decoding early
// has touched only the memory it reached. Either way kSlack spare bytes stay
// writable past the end of what has been decoded.
class Output {
public:
    // A vector whose capacity holds total + kSlack bytes. Bytes it already
    // holds are overwritten, not cleared first.
    Output(std::vector<std::uint8_t>& buffer, std::size_t total)
        : vector_(&buffer)
        , data_(buffer.data())
        , capacity_(total + kSlack)
        , committed_(buffer.size())
    {
    }

    // Space of total + kSlack bytes.
    Output(std::uint8_t* space, std::size_t total)
        : data_(space)
        , capacity_(total + kSlack)
        , committed_(capacity_)
    {
    }

    // Bytes before `end` may be written; returns how many may be.
    std::size_t commit(std::size_t end)
    {
        if (end > committed_) grow(end);
        return committed_;
    }
    std::size_t committed() const { return committed_; }

    // Appends n bytes (the caller has checked they fit the claim).
    void append(const std::uint8_t* bytes, std::size_t n)
    {
        if (vector_) {
            // Copied straight in as new elements, never cleared first.
            vector_->resize(size_);
            vector_->insert(vector_->end(), bytes, bytes + n);
            committed_ = vector_->size();
        } else if (n != 0) {
            std::memcpy(data_ + size_, bytes, n);
        }
        size_ += n;
    }

    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    void setSize(std::size_t n) { size_ = n; }
    void finish()
    {
        if (vector_) vector_->resize(size_);
    }

private:
    static constexpr std::size_t kCommitStep = std::size_t(128) << 10;

    [[gnu::noinline]] void grow(std::size_t end)
    {
        // Fixed space has room for every block the headers claimed.
        if (!vector_ || end > capacity_) corrupt("block produces more bytes than the stream claims");
        // Within the reserved capacity: the bytes never move.
        committed_ = std::min(capacity_, std::max(end, committed_ + kCommitStep));
        vector_->resize(committed_);
    }

    std::vector<std::uint8_t>* vector_ = nullptr;
    std::uint8_t* data_;
    std::size_t capacity_;
    std::size_t committed_;
    std::size_t size_ = 0;
};

// Copies n literal bytes; both buffers have at least 16 spare bytes. Most
// runs are short: the first chunk is copied without a loop test.
inline void copyLiterals(std::uint8_t* dst, const std::uint8_t* src, std::size_t n)
{
    std::memcpy(dst, src, 16);
    for (std::size_t j = 16; j < n; j += 16) std::memcpy(dst + j, src + j, 16);
}

// Copies a match of n bytes from distance d (1 <= d <= bytes before dst); the
// output has at least 32 spare bytes past dst + n.
inline void copyMatch(std::uint8_t* dst, std::size_t d, std::size_t n)
{
    const std::uint8_t* src = dst - d;
    if (d >= 16) {
        // Most matches are short: two chunks without a loop test first.
        std::memcpy(dst, src, 16);
        std::memcpy(dst + 16, src + 16, 16);
        for (std::size_t j = 32; j < n; j += 16) std::memcpy(dst + j, src + j, 16);
        return;
    }
    // Short distances repeat a pattern. Copy byte by byte until the repeated
    // region is long enough to copy from a multiple of d that is >= 16 away.
    const std::size_t far = d * ((16 + d - 1) / d);
    const std::size_t head = std::min(n, far - d);
    for (std::size_t j = 0; j < head; ++j) dst[j] = src[j];
    // dst + head - far is src: the copy starts d bytes back, never earlier.
    for (std::size_t j = head; j < n; j += 16) std::memcpy(dst + j, src + (j - head), 16);
}

// ---- LZVN -----------------------------------------------------------------

void decodeLzvn(const std::uint8_t* src, std::size_t n, Output& out, std::size_t blockEnd)
{
    out.commit(blockEnd + kSlack);
    std::uint8_t* base = out.data();
    std::size_t pos = out.size();
    std::size_t i = 0;
    std::size_t dPrev = 0;
    for (;;) {
        if (i >= n) {
            // A payload cut short of its end marker still counts if it
            // produced every byte it claims.
            if (pos == blockEnd) break;
            truncated("LZVN block ends early");
        }
        const std::uint8_t op = src[i];
        std::size_t literals = 0;
        std::size_t match = 0;
        std::size_t d = dPrev;
        if (op >= 0xf0) { // match at the previous distance
            if (op == 0xf0) {
                if (n - i < 2) truncated("LZVN block ends inside an opcode");
                match = std::size_t(src[i + 1]) + 16;
                i += 2;
            } else {
                match = op & 0x0f;
                i += 1;
            }
        } else if (op >= 0xe0) { // literals only
            if (op == 0xe0) {
                if (n - i < 2) truncated("LZVN block ends inside an opcode");
                literals = std::size_t(src[i + 1]) + 16;
                i += 2;
            } else {
                literals = op & 0x0f;
                i += 1;
            }
        } else if (op >= 0xd0 || (op >= 0x70 && op < 0x80)) {
            corrupt("undefined LZVN opcode");
        } else if (op >= 0xa0 && op < 0xc0) { // medium distance: 101LLMMM DDDDDDMM DDDDDDDD
            if (n - i < 3) truncated("LZVN block ends inside an opcode");
            const std::size_t w = std::size_t(src[i + 1]) | (std::size_t(src[i + 2]) << 8);
            literals = (op >> 3) & 3;
            match = ((std::size_t(op & 7) << 2) | (w & 3)) + 3;
            d = w >> 2;
            i += 3;
        } else { // LLMMMxxx: small, large or previous distance
            literals = op >> 6;
            match = ((op >> 3) & 7) + 3;
            const int low = op & 7;
            if (low == 6) {
                if (literals == 0) {
                    if (op == 0x06) break; // end of stream
                    if (op == 0x0e || op == 0x16) { // no-op
                        i += 1;
                        continue;
                    }
                    corrupt("undefined LZVN opcode");
                }
                i += 1;
            } else if (low == 7) {
                if (n - i < 3) truncated("LZVN block ends inside an opcode");
                d = std::size_t(src[i + 1]) | (std::size_t(src[i + 2]) << 8);
                i += 3;
            } else {
                if (n - i < 2) truncated("LZVN block ends inside an opcode");
                d = (std::size_t(low) << 8) | src[i + 1];
                i += 2;
            }
        }
        if (literals != 0) {
            if (literals > n - i) truncated("LZVN literals run past the block");
            if (literals > blockEnd - pos) corrupt("LZVN block produces more bytes than it claims");
            std::memcpy(base + pos, src + i, literals);
            i += literals;
            pos += literals;
        }
        if (match != 0) {
            if (d == 0 || d > pos) corrupt("LZVN match distance points before the start of the output");
            if (match > blockEnd - pos) corrupt("LZVN block produces more bytes than it claims");
            copyMatch(base + pos, d, match);
            pos += match;
        }
        dPrev = d;
    }
    if (pos != blockEnd) corrupt("LZVN block produces fewer bytes than it claims");
    out.setSize(pos);
}

// ---- FSE --------------------------------------------------------------------

struct LiteralEntry {
    std::int16_t delta;
    std::uint8_t bits;
    std::uint8_t symbol;
};

struct ValueEntry {
    std::uint8_t totalBits;
    std::uint8_t valueBits;
    std::int16_t delta;
    std::int32_t base;
};

// Checks that the normalized frequencies fill the table exactly. A table of
// a stream that carries no symbols may be all zero.
void checkFrequencies(const std::uint16_t* freq, int nsymbols, int nstates, bool used, const char* name)
{
    int sum = 0;
    for (int i = 0; i < nsymbols; ++i) sum += freq[i];
    if (sum == nstates || (sum == 0 && !used)) return;
    corrupt(std::string("the ") + name + " frequency table does not add up");
}

// States of one symbol are consecutive: symbol 0 takes the first freq[0]
// states, and so on.
template <class Fill> void buildTable(const std::uint16_t* freq, int nsymbols, int nstates, Fill fill)
{
    int state = 0;
    for (int s = 0; s < nsymbols; ++s) {
        const int f = freq[s];
        if (f == 0) continue;
        const int k = fseShift(f, nstates);
        const int j0 = ((2 * nstates) >> k) - f;
        for (int j = 0; j < f; ++j, ++state) {
            if (j < j0)
                fill(state, s, k, ((f + j) << k) - nstates);
            else
                fill(state, s, k - 1, (j - j0) << (k - 1));
        }
    }
}

void buildLiteralTable(const std::uint16_t* freq, LiteralEntry* table)
{
    buildTable(freq, kLiteralSymbols, kLiteralStates, [&](int state, int s, int bits, int delta) {
        table[state]
            = {static_cast<std::int16_t>(delta), static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(s)};
    });
}

void buildValueTable(const std::uint16_t* freq, int nsymbols, int nstates, const std::uint8_t* extraBits,
    const std::int32_t* baseValue, ValueEntry* table)
{
    buildTable(freq, nsymbols, nstates, [&](int state, int s, int bits, int delta) {
        table[state] = {static_cast<std::uint8_t>(bits + extraBits[s]), extraBits[s], static_cast<std::int16_t>(delta),
            baseValue[s]};
    });
}

// Reads an FSE bit stream from its end towards its start: the encoder wrote
// the last symbol's bits first.
class BackwardBits {
public:
    // bits is the (non-positive) count that the last byte's unused high bits
    // take away.
    BackwardBits(const std::uint8_t* begin, std::size_t size, int bits)
        : begin_(begin)
        , pos_(size)
    {
        if (bits < -7 || bits > 0) corrupt("bad bit count in block header");
        refill();
        if (count_ < -bits) truncated("FSE stream is empty");
        count_ += bits;
        if (count_ < 64 && (accum_ >> count_) != 0) corrupt("FSE stream has stray bits in its padding");
    }

    void refill()
    {
        if (pos_ >= 8) {
            // Branch-free: takes 0 to 7 whole bytes so that 56 to 63 bits
            // are held. The double shift keeps a count of 0 well defined.
            const int bytes = (63 - count_) >> 3;
            const int nbits = bytes * 8;
            pos_ -= static_cast<std::size_t>(bytes);
            const std::uint64_t incoming = load64(begin_ + pos_ + static_cast<std::size_t>(bytes) - 8);
            accum_ = (accum_ << nbits) | ((incoming >> 1) >> (63 - nbits));
            count_ += nbits;
            return;
        }
        while (count_ <= 55 && pos_ > 0) {
            accum_ = (accum_ << 8) | begin_[--pos_];
            count_ += 8;
        }
    }

    // Bits left to read after the last refill.
    int available() const { return count_; }

    // Reads n bits; fails softly (see bad()) past the start of the stream.
    std::uint32_t pull(int n)
    {
        if (n > count_) {
            bad_ = true;
            return 0;
        }
        return pullFast(n);
    }

    // Reads n bits known to be available.
    std::uint32_t pullFast(int n)
    {
        count_ -= n;
        return static_cast<std::uint32_t>((accum_ >> count_) & ((std::uint64_t(1) << n) - 1));
    }

    bool bad() const { return bad_; }

private:
    const std::uint8_t* begin_;
    std::size_t pos_;
    std::uint64_t accum_ = 0;
    int count_ = 0;
    bool bad_ = false;
};

template <bool checked>
inline std::uint8_t decodeLiteral(const LiteralEntry* table, std::uint32_t& state, BackwardBits& in)
{
    const LiteralEntry e = table[state];
    const std::uint32_t bits = checked ? in.pull(e.bits) : in.pullFast(e.bits);
    state = static_cast<std::uint32_t>(e.delta + static_cast<std::int32_t>(bits));
    return e.symbol;
}

template <bool checked>
inline std::uint32_t decodeValue(const ValueEntry* table, std::uint32_t& state, BackwardBits& in)
{
    const ValueEntry e = table[state];
    const std::uint32_t chunk = checked ? in.pull(e.totalBits) : in.pullFast(e.totalBits);
    state = static_cast<std::uint32_t>(e.delta + static_cast<std::int32_t>(chunk >> e.valueBits));
    return static_cast<std::uint32_t>(e.base) + (chunk & ((1u << e.valueBits) - 1));
}

// The contents of a compressed block header, the same for both versions.
struct CompressedHeader {
    std::uint32_t rawBytes = 0;
    std::uint32_t literals = 0;
    std::uint32_t matches = 0;
    std::uint32_t literalPayloadBytes = 0;
    std::uint32_t lmdPayloadBytes = 0;
    std::int32_t literalBits = 0;
    std::uint32_t literalState[4] = {};
    std::int32_t lmdBits = 0;
    std::uint32_t lState = 0;
    std::uint32_t mState = 0;
    std::uint32_t dState = 0;
    // L, M, D and literal frequencies, in that order.
    std::uint16_t freq[kLSymbols + kMSymbols + kDSymbols + kLiteralSymbols] = {};

    const std::uint16_t* lFreq() const { return freq; }
    const std::uint16_t* mFreq() const { return freq + kLSymbols; }
    const std::uint16_t* dFreq() const { return freq + kLSymbols + kMSymbols; }
    const std::uint16_t* literalFreq() const { return freq + kLSymbols + kMSymbols + kDSymbols; }
};

std::uint32_t field(std::uint64_t v, int offset, int bits)
{
    return static_cast<std::uint32_t>((v >> offset) & ((std::uint64_t(1) << bits) - 1));
}

// Reads a "bvx1" header (stored tables); returns its size.
std::size_t readV1Header(const std::uint8_t* p, std::size_t available, CompressedHeader& h)
{
    if (available < kV1HeaderSize) truncated("block header is cut off");
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8)); };
    h.rawBytes = load32(p + 4);
    const std::uint32_t payloadBytes = load32(p + 8);
    h.literals = load32(p + 12);
    h.matches = load32(p + 16);
    h.literalPayloadBytes = load32(p + 20);
    h.lmdPayloadBytes = load32(p + 24);
    h.literalBits = static_cast<std::int32_t>(load32(p + 28));
    for (int i = 0; i < 4; ++i) h.literalState[i] = u16(32 + 2 * static_cast<std::size_t>(i));
    h.lmdBits = static_cast<std::int32_t>(load32(p + 40));
    h.lState = u16(44);
    h.mState = u16(46);
    h.dState = u16(48);
    for (std::size_t i = 0; i < std::size(h.freq); ++i) h.freq[i] = u16(50 + 2 * i);
    if (std::uint64_t(h.literalPayloadBytes) + h.lmdPayloadBytes != payloadBytes) {
        corrupt("block payload sizes do not match");
    }
    return kV1HeaderSize;
}

// Reads a "bvx2" header (packed fields and prefix-coded tables); returns its size.
std::size_t readV2Header(const std::uint8_t* p, std::size_t available, CompressedHeader& h)
{
    if (available < kV2FixedHeaderSize) truncated("block header is cut off");
    h.rawBytes = load32(p + 4);
    const std::uint64_t v0 = load64(p + 8);
    const std::uint64_t v1 = load64(p + 16);
    const std::uint64_t v2 = load64(p + 24);
    h.literals = field(v0, 0, 20);
    h.literalPayloadBytes = field(v0, 20, 20);
    h.matches = field(v0, 40, 20);
    h.literalBits = static_cast<std::int32_t>(field(v0, 60, 3)) - 7;
    for (int i = 0; i < 4; ++i) h.literalState[i] = field(v1, 10 * i, 10);
    h.lmdPayloadBytes = field(v1, 40, 20);
    h.lmdBits = static_cast<std::int32_t>(field(v1, 60, 3)) - 7;
    const std::uint32_t headerSize = field(v2, 0, 32);
    h.lState = field(v2, 32, 10);
    h.mState = field(v2, 42, 10);
    h.dState = field(v2, 52, 10);
    if (headerSize < kV2FixedHeaderSize) corrupt("block header size is too small");
    if (headerSize > available) truncated("block header is cut off");

    // Frequency tables; a header without them leaves them all zero.
    const std::uint8_t* src = p + kV2FixedHeaderSize;
    const std::uint8_t* end = p + headerSize;
    if (src == end) return headerSize;
    std::uint32_t accum = 0;
    int accumBits = 0;
    for (auto& f : h.freq) {
        while (src < end && accumBits + 8 <= 32) {
            accum |= std::uint32_t(*src++) << accumBits;
            accumBits += 8;
        }
        int nbits = 0;
        f = static_cast<std::uint16_t>(decodeFreqValue(accum, nbits));
        if (nbits > accumBits) corrupt("frequency tables are cut off");
        accum >>= nbits;
        accumBits -= nbits;
    }
    if (accumBits >= 8 || src != end) corrupt("frequency tables do not fill the header");
    return headerSize;
}

class CompressedBlockDecoder {
public:
    void decode(const CompressedHeader& h, const std::uint8_t* payload, Output& out)
    {
        if (h.literalState[0] >= kLiteralStates || h.literalState[1] >= kLiteralStates
            || h.literalState[2] >= kLiteralStates || h.literalState[3] >= kLiteralStates || h.lState >= kLStates
            || h.mState >= kMStates || h.dState >= kDStates) {
            corrupt("initial FSE state out of range");
        }
        checkFrequencies(h.literalFreq(), kLiteralSymbols, kLiteralStates, h.literals != 0, "literal");
        checkFrequencies(h.lFreq(), kLSymbols, kLStates, h.matches != 0, "L");
        checkFrequencies(h.mFreq(), kMSymbols, kMStates, h.matches != 0, "M");
        checkFrequencies(h.dFreq(), kDSymbols, kDStates, h.matches != 0, "D");

        decodeLiterals(h, payload);
        decodeMatches(h, payload + h.literalPayloadBytes, out);
    }

private:
    void decodeLiterals(const CompressedHeader& h, const std::uint8_t* payload)
    {
        const std::size_t groups = (std::size_t(h.literals) + 3) / 4;
        literals_.resize(groups * 4 + kSlack);
        literalCount_ = h.literals;
        if (h.literals == 0) return;
        buildLiteralTable(h.literalFreq(), literalTable_);
        BackwardBits in(payload, h.literalPayloadBytes, h.literalBits);
        std::uint32_t s0 = h.literalState[0], s1 = h.literalState[1], s2 = h.literalState[2], s3 = h.literalState[3];
        std::uint8_t* lit = literals_.data();
        for (std::size_t g = 0; g < groups; ++g, lit += 4) {
            in.refill();
            // Four literals take at most 40 bits; near the start of the
            // stream every read is checked.
            if (in.available() >= 40) {
                lit[0] = decodeLiteral<false>(literalTable_, s0, in);
                lit[1] = decodeLiteral<false>(literalTable_, s1, in);
                lit[2] = decodeLiteral<false>(literalTable_, s2, in);
                lit[3] = decodeLiteral<false>(literalTable_, s3, in);
            } else {
                lit[0] = decodeLiteral<true>(literalTable_, s0, in);
                lit[1] = decodeLiteral<true>(literalTable_, s1, in);
                lit[2] = decodeLiteral<true>(literalTable_, s2, in);
                lit[3] = decodeLiteral<true>(literalTable_, s3, in);
                if (in.bad()) corrupt("literal stream is cut off");
            }
        }
        if (in.bad()) corrupt("literal stream is cut off");
    }

    void decodeMatches(const CompressedHeader& h, const std::uint8_t* payload, Output& out)
    {
        std::uint8_t* base = out.data();
        std::size_t pos = out.size();
        const std::size_t blockEnd = pos + h.rawBytes;
        if (h.matches != 0) {
            buildValueTable(h.lFreq(), kLSymbols, kLStates, kLExtraBits.data(), kLBaseValue.data(), lTable_);
            buildValueTable(h.mFreq(), kMSymbols, kMStates, kMExtraBits.data(), kMBaseValue.data(), mTable_);
            buildValueTable(h.dFreq(), kDSymbols, kDStates, kDExtraBits.data(), kDBaseValue.data(), dTable_);
            BackwardBits in(payload, h.lmdPayloadBytes, h.lmdBits);
            std::uint32_t ls = h.lState, ms = h.mState, ds = h.dState;
            const std::uint8_t* lit = literals_.data();
            std::size_t litLeft = literalCount_;
            std::size_t committed = out.committed();
            std::size_t d = 0;
            for (std::uint32_t k = 0; k < h.matches; ++k) {
                in.refill();
                // One triple takes at most 54 bits.
                std::size_t l, m, newD;
                if (in.available() >= 54) {
                    l = decodeValue<false>(lTable_, ls, in);
                    m = decodeValue<false>(mTable_, ms, in);
                    newD = decodeValue<false>(dTable_, ds, in);
                } else {
                    l = decodeValue<true>(lTable_, ls, in);
                    m = decodeValue<true>(mTable_, ms, in);
                    newD = decodeValue<true>(dTable_, ds, in);
                    if (in.bad()) corrupt("match stream is cut off");
                }
                if (newD != 0) d = newD;
                if (l > litLeft) corrupt("matches use more literals than the block holds");
                if (l + m > blockEnd - pos) corrupt("block produces more bytes than it claims");
                if (pos + l + m + kSlack > committed) committed = out.commit(pos + l + m + kSlack);
                copyLiterals(base + pos, lit, l);
                lit += l;
                litLeft -= l;
                pos += l;
                if (m != 0) {
                    if (d == 0 || d > pos) corrupt("match distance points before the start of the output");
                    copyMatch(base + pos, d, m);
                    pos += m;
                }
            }
        }
        if (pos != blockEnd) corrupt("block produces fewer bytes than it claims");
        out.setSize(pos);
    }

    std::vector<std::uint8_t> literals_;
    std::size_t literalCount_ = 0;
    LiteralEntry literalTable_[kLiteralStates];
    ValueEntry lTable_[kLStates];
    ValueEntry mTable_[kMStates];
    ValueEntry dTable_[kDStates];
};

// The most a compressed block can produce: its literals and its matches.
// A match of up to 15 bytes may cost no payload bits at all (a single-symbol
// table); each byte beyond that takes extra bits, at best 2344 bytes for 11
// bits (symbol 19), so the match payload's size bounds the rest.
std::uint64_t maxCompressedBlockOutput(const CompressedHeader& h)
{
    const std::uint64_t freeMatchBytes = std::uint64_t(h.matches) * 15;
    const std::uint64_t payloadBits = std::uint64_t(h.lmdPayloadBytes) * 8;
    const std::uint64_t paidMatchBytes = (payloadBits * (kMaxMValue - 15) + 10) / 11;
    return std::uint64_t(h.literals) + std::min(freeMatchBytes + paidMatchBytes, std::uint64_t(h.matches) * kMaxMValue);
}

void checkAllowance(std::uint64_t rawBytes, std::size_t allowance, std::size_t limit)
{
    if (rawBytes > allowance) {
        fail(Kind::outputTooLarge, "the stream holds more than the allowed " + std::to_string(limit) + " bytes");
    }
}

// One block as its header describes it.
struct Block {
    std::uint32_t magic = 0;
    std::size_t headerSize = 0;
    std::size_t payloadBytes = 0;
    std::uint32_t rawBytes = 0;
    CompressedHeader fse; // for "bvx1" and "bvx2"
};

// Reads the header of the block at p and checks that its payload is there,
// that its output fits the allowance and that it could produce the bytes it
// claims.
void readBlock(const std::uint8_t* p, std::size_t left, std::size_t allowance, std::size_t limit, Block& b)
{
    if (left < 4) truncated("stream ends without its end marker");
    b.magic = load32(p);
    switch (b.magic) {
    case kEndOfStreamMagic:
        b.headerSize = 4;
        b.payloadBytes = 0;
        b.rawBytes = 0;
        return;
    case kRawMagic:
        if (left < 8) truncated("block header is cut off");
        b.headerSize = 8;
        b.rawBytes = load32(p + 4);
        b.payloadBytes = b.rawBytes;
        break;
    case kLzvnMagic:
        if (left < 12) truncated("block header is cut off");
        b.headerSize = 12;
        b.rawBytes = load32(p + 4);
        b.payloadBytes = load32(p + 8);
        checkAllowance(b.rawBytes, allowance, limit);
        // No opcode yields more than 136 bytes per payload byte.
        if (b.rawBytes > std::uint64_t(b.payloadBytes) * 136) corrupt("LZVN block claims more bytes than it can hold");
        break;
    case kV1Magic:
    case kV2Magic:
        b.headerSize = b.magic == kV1Magic ? readV1Header(p, left, b.fse) : readV2Header(p, left, b.fse);
        // The limits every decoder holds blocks to; they also bound the work
        // and memory one block header can ask for.
        if (b.fse.literals > kLiteralsPerBlock || b.fse.matches > kMatchesPerBlock) {
            corrupt("block holds more literals or matches than allowed");
        }
        b.rawBytes = b.fse.rawBytes;
        b.payloadBytes = std::size_t(b.fse.literalPayloadBytes) + b.fse.lmdPayloadBytes;
        checkAllowance(b.rawBytes, allowance, limit);
        if (b.rawBytes > maxCompressedBlockOutput(b.fse)) corrupt("block claims more bytes than it can produce");
        break;
    default:
        corrupt("unknown block type");
    }
    if (b.payloadBytes > left - b.headerSize) truncated("block is cut off");
    checkAllowance(b.rawBytes, allowance, limit);
}

} // namespace

std::vector<std::uint8_t> decode(std::span<const std::uint8_t> input, std::size_t outputLimit)
{
    std::vector<std::uint8_t> out;
    decode(input, outputLimit, out);
    return out;
}

namespace {

// Walks the block headers: only a stream whose framing holds together and
// fits the limit is decoded at all. Returns the bytes it claims.
std::size_t claimedSize(std::span<const std::uint8_t> input, std::size_t outputLimit)
{
    Block block;
    std::size_t total = 0;
    for (std::size_t at = 0;;) {
        readBlock(input.data() + at, input.size() - at, outputLimit - total, outputLimit, block);
        if (block.magic == kEndOfStreamMagic) return total;
        total += block.rawBytes;
        at += block.headerSize + block.payloadBytes;
    }
}

// Decodes every block of a stream that claims `total` bytes; a stream cut
// after a whole block (`front`) ends there.
void decodeBlocks(std::span<const std::uint8_t> input, std::size_t total, Output& out,
    const std::function<void(std::span<const std::uint8_t>)>& decoded = {}, bool front = false)
{
    Block block;
    std::unique_ptr<CompressedBlockDecoder> fse;
    for (std::size_t at = 0;;) {
        if (front && at == input.size()) break;
        readBlock(input.data() + at, input.size() - at, total - out.size(), total, block);
        const std::uint8_t* payload = input.data() + at + block.headerSize;
        if (block.magic == kEndOfStreamMagic) break;
        if (block.magic == kRawMagic) {
            out.append(payload, block.rawBytes);
        } else if (block.magic == kLzvnMagic) {
            decodeLzvn(payload, block.payloadBytes, out, out.size() + block.rawBytes);
        } else {
            if (!fse) fse = std::make_unique<CompressedBlockDecoder>();
            fse->decode(block.fse, payload, out);
        }
        at += block.headerSize + block.payloadBytes;
        if (decoded) decoded({out.data(), out.size()});
    }
    out.finish();
}

} // namespace

std::vector<std::uint8_t> decodeFront(std::span<const std::uint8_t> input, std::size_t wanted)
{
    Block block;
    std::size_t total = 0;
    std::size_t at = 0;
    const std::size_t limit = std::numeric_limits<std::uint32_t>::max();
    while (total < wanted) {
        try {
            readBlock(input.data() + at, input.size() - at, limit - std::min(total, limit), limit, block);
        } catch (const LzfseError& e) {
            if (e.kind() == Kind::truncated) break;
            throw;
        }
        if (block.magic == kEndOfStreamMagic) break;
        total += block.rawBytes;
        at += block.headerSize + block.payloadBytes;
    }
    std::vector<std::uint8_t> out;
    out.reserve(total + kSlack);
    Output output(out, total);
    decodeBlocks(input.first(at), total, output, {}, true);
    return out;
}

namespace {

// Outputs of at least this size are mapped rather than taken from the heap.
// Below it the heap's memory is reused from one decode to the next, where a
// fresh mapping would fault in every page again.
constexpr std::size_t kMapThreshold = std::size_t(64) << 20;

} // namespace

void decode(std::span<const std::uint8_t> input, std::size_t outputLimit, std::vector<std::uint8_t>& output)
{
    if (input.empty()) {
        output.clear();
        return;
    }
    const std::size_t total = claimedSize(input, outputLimit);
    if (output.capacity() >= total + kSlack) {
        Output out(output, total);
        decodeBlocks(input, total, out);
        return;
    }
    // New space for all of it at once; the caller's buffer is replaced only
    // by a whole result, so a stream that fails part way leaves it as it was.
    std::vector<std::uint8_t> fresh;
    try {
        fresh.reserve(total + kSlack);
    } catch (const std::bad_alloc&) {
        noRoom(total);
    }
    Output out(fresh, total);
    decodeBlocks(input, total, out);
    output.swap(fresh);
}

// Takes and fills the space of a DecodedBytes.
class OutputSpace {
public:
    static DecodedBytes make(std::size_t capacity)
    {
        DecodedBytes bytes;
        try {
            allocationFaults::check(capacity);
        } catch (const std::bad_alloc&) {
            noRoom(capacity);
        }
        if (capacity >= kMapThreshold) {
            // Pages are taken only as blocks are written into them, so the
            // claim is not charged against memory up front.
            void* p
                = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) noRoom(capacity);
#ifdef MADV_HUGEPAGE
            // Written front to back: huge pages save most of the page faults (a hint only).
            (void)::madvise(p, capacity, MADV_HUGEPAGE);
#endif
            bytes.data_ = static_cast<std::uint8_t*>(p);
            bytes.mapped_ = true;
        } else {
            bytes.data_ = static_cast<std::uint8_t*>(std::malloc(capacity));
            if (!bytes.data_) throw std::bad_alloc();
        }
        bytes.capacity_ = capacity;
        return bytes;
    }
    static std::uint8_t* data(DecodedBytes& bytes)
    {
        return bytes.data_;
    }
    static void setSize(DecodedBytes& bytes, std::size_t size)
    {
        bytes.size_ = size;
    }
    static void keep(DecodedBytes& bytes, std::size_t kept)
    {
        bytes.kept_ = kept;
    }
};

DecodedBytes decodeBytes(std::span<const std::uint8_t> input, std::size_t outputLimit)
{
    DecodedBytes bytes;
    decodeBytes(input, outputLimit, bytes, {});
    return bytes;
}

void decodeBytes(std::span<const std::uint8_t> input, std::size_t outputLimit, DecodedBytes& into,
    const std::function<void(DecodedBytes&)>& decoded)
{
    into = DecodedBytes();
    if (input.empty()) return;
    const std::size_t total = claimedSize(input, outputLimit);
    into = OutputSpace::make(total + kSlack);
    Output out(OutputSpace::data(into), total);
    // A match reaches back at most this far, in any block kind.
    OutputSpace::keep(into, std::max<std::size_t>(kMaxDValue, 65535) + 1);
    const auto hear = [&](std::span<const std::uint8_t> bytes) {
        OutputSpace::setSize(into, bytes.size());
        decoded(into);
    };
    decodeBlocks(input, total, out, decoded ? std::function<void(std::span<const std::uint8_t>)>(hear) : nullptr);
    OutputSpace::setSize(into, out.size());
    OutputSpace::keep(into, 0);
}

DecodedBytes::DecodedBytes(DecodedBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
    , mapped_(std::exchange(other.mapped_, false))
    , discarded_(std::exchange(other.discarded_, 0))
    , kept_(std::exchange(other.kept_, 0))
{
}

DecodedBytes& DecodedBytes::operator=(DecodedBytes&& other) noexcept
{
    if (this != &other) {
        DecodedBytes old(std::move(*this));
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        discarded_ = std::exchange(other.discarded_, 0);
        kept_ = std::exchange(other.kept_, 0);
    }
    return *this;
}

DecodedBytes::~DecodedBytes()
{
    if (!data_) return;
    if (mapped_)
        ::munmap(data_, capacity_);
    else
        std::free(data_);
}

void DecodedBytes::discardBefore(std::size_t offset)
{
    // Up to a huge page's boundary: splitting one costs more than the part
    // would give back, and each call goes only over what is new. Memory from
    // the heap is given back too, from its first whole page on: the
    // allocator's own fields sit before it.
    constexpr std::uintptr_t page = 4096;
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data_);
    const std::size_t usable = size_ > kept_ ? size_ - kept_ : 0;
    const std::uintptr_t end = (begin + std::min(offset, usable)) / hugePage * hugePage;
    const std::uintptr_t from = (begin + discarded_ + page - 1) / page * page;
    if (!data_ || end <= from) return;
    (void)::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
    discarded_ = end - begin;
}

} // namespace ferno::lzfse
