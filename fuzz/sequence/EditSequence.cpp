// The driver's API: a sequence played and described, the tally, and the
// seeded random sequences.

#include "sequence/EditSequence.h"

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence {

using namespace detail;

std::optional<Fault> play(const Bytes& input, const Options& options)
{
    tallying = options.tally;
    if (tallying) {
        ++tallying->sequences;
        tallying->steps += stepCount(input);
    }
    Player player(input, options);
    std::optional<Fault> fault = player.run();
    tallying = nullptr;
    return fault;
}

std::vector<std::string> stepKindNames()
{
    return {kindNames.begin(), kindNames.end()};
}

std::vector<std::string> idleKinds(const Tally& tally)
{
    std::vector<std::string> idle;
    for (const std::string& name : stepKindNames()) {
        const auto it = tally.kinds.find(name);
        // A kind whose steps are refused, as they should be, does its part.
        if (it == tally.kinds.end() || (it->second.did == 0 && it->second.refused == 0)) idle.push_back(name);
    }
    return idle;
}

std::string describeTally(const Tally& tally)
{
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string text = "tally: " + n(tally.sequences) + " sequences, " + n(tally.steps) + " steps, " + n(tally.checks)
        + " checks; reopened and walked: " + n(tally.reopenedGrownCels) + " grown cels, " + n(tally.reopenedWholeCels)
        + " whole cels, " + n(tally.reopenedOffsets) + " offsets; " + n(tally.reopenedWithSlices)
        + " reopened with slices; damaged histories reopened: " + n(tally.damagedReopensWhole) + " whole, "
        + n(tally.damagedReopensNoted) + " with a note; " + n(tally.foreignReopensRefused)
        + " given to another document, refused\n";
    text += "  history settings " + n(tally.settingsSteps) + ", pruned " + n(tally.prunedSteps) + ", folded "
        + n(tally.foldedSteps) + ", reopened with snapshots " + n(tally.reopenedWithSnapshots) + ", past the limit "
        + n(tally.reopenedPastTheLimit) + ", pruned counts held with folds " + n(tally.prunedCountsWithFolds)
        + "; edited after reopening " + n(tally.reopenedAndEdited) + ", saved unchanged " + n(tally.cleanSavesHeld)
        + "; Merge Down causes held " + n(tally.mergeCausesHeld) + "; slice changes shown " + n(tally.sliceChangesShown)
        + "\n";
    for (const auto& [name, kind] : tally.kinds) {
        text += "  " + name + ": played " + n(kind.played) + ", did something " + n(kind.did) + ", recorded "
            + n(kind.recorded) + ", refused " + n(kind.refused);
        std::string met;
        for (const auto& [condition, m] : kind.met)
            met += (met.empty() ? "" : ", ") + condition + " " + n(m.played) + " (did " + n(m.did) + ")";
        if (!met.empty()) text += "; with " + met;
        text += "\n";
    }
    std::string idle;
    for (const std::string& name : idleKinds(tally)) {
        const auto it = tally.kinds.find(name);
        idle += (idle.empty() ? "" : ", ") + name + (it == tally.kinds.end() ? " (never played)" : "");
    }
    text += "kinds that never did anything: " + (idle.empty() ? std::string("none") : idle) + "\n";
    return text;
}

// One count a line: "total NAME N", "kind NAME PLAYED DID RECORDED REFUSED",
// "met KIND PLAYED DID CONDITION" (the condition last: it holds spaces).
std::string writeTally(const Tally& tally)
{
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string text;
    const std::vector<std::pair<const char*, std::uint64_t>> totals {{"sequences", tally.sequences},
        {"steps", tally.steps}, {"checks", tally.checks}, {"reopenedGrownCels", tally.reopenedGrownCels},
        {"reopenedWholeCels", tally.reopenedWholeCels}, {"reopenedOffsets", tally.reopenedOffsets},
        {"reopenedWithSlices", tally.reopenedWithSlices}, {"damagedReopensWhole", tally.damagedReopensWhole},
        {"damagedReopensNoted", tally.damagedReopensNoted}, {"foreignReopensRefused", tally.foreignReopensRefused},
        {"settingsSteps", tally.settingsSteps}, {"prunedSteps", tally.prunedSteps}, {"foldedSteps", tally.foldedSteps},
        {"reopenedWithSnapshots", tally.reopenedWithSnapshots}, {"reopenedPastTheLimit", tally.reopenedPastTheLimit},
        {"reopenedAndEdited", tally.reopenedAndEdited}, {"prunedCountsWithFolds", tally.prunedCountsWithFolds},
        {"cleanSavesHeld", tally.cleanSavesHeld}, {"mergeCausesHeld", tally.mergeCausesHeld},
        {"sliceChangesShown", tally.sliceChangesShown}};
    for (const auto& [name, value] : totals) text += std::string("total ") + name + " " + n(value) + "\n";
    for (const auto& [name, kind] : tally.kinds) {
        text += "kind " + name + " " + n(kind.played) + " " + n(kind.did) + " " + n(kind.recorded) + " "
            + n(kind.refused) + "\n";
        for (const auto& [condition, m] : kind.met)
            text += "met " + name + " " + n(m.played) + " " + n(m.did) + " " + condition + "\n";
    }
    return text;
}

Tally readTally(const std::string& text)
{
    Tally tally;
    std::map<std::string, std::uint64_t*> totals {{"sequences", &tally.sequences}, {"steps", &tally.steps},
        {"checks", &tally.checks}, {"reopenedGrownCels", &tally.reopenedGrownCels},
        {"reopenedWholeCels", &tally.reopenedWholeCels}, {"reopenedOffsets", &tally.reopenedOffsets},
        {"reopenedWithSlices", &tally.reopenedWithSlices}, {"damagedReopensWhole", &tally.damagedReopensWhole},
        {"damagedReopensNoted", &tally.damagedReopensNoted}, {"foreignReopensRefused", &tally.foreignReopensRefused},
        {"settingsSteps", &tally.settingsSteps}, {"prunedSteps", &tally.prunedSteps},
        {"foldedSteps", &tally.foldedSteps}, {"reopenedWithSnapshots", &tally.reopenedWithSnapshots},
        {"reopenedPastTheLimit", &tally.reopenedPastTheLimit}, {"reopenedAndEdited", &tally.reopenedAndEdited},
        {"prunedCountsWithFolds", &tally.prunedCountsWithFolds}, {"cleanSavesHeld", &tally.cleanSavesHeld},
        {"mergeCausesHeld", &tally.mergeCausesHeld}, {"sliceChangesShown", &tally.sliceChangesShown}};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string what, name;
        in >> what >> name;
        if (what == "total" && totals.count(name)) {
            in >> *totals[name];
        } else if (what == "kind") {
            Tally::Kind& kind = tally.kinds[name];
            in >> kind.played >> kind.did >> kind.recorded >> kind.refused;
        } else if (what == "met") {
            Tally::Kind::Met m;
            std::string condition;
            in >> m.played >> m.did;
            std::getline(in >> std::ws, condition);
            tally.kinds[name].met[condition] = m;
        }
    }
    return tally;
}

void addTally(Tally& into, const Tally& from)
{
    into.sequences += from.sequences;
    into.steps += from.steps;
    into.checks += from.checks;
    into.reopenedGrownCels += from.reopenedGrownCels;
    into.reopenedWholeCels += from.reopenedWholeCels;
    into.reopenedOffsets += from.reopenedOffsets;
    into.reopenedWithSlices += from.reopenedWithSlices;
    into.damagedReopensWhole += from.damagedReopensWhole;
    into.damagedReopensNoted += from.damagedReopensNoted;
    into.foreignReopensRefused += from.foreignReopensRefused;
    into.settingsSteps += from.settingsSteps;
    into.prunedSteps += from.prunedSteps;
    into.foldedSteps += from.foldedSteps;
    into.reopenedWithSnapshots += from.reopenedWithSnapshots;
    into.reopenedPastTheLimit += from.reopenedPastTheLimit;
    into.reopenedAndEdited += from.reopenedAndEdited;
    into.prunedCountsWithFolds += from.prunedCountsWithFolds;
    into.cleanSavesHeld += from.cleanSavesHeld;
    into.mergeCausesHeld += from.mergeCausesHeld;
    into.sliceChangesShown += from.sliceChangesShown;
    for (const auto& [name, kind] : from.kinds) {
        Tally::Kind& k = into.kinds[name];
        k.played += kind.played;
        k.did += kind.did;
        k.recorded += kind.recorded;
        k.refused += kind.refused;
        for (const auto& [condition, m] : kind.met) {
            k.met[condition].played += m.played;
            k.met[condition].did += m.did;
        }
    }
}

std::vector<std::string> describe(const Bytes& input, const Options& options)
{
    const Header h = headerOf(input);
    std::vector<std::string> lines;
    lines.push_back("start: " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", "
        + std::to_string(h.frames) + " frames, " + std::to_string(h.layers) + " layers"
        + ((h.flags & 0x3e) ? ", cels off the corner" : "")
        + ((h.flags & 1) && (h.b & 0x80) ? ", the file bound lowered" : "")
        + ((h.flags & 0x80) && h.frames > 1 ? ", linked cels" : "") + (startsWithTwoTilemaps(h) ? ", two tilemap layers" : startsWithTilemap(h) ? ", a tilemap layer" : "")
        + (startsWithText(h) ? ", a text layer" : ""));
    // The parameters are read against the document as the steps leave it,
    // so the steps are played to describe them (up to a fault).
    Player player(input, options);
    player.run();
    lines.insert(lines.end(), player.lines().begin(), player.lines().end());
    return lines;
}

std::string describeFault(const Bytes& input, const Fault& fault, const Options& options)
{
    std::string text = "rule " + std::to_string(fault.rule) + " broken "
        + (fault.step < 0 ? std::string("at the end") : "at step " + std::to_string(fault.step + 1)) + ": "
        + fault.message + "\n";
    for (const std::string& line : describe(input, options)) text += "  " + line + "\n";
    text += "  bytes:";
    for (const std::uint8_t b : input) text += " " + std::to_string(b);
    return text;
}

int kindByte(const std::string& name)
{
    for (std::size_t k = 0; k < kindNames.size(); ++k)
        if (name == kindNames[k]) return int(k);
    return -1;
}

Bytes randomSequence(std::uint64_t seed, int steps)
{
    std::mt19937_64 random(seed);
    Bytes bytes(headerSize + std::size_t(steps) * stepSize);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    for (int i = 0; i < steps; ++i) {
        std::uint8_t& kind = bytes[headerSize + std::size_t(i) * stepSize];
        // Undo and redo come often, so steps are undone and redone between others.
        const std::uint8_t roll = std::uint8_t(random() % 100);
        if (roll < 10) {
            kind = std::uint8_t(Kind::undo);
        } else if (roll < 16) {
            kind = std::uint8_t(Kind::redo);
        } else {
            // The kinds before the edge drag as they always were drawn, so
            // the seeds keep their sequences; the edge drag takes some rolls.
            const std::uint64_t drawnRoll = random();
            const auto drawn = std::uint8_t(drawnRoll % std::uint8_t(Kind::transformEdgeDragged));
            // The kinds after the slice edits, from the same roll: no roll
            // more, so the other steps of a seed stay as they were.
            constexpr auto newer = std::uint8_t(Kind::mergeDownOverMode) - std::uint8_t(Kind::lockLayer);
            auto drawnNewer = std::uint8_t(std::uint8_t(Kind::lockLayer) + drawnRoll / 64 % newer);
            // The kinds after it take rolls of their own likewise.
            constexpr auto later = std::uint8_t(Kind::editSlice) - std::uint8_t(Kind::addEffect);
            const auto drawnLater = std::uint8_t(std::uint8_t(Kind::addEffect) + random() % later);
            // The slice edits take two rolls of the kinds drawn before the
            // edge drag: every other step of a seed stays as it was.
            // An edit of a locked palette and a right-button stroke on a
            // text layer take one roll each of those likewise.
            // The newest kinds, from the same roll.
            constexpr auto newest = std::uint8_t(Kind::importHistory) + 1 - std::uint8_t(Kind::groupSelectedRows);
            const auto drawnNewest = std::uint8_t(std::uint8_t(Kind::groupSelectedRows) + drawnRoll / 4096 % newest);
            // The kinds after those, to the audio tracks, take one in 32 of
            // the steps drawn from the oldest kinds, from the same roll's
            // high bits.
            constexpr auto afterImportCount = std::uint8_t(Kind::audioTrack) - std::uint8_t(Kind::importHistory);
            const bool afterImport = (drawnRoll >> 40) % 32 == 0;
            const auto drawnAfterImport
                = std::uint8_t(std::uint8_t(Kind::importHistory) + 1 + (drawnRoll >> 48) % afterImportCount);
            // The imports take one in 64 of the steps drawn from the oldest
            // kinds, from the same roll; the sprite sheet two shares of five.
            constexpr std::array<Kind, 5> imports {Kind::importSpriteSheet, Kind::importSpriteSheet,
                Kind::importPalette, Kind::importReferenceImage, Kind::importFont};
            const bool anImport = (drawnRoll >> 32) % 64 == 0;
            const auto drawnImport = std::uint8_t(imports[(drawnRoll >> 24) % imports.size()]);
            kind = roll < 19 ? std::uint8_t(Kind::transformEdgeDragged)
                : roll < 27  ? drawnLater
                : roll < 29  ? std::uint8_t(Kind::editSlice)
                : roll == 29 ? std::uint8_t(Kind::lockedPaletteEdit)
                : roll == 30 ? std::uint8_t(Kind::rightStrokeOnTextLayer)
                : roll == 31 ? std::uint8_t(Kind::mergeDownOverMode)
                : roll == 32 ? std::uint8_t(Kind::importHistory)
                : roll < 45  ? drawnNewer
                : roll < 48  ? drawnNewest
                : afterImport ? drawnAfterImport
                : anImport    ? drawnImport
                              : drawn;
        }
        // One step in twenty with large allocations failing.
        if (random() % 20 == 0) kind |= 0x80;
    }
    // The link commands and the commands that must keep a link's cels one
    // picture mostly take the layer the last link went on, so linked and
    // auto-linked cels meet Auto-Link, Link Traces, effects, an Align that
    // puts one apart, Rasterize Effects and Convert to Tilemap.
    std::optional<std::uint8_t> linkedLayer;
    int sinceLink = 0;
    for (int i = 0; i < steps; ++i) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(i) * stepSize];
        const Kind kind = Kind((step[0] & 0x7f) % std::uint8_t(Kind::count));
        const bool links = kind == Kind::linkCels || kind == Kind::autoLink;
        const bool keeps = kind == Kind::rasterizeEffects || kind == Kind::convertToTilemap || kind == Kind::addEffect
            || kind == Kind::alignLinkedCel;
        if (linkedLayer && (links || keeps) && step[4] % 4 != 0) step[1] = *linkedLayer;
        if (links) linkedLayer = step[1];
        sinceLink = links ? 0 : sinceLink + 1;
        // Soon after a link, now and then one of its cels is put apart.
        if (linkedLayer && sinceLink <= 4 && !keeps && step[4] % 8 == 1 && kind != Kind::undo && kind != Kind::redo) {
            step[0] = std::uint8_t(Kind::alignLinkedCel) | (step[0] & 0x80);
            step[1] = *linkedLayer;
        }
    }
    // The effect commands mostly take the layer the last effect went on, so
    // they find an effect there to work on.
    std::optional<std::uint8_t> effected;
    for (int i = 0; i < steps; ++i) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(i) * stepSize];
        const Kind kind = Kind((step[0] & 0x7f) % std::uint8_t(Kind::count));
        if (kind == Kind::addEffect)
            effected = step[1];
        else if (effected && step[4] % 4 != 0
            && (kind == Kind::rasterizeEffects || kind == Kind::deleteEffect || kind == Kind::effectEdited
                || kind == Kind::effectRow))
            step[1] = *effected;
    }
    // Chains of steps that set up what a command must keep, from bits its
    // own step does not read: a Convert to Tilemap or a Rasterize Effects
    // now and then comes after a frame duplicated and two cels of its
    // layer linked, one of them aligned to a place of its own (and an
    // effect added, for the rasterize); a Link Traces after two frames
    // duplicated and an auto-link of its layer, so it links the source
    // of shared copies.
    const auto put = [&](int at, Kind k, std::uint8_t layer, std::uint8_t a, std::uint8_t b) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(at) * stepSize];
        step[0] = std::uint8_t(k);
        step[1] = layer;
        step[2] = a;
        step[3] = b;
        step[4] = 0;
    };
    for (int i = 4; i < steps; ++i) {
        std::uint8_t* step = &bytes[headerSize + std::size_t(i) * stepSize];
        const Kind kind = Kind((step[0] & 0x7f) % std::uint8_t(Kind::count));
        const std::uint8_t layer = step[1];
        if (kind == Kind::convertToTilemap && (step[4] >> 4) % 3 == 0) {
            step[4] |= 3;
            put(i - 3, Kind::duplicateFrame, 0, 0, 0);
            put(i - 2, Kind::linkCels, layer, 0, 1);
            put(i - 1, Kind::alignLinkedCel, layer, step[3], std::uint8_t(step[2] >> 2));
        } else if (kind == Kind::rasterizeEffects && (step[2] >> 4) % 3 == 0) {
            put(i - 4, Kind::duplicateFrame, 0, 0, 0);
            put(i - 3, Kind::linkCels, layer, 0, 1);
            put(i - 2, Kind::alignLinkedCel, layer, step[3], std::uint8_t(step[2] >> 2));
            put(i - 1, Kind::addEffect, layer, step[4], 0);
        } else if (kind == Kind::linkCels && (step[4] >> 4) % 4 == 0) {
            put(i - 3, Kind::duplicateFrame, 0, 0, 0);
            put(i - 2, Kind::duplicateFrame, 0, 0, 0);
            put(i - 1, Kind::autoLink, layer, 0, 0);
        } else if (kind == Kind::effectEdited && i >= 8 && (step[4] >> 4) % 4 == 0) {
            // An effect edited in the document read back from its file,
            // with allocations failing in its record, at a full undo limit
            // (5, base snapshots every 3) after steps of its own.
            put(i - 8, Kind::historySettings, 0, 0, 0);
            put(i - 7, Kind::addEffect, layer, 0, 0);
            for (int k = 6; k >= 2; --k) put(i - k, Kind::hideLayer, layer, 0, 0);
            put(i - 1, Kind::saveAndReopen, 0, 0, 0);
            step[0] = std::uint8_t(Kind::effectEdited) | 0x80;
            step[2] = step[3] = step[4] = 0;
        }
    }
    // Most sequences start with History settings of their own (an undo
    // limit, base snapshots, pruning), and some change them on the way.
    for (int i = 0; i < steps; ++i) {
        std::uint8_t& kind = bytes[headerSize + std::size_t(i) * stepSize];
        if (i == 0 ? random() % 3 != 0 : random() % 50 == 0) kind = std::uint8_t(Kind::historySettings);
    }
    return bytes;
}

Bytes otherShapedSequence(std::uint64_t seed, int steps)
{
    Bytes bytes = randomSequence(seed, steps);
    std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15u);
    std::uint8_t burstKind = 0;
    int burst = 0;
    for (int i = 0; i < steps; ++i) {
        std::uint8_t& kind = bytes[headerSize + std::size_t(i) * stepSize];
        const std::uint64_t roll = random() % 12;
        if (roll < 4) {
            // Undo and redo on one step in three.
            kind = std::uint8_t(roll < 2 ? Kind::undo : Kind::redo);
        } else if (burst > 0) {
            // A burst: the same kind again, its own parameters.
            kind = burstKind;
            --burst;
        } else {
            // Every kind as likely as any other on one step in four: the
            // rare ones come far more often.
            if (random() % 4 == 0) kind = std::uint8_t(random() % std::uint8_t(Kind::count));
            if (random() % 8 == 0) {
                burstKind = std::uint8_t(kind & 0x7f);
                burst = 2 + int(random() % 3);
            }
        }
        // Allocations failing on one step in four.
        kind = std::uint8_t((kind & 0x7f) | (random() % 4 == 0 ? 0x80 : 0));
    }
    return bytes;
}

} // namespace ferno::editsequence
