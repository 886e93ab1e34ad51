// File > Import: a sprite sheet, a palette, a reference image and a font,
// each from a file the editor wrote a moment before (or a damaged copy),
// in the sequence's own folder, through the route the menu takes once its
// file panel has answered.

#include "sequence/DriverPlayer.h"

#include "base/AtomicFile.h"
#include "commands/HomeSpriteSheetImport.h"
#include "commands/SpriteSheetImport.h"
#include "editor/CommandFrame.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/SpriteSheetImporter.h"
#include "formats/PictureFiles.h"
#include "platform/image/PngCodec.h"
#include "shell/FileTransfers.h"
#include "text/FontManager.h"

#include <fstream>

namespace ferno::editsequence::detail {

namespace {

using Layout = SpriteSheetExportConfig::SheetLayout;

// Indexed by the same p[0] % 4 as sheetLayoutNames, so the two arrays must keep one order, or the
// step's text would name another layout than the one exported.
constexpr std::array<Layout, 4> sheetLayouts {Layout::packed, Layout::horizontal, Layout::vertical, Layout::grid};
constexpr std::array<const char*, 4> sheetLayoutNames {"packed", "horizontal", "vertical", "grid"};
constexpr std::array<const char*, 3> sheetModeNames {"as frames", "as layers", "as a tileset"};

// A sheet export and its import, read from the step.
struct SheetChoice {
    Layout layout;
    bool trim, extrude, reduced, json, hash, border, powerOfTwo;
    int scale;
    SpriteSheetImportMode mode;
    int modeIndex;
};

// The step's bytes are decoded here for the description, the conditions and the import alike, so
// all three speak of the same choice. p[0] holds the layout in its low two bits and four flags
// above them: 55 (32 + 16 + 4 + 3) is a grid, trimmed, not extruded, at 2x and reduced.
SheetChoice sheetChoice(const Step& s)
{
    const auto& p = s.p;
    SheetChoice c {};
    c.layout = sheetLayouts[p[0] % 4];
    c.trim = (p[0] & 4) != 0;
    c.extrude = (p[0] & 8) != 0;
    c.scale = (p[0] & 16) ? 2 : 1;
    c.reduced = (p[0] & 32) != 0;
    // Most exports write the JSON beside the sheet: the importer is held to it.
    c.json = p[1] % 4 != 0;
    // The flags start at bit 4, above the two bits that decide on JSON, so they vary independently
    // of it. With p[1] = 12 there is no JSON, hash is set without effect, and the border is on.
    c.hash = (p[1] & 4) != 0;
    c.border = (p[1] & 8) != 0;
    c.powerOfTwo = (p[1] & 16) != 0;
    // Remainders 0 and 1 both give frames, 2 gives layers and 3 a tileset, so half of the
    // remainders go to the animation import. The index also selects the name in sheetModeNames.
    c.modeIndex = p[2] % 4 < 2 ? 0 : p[2] % 4 - 1;
    c.mode = c.modeIndex == 0 ? SpriteSheetImportMode::animation
        : c.modeIndex == 1    ? SpriteSheetImportMode::layers
                              : SpriteSheetImportMode::tileset;
    return c;
}

// The first three entries stand in the order of damagedPaletteNames. performImportStep uses the
// same numbers as its format, and the fourth entry means one of those three written and then
// damaged.
constexpr std::array<const char*, 4> paletteFileNames {"a GIMP palette", "a JSON palette", "a picture", "a damaged file"};
constexpr std::array<const char*, 3> damagedPaletteNames {"GIMP palette", "JSON palette", "picture"};

constexpr std::array<const char*, 3> fontFileNames {"a BDF font", "a TrueType font", "a damaged BDF font"};

// A file cut short, or one byte of it turned, as a disk or a download
// damages one.
void damage(const fs::path& file, std::uint8_t how)
{
    std::vector<std::uint8_t> bytes = readFileBytes(file);
    // An empty file has nothing to cut or turn, and bytes.size() - 1 below would wrap round.
    if (bytes.empty()) return;
    if (how & 1) {
        // The seven upper bits give the part kept, in 128ths: how = 129 keeps 64/128, or half, and
        // how = 1 leaves an empty file. The largest, 127/128, still rounds down to less than the
        // whole, so a cut always shortens the file.
        bytes.resize(bytes.size() * (how >> 1) / 128);
    } else {
        // Past the first bytes, which a reader may take as its signature.
        const std::size_t at = std::min(bytes.size() - 1, std::size_t(8) + (how >> 1) % 64);
        // The offset runs from 8 to 71, held to the last byte of a shorter file: how = 20 turns
        // byte 18. Exclusive or with a value other than zero always changes the byte.
        bytes[at] ^= 0x5a;
    }
    // Truncating matters for a cut, which would otherwise keep the old tail. The stream is a
    // temporary, closed at the end of this statement, so the import that follows reads the
    // finished file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A small bitmap font: one to four glyphs drawn from the step.
std::string bdfFont(const std::string& name, std::uint8_t bits)
{
    // The CHARS count has to agree with the loop below, which runs from 0 up to and including bits
    // % 4. For bits = 6 both give three glyphs: A, B and C, encoded 65 to 67.
    std::string text = "STARTFONT 2.1\nFONT " + name + "\nFONTBOUNDINGBOX 4 5 0 -1\nFONT_ASCENT 4\nCHARS "
        + std::to_string(1 + bits % 4) + "\n";
    for (int g = 0; g <= bits % 4; ++g) {
        text += "STARTCHAR " + std::string(1, char('A' + g)) + "\nENCODING " + std::to_string(65 + g)
            + "\nBBX 4 4 0 0\nBITMAP\n";
        for (int row = 0; row < 4; ++row) {
            static constexpr char hex[] = "0123456789ABCDEF";
            // One hex digit and a 0 make one byte, whose upper four bits are the row of a glyph
            // four pixels wide. With bits = 6 glyph A has the rows 10, 60, B0, 00 and glyph B 40,
            // 90, E0, 30. Steps of 5 modulo 16 never repeat within four rows, so at most one row
            // is blank and every glyph has some ink.
            text += hex[((bits >> 2) + row * 5 + g * 3) % 16];
            text += "0\n";
        }
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

// Gives the first of these paths that is a regular file. With none of them present the result is
// empty, and the font step writes a plain BDF font instead of failing.
std::optional<fs::path> machineTrueTypeFont()
{
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
        std::error_code error;
        // The overload with an error code reports a missing or unreadable path as false rather
        // than throwing, so the search goes on to the next one.
        if (fs::is_regular_file(file, error)) return fs::path(file);
    }
    return std::nullopt;
}

// The picture an exported frame is expected to come back as: the whole frame flattened, then
// enlarged by the export's scale. Width and height passed on are those before scaling.
std::vector<std::uint8_t> rendered(const Artwork& art, int frame, int scale)
{
    return scaledUpRgba(flattenFrame(frame, art), int(art.width), int(art.height), scale);
}

// Copies the pixels into a plain vector, the form firstPixelApart compares.
std::vector<std::uint8_t> bytesOf(const PixelBuffer& buffer)
{
    return {buffer.pixels().begin(), buffer.pixels().end()};
}

// Where the pictures first differ, or empty.
std::string firstPixelApart(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, int width)
{
    // Sizes are settled first because the loop reads both pictures at the same offsets. Equal size
    // does not prove equal shape, so the sheet import checks width and height itself before it
    // comes here.
    if (got.size() != want.size())
        return std::to_string(got.size() / 4) + " pixels, want " + std::to_string(want.size() / 4);
    // Steps by whole RGBA pixels and stops at the first that differs. The byte offset becomes a
    // position for the message: i = 40 in a picture 4 wide is pixel 10, at 2,2. A width of 0
    // counts as 1 to avoid dividing by zero.
    for (std::size_t i = 0; i < got.size(); i += 4)
        if (!std::equal(got.begin() + std::ptrdiff_t(i), got.begin() + std::ptrdiff_t(i + 4),
                want.begin() + std::ptrdiff_t(i)))
            return "pixel " + pt(int(i / 4) % std::max(width, 1), int(i / 4) / std::max(width, 1)) + " is "
                + std::to_string(got[i]) + "," + std::to_string(got[i + 1]) + "," + std::to_string(got[i + 2]) + ","
                + std::to_string(got[i + 3]) + ", want " + std::to_string(want[i]) + "," + std::to_string(want[i + 1])
                + "," + std::to_string(want[i + 2]) + "," + std::to_string(want[i + 3]);
    // Empty means the pictures are equal, which is why callers treat any text as the failure's
    // reason.
    return {};
}

// Lists the library for a failure message, in the form "Warm (4), Cool (8, locked)", where the
// number counts colours.
std::string paletteNames(const std::vector<Palette>& list)
{
    std::string names;
    for (const Palette& p : list)
        names += (names.empty() ? "" : ", ") + p.name + " (" + std::to_string(p.colors.size()) + (p.isLocked ? ", locked" : "") + ")";
    return names;
}

} // namespace

// Tells a step in words without performing it. Apart from the sheet, which goes through
// sheetChoice, the bytes are read here a second time, so a changed modulus or bit in
// performImportStep must be changed here and in importConditions too.
std::string describeImportStep(const Step& s, const Reading&)
{
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::importSpriteSheet: {
        const SheetChoice c = sheetChoice(s);
        return std::string(" of the document exported ") + sheetLayoutNames[p[0] % 4] + (c.trim ? ", trimmed" : "")
            + (c.extrude ? ", extruded" : "") + " at " + std::to_string(c.scale) + "x"
            + (c.border ? ", a border of 1" : "") + (c.powerOfTwo ? ", power of two" : "")
            + (c.json ? std::string(", with its JSON (") + (c.hash ? "hash" : "array") + ")" : ", without JSON")
            + ", imported " + sheetModeNames[std::size_t(c.modeIndex)]
            + (c.reduced ? " reduced by the detected scale" : "");
    }
    case Kind::importPalette:
        // The words "cut" and "a byte turned" follow the low bit of p[2], the same byte that
        // performImportStep hands to damage, which cuts on an odd value.
        return std::string(" from ") + paletteFileNames[p[0] % 4]
            + (p[0] % 4 == 3 ? std::string(" (") + damagedPaletteNames[p[1] % 3] + ((p[2] & 1) ? ", cut" : ", a byte turned")
                      + ")"
                             : std::string())
            + " the editor wrote";
    case Kind::importReferenceImage:
        // Here the damage is governed by p[3], while p[1] decides whether there is any: a
        // remainder of 0 modulo 4, one value in four.
        return std::string(" by ") + ((p[0] & 1) ? "Layer > New Reference Layer from File" : "File > Import > Reference Image")
            + " of the frame exported at " + ((p[2] & 1) ? "2x" : "1x")
            + (p[1] % 4 == 0 ? std::string(", damaged (") + ((p[3] & 1) ? "cut" : "a byte turned") + ")" : "");
    case Kind::importFont:
        return std::string(" from ") + fontFileNames[p[0] % 3] + " named F" + std::to_string(p[1] % 4);
    default:
        return {};
    }
}

// Names the conditions a step meets. The pointers refer to string literals, which last for the
// whole run, so the returned list can outlive the step.
std::vector<const char*> importConditions(const Step& s)
{
    const auto& p = s.p;
    switch (s.kind) {
    case Kind::importSpriteSheet: {
        const SheetChoice c = sheetChoice(s);
        std::vector<const char*> met {sheetLayoutNames[p[0] % 4], sheetModeNames[std::size_t(c.modeIndex)]};
        // One of three, with the missing JSON taking precedence: a trimmed sheet without JSON is
        // listed only as "without JSON".
        met.push_back(!c.json ? "without JSON" : c.trim ? "trimmed with JSON" : "untrimmed with JSON");
        if (c.extrude) met.push_back("extruded");
        // Reduction is listed only at 2x. At 1x it may still be chosen and carried out, but it
        // adds no condition.
        if (c.scale > 1) met.push_back(c.reduced ? "at 2x reduced" : "at 2x");
        return met;
    }
    case Kind::importPalette:
        // A damaged palette meets two conditions, the damage and the kind of file it was done to.
        if (p[0] % 4 == 3) return {paletteFileNames[3], damagedPaletteNames[p[1] % 3]};
        return {paletteFileNames[p[0] % 4]};
    case Kind::importReferenceImage:
        return {(p[0] & 1) ? "New Reference Layer from File" : "Import Reference Image",
            p[1] % 4 == 0 ? "damaged" : "as written"};
    case Kind::importFont:
        return {fontFileNames[p[0] % 3]};
    default:
        return {};
    }
}

// Each import: the file written through the editor's own writer in the
// sequence's folder, then read back as the menu reads it.
void Player::performImportStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    const auto& p = s.p;
    // The files in this folder have fixed names, so a later import step of the same sequence
    // overwrites those of an earlier one.
    const fs::path folder = e.home.root / "imports";
    fs::create_directories(folder);
    // Export and the imports are commands of the menus: a pending
    // Transform or Move lands first, as every command's route lands it,
    // and the frame exported is the document as it then stands.
    CommandFrame::landPendingEdits(session.document(), e.tools());
    e.settle();
    // A copy, taken after the pending edits have landed and settled. The imports below change the
    // document, while this copy stays what the files were exported from and what the results are
    // compared with.
    const Artwork shown = art();
    switch (s.kind) {
    case Kind::importSpriteSheet: {
        const SheetChoice c = sheetChoice(s);
        const fs::path sheet = folder / "sheet.png";
        std::error_code ignored;
        // A sheet.json left by an earlier step would make an export without JSON look as if it had
        // written one. The file is usually absent, so the error is ignored.
        fs::remove(folder / "sheet.json", ignored);
        // The Export dialog's sheet page as a person sets it.
        {
            ExportDialogModel::Ports ports;
            ports.scheduler = &e.scheduler;
            ExportDialogModel model(shown, ExportMode::spriteSheet, std::move(ports));
            model.setScale(c.scale);
            // Starts from the model's own configuration and replaces only what the step chooses,
            // leaving the other fields as the model set them.
            SpriteSheetExportConfig config = model.sheet();
            config.layout = c.layout;
            config.trimFrames = c.trim;
            config.extrudeEdges = c.extrude;
            config.outerPadding = c.border ? 1 : 0;
            config.powerOfTwo = c.powerOfTwo;
            config.exportJSON = c.json;
            config.jsonFormat
                = c.hash ? SpriteSheetExportConfig::JSONFormat::hash : SpriteSheetExportConfig::JSONFormat::array;
            model.setSheet(config);
            // Only a grid takes a column count, from 1 to 3: p[3] = 5 gives 3.
            if (c.layout == Layout::grid) model.setGridColumns(1 + p[3] % 3);
            try {
                if (!runExport(shown, 0, model.request(sheet))) {
                    importRefused_ = true;
                    return;
                }
            } catch (const std::bad_alloc&) {
                // std::bad_alloc is itself a std::exception, so it has to be caught first and
                // passed on. Otherwise running out of memory would be recorded here as a refused
                // export.
                throw;
            } catch (const std::exception&) {
                // Too large for a sheet: the dialog says so.
                importRefused_ = true;
                return;
            }
        }
        // Checked both ways: the JSON must be there when asked for and absent when not.
        if (c.json != fs::exists(folder / "sheet.json"))
            return fail(6, std::string("the sheet's JSON was ") + (c.json ? "asked for and not written" : "written unasked"));
        // File > Import > Sprite Sheet: the window's import of the chosen file.
        HomeSpriteSheetImportPorts ports;
        ports.engine = spriteSheetImportEngine();
        std::string alert;
        // The port writes into a local by reference, so alert is declared before the import object
        // and outlives it. The joining space makes the text non-empty whenever the port is called,
        // so an empty alert below means that it never was.
        ports.alert = [&](const std::string& message, const std::string& reason) { alert = message + " " + reason; };
        HomeSpriteSheetImport import(std::move(ports));
        if (!import.importFile(sheet)) {
            if (alert.empty()) return fail(6, "the sprite sheet the editor wrote was refused without a word");
            importRefused_ = true;
            return;
        }
        DialogState& d = import.dialogs();
        e.scheduler.advance(0);
        if (!d.showImportSpriteSheet.get()) return fail(6, "the sprite sheet the editor wrote opened no card");
        // An undamaged JSON from the editor's own exporter must be accepted, so any note on the
        // description is a failure. Without JSON the note is not looked at.
        if (c.json && !d.spriteSheetDescriptionNote.get().empty())
            return fail(6, "the sheet's own JSON was refused: " + d.spriteSheetDescriptionNote.get());
        d.spriteImportMode.set(c.mode);
        // The detected scale is read from the card and set back as the source scale before confirm
        // runs. Without reduction scale stays 1 and the card's own setting is left alone.
        const std::int64_t scale = c.reduced ? d.spriteDetectedSourceScale.get() : 1;
        if (c.reduced) d.spriteImportSourceScale.set(scale);
        const auto imported = import.confirm();
        if (!imported) {
            importRefused_ = true;
            return;
        }
        importDid_ = true;
        // Without JSON the import has no record of where the frames lie, and a tileset does not
        // give back frames, so neither can be compared frame by frame.
        if (!c.json || c.mode == SpriteSheetImportMode::tileset) return;
        // Cut by its own JSON, the sheet gives back the frames it was made
        // of, each the render of its frame (at the export's scale, or the
        // document's own with the detected scale taken off).
        counted();
        const Artwork& got = imported->artwork;
        // The scale the frames should have after import. For a 16 x 16 document exported at 2x
        // they come back 32 x 32, or 16 x 16 when reduced.
        const int at = c.reduced ? 1 : c.scale;
        // Tested before the sizes, so that a wrong detection is reported as such and not as frames
        // of the wrong size.
        if (c.reduced && scale != c.scale)
            return fail(3, "the sheet exported at " + std::to_string(c.scale) + "x was detected at "
                    + std::to_string(scale) + "x");
        const std::size_t frames = shown.frames.size();
        // Imported as layers, each frame of the document becomes one layer, so the layers are
        // counted. At most 50 are expected: 60 frames should give 50 layers, but 60 frames when
        // imported as an animation.
        const std::size_t gotCount = c.mode == SpriteSheetImportMode::layers ? got.layers.size() : got.frames.size();
        const char* unit = c.mode == SpriteSheetImportMode::layers ? " layers" : " frames";
        if (gotCount != std::min<std::size_t>(frames, c.mode == SpriteSheetImportMode::layers ? 50 : frames))
            return fail(3, "the sheet of " + std::to_string(frames) + " frames came back as " + std::to_string(gotCount)
                    + unit);
        if (got.width != shown.width * at || got.height != shown.height * at)
            return fail(3, "the sheet's frames came back " + std::to_string(got.width) + " x "
                    + std::to_string(got.height) + ", want " + std::to_string(shown.width * at) + " x "
                    + std::to_string(shown.height * at));
        for (std::size_t i = 0; i < gotCount; ++i) {
            const std::vector<std::uint8_t> want = rendered(shown, int(i), at);
            std::vector<std::uint8_t> back;
            if (c.mode == SpriteSheetImportMode::layers) {
                // Layer i holds exported frame i, with its picture in the first imported frame. A
                // layer without a picture there stands for a fully transparent frame, so it is
                // compared as zeros of the expected size.
                const Trace* cel = got.frames.empty() ? nullptr : got.frames[0].trace(got.layers[i].id);
                back = cel ? bytesOf(cel->image) : std::vector<std::uint8_t>(want.size(), 0);
            } else {
                back = flattenFrame(int(i), got);
            }
            if (const std::string d = firstPixelApart(back, want, int(got.width)); !d.empty())
                return fail(3, "frame " + std::to_string(i) + " of the sheet imported by its JSON is not the frame "
                        + "exported: " + d);
        }
        return;
    }
    case Kind::importPalette: {
        PaletteLibrary& library = session.palettes();
        const std::optional<Palette> active = library.manager().activePalette();
        const int which = p[0] % 4;
        // From here on which tells whether the file is damaged and format what it is. With p[0] =
        // 7 and p[1] = 4, which is 3 and format is 1: a JSON palette, then damaged.
        const int format = which == 3 ? p[1] % 3 : which;
        fs::path file;
        if (format < 2) {
            // Without an active palette there is nothing to export, and the step ends neither done
            // nor refused.
            if (!active) return;
            // The palette panel's Export, its file panel answered.
            const PaletteExportFormat f = format == 0 ? PaletteExportFormat::gpl : PaletteExportFormat::json;
            file = folder / (format == 0 ? "palette.gpl" : "palette.json");
            // The answer is put in before the export asks for it and cleared afterwards, so one
            // left unused cannot answer a later panel.
            e.filePanel.answers = {file};
            const bool wrote = exportPaletteToFile(session, *active, "palette", f);
            e.filePanel.answers.clear();
            // A palette without colours is refused: import would refuse its file.
            if (active->colors.empty()) {
                if (wrote) return fail(6, "a palette without colours was exported, which no import reads");
                return;
            }
            if (!wrote) return fail(6, "the palette export wrote nothing");
        } else {
            // A picture the editor wrote: the frame exported as a PNG.
            file = folder / "colours.png";
            ExportRequest request;
            request.mode = ExportMode::currentFrame;
            request.destination = file;
            try {
                if (!runExport(shown, shown.activeFrameIndex, request)) return;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                return;
            }
        }
        // Done only once the file is complete, and before the library's state is recorded, so
        // everything from here on belongs to the import.
        if (which == 3) damage(file, p[2]);
        // File > Import > Palette: the reader goes by the extension.
        const std::vector<Palette> before = library.manager().palettes();
        const Snapshot stateBefore = snapshotOf(art());
        const std::int64_t indexBefore = e.history().currentIndex();
        const bool pendingBefore = e.tools().transformTool.isActive() || e.tools().moveTool.isFloating();
        bool added = false;
        std::string message;
        if (format == 2) {
            added = library.importPaletteFromImage(file);
            if (!added) message = "The picture could not be read, or it has no visible colors.";
        } else if (format == 0) {
            added = library.importPaletteFile(file);
            if (!added) message = "The file could not be read as a palette: it holds no color lines.";
        } else {
            try {
                // This reader reports failure by throwing, unlike the two above, which return
                // false. If it throws, addPalette is not reached and added stays false.
                library.addPalette(readJsonPaletteFile(file));
                added = true;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& error) {
                message = error.what();
                if (message.empty()) return fail(6, "a damaged palette was refused without a word");
            }
        }
        e.settle();
        const std::vector<Palette>& after = library.manager().palettes();
        if (!added) {
            importRefused_ = true;
            // A picture with no visible colour gives no palette, rightly.
            if (which < 2) return fail(6, "the palette the editor wrote was refused: " + message);
            if (after.size() != before.size())
                return fail(6, "a refused palette changed the library: " + std::to_string(after.size())
                        + " palettes, want " + std::to_string(before.size()));
            return;
        }
        importDid_ = true;
        if (after.size() != before.size() + 1)
            return fail(6, "an imported palette left the library with " + std::to_string(after.size())
                    + " palettes, want " + std::to_string(before.size() + 1));
        // A palette file gives back the colours it was written with; a
        // damaged one is read as far as it reads, or refused.
        // GIMP palette text holds no alpha: its colours come back opaque.
        std::vector<PixelColor> written = active ? active->colors : std::vector<PixelColor> {};
        // A colour exported with alpha 128 is therefore expected back with 255, while JSON has to
        // return the alpha unchanged.
        if (format == 0)
            for (PixelColor& c : written) c.a = 255;
        if (which != 3 && format < 2 && after.back().colors != written)
            return fail(3, std::string("the ") + damagedPaletteNames[std::size_t(format)] + " the editor wrote came back with "
                    + std::to_string(after.back().colors.size()) + " colours, other than the "
                    + std::to_string(active->colors.size()) + " exported");
        // The palette joins the library, a folder of files that keeps no
        // steps (as New Palette's does); choosing it for the document is a
        // step: undone, the document is as it was and the library still
        // holds the palette; redone, both are as the import left them. (The
        // library's entries for the document's own palettes follow the
        // document.)
        // Over a pending Transform or Move the import lands it first, a
        // step of its own, held by the rule of pending edits.
        if (e.history().currentIndex() == indexBefore + 1 && !pendingBefore
            && !(s.allocationFault && options_.allocationFaults)) {
            // Reached only when the import moved the history by exactly one, say from 7 to 8, so
            // that one undo takes back the import and nothing else. This state is what redo must
            // restore.
            const Snapshot importedState = snapshotOf(art());
            // A copy, because undo and redo may change the library's list while the palette is
            // still being looked for.
            const Palette kept = after.back();
            counted();
            session.shell().undo();
            e.settle();
            // Looked up by name and colours rather than by position, since the library's entries
            // may shift when the document's own palettes change.
            if (!std::ranges::any_of(library.manager().palettes(),
                    [&](const Palette& p) { return p.name == kept.name && p.colors == kept.colors; }))
                return fail(1, "undo of the palette import took " + kept.name + " out of the library: "
                        + paletteNames(library.manager().palettes()));
            if (const std::string d = changedWithoutStep(snapshotOf(art()), stateBefore); !d.empty())
                return fail(1, "undo of the palette import: " + d);
            session.shell().redo();
            e.settle();
            if (!std::ranges::any_of(library.manager().palettes(),
                    [&](const Palette& p) { return p.name == kept.name && p.colors == kept.colors; }))
                return fail(1, "redo of the palette import left " + kept.name + " out of the library: "
                        + paletteNames(library.manager().palettes()));
            if (const std::string d = changedWithoutStep(snapshotOf(art()), importedState); !d.empty())
                return fail(1, "redo of the palette import: " + d);
        }
        return;
    }
    case Kind::importReferenceImage: {
        const fs::path file = folder / "reference.png";
        ExportRequest request;
        request.mode = ExportMode::currentFrame;
        request.scale = (p[2] & 1) ? 2 : 1;
        request.destination = file;
        try {
            if (!runExport(shown, shown.activeFrameIndex, request)) return;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            return;
        }
        const bool damaged = p[1] % 4 == 0;
        if (damaged) damage(file, p[3]);
        const std::size_t layers = shown.layers.size();
        std::set<Uuid> ids;
        // The ids from before the import are what later picks out the new layer, wherever in the
        // stack it was put.
        for (const ArtworkLayer& layer : shown.layers) ids.insert(layer.id);
        const std::uint64_t warnings = e.warningsPosted;
        std::string message;
        if (p[0] & 1) {
            // Layer > New Reference Layer from File, its panel answered.
            e.filePanel.answers = {file};
            session.run(editorCommand::addReferenceLayer);
        } else {
            // File > Import > Reference Image: the picture decoded, then
            // posted to the document with its name.
            FilePanelRequest ask;
            ask.title = "Import Reference Image";
            ask.extensions = pictureFileExtensions();
            e.filePanel.answers = {file};
            std::optional<ChosenPicture> chosen;
            try {
                chosen = choosePicture(e.filePanel, ask);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& error) {
                message = error.what();
                if (message.empty()) return fail(6, "a damaged reference image was refused without a word");
            }
            // Nothing is posted when the picture could not be decoded or none was chosen. Moving
            // the pixels out leaves the width, height and file of chosen readable for the entries
            // after it.
            if (chosen)
                session.run(command::importReferenceImage,
                    {{"pixels", std::move(chosen->image.pixels)}, {"width", chosen->image.width},
                        {"height", chosen->image.height}, {"name", chosen->file.stem().string()},
                        {"path", chosen->file.string()}});
        }
        e.settle();
        const bool added = art().layers.size() == layers + 1;
        importDid_ = added;
        // A step that adds no layer counts as refused only if something was said: an error's text,
        // or a warning posted since the count was taken.
        importRefused_ = !added && (!message.empty() || e.warningsPosted != warnings);
        // An undamaged picture must add a layer or at least raise a warning, unless lowered_ is
        // set. A damaged one may end without either.
        if (!damaged && !added && e.warningsPosted == warnings && !lowered_)
            return fail(6, "the reference image the editor wrote added no layer, and no word why");
        if (added) {
            // The new layer shows the picture as it was exported.
            const Artwork& now = art();
            const ArtworkLayer* layer = nullptr;
            for (const ArtworkLayer& l : now.layers)
                if (!ids.count(l.id)) layer = &l;
            if (!layer || !layer->isReference) return fail(6, "the layer the reference image made is no reference layer");
            counted();
            if (const Trace* cel = now.frames[std::size_t(now.activeFrameIndex)].trace(layer->id)) {
                // The expected picture is decoded from the file itself, not rendered from the
                // document. That covers the 2x export, and also a damaged file that still decodes,
                // which is held to what it now contains.
                const RgbaImage png = decodePng(readFileBytes(file));
                if (const std::string d = firstPixelApart(bytesOf(cel->image), png.pixels, png.width); !d.empty())
                    return fail(3, "the reference layer is not the picture imported: " + d);
            } else {
                return fail(6, "the reference layer has no picture in the active frame");
            }
        }
        return;
    }
    case Kind::importFont: {
        // Made at the first font step and kept by the player, so fonts imported by earlier steps
        // are still listed when a later one runs.
        if (!fonts_) {
            FontManager::Options options;
            options.fontsFolder = e.home.root / "fonts";
            fonts_ = std::make_shared<FontManager>(options);
            fonts_->reload();
        }
        int which = p[0] % 3;
        std::optional<fs::path> file;
        if (which == 1) file = machineTrueTypeFont();
        if (!file) {
            // Without a TrueType font on the machine the step becomes a plain BDF import, and the
            // check below that expects a refusal no longer applies.
            if (which == 1) which = 0;
            const std::string name = "F" + std::to_string(p[1] % 4);
            file = folder / (name + ".bdf");
            writeFileAtomically(*file, bdfFont(name, p[2]));
            // Setting the lowest bit makes damage always cut this file and never turn a byte. p[3]
            // = 64 becomes 65 and keeps 32/128, a quarter; p[3] = 0 becomes 1 and empties it.
            if (which == 2) damage(*file, std::uint8_t(p[3] | 1));
        }
        const std::size_t before = fonts_->availableFonts().size();
        // File > Import > Font, its panel answered.
        const FontImportResult result = importFontReportingFailure(*fonts_, *file);
        const std::size_t after = fonts_->availableFonts().size();
        if (const auto* failure = std::get_if<std::string>(&result)) {
            importRefused_ = true;
            // Both the reason returned and the message built from the result must have text.
            if (failure->empty() || fontImportResultMessage(result).empty())
                return fail(6, "a font refused without a word");
            if (after != before) return fail(6, "a refused font changed the font list");
            return;
        }
        const FontRef& ref = std::get<FontRef>(result);
        if (which == 1) return fail(6, "a TrueType font, which the editor does not draw, was taken in");
        if (!fonts_->find(ref)) return fail(6, "the imported font is not in the font list");
        // Only four names exist, F0 to F3, so a font may be imported again under a name already
        // listed. If the list does not grow, the step counts as refused and not as done, though
        // the font was found.
        importDid_ = after > before;
        importRefused_ = !importDid_;
        return;
    }
    default:
        (void)r;
        return;
    }
}

} // namespace ferno::editsequence::detail
