// Seeded random sequences of editing steps, played through the editor's own
// tools and commands and held to the rules every edit keeps (see
// fuzz/sequence/EditSequence.h); a failing sequence is shrunk and printed
// as its list of steps. Below, the sequences of the faults found so far.

#include "sequence/EditSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace ferno {
namespace {

namespace es = editsequence;

// The seeded run, in shards that CTest runs side by side.
constexpr int kShards = 16;
constexpr int kSequencesPerShard = 125;

class EditSequences : public ::testing::TestWithParam<int> { };

TEST_P(EditSequences, KeepEveryRule)
{
    const int shard = GetParam();
    for (int i = 0; i < kSequencesPerShard; ++i) {
        const std::uint64_t seed = std::uint64_t(shard) * kSequencesPerShard + std::uint64_t(i);
        const es::Bytes input = es::randomSequence(seed, 30 + int(seed % 31));
        const auto found = es::play(input);
        if (!found) continue;
        // A survey of every failing seed, unshrunk, to sort faults by kind.
        if (std::getenv("FERNO_EDIT_SEQUENCES_SURVEY")) {
            ADD_FAILURE() << "seed " << seed << ": rule " << found->rule << ": " << found->message.substr(0, 160);
            continue;
        }
        const es::Bytes shortest = es::shrink(input);
        const auto fault = es::play(shortest);
        ADD_FAILURE() << "seed " << seed << ": "
                      << (fault ? es::describeFault(shortest, *fault) : es::describeFault(input, *es::play(input)));
        return;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeded, EditSequences, ::testing::Range(0, kShards));

// One seed of the run, shrunk and printed, named by FERNO_EDIT_SEQUENCE_SEED
// (for a person reading a fault of the run).
TEST(EditSequences, OneSeedShrunk)
{
    const char* named = std::getenv("FERNO_EDIT_SEQUENCE_SEED");
    if (!named) GTEST_SKIP() << "FERNO_EDIT_SEQUENCE_SEED names no seed";
    const std::uint64_t seed = std::strtoull(named, nullptr, 10);
    const es::Bytes input = es::randomSequence(seed, 30 + int(seed % 31));
    if (!es::play(input)) return;
    const es::Bytes shortest = es::shrink(input);
    const auto fault = es::play(shortest);
    ADD_FAILURE() << "seed " << seed << ": " << (fault ? es::describeFault(shortest, *fault) : "not shrunk");
}

// The shortest sequences of the faults the driver found, as it printed them.
struct FaultRow {
    std::string name;
    es::Bytes input;
    // The rule the sequence broke.
    int rule;
};

es::Bytes bytes(std::vector<int> values)
{
    return es::Bytes(values.begin(), values.end());
}

// Mended: each plays clean now.
std::vector<FaultRow> mendedRows()
{
    return {
        // group; hide layer 1 (the group); duplicate layer 0; show layer 1;
        // group: the second group took the duplicate out of the hidden
        // group's place to the top level, and the picture changed.
        {"a layer inside a group is wrapped in a group inside that group",
            bytes({0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 24, 1, 0, 0, 0, 19, 0, 0, 0, 0, 24, 1, 0, 0, 0, 22, 0, 0, 0,
                0}),
            5},
    };
}

TEST(EditSequenceFaults, MendedSequencesKeepEveryRule)
{
    for (const FaultRow& row : mendedRows()) {
        SCOPED_TRACE(row.name);
        const auto fault = es::play(row.input);
        EXPECT_FALSE(fault) << "rule " << row.rule << " again: " << es::describeFault(row.input, *fault);
    }
}

// Still open, each in another piece of work: with its switch on the driver
// plays the sequence and sees the fault. When one stops failing, its mend
// has landed: move the row to the mended ones and retire the switch.
struct KnownRow {
    FaultRow row;
    es::KnownFaults known;
};

std::vector<KnownRow> knownRows()
{
    es::KnownFaults overPendingTransform;
    overPendingTransform.commandsOverPendingTransform = true;
    es::KnownFaults escapes;
    escapes.allocationFailureEscapes = true;
    es::KnownFaults missingCel;
    missingCel.strokesOnAMissingCel = true;
    return {
        // transform left pending by (-3, -3); turn 90: the turn does not
        // land the Transform first, whose later step undoes to a picture
        // that never was.
        {{"a turn over a pending transform", bytes({0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 36, 0, 0, 0, 0}), 1},
            overPendingTransform},
        // line from (0, 0) to (0, 0) with large allocations failing: the
        // memory error leaves the tool instead of a refusal.
        {{"a stroke without memory for its picture", bytes({0, 0, 0, 0, 0, 0, 0, 0, 131, 0, 0, 0, 0}), 6}, escapes},
        // two vertical mirrors with large allocations failing.
        {{"a mirror without memory for its picture", bytes({124, 0, 0, 0, 0, 0, 0, 0, 167, 0, 0, 0, 0}), 6}, escapes},
        // add frame at 0; pencil at (0, 0); undo: the stroke made the
        // frame's missing cel outside its step, and undo leaves it.
        {{"a stroke's undo leaves the cel it made",
             bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 41, 0, 0, 0, 0}), 1},
            missingCel},
        // add frame at 0; eraser at (0, 0): an empty cel and no step.
        {{"an eraser stroke makes a cel and records nothing",
             bytes({0, 0, 0, 0, 0, 0, 0, 0, 27, 0, 0, 0, 0, 1, 0, 0, 0, 0}), 6},
            missingCel},
    };
}

TEST(EditSequenceFaults, KnownFaultsStillShowWithTheirSwitchOn)
{
    for (const KnownRow& known : knownRows()) {
        SCOPED_TRACE(known.row.name);
        es::Options options;
        options.known = known.known;
        const auto fault = es::play(known.row.input, options);
        ASSERT_TRUE(fault) << "no longer fails: its mend has landed";
        EXPECT_EQ(fault->rule, known.row.rule) << es::describeFault(known.row.input, *fault, options);
        // With the switch off the driver steers clear of it.
        EXPECT_FALSE(es::play(known.row.input)) << "the switch does not keep the seeded run clear of it";
    }
}

} // namespace
} // namespace ferno
