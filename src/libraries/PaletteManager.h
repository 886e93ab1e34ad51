#pragma once

// The palette library and palette selection of one document: the built-in
// palettes (in the user's stored orders), the user's palettes of the palette
// folder, the "Artwork Colors" slot, favourites, locks, and every swatch edit
// of the active palette as one undo step.
//
// Files: each user palette is kept in the keyed JSON form of `Palette`, so
// alpha, empty slots, names, ramps and the lock survive a restart; ".gpl" and
// ".hex" files put into the folder are read too. A palette keeps the file it
// was read from or first written to; names that map to a taken file get a
// numeric suffix. Nothing here deletes a file. Without a folder nothing is
// read or written.
//
// Undo steps find their palette by id, so a rescan or the slot put in front
// of the list never makes a restore land on another palette; when the
// palette is gone the step changes nothing. Main thread only; file failures
// are silent.

#include "base/ObservableValue.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "libraries/LibraryFolder.h"
#include "libraries/PaletteSortOrder.h"
#include "model/Artwork.h"
#include "model/Palette.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ferno {

class DefaultsStore;
class HistoryManager;
struct RgbaImage;

class PaletteManager {
public:
    // The fixed id of the document palette: 00000000-0000-0000-0000-A00000000001.
    static constexpr Uuid documentPaletteID {Uuid::Bytes {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0, 0, 0, 0, 0x01}};
    static constexpr const char* documentPaletteName = "Artwork Colors";
    static constexpr const char* favoritesKey = "favoritePaletteIds";
    static constexpr const char* builtInOrdersKey = "builtInPaletteOrders";
    // File names are cut to this many bytes of the palette name (before the
    // suffix and extension), well inside the usual 255-byte limit.
    static constexpr std::size_t maxFileStemBytes = 120;
    // A palette made from a picture takes at most this many colours.
    static constexpr std::size_t maxImageColors = 256;
    // Picture files above this size are not read for a palette.
    static constexpr std::size_t maxImageFileBytes = std::size_t(256) << 20;

    struct Services {
        // The palette folder; none: nothing is read or written.
        std::optional<std::filesystem::path> folder;
        DefaultsStore* defaults = nullptr;
        // The default foreground colour preference (eight hex digits).
        std::string defaultForegroundColorHex = "FF0000FF";
        // Opens the folder in the desktop's file browser.
        std::function<void(const std::filesystem::path&)> revealFolder;
    };

    // "Palettes" in the application-support folder.
    static std::filesystem::path palettesDirectory();
    // The names of the model's built-in palettes.
    static const std::set<std::string>& builtInPaletteNames();
    static bool isBuiltInName(std::string_view name) { return builtInPaletteNames().contains(std::string(name)); }
    // One of the model's built-in palettes, by its id (derived from its name).
    static bool isBuiltInPalette(const Palette& palette);

    // The map from old to new swatch index when the swatches `moved` are
    // taken out and put back as one block before `target`, in their order.
    static std::vector<int> moveIndexRemap(int count, const std::vector<int>& moved, int target);
    static std::vector<int> inverseIndexRemap(const std::vector<int>& map);

    PaletteManager();
    explicit PaletteManager(Services services);
    ~PaletteManager();
    PaletteManager(const PaletteManager&) = delete;
    PaletteManager& operator=(const PaletteManager&) = delete;

    // ---- Observable state --------------------------------------------------
    ObservableValue<std::vector<Palette>> palettes;
    // Not checked when stored; every reader checks the range.
    ObservableValue<int> activePaletteIndex {0};
    ObservableValue<std::optional<int>> selectedColorIndex;
    ObservableValue<std::set<int>, NotifyOn::everyWrite> selectedIndices;
    ObservableValue<std::optional<Uuid>> activeRampID;
    ObservableValue<PixelColor> continuousPickerColor;
    // The colour the compact picker's last commit handed on as the drawing
    // colour (snapped to the palette in indexed mode). While the foreground
    // still equals it, the picker set the foreground last and the add cell
    // adds the unsnapped colour; any other route leaves them different.
    std::optional<PixelColor> continuousPickerResult;
    ObservableValue<std::optional<int>> highlightedSwatchIndex;
    ObservableValue<bool> indexPaintingEnabled {false};
    ObservableValue<std::set<Uuid>> favoriteIds;
    ObservableValue<std::optional<Palette>> documentPalette;
    ObservableValue<std::vector<Palette>> userPalettes;
    // The order last chosen in the palette grid; never stored.
    ObservableValue<PaletteSortOrder> activeSortOrder {PaletteSortOrder::index};
    // Told after swatches of the active palette were removed, inserted or
    // moved into a slot (the window renumbers indexed pixels).
    Signal<> structureChanged;
    // A change of the document that an edit's notice brings about (an
    // indexed artwork's pixels renumbered or repainted, told by
    // structureChanged, onPaletteColorEdited, onIndicesRemapped or the
    // change of the palette list) belongs to that edit's one step: undone
    // before the palette is given back, redone after it. False outside such
    // a notice (an undo or redo telling the document) or without a history:
    // the caller's change then records its own step.
    bool joinEditStep(std::function<void()> undo, std::function<void()> redo);

    // ---- Links to the document ---------------------------------------------
    HistoryManager* historyManager = nullptr;
    std::function<void(int index, PixelColor color)> onPaletteColorEdited;
    std::function<void(const std::vector<int>& map)> onIndicesRemapped;
    // Makes the indices the tool manager's shade ramp and switches its paint
    // logic and ink to "Shade Ramp" (the tools sit above this library).
    std::function<void(const std::vector<int>& indices)> onShadeRampActivated;
    // Shows a refusal to the user (a toast in the program).
    std::function<void(const std::string& message)> showMessage;
    // Lands a pending Transform or Move as its own step: a swatch edit is a
    // step of the document's history, and the copy of a locked palette it
    // makes must not take the landing in.
    std::function<void()> landPendingEdits;
    // What puts back the document's palettes and its choice among them as
    // they are now. The copy an edit makes of a locked palette becomes the
    // document's palette within the edit's step: that step's undo gives
    // the document back the palettes it had before (none, perhaps), not
    // the original the library switches back to.
    std::function<std::function<void()>()> keepDocumentPalettes;
    // Brings the library's entry of the document's palette to the
    // document's own copy of it (read back from its file, it may hold
    // names or an order the library's lacks): an edit starts from the
    // palette the document holds, so its undo gives that palette back.
    std::function<void()> adoptDocumentPalette;

    const std::optional<std::filesystem::path>& folder() const { return folder_; }
    const std::map<std::string, std::vector<PixelColor>>& builtInOrders() const { return builtInOrders_; }

    // ---- Library -----------------------------------------------------------
    // The entry at activePaletteIndex; the document palette for its slot.
    std::optional<Palette> activePalette() const;
    std::optional<int> indexInActivePalette(PixelColor color) const;
    // The file the palette is (or would be) written to; none without a folder.
    std::optional<std::filesystem::path> paletteFileURL(const Palette& palette);
    void ensurePalettesDirectory();
    void loadUserPalettes();
    void writePaletteFile(const Palette& palette);
    void revealPalettesFolder();
    void selectPalette(int index);
    // True while the active palette changes as part of an edit's own step:
    // the editable copy of a built-in that an edit makes, and that step's
    // undo and redo. The artwork follows such a switch without a step.
    bool switchingWithinEdit() const { return switchingWithinEdit_; }
    void addPalette(Palette palette);
    // Puts a palette at the position (clamped); the active palette stays the
    // same one. How the window puts the document-palette slot in front.
    void insertPalette(Palette palette, int position);
    // Replaces the entry in place and rewrites its file (the palette editor).
    void updatePalette(int index, Palette palette);
    // Replaces the whole list, then selects the entry when it lies inside.
    void replacePalettes(std::vector<Palette> list, int activeIndex);
    // Replaces (or clears) the document palette; its slot entry follows.
    void setDocumentPalette(std::optional<Palette> palette);
    int makeCustomCopy(int index);
    int duplicatePalette();
    // The unlocked " (Copy)" of the active palette made active for the edit
    // that follows, which records it in its own step (a move on a locked
    // own palette): that step's undo makes the original active again.
    int duplicateForEdit();
    void toggleLock(int index);
    void toggleFavorite(const Uuid& id);
    void saveBuiltInOrder(const Palette& palette);
    void resetBuiltInOrder(int index);
    // The undo and redo action of the edits: puts the snapshot back into the
    // entry with its id and rewrites that file; nothing when it is gone.
    void restorePaletteSnapshot(const Uuid& id, const Palette& snapshot);

    // ---- Swatch editing ----------------------------------------------------
    void addSwatch(PixelColor color);
    void addSwatches(const std::vector<PixelColor>& colors);
    void removeSelectedSwatch();
    void removeSelectedSwatches();
    // A live change while the user edits a swatch: no step.
    void setSwatchColor(PixelColor color, int index);
    // The edit ended: one "Edit Swatch" step unless the colour is unchanged.
    void recordSwatchEdit(int index, PixelColor previousColor);
    void applySwatchColor(const Uuid& paletteID, PixelColor color, int index);
    void renameSwatch(int index, std::string_view name);

    // ---- Empty slots -------------------------------------------------------
    void insertEmptySlot(int after);
    void insertEmptySlots(int after, int count);
    void deleteEmptySlot(int index);
    void deleteAllEmptySlots();
    // The swatch `from` moves into the empty slot `to`; its old place closes.
    void fillEmptySlot(int from, int to);
    // Recolours the run between the lowest and highest selected swatch as a
    // blend of its two ends, by RGBA or by HSL; one step.
    void blendSelection(bool byHue);
    bool hasEmptySlots() const;
    bool isSelectionContiguous() const;
    void clearMultiSelection();
    std::optional<ColorRamp> activeRamp() const;
    void mirrorRampsToDocumentPalette(int index);

    // ---- Sorting -------------------------------------------------------------
    // Reorders the active palette (built-ins and the document palette in
    // place, a locked user palette not at all) and records "Sort by …". Ratio
    // needs the artwork; Custom changes nothing; Index goes back to the
    // reference order.
    void sortActivePalette(PaletteSortOrder order, const Artwork* artwork = nullptr);
    // The undo and redo of a sort: the snapshot back into its entry.
    void restoreSortedPalette(const Palette& palette);
    // Palette index → pixels of the artwork's active frame (visible layers,
    // alpha not 0) of exactly that colour; a repeated colour counts for its
    // last index.
    static std::map<int, int> swatchUsageCounts(const Palette& palette, const Artwork& artwork);

    // ---- Moving swatches -----------------------------------------------------
    // Each hands the old→new index map to onIndicesRemapped (the inverse on
    // undo) and renumbers the palette's ramps with it, in the same step.
    void moveSwatch(int from, int to);
    void moveSwatches(const std::set<int>& indices, int to);
    // Onto any grid cell, past the last swatch too (filler slots up to 256
    // entries); trailing empty slots behind the block go.
    void moveSwatchesToSlot(const std::set<int>& indices, int slot);

    // ---- Artwork colours -----------------------------------------------------
    // Rebuilds the document palette (locked, "Artwork Colors") from the
    // colours, keeping the order of those it already holds and appending the
    // new ones; its ramps stay. Nothing when the colours are unchanged.
    void setArtworkColorsPalette(const std::vector<PixelColor>& colors);
    // A copy of the document palette as a user palette.
    void saveArtworkColorsPalette();

    // ---- Import and palette gradients ------------------------------------------
    // GIMP palette text, read within Palette::maxFileBytes; false: nothing added.
    bool importPaletteFile(const std::filesystem::path& file);
    // The picture's first colours (premultiplied by alpha, made opaque), named
    // after the file; decoded within the image decoders' limits.
    bool importPaletteFromImage(const std::filesystem::path& file);
    // At most maxImageColors distinct colours in reading order; none when no
    // pixel has alpha above 0.
    static std::optional<Palette> paletteFromImage(const RgbaImage& image, std::string name);
    void addGradientToActivePalette(const GradientPreset& preset);
    void removeGradientFromActivePalette(int index);

    // ---- Colour ramps ----------------------------------------------------------
    void generateRamp(int from, int to);
    std::optional<ColorRamp> createRamp(std::string name);
    void addRamp(const ColorRamp& ramp);
    std::optional<ColorRamp> createRampFromColors(const std::vector<PixelColor>& colors, std::string name);
    std::optional<ColorRamp> createRampFromSelection(const Artwork& artwork, std::string name);
    // Refused with a message when the new colours would take the palette
    // past 256; the appended colours belong to its one step.
    std::optional<ColorRamp> interpolateRamp(int from, int to, int steps, std::string name);
    void removeRamp(const Uuid& id);
    void renameRamp(const Uuid& id, std::string name);
    void setRampIndices(const Uuid& id, std::vector<int> indices);
    void reverseRamp(const Uuid& id);
    void sortRamp(const Uuid& id, RampSortKey key);
    void activateShadeRamp(const ColorRamp& ramp);
    std::optional<ColorRamp> cycleShadeRamp(bool forward);
    std::vector<int> rampIndicesBetween(PixelColor a, PixelColor b) const;
    static bool rampSortsBefore(int a, int b, const Palette& palette, RampSortKey key);
    // The ramp's indices that name a colour of the palette, in ramp order.
    static std::vector<int> usableRampIndices(const ColorRamp& ramp, const Palette& palette);

private:
    bool inside(int index) const { return index >= 0 && static_cast<std::size_t>(index) < palettes().size(); }
    // At the start of every edit that records a step, before it copies or
    // changes anything.
    void landPendingFirst()
    {
        if (landPendingEdits) landPendingEdits();
        if (adoptDocumentPalette) adoptDocumentPalette();
    }
    std::optional<int> findPalette(const Uuid& id) const;
    void setEntry(int index, Palette palette);
    std::vector<Palette> builtInList() const;
    void storeBuiltInOrders();
    // Range check and lock step: the index to edit, after a custom copy of a
    // locked built-in or slot; none when there is nothing to edit.
    std::optional<int> editableIndex();
    // The entry a new ramp goes to: the active one, or the custom copy of a
    // built-in (its ramps taken along); none without an active palette.
    std::optional<int> rampHolderIndex();
    // The edit pattern: snapshot, change (false: nothing to record), write,
    // snapshot, one `swatch` step. Returns whether the change was applied.
    bool editActivePalette(const std::string& actionName, const char* iconName,
        const std::function<bool(Palette&)>& change, bool structural);
    void recordSnapshots(const std::string& actionName, const char* iconName, Palette before, Palette after,
        std::vector<int> recoloured = {});
    std::string claimFileName(const Palette& palette);
    // Keeps a moved or sorted palette's order: a built-in's in the defaults,
    // a user palette's in its file.
    void keepOrder(const Palette& palette);
    // Stores the snapshot in the entry with its id, keeps its order and
    // hands on the map.
    void restoreMovedPalette(const Palette& palette, const std::vector<int>& map);
    void recordMove(const std::string& actionName, Palette before, Palette after, const std::vector<int>& map,
        std::vector<int> inverse);
    // One ramp of the active palette changed through `change` (false: no
    // change), recorded as one snapshot step.
    void editRamp(const Uuid& id, const std::string& actionName, const std::function<bool(ColorRamp&, const Palette&)>& change);
    void insertRampInto(const Uuid& paletteID, int position, const ColorRamp& ramp);
    void deleteRampFrom(const Uuid& paletteID, const Uuid& rampID);
    void appendRampTo(const Uuid& paletteID, const ColorRamp& ramp);
    void recordRampStep(const std::string& actionName, const char* iconName, std::function<void()> undo,
        std::function<void()> redo);
    // The undo actions of the manager reach it through this.
    std::function<void(const std::function<void(PaletteManager&)>&)> weakly() const;
    // Every step of the manager (a `swatch` step): a copy made for the edit
    // goes into the edit's step, whose undo then makes the original active
    // again and whose redo makes the copy active before it redoes the edit.
    void recordStep(const std::string& actionName, const std::string& iconName, std::function<void()> undo,
        std::function<void()> redo);
    // Makes the palette with the id active as part of a step.
    void switchWithinEdit(const Uuid& id);
    // Appends an unlocked copy of the entry named with the suffix and makes
    // it active; for an edit, in that edit's step.
    int addCopy(int index, const std::string& suffix, bool forEdit);

    std::optional<std::filesystem::path> folder_;
    DefaultsStore* defaults_;
    library::FavoriteStore favorites_;
    std::function<void(const std::filesystem::path&)> revealFolder_;
    std::map<std::string, std::vector<PixelColor>> builtInOrders_;
    // The file of each palette read or written, by id.
    std::map<Uuid, std::string> files_;
    // The undo actions reach the manager through this, and do nothing once
    // it is gone.
    std::shared_ptr<PaletteManager*> self_;
    // The copy made for the edit under way, until its step is recorded.
    struct Fork {
        Uuid original;
        Uuid copy;
        // The document's palettes before the copy; none without the link.
        std::function<void()> documentBefore;
    };
    std::optional<Fork> pendingFork_;
    bool switchingWithinEdit_ = false;
    // Tells structureChanged; what its observers join goes into the step
    // recorded next.
    void announceStructureChange();
    // Runs a notice of the edit under way to the document: what its
    // observers join goes into the step recorded next.
    template <class Notice> void telling(Notice notice)
    {
        const bool was = std::exchange(takesJoins_, true);
        notice();
        takesJoins_ = was;
    }
    bool takesJoins_ = false;
    std::vector<std::pair<std::function<void()>, std::function<void()>>> joined_;
};

} // namespace ferno
