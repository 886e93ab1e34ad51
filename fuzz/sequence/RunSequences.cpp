// Plays seeded editing sequences beyond the tests' seeded run, in several
// processes at once, and shrinks and prints what it finds:
//   ferno_edit_sequences SEEDS [LENGTHS] [-j N] [--tally] [--no-shrink] [--other-shape] [SWITCHES]
//   ferno_edit_sequences [SWITCHES] --play BYTES...
// SEEDS and LENGTHS are "A-B" (both ends in) or one number; seed s plays a
// sequence of LENGTHS's first end plus s modulo its span steps (30-60 by
// default, as the seeded run does). --play plays the bytes given (decimal,
// or hexadecimal with 0x or as two-digit pairs) and describes them.
// --other-shape plays each seed's sequence in another shape
// (otherShapedSequence): undo, redo, failing allocations, rare kinds and
// bursts far more often.
// SWITCHES turn on the switches of known faults (none is open now).
// The exit status is 1 when a sequence broke a rule.
#include "sequence/EditSequence.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace es = ferno::editsequence;

namespace {

struct Range {
    std::uint64_t from = 0, to = 0;
};

bool readRange(const std::string& text, Range& range)
{
    char* end = nullptr;
    range.from = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    range.to = range.from;
    if (*end == '-') {
        const char* start = end + 1;
        range.to = std::strtoull(start, &end, 10);
        if (end == start) return false;
    }
    return *end == 0 && range.to >= range.from;
}

std::string hexOf(const es::Bytes& bytes)
{
    std::string text;
    char pair[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return text;
}

// Bytes as the fault reports print them (decimal), or two-digit hexadecimal
// pairs as this runner prints them.
es::Bytes readBytes(const std::vector<std::string>& words)
{
    bool hex = false;
    for (const std::string& w : words)
        for (const char c : w)
            if (std::isalpha(static_cast<unsigned char>(c))) hex = true;
    for (const std::string& w : words)
        if (w.size() == 2 && w[0] == '0') hex = true;
    es::Bytes bytes;
    for (std::string w : words) {
        for (char& c : w)
            if (c == ',' || c == '{' || c == '}' || c == '(' || c == ')') c = ' ';
        std::istringstream in(w);
        std::string one;
        while (in >> one) bytes.push_back(std::uint8_t(std::strtoul(one.c_str(), nullptr, hex ? 16 : 10)));
    }
    return bytes;
}

void say(const std::string& text)
{
    // One write, so the reports of processes running side by side stay whole.
    const std::string line = text + "\n";
    [[maybe_unused]] const auto written = ::write(1, line.data(), line.size());
}

// The switches of known faults the command line turns on.
es::KnownFaults known;
const std::vector<std::pair<const char*, bool es::KnownFaults::*>> switches {};

int playGiven(const es::Bytes& input)
{
    es::Tally tally;
    es::Options options;
    options.known = known;
    options.tally = &tally;
    const auto fault = es::play(input, options);
    if (!fault) {
        for (const std::string& line : es::describe(input)) say(line);
        say(es::describeTally(tally) + "no rule broken");
        return 0;
    }
    say(es::describeFault(input, *fault));
    return 1;
}

// Seconds since the run started, printed with each seed found, so the
// mutation check can say how soon a mend undone shows.
std::string since(std::chrono::steady_clock::time_point started)
{
    char text[32];
    std::snprintf(text, sizeof text, " [at %.1f s]",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return text;
}

// Plays every seed of the range congruent to `part` modulo `parts`.
int playPart(Range seeds, Range lengths, int part, int parts, bool shrinking, bool otherShape, es::Tally& tally,
    std::chrono::steady_clock::time_point started)
{
    int found = 0;
    es::Options options;
    options.known = known;
    options.tally = &tally;
    const std::uint64_t span = lengths.to - lengths.from + 1;
    for (std::uint64_t seed = seeds.from + std::uint64_t(part); seed <= seeds.to; seed += std::uint64_t(parts)) {
        const int length = int(lengths.from + seed % span);
        const es::Bytes input = otherShape ? es::otherShapedSequence(seed, length) : es::randomSequence(seed, length);
        std::optional<es::Fault> fault;
        try {
            fault = es::play(input, options);
        } catch (const std::exception& e) {
            // The driver's own files (a full disk): no rule's fault, but the
            // sequence was not played to its end.
            ++found;
            say("seed " + std::to_string(seed) + " (" + std::to_string(length) + " steps)" + since(started)
                + ": not played to its end: " + e.what());
            continue;
        }
        if (!fault) continue;
        ++found;
        if (!shrinking) {
            say("seed " + std::to_string(seed) + " (" + std::to_string(length) + " steps)" + since(started) + ": rule "
                + std::to_string(fault->rule) + " broken at step " + std::to_string(fault->step + 1) + ": "
                + fault->message.substr(0, 300) + "\n  bytes (hex): " + hexOf(input));
            continue;
        }
        es::Options plain;
        plain.known = known;
        const es::Bytes shortest = es::shrink(input, plain);
        const auto shrunk = es::play(shortest, plain);
        say("seed " + std::to_string(seed) + " (" + std::to_string(length) + " steps)" + since(started) + ", shrunk to "
            + std::to_string((shortest.size() - es::headerSize) / es::stepSize) + " steps: "
            + (shrunk ? es::describeFault(shortest, *shrunk) : es::describeFault(input, *fault))
            + "\n  bytes (hex): " + hexOf(shrunk ? shortest : input));
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // The switches go before --play too, so a fault found with one on replays as it was found.
    const auto isSwitch = [](const std::string& a) {
        for (const auto& [name, member] : switches)
            if (a == name) return (known.*member = true);
        return false;
    };
    while (!args.empty() && isSwitch(args[0])) args.erase(args.begin());
    if (!args.empty() && args[0] == "--play") return playGiven(readBytes({args.begin() + 1, args.end()}));
    Range seeds, lengths {30, 60};
    int jobs = 1;
    bool printTally = false, shrinking = true, otherShape = false, haveSeeds = false, haveLengths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-j" && i + 1 < args.size()) {
            jobs = std::max(1, std::atoi(args[++i].c_str()));
        } else if (a.rfind("-j", 0) == 0 && a.size() > 2) {
            jobs = std::max(1, std::atoi(a.c_str() + 2));
        } else if (a == "--tally") {
            printTally = true;
        } else if (isSwitch(a)) {
        } else if (a == "--no-shrink") {
            shrinking = false;
        } else if (a == "--other-shape") {
            otherShape = true;
        } else if (!haveSeeds && readRange(a, seeds)) {
            haveSeeds = true;
        } else if (!haveLengths && readRange(a, lengths) && lengths.from > 0) {
            haveLengths = true;
        } else {
            std::fprintf(stderr, "usage: %s SEEDS [LENGTHS] [-j N] [--tally] [--no-shrink] [--other-shape] | --play BYTES...\n",
                argv[0]);
            return 2;
        }
    }
    if (!haveSeeds) {
        std::fprintf(stderr, "usage: %s SEEDS [LENGTHS] [-j N] [--tally] [--no-shrink] [--other-shape] | --play BYTES...\n", argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    namespace fs = std::filesystem;
    const fs::path tallies = fs::temp_directory_path() / ("ferno-edit-sequences-" + std::to_string(::getpid()));
    fs::create_directories(tallies);
    std::vector<pid_t> children;
    for (int part = 0; part < jobs; ++part) {
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            return 2;
        }
        if (child == 0) {
            es::Tally tally;
            const int found = playPart(seeds, lengths, part, jobs, shrinking, otherShape, tally, started);
            std::ofstream(tallies / std::to_string(part)) << es::writeTally(tally);
            std::fflush(nullptr);
            ::_exit(found ? 1 : 0);
        }
        children.push_back(child);
    }
    bool anyFound = false, anyLost = false;
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status)) anyLost = true;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) anyFound = true;
    }
    es::Tally total;
    for (int part = 0; part < jobs; ++part) {
        std::ifstream in(tallies / std::to_string(part));
        std::stringstream text;
        text << in.rdbuf();
        es::addTally(total, es::readTally(text.str()));
    }
    std::error_code ignored;
    fs::remove_all(tallies, ignored);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (printTally) std::printf("%s", es::describeTally(total).c_str());
    std::printf("%llu sequences (seeds %llu-%llu, %llu-%llu steps), %llu steps, in %.0f s on %d processes: %s\n",
        static_cast<unsigned long long>(total.sequences), static_cast<unsigned long long>(seeds.from),
        static_cast<unsigned long long>(seeds.to), static_cast<unsigned long long>(lengths.from),
        static_cast<unsigned long long>(lengths.to), static_cast<unsigned long long>(total.steps), seconds, jobs,
        anyLost ? "a process was lost" : anyFound ? "faults found" : "clean");
    return anyFound || anyLost ? 1 : 0;
}
