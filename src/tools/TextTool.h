#pragma once

// The text tool: creates text layers and edits their text in place. A press
// on empty canvas places a point text (a drag of 3 pixels or more, a box);
// the layer is made when the first character is typed. While an edit is
// open the tool types, deletes, moves the caret and selects (mouse and
// keys), pastes plain text, moves the frame and changes font, colour, size,
// spacing and rotation. Edits gather into batches, one undo step each:
// typing of one kind, ended by whitespace or punctuation, a pause over 1 s
// or another kind of edit. Commit keeps the text, cancel restores it and
// drops the session's steps. The tool never keeps an artwork: every change
// goes through the context's getArtwork and updateArtwork. Main thread only.

#include "base/Geometry.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "history/HistoryManager.h"
#include "model/TextContent.h"
#include "tools/BoundingHandle.h"
#include "tools/Tool.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace ferno {

class FontManager;
class NotificationCenter;
class Scheduler;
class TextPasteboard;
struct TextLayout;

inline constexpr const char* textToolCaretBlinkNotification = "FernoTextToolCaretBlink";

class TextTool final : public Tool {
public:
    // ---- State -------------------------------------------------------------
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct DraggingNewBox {
        IntPoint start;
        friend bool operator==(const DraggingNewBox&, const DraggingNewBox&) = default;
    };
    struct Editing {
        Uuid layerId;
        friend bool operator==(const Editing&, const Editing&) = default;
    };
    struct MovingBox {
        Uuid layerId;
        IntPoint startMouse;
        IntPoint origOrigin;
        friend bool operator==(const MovingBox&, const MovingBox&) = default;
    };
    struct ResizingBox {
        Uuid layerId;
        BoundingHandle handle = BoundingHandle::interior;
        TextContent snapshot;
        friend bool operator==(const ResizingBox&, const ResizingBox&) = default;
    };
    struct Rotating {
        Uuid layerId;
        double startAngle = 0;
        Rotation90 origRotation = Rotation90::r0;
        friend bool operator==(const Rotating&, const Rotating&) = default;
    };
    using State = std::variant<Idle, DraggingNewBox, Editing, MovingBox, ResizingBox, Rotating>;

    // Where a new text layer will be made when the first character is typed.
    struct PendingPlacement {
        enum class Kind { point, box };
        Kind kind = Kind::point;
        IntPoint origin;
        int width = 0; // boxes only
        int height = 0;
        static PendingPlacement point(IntPoint p) { return {Kind::point, p, 0, 0}; }
        static PendingPlacement box(IntPoint origin, int w, int h) { return {Kind::box, origin, w, h}; }
        friend bool operator==(const PendingPlacement&, const PendingPlacement&) = default;
    };

    // One group of edits that becomes one undo step.
    struct TextEditBatch {
        enum class Kind { insertChars, deleteChars, paste, style, move, resize, rotate };
        Uuid layerId;
        Kind kind = Kind::insertChars;
        TextContent before; // the text just before the batch's first edit
        TextContent after;
        double lastEditTime = 0;
        std::optional<HistoryManager::HistoryMark> batchStartMark;
    };
    static std::string actionName(TextEditBatch::Kind kind);

    enum class CaretMove { left, right, up, down, lineStart, lineEnd };

    // Who the tool works with; each may be left out (the steady clock and no
    // blinking, the shared notification centre, clipboard and font library).
    struct Services {
        Scheduler* scheduler = nullptr;
        NotificationCenter* notifications = nullptr;
        TextPasteboard* pasteboard = nullptr;
        const FontManager* fonts = nullptr;
    };

    static constexpr double doubleReturnThreshold = 0.35;
    static constexpr double batchInterval = 1.0;
    static constexpr double multiClickInterval = 0.4;
    static constexpr double caretBlinkInterval = 0.5;
    static constexpr int newBoxDragThreshold = 3;
    static constexpr std::size_t layerNameLength = 20;

    TextTool();
    explicit TextTool(Services services);
    ~TextTool() override;
    TextTool(const TextTool&) = delete;
    TextTool& operator=(const TextTool&) = delete;
    void setServices(Services services);

    // ---- Tool ----------------------------------------------------------------
    std::string name() const override { return "Text"; }
    std::string iconName() const override { return "textformat"; }
    ToolCommand command() const override { return ToolCommand::text; }
    void pointerDown(ToolContext context, double x, double y) override;
    void pointerDragged(ToolContext context, double x, double y) override;
    void pointerUp(ToolContext context, double x, double y) override;
    void reset() override { resetState(); }
    bool handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext context) override;
    void deactivate(ToolContext context) override;

    // ---- Fields (read by the canvas overlay, the bar and tests) --------------
    const State& state() const { return state_; }
    std::optional<Uuid> editingLayerId() const;
    bool isEditing() const { return std::holds_alternative<Editing>(state_); }
    int caretIndex = 0;
    std::optional<int> selectionAnchor;
    std::optional<int> selectionExtent;
    std::optional<TextRun> forwardStyle;
    // The font chosen last in the row: the next text's when no text layer
    // is active and none waits in the forward style.
    std::optional<FontRef> chosenFont;
    std::optional<TextContent> editSessionSnapshot;
    bool isBrandNewLayer = false;
    std::optional<HistoryManager::HistoryMark> sessionHistoryMark;
    bool caretBlinkOn = true;
    bool isCaretBlinking() const { return blinkTask_ != 0; }
    // Written by the canvas overlay in view coordinates; zero when hidden.
    Rect commitButtonScreenRect;
    Rect cancelButtonScreenRect;
    const std::optional<PendingPlacement>& pendingPlacement() const { return pendingPlacement_; }
    std::optional<int> preferredCaretX;
    const std::optional<TextEditBatch>& pendingBatch() const { return pendingBatch_; }
    std::optional<IntPoint> pendingDragStart;
    std::optional<int> mouseSelectAnchor;
    double lastClickTime = 0;
    int lastClickCharIndex = 0;
    int clickCount = 0;
    // None until a Return is pressed: a first Return is never the second of a pair.
    std::optional<double> lastReturnTime;
    bool applyingColorInternally = false;

    // The selection as a clamped half-open range, when one exists.
    std::optional<std::pair<int, int>> selectionRange(int count) const;

    // True while an edit is open or a placement is pending: single-key tool
    // shortcuts must not switch tools then, so letters reach the text.
    bool suppressToolShortcuts() const { return suppressToolShortcuts_; }
    // Emitted when suppressToolShortcuts changes.
    Signal<> suppressToolShortcutsChanged;

    // ---- Session ---------------------------------------------------------------
    // What a text made now starts with, as the text row shows it: the font
    // chosen for the next text, else the active text layer's font, size and
    // spacing, else no font (the library's default) at size 1.
    struct NewTextStyle {
        std::optional<FontRef> font;
        int fontSize = 1;
        int letterSpacing = 0;
        int lineSpacing = 0;
    };
    NewTextStyle newTextStyle(const Artwork& artwork, int activeLayerIndex) const;
    // A press beside the canvas: an open text is committed, a waiting
    // placement dropped, as a press on empty canvas would end them.
    void pressedOutsideCanvas(const ToolContext& context);
    void beginEditing(const Uuid& layerId, const ToolContext& context);
    std::optional<Uuid> createLayerFromPlacement(const ToolContext& context);
    void startCaretBlink();
    // The window lost the keyboard: the caret stays shown and still.
    void pauseCaretBlink();
    // A window got the keyboard: blinking again while an edit is open.
    void resumeCaretBlink();
    void updateShortcutSuppression();

    void commitEditing(const ToolContext& context);
    void cancelEditing(const ToolContext& context);
    void noteEdit(TextEditBatch::Kind kind, const std::optional<std::string>& character, const ToolContext& context);
    void flushPendingBatch(const ToolContext& context);
    void resetState();

    // ---- Insertion -------------------------------------------------------------
    void insertCharacter(const std::string& character, const ToolContext& context);
    bool pasteText(const ToolContext& context);
    bool undoRedoWhileEditing(bool redo, const ToolContext& context);
    TextRun insertionStyle(const Uuid& layerId, const ToolContext& context) const;

    // ---- Pointer -----------------------------------------------------------------
    // The topmost visible text layer whose frame holds the pixel.
    std::optional<Uuid> textLayerHit(IntPoint pixel, const ToolContext& context) const;
    Rect layerFrameRect(const Uuid& layerId, const ToolContext& context) const;
    bool isOnGlyphCell(IntPoint pixel, const Uuid& layerId, const ToolContext& context) const;
    int charIndexAt(IntPoint pixel, const Uuid& layerId, const ToolContext& context) const;
    std::pair<int, int> wordRange(int index, const Uuid& layerId, const ToolContext& context) const;
    std::pair<int, int> paragraphRange(int index, const Uuid& layerId, const ToolContext& context) const;

    // ---- Keys ----------------------------------------------------------------------
    bool keyDown(std::uint16_t keyCode, ModifierFlags modifiers, const ToolContext& context);
    bool handleEditingKey(std::uint16_t keyCode, ModifierFlags modifiers, const ToolContext& context);
    bool moveCaret(CaretMove direction, bool shift, bool option, const ToolContext& context);
    bool deleteBackward(const ToolContext& context);
    bool deleteForward(const ToolContext& context);
    bool handleReturn(const ToolContext& context);
    bool selectAll(const ToolContext& context);
    bool copySelection(const ToolContext& context);
    bool cutSelection(const ToolContext& context);
    // The character the key being handled types: its plain character (the
    // shifted one with Shift), when that is a letter, digit, punctuation,
    // symbol or space.
    static std::optional<std::string> typedCharacter(ModifierFlags modifiers, const ToolContext& context);

    // ---- Styles ----------------------------------------------------------------------
    std::optional<Uuid> targetTextLayerId(const ToolContext& context) const;
    void applyFont(const FontRef& font, const ToolContext& context);
    void applyColor(PixelColor color, const ToolContext& context);
    void applyColorToRange(const Uuid& layerId, int start, int end, PixelColor color, const ToolContext& context);
    void applyColorToWholeText(const Uuid& layerId, const ToolContext& context, PixelColor color);
    void applyFontToRange(const Uuid& layerId, int start, int end, const FontRef& font, const ToolContext& context);
    void applyFontToWholeText(const Uuid& layerId, const FontRef& font, const ToolContext& context);
    void setFontSize(int size, const ToolContext& context);
    void setLetterSpacing(int spacing, const ToolContext& context);
    void setLineSpacing(int spacing, const ToolContext& context);
    void rotateText(int degrees, const ToolContext& context);

    // ---- Services in use ----------------------------------------------------------------
    const FontManager& fonts() const;
    double now() const;

private:
    void setState(State state);
    void setPendingPlacement(std::optional<PendingPlacement> placement);
    void stopCaretBlink();
    void endSession();
    // The commit itself, which commitEditing takes back when it fails.
    void commitEditingOf(const Uuid& editedId, const ToolContext& context);
    // Gives the document back as an edit of the text found it, with the
    // typing then still to be recorded, when the edit's step found no
    // memory: the failure goes on with nothing of the edit left.
    void takeBackEdit(const ToolContext& context, const Uuid& layerId, const Artwork& found,
        const std::optional<TextEditBatch>& batch);
    void postCaretBlink();
    TextLayout layoutOf(const TextContent& text) const;
    const TextContent* editedText(const ToolContext& context, Artwork& artwork) const;
    // The text as an edit finds it: the "before" of the batch that edit
    // starts, and with the caret what a key refused gives back.
    void rememberTextBeforeEdit(const ToolContext& context);
    void writeText(const Uuid& layerId, TextContent text, const ToolContext& context) const;
    bool replaceSelection(const ToolContext& context);
    bool deleteSelection(const Uuid& layerId, const ToolContext& context);
    bool deleteCharacter(bool backward, const ToolContext& context);
    void removeLayerIfEmpty(const ToolContext& context, const Uuid& layerId);
    // Around each step the session records: a step recorded in between by
    // anything else (a command run while the text is open) is no step of
    // the session's, and cannot be dropped with them, its change still in
    // the document.
    void beforeOwnStep(const ToolContext& context);
    void afterOwnStep(const ToolContext& context);
    bool onlyOwnStepsSinceMark(const ToolContext& context);
    std::int64_t sessionRecordsSeen_ = 0;
    bool sessionHasOtherSteps_ = false;
    template <class Change>
    void changeRange(const Uuid& layerId, int start, int end, const ToolContext& context, Change change);
    template <class Change> void changeWholeText(const ToolContext& context, Change change);
    void recordStyleStep(
        const Uuid& layerId, const TextContent& before, const TextContent& after, const ToolContext& context);

    Services services_;
    State state_;
    std::optional<PendingPlacement> pendingPlacement_;
    std::optional<TextEditBatch> pendingBatch_;
    // The text as the edit under way found it, for the before of a new
    // batch, and the caret, the selection and the style waiting there.
    struct EditFound {
        TextContent text;
        int caret = 0;
        std::optional<int> anchor;
        std::optional<int> extent;
        std::optional<TextRun> forwardStyle;
    };
    std::optional<EditFound> beforeEdit_;
    bool suppressToolShortcuts_ = false;
    std::uint64_t blinkTask_ = 0;
    std::shared_ptr<TextTool*> self_;
};

} // namespace ferno
