// The clipboard, cutout and audio steps: New from Clipboard and Paste as
// New Artwork by their menu items (the new document held to the rules a
// document keeps), Paste as New Layer by the Edit menu and the Layers panel,
// each after a plain Copy; Save and Load Cutout through their file panels; and
// the timeline's audio tracks added from a file, trimmed, moved and their
// volume set as the lanes and the options do.

#include "sequence/DriverPlayer.h"

#include "commands/AudioTrackCommands.h"
#include "commands/ClipboardImages.h"
#include "commands/SelectionEdits.h"
#include "platform/image/ImageCodec.h"
#include "platform/media/AudioPlayer.h"
#include "shell/FilePorts.h"
#include "shell/FocusTracker.h"
#include "shell/MenuModel.h"
#include "shell/RecentFiles.h"
#include "support/FakeShell.h"
#include "timeline/AudioTrackGestures.h"
#include "timeline/AudioTrackOptions.h"
#include "timeline/TimelineDeck.h"

#include <cmath>

namespace ferno::editsequence::detail {

namespace {

// The system clipboard's image as the File menu reads it: the same
// clipboard the editor's copy writes, drawn premultiplied as the desktop
// hands it out.
struct PasteboardImages final : ImageClipboard {
    explicit PasteboardImages(test::FakePasteboard& board)
        : board(board)
    {
    }
    bool hasImage() const override { return board.image || !board.png.empty() || !board.tiff.empty(); }
    std::optional<ClipboardBitmap> readImage() const override
    {
        const std::optional<RgbaImage> image = board.readImage();
        if (!image) return std::nullopt;
        ClipboardBitmap bitmap {image->width, image->height, image->pixels};
        for (std::size_t i = 0; i + 3 < bitmap.premultiplied.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                bitmap.premultiplied[i + c]
                    = std::uint8_t((unsigned(bitmap.premultiplied[i + c]) * bitmap.premultiplied[i + 3] + 127) / 255);
        return bitmap;
    }
    void writePng(std::vector<std::uint8_t> png) override { board.writeImage(std::move(png), {}); }
    test::FakePasteboard& board;
};

struct NoAlerts final : FileAlerts {
    bool confirm(const std::string&, const std::string&, const std::string&) override { return false; }
    void showError(const std::string&) override { }
};

// One window showing the session's document, its menu bar built as the
// program builds it: an item is chosen as a person chooses it, and only
// while it is enabled.
struct MenuShell {
    explicit MenuShell(Editor& e)
        : recent(e.settings->store())
        , images(e.pasteboard)
        , ports {e.filePanel, images, alerts}
        , env {focus, e.shortcuts, e.center, services, *e.settings, recent, closed}
    {
        env.clipboard = &e.selectionClipboard;
        env.pasteboard = &e.pasteboard;
        env.files = &ports;
        focus.addWindow(1);
        focus.setFocusedDocument(1, &e.session->shell());
        focus.activateWindow(1);
    }
    bool enabled(std::string_view id) const
    {
        const auto menus = buildMenuBar(env);
        const MenuItem* item = findMenuItem(menus, id);
        return item && item->enabled && item->action;
    }
    bool choose(std::string_view id)
    {
        const auto menus = buildMenuBar(env);
        const MenuItem* item = findMenuItem(menus, id);
        if (!item || !item->enabled || !item->action) return false;
        const std::function<void()> action = item->action;
        action();
        return true;
    }
    FocusTracker focus;
    test::FakeServices services;
    RecentDocuments recent;
    RecentlyClosedFiles closed;
    PasteboardImages images;
    NoAlerts alerts;
    FileMenuPorts ports;
    MenuEnvironment env;
};

// No sound is played: the deck's players are never asked to.
struct SilentPlayers final : AudioPlayerFactory {
    std::shared_ptr<AudioPlayer> makePlayer(const std::string&) override { return nullptr; }
};

// A mono 16-bit tone of `seconds`, 8000 samples a second, written whole.
void writeTone(const fs::path& file, double seconds)
{
    const auto frames = std::uint32_t(std::lround(seconds * 8000));
    Bytes b;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto u16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    u32(36 + frames * 2);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    tag("data");
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(std::uint16_t(std::int16_t(std::lround(std::sin(i * 0.3) * 12000))));
    writeFileAtomically(file, b);
}

// The copy before a paste: of a selection (one made first when there is
// none), of the whole cel (Select All), or nothing copied (both clipboards
// as the program starts).
constexpr std::array<const char*, 3> copyNames {"a selection copied", "the whole cel copied", "nothing copied"};

int copyOf(const Step& s)
{
    return s.p[0] % 3;
}

constexpr std::array<const char*, 2> newDocumentRoutes {"File > New from Clipboard", "Edit > Paste as New Artwork"};
constexpr std::array<const char*, 2> newLayerRoutes {
    "Edit > Paste Special > Paste as New Layer", "the Layers panel's Paste as New Layer"};

// A cutout saved, then loaded back whole, or damaged (its signature, cut
// short inside its header, its header's size changed) and refused.
constexpr std::array<const char*, 3> cutoutDamages {"its signature changed", "cut short", "its size changed"};

bool cutoutDamaged(const Step& s)
{
    return s.p[0] % 4 >= 2;
}

constexpr const char* cutoutRefusal = "The image could not be loaded as a cutout.";

enum class AudioEdit { add, trimStart, trimEnd, move, volume };

constexpr std::array<const char*, 5> audioEditNames {
    "Import Audio", "its start trimmed", "its end trimmed", "moved along the frames", "its volume set"};

// With no track yet, a tone is imported first and the edit made on it.
AudioEdit audioEditOf(const Step& s)
{
    return AudioEdit(s.p[0] % 5);
}

double toneSeconds(const Step& s)
{
    return 0.3 + (s.p[2] % 4) * 0.1;
}

// Points a lane's drag goes: into the clip (a trim) or along the frames,
// and back out where the track has room for it.
int audioDrag(const Step& s)
{
    return 4 + s.p[2] % 40;
}

bool audioDragsBack(const Step& s)
{
    return (s.p[2] & 0x40) != 0;
}

// The volume slider set to a quarter step below the import's full volume.
double volumeOf(const Step& s)
{
    return (s.p[2] % 4) / 4.0;
}

// The clipboard's block as a paste takes it; none when nothing is there.
std::optional<RgbaImage> clipboardBlock(const SelectionClipboard& clip)
{
    const auto& pixels = clip.pixels.get();
    if (!pixels || clip.width.get() < 1 || clip.height.get() < 1) return std::nullopt;
    return RgbaImage(int(clip.width.get()), int(clip.height.get()), *pixels);
}

} // namespace

std::string describeClipboardStep(const Step& s)
{
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::newDocumentFromClipboard:
        return std::string(": ") + copyNames[std::size_t(copyOf(s))] + ", then " + newDocumentRoutes[p[1] % 2];
    case Kind::pasteAsNewLayerAfterCopy:
        return std::string(": ") + copyNames[std::size_t(copyOf(s))] + ", then " + newLayerRoutes[p[1] % 2];
    case Kind::cutout:
        return std::string(": Save as Cutout, then Load Cutout of the file")
            + (cutoutDamaged(s) ? std::string(", ") + cutoutDamages[p[1] % 3] : std::string());
    case Kind::audioTrack:
        return std::string(": ") + audioEditNames[p[0] % 5] + " (track " + std::to_string(p[1])
            + " counted round the list, "
            + (audioEditOf(s) == AudioEdit::volume ? "to " + std::to_string(int(volumeOf(s) * 100)) + "%"
                                                   : "by " + std::to_string(audioDrag(s)) + " points"
                        + (audioDragsBack(s) ? " back where there is room" : ""))
            + "; a tone imported first when there is none)";
    default:
        return {};
    }
}

const char* clipboardRouteOf(const Step& s, const Artwork& art)
{
    const auto combined = [](const auto& firsts, const auto& thens) {
        std::vector<std::string> all;
        for (const char* first : firsts)
            for (const char* then : thens) all.push_back(std::string(first) + ", " + then);
        return all;
    };
    static const std::vector<std::string> newDocuments = combined(copyNames, newDocumentRoutes);
    static const std::vector<std::string> newLayers = combined(copyNames, newLayerRoutes);
    static const std::vector<std::string> cutouts = [] {
        std::vector<std::string> all {"loaded back whole"};
        for (const char* damage : cutoutDamages) all.push_back(std::string("loaded back damaged, ") + damage);
        return all;
    }();
    static const std::vector<std::string> noTrackYet = [] {
        std::vector<std::string> all;
        for (const char* edit : audioEditNames) all.push_back(std::string(edit) + ", no track yet");
        return all;
    }();
    switch (s.kind) {
    case Kind::newDocumentFromClipboard:
        return newDocuments[std::size_t(copyOf(s)) * 2 + s.p[1] % 2].c_str();
    case Kind::pasteAsNewLayerAfterCopy:
        return newLayers[std::size_t(copyOf(s)) * 2 + s.p[1] % 2].c_str();
    case Kind::cutout:
        return cutouts[cutoutDamaged(s) ? 1 + s.p[1] % 3 : 0].c_str();
    case Kind::audioTrack:
        return art.audioTracks.empty() && audioEditOf(s) != AudioEdit::add
            ? noTrackYet[std::size_t(audioEditOf(s))].c_str()
            : audioEditNames[std::size_t(audioEditOf(s))];
    default:
        return nullptr;
    }
}

// The copy a paste step makes first, through the Edit menu's Copy.
void Player::copyForPaste(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    const auto& p = s.p;
    switch (copyOf(s)) {
    case 0:
        // The Rectangle Select tool taken up first lands a pending
        // Transform: one of selected pixels takes the selection away, one
        // that lands nothing keeps it. What is left then decides, as over
        // the landed edit.
        if (e.tools().transformTool.isActive()) {
            e.tools().setCurrentTool(e.tools().rectangleSelectTool);
            e.settle();
            if (fault_) return;
        }
        if (!art().selection) {
            const int x = r.x(p[2]), y = r.y(std::uint8_t(p[2] / 4));
            e.drag(e.tools().rectangleSelectTool, x, y, r.x(std::uint8_t(x + 1 + p[1] / 2 % 4)),
                r.y(std::uint8_t(y + 1 + p[1] / 8 % 3)));
        }
        break;
    case 1:
        selection::selectAll(*e.session);
        e.settle();
        break;
    default:
        // As the program starts: nothing copied, nothing on the system
        // clipboard.
        e.selectionClipboard.pixels.set(std::nullopt);
        e.selectionClipboard.width.set(0);
        e.selectionClipboard.height.set(0);
        e.pasteboard.image.reset();
        e.pasteboard.png.clear();
        e.pasteboard.tiff.clear();
        ++e.pasteboard.count;
        return;
    }
    MenuShell(e).choose("edit.copy");
    e.settle();
}

void Player::performClipboardStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    const bool faulted = s.allocationFault && options_.allocationFaults;
    e.opened.clear();
    e.opened.reserve(4);
    copyForPaste(s, r);
    if (fault_) return;
    const std::optional<RgbaImage> block = clipboardBlock(e.selectionClipboard);
    MenuShell shell(e);
    const bool fromSystemClipboard = s.p[1] % 2 == 0;
    if (s.kind == Kind::newDocumentFromClipboard) {
        const std::size_t beeps = shell.services.calls.size();
        const bool chosen = shell.choose(fromSystemClipboard ? "file.newFromClipboard" : "edit.pasteAsNewArtwork");
        e.settle();
        if (faulted) return;
        if (!block) {
            if (!e.opened.empty()) return fail(9, "a new document opened from an empty clipboard");
            if (fromSystemClipboard && (!chosen || shell.services.calls.size() == beeps))
                return fail(9, "New from Clipboard with nothing on the clipboard did not beep");
            if (!fromSystemClipboard && chosen) return fail(9, "Paste as New Artwork enabled with nothing copied");
            return;
        }
        if (e.opened.size() != 1)
            return fail(9,
                std::string(newDocumentRoutes[s.p[1] % 2]) + " opened " + std::to_string(e.opened.size())
                    + " documents of the clipboard's " + std::to_string(block->width) + " x "
                    + std::to_string(block->height));
        return holdNewDocument(*block, !fromSystemClipboard);
    }
    const int layersBefore = int(art().layers.size());
    const std::uint64_t warnings = e.warningsPosted;
    if (fromSystemClipboard)
        shell.choose("edit.pasteAsNewLayer");
    else
        e.layers->pasteAsNewLayer();
    e.settle();
    if (faulted || !block || e.warningsPosted != warnings || int(art().layers.size()) != layersBefore + 1) return;
    if (art().colorMode != ColorMode::rgba || !art().activeLayerIndex) return;
    // The new layer is the active one; its cel holds the block, whole (Paste)
    // or centred on a canvas-sized cel with what falls outside dropped.
    const int made = *art().activeLayerIndex;
    const Artwork& a = art();
    const auto image = a.activeCelImage(made);
    const Point at = a.activeCelPosition(made);
    if (!image) return fail(9, "the pasted layer has no cel in the active frame");
    counted();
    const int ox = fromSystemClipboard ? 0 : int((a.width - block->width) / 2) - int(at.x);
    const int oy = fromSystemClipboard ? 0 : int((a.height - block->height) / 2) - int(at.y);
    if (fromSystemClipboard && (image->width() != block->width || image->height() != block->height))
        return fail(9,
            "pasted as a layer of " + std::to_string(image->width()) + " x " + std::to_string(image->height())
                + ", the clipboard's block " + std::to_string(block->width) + " x " + std::to_string(block->height));
    for (int y = 0; y < block->height; ++y)
        for (int x = 0; x < block->width; ++x) {
            if (ox + x < 0 || oy + y < 0 || ox + x >= image->width() || oy + y >= image->height()) continue;
            const std::uint8_t* want = block->pixel(x, y);
            const PixelColor got = image->pixelColor(ox + x, oy + y);
            if (got != PixelColor {want[0], want[1], want[2], want[3]})
                return fail(9, "the pasted layer differs from the clipboard at its pixel " + pt(x, y));
        }
}

// The document a command opened: the clipboard's block as one layer of
// one frame (exactly, or as the desktop's premultiplied image gives it
// back); opened as the program opens it, unsaved and without a file, it
// saves and reopens equal.
void Player::holdNewDocument(const RgbaImage& block, bool exact)
{
    Editor& e = editor_;
    const Artwork& made = e.opened.front().first;
    openedADocument_ = true;
    counted();
    if (made.width != block.width || made.height != block.height || made.layers.size() != 1 || made.frames.size() != 1)
        return fail(9,
            "the new document is " + std::to_string(made.width) + " x " + std::to_string(made.height) + " with "
                + std::to_string(made.layers.size()) + " layers and " + std::to_string(made.frames.size())
                + " frames, of the clipboard's " + std::to_string(block.width) + " x " + std::to_string(block.height));
    // A one-layer artwork as a new document starts: "Layer 1" at the
    // origin, one frame of 100 ms, transparent, RGBA, nothing else.
    const Trace* cel = made.frames[0].trace(made.layers[0].id);
    if (made.layers[0].name != "Layer 1" || !cel || cel->position.x != 0 || cel->position.y != 0
        || made.frames[0].duration != 100 || made.colorMode != ColorMode::rgba
        || made.backgroundColor != std::vector<std::uint8_t> {0, 0, 0, 0} || made.nextLayerNumber != 2
        || made.nextGroupNumber != 1 || !made.cycles.empty() || !made.audioTracks.empty() || !made.slices.empty()
        || !made.cutouts.empty() || made.selection || e.opened.front().second != "Pasted Artwork")
        return fail(9, "the new document is not a one-layer artwork named Pasted Artwork");
    for (int y = 0; y < block.height; ++y)
        for (int x = 0; x < block.width; ++x) {
            const std::uint8_t* want = block.pixel(x, y);
            const PixelColor got = made.pixel(made.layers[0].id, x, y);
            const int a = want[3];
            // Premultiplied, a channel comes back within half a level of
            // its alpha's step.
            const int slack = exact || a == 255 ? 0 : 1 + (a ? 128 / a : 255);
            const auto near = [&](int g, int w) { return std::abs(g - w) <= slack; };
            if (got.a != want[3]
                || (a > 0 && (!near(got.r, want[0]) || !near(got.g, want[1]) || !near(got.b, want[2]))))
                return fail(9, "the new document differs from the clipboard at " + pt(x, y));
        }
    auto state = std::make_shared<DocumentState>(e.documentEnvironment());
    state->loadNewArtwork(made, e.opened.front().second);
    state->setIsDirty(true);
    if (state->fileURL()) return fail(9, "the new document has a file before it is saved");
    const Snapshot shown = snapshotOf(state->shownArtwork());
    const fs::path file = e.home.root / "new-document.frn";
    try {
        state->writeAs(file);
    } catch (const std::exception& error) {
        return fail(3, std::string("the new document's save failed: ") + error.what());
    }
    if (state->isDirty()) return fail(3, "the new document has changes to save once saved");
    const auto reopened = reopen(file, ", the new document");
    if (!reopened) return;
    if (const std::string d
        = differs(filed(snapshotOf(reopened->shownArtwork()), options_.known), filed(shown, options_.known));
        !d.empty())
        return fail(3, "the new document reopened: " + d);
}

// Save as Cutout through its panel, to a file of the sequence's own, then
// Load Cutout of it: whole, it comes back as a new layer named after the
// file holding the picture saved, centred; damaged, it is refused with the
// toast's message and nothing changes.
void Player::performCutoutStep(const Step& s, const Reading&)
{
    Editor& e = editor_;
    const bool faulted = s.allocationFault && options_.allocationFaults;
    const fs::path folder = e.home.root / "cutouts";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path file = folder / "piece.png";
    fs::remove(file, ignored);
    e.filePanel.answers = {file};
    e.session->run(command::saveCutout);
    e.filePanel.answers.clear();
    e.settle();
    // What the save wrote: the active layer's selected pixels, or the
    // whole frame composed, of the document as the save found it (a
    // pending Transform landed first).
    std::optional<RgbaImage> want;
    {
        const Artwork& a = art();
        const int layer = e.tools().activeLayerIndex();
        if (!a.selection)
            want = RgbaImage(a.width, a.height, flattenFrame(a.activeFrameIndex, a));
        else if (a.activeCelImage(layer) && a.selection->integerWidth() >= 1 && a.selection->integerHeight() >= 1)
            want = copySelectedCelPixels(a, layer);
    }
    if (!fs::exists(file, ignored)) {
        if (want && !faulted) return fail(9, "Save as Cutout wrote no file");
        return;
    }
    if (!want) return fail(9, "Save as Cutout wrote a file with no cel selected on");
    Bytes bytes = readFileBytes(file);
    if (!faulted) {
        try {
            const RgbaImage saved = decodeImage(bytes);
            counted();
            if (saved.width != want->width || saved.height != want->height || saved.pixels != want->pixels)
                return fail(9,
                    "the cutout saved is " + std::to_string(saved.width) + " x " + std::to_string(saved.height)
                        + ", not the " + std::to_string(want->width) + " x " + std::to_string(want->height)
                        + " picture");
        } catch (const std::exception& error) {
            return fail(9, std::string("the cutout saved does not read back: ") + error.what());
        }
    }
    const bool damaged = cutoutDamaged(s);
    if (damaged) {
        switch (s.p[1] % 3) {
        case 0:
            bytes[0] ^= 0x40;
            break;
        case 1:
            bytes.resize(std::min<std::size_t>(bytes.size(), s.p[2] % 33));
            break;
        default:
            bytes[16 + s.p[2] % 4] ^= std::uint8_t(1 + s.p[2] / 4 % 255);
            break;
        }
        writeFileAtomically(file, bytes);
    }
    std::set<Uuid> layersBefore;
    for (const ArtworkLayer& layer : art().layers) layersBefore.insert(layer.id);
    const std::uint64_t warnings = e.warningsPosted;
    // The toast of an earlier refusal gone by now.
    e.toasts.showMessage(std::string());
    e.filePanel.answers = {file};
    e.session->run(command::loadCutout);
    e.filePanel.answers.clear();
    e.settle();
    if (faulted || e.warningsPosted != warnings) return;
    const Artwork& a = art();
    const ArtworkLayer* made = nullptr;
    for (const ArtworkLayer& layer : a.layers)
        if (!layersBefore.contains(layer.id)) made = &layer;
    if (damaged) {
        if (made) return fail(9, "a damaged cutout (" + std::string(cutoutDamages[s.p[1] % 3]) + ") was loaded");
        if (e.toasts.message() != std::optional<std::string>(cutoutRefusal))
            return fail(9,
                "a damaged cutout refused with the toast \"" + e.toasts.message().value_or("none") + "\", not \""
                    + cutoutRefusal + "\"");
        counted();
        if (tallying) ++tallying->kinds[kindNames[std::size_t(s.kind)]].refused;
        return;
    }
    if (!made) return fail(9, "Load Cutout of the cutout just saved added no layer");
    counted();
    const Trace* cel = a.frames[std::size_t(a.activeFrameIndex)].trace(made->id);
    if (made->name != "piece" || !cel)
        return fail(9, "the cutout loaded as the layer \"" + made->name + "\"" + (cel ? "" : " without a cel"));
    const Point centred {double((a.width - want->width) / 2), double((a.height - want->height) / 2)};
    if (cel->position.x != centred.x || cel->position.y != centred.y || cel->image.width() != want->width
        || cel->image.height() != want->height)
        return fail(9, "the cutout loaded at " + placeOf(cel->position) + ", not centred at " + placeOf(centred));
    for (int y = 0; y < want->height; ++y)
        for (int x = 0; x < want->width; ++x) {
            const std::uint8_t* w = want->pixel(x, y);
            if (cel->image.pixelColor(x, y) != PixelColor {w[0], w[1], w[2], w[3]})
                return fail(9, "the cutout loaded differs from the one saved at " + pt(x, y));
        }
}

// The timeline's audio: Import Audio (the toolbar's command, its panel
// answered with a tone the step writes), the lanes' trim and move drags,
// and the options' volume slider, each one step.
void Player::performAudioStep(const Step& s, const Reading&)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    const bool faulted = s.allocationFault && options_.allocationFaults;
    SilentPlayers players;
    TimelineDeck deck(session, players);
    AudioTrackGestures& gestures = deck.gestures();
    const AudioEdit edit = audioEditOf(s);
    if (edit == AudioEdit::add || art().audioTracks.empty()) {
        const fs::path folder = e.home.root / "audio";
        std::error_code ignored;
        fs::create_directories(folder, ignored);
        const fs::path file = folder / ("tone " + std::to_string(s.p[1] % 3) + ".wav");
        writeTone(file, toneSeconds(s));
        const std::size_t before = art().audioTracks.size();
        const std::int64_t at = art().activeFrameIndex;
        const std::uint64_t warnings = e.warningsPosted;
        e.filePanel.answers = {file};
        session.run(command::addAudioTrack);
        e.filePanel.answers.clear();
        e.settle();
        if (faulted || e.warningsPosted != warnings) return;
        const auto& tracks = art().audioTracks;
        if (tracks.size() != before + 1) return fail(9, "Import Audio of a tone added no track");
        counted();
        const AudioTrack& added = tracks.back();
        if (added.name != file.stem().string() || added.startFrame != at
            || std::abs(added.durationInSeconds - toneSeconds(s)) > 0.01)
            return fail(9,
                "the track imported is \"" + added.name + "\" at frame " + std::to_string(added.startFrame) + ", "
                    + std::to_string(added.durationInSeconds) + " s long");
        if (edit == AudioEdit::add) return;
    }
    const std::size_t index = s.p[1] % art().audioTracks.size();
    const AudioTrack track = art().audioTracks[index];
    const int d = audioDrag(s);
    const bool back = audioDragsBack(s);
    switch (edit) {
    case AudioEdit::trimStart: {
        const int dx = back && track.trimStart > 0 ? -d : d;
        gestures.dragTrimStart(index, track, 64, dx / 2.0);
        gestures.dragTrimStart(index, track, 64, dx);
        gestures.endTrimStart();
        break;
    }
    case AudioEdit::trimEnd: {
        const int dx = back && track.trimEnd > 0 ? d : -d;
        gestures.dragTrimEnd(index, track, 64, dx / 2.0);
        gestures.dragTrimEnd(index, track, 64, dx);
        gestures.endTrimEnd();
        break;
    }
    case AudioEdit::move: {
        const int dx = back && track.startFrame > 0 ? -d : d;
        gestures.dragTrack(index, track, dx / 2.0, 32, deck.frameRate());
        gestures.dragTrack(index, track, dx, 32, deck.frameRate());
        gestures.endTrackDrag();
        break;
    }
    default: {
        // The options popover: the slider writes the track live, by its
        // id; closing records the one step.
        const Uuid id = track.id;
        const std::weak_ptr<EditorSession> weak = session.weak_from_this();
        const auto apply = [weak, id](const AudioTrack& value) {
            const auto live = weak.lock();
            if (!live) return;
            const auto& list = CommandFrame::read(*live).audioTracks;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].id == id) {
                    AudioTrack copy = value;
                    copy.id = id;
                    writeAudioTrack(*live, i, copy);
                    return;
                }
        };
        gestures.openOptions(id);
        AudioTrack after = track;
        AudioTrackOptions::setVolumeFraction(after, volumeOf(s));
        apply(after);
        gestures.closeOptions();
        AudioTrackOptions::recordEdit(session.history(), track, after, apply);
        break;
    }
    }
    e.settle();
}

} // namespace ferno::editsequence::detail
