#include "tools/TextTool.h"
#include "base/NotificationCenter.h"
#include "support/tools/ToolHarness.h"
#include "text/FontManager.h"
#include "text/TextLayout.h"
#include "tools/KeyCode.h"
#include "tools/TextPasteboard.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ferno {
namespace {

using testing::ToolHarness;

constexpr std::uint64_t cmd = ModifierFlags::command;
constexpr std::uint64_t shiftKey = ModifierFlags::shift;
constexpr std::uint64_t alt = ModifierFlags::option;

// One document with one pixel layer, a text tool on the harness's clock, an
// in-memory clipboard and a font library holding only the built-in font.
struct TextFixture {
    FontManager fonts {
        FontManager::Options {std::filesystem::temp_directory_path() / "ferno-text-tool-no-fonts", {}, {}}};
    NotificationCenter center;
    InMemoryTextPasteboard pasteboard;
    ToolHarness h {Artwork::make(64, 32)};
    TextTool tool;
    int blinks = 0;
    ScopedConnection blinkWatch;

    TextFixture()
        : tool(TextTool::Services {&h.mainQueue(), &center, &pasteboard, &fonts})
    {
        blinkWatch = center.observe(textToolCaretBlinkNotification, [this](const Notification&) { ++blinks; });
    }

    void wait(double seconds) { h.mainQueue().advance(seconds); }
    bool key(std::uint16_t code, std::uint64_t mods = 0, std::string text = {})
    {
        ToolContext c = h.context();
        if (!text.empty()) c.keyText = ToolContext::KeyText {text, text};
        return tool.keyDown(code, ModifierFlags {mods}, c);
    }
    // Types each character 0.1 s after the previous one.
    void type(const std::string& text)
    {
        for (char ch : text) {
            const std::string s(1, ch);
            if (ch == '\n')
                key(keyCode::returnKey);
            else
                key(ch == ' ' ? keyCode::space : keyCode::unknown, 0, s);
            wait(0.1);
        }
    }
    void click(int x, int y)
    {
        h.press(tool, x, y);
        h.release(tool, x, y);
    }
    // A new point text at (x, y) holding `text`, still open.
    Uuid typeNewText(const std::string& text, int x = 2, int y = 2)
    {
        click(x, y);
        type(text);
        return *tool.editingLayerId();
    }
    ArtworkLayer& layer(const Uuid& id)
    {
        for (ArtworkLayer& l : h.artwork().layers)
            if (l.id == id) return l;
        throw std::logic_error("no such layer");
    }
    std::string plain(const Uuid& id) { return layer(id).text->plainText(); }
    std::vector<std::string> stepNames()
    {
        std::vector<std::string> names;
        for (const auto& e : h.history().entries()) names.push_back(e.actionName);
        names.resize(std::size_t(h.history().currentIndex()));
        return names;
    }
    // The canvas pixel at the middle of character i's cell on its line.
    IntPoint cellOf(const Uuid& id, int index)
    {
        const TextContent& t = *layer(id).text;
        const TextLayout layout = TextLayout::compute(t, fonts);
        for (const auto& line : layout.lines)
            for (const auto& c : line.chars)
                if (c.charIndex == index)
                    return {t.boxMode.origin.x + line.alignmentOffsetX + c.originX + c.advance / 2,
                        t.boxMode.origin.y + line.originY + line.lineHeight / 2};
        throw std::logic_error("no such character");
    }
};

TEST(TextToolBatches, TypingIsOneStepPerWordAndEachUndoesOnlyItsWord)
{
    TextFixture f;
    const Uuid id = f.typeNewText("abcd ef");
    f.tool.commitEditing(f.h.context());
    EXPECT_EQ(f.plain(id), "abcd ef");
    EXPECT_EQ(f.layer(id).name, "abcd ef");
    // A text of several lines is named by its first (the rows show one line).
    for (const auto& [typed, named] : std::vector<std::pair<std::string, std::string>> {
             {"Hello\nWorld", "Hello"}, {"\nsecond", "second"}, {"Two words \nz", "Two words"}}) {
        TextFixture g;
        const Uuid lines = g.typeNewText(typed);
        g.tool.commitEditing(g.h.context());
        EXPECT_EQ(g.layer(lines).name, named) << typed;
    }
    EXPECT_EQ(f.stepNames(), (std::vector<std::string> {"Add Text Layer", "Type text", "Type text"}));

    f.h.undo(); // the second word only, back to the text at the first flush
    EXPECT_EQ(f.plain(id), "abcd ");
    f.h.undo();
    EXPECT_EQ(f.plain(id), "");
    f.h.undo(); // and the layer goes with its own step
    EXPECT_EQ(f.h.artwork().layers.size(), 1u);
    f.h.redo();
    f.h.redo();
    f.h.redo();
    EXPECT_EQ(f.plain(id), "abcd ef");
}

// The name a commit gives a new text follows its text through undo and
// redo; a name given in the Layers panel stays.
TEST(TextToolBatches, TheNameTheTextGaveFollowsItsUndoAndRedo)
{
    TextFixture f;
    const Uuid id = f.typeNewText("abcd ef");
    f.tool.commitEditing(f.h.context());
    ASSERT_EQ(f.layer(id).name, "abcd ef");
    f.h.undo();
    EXPECT_EQ(f.layer(id).name, "abcd");
    f.h.undo();
    EXPECT_EQ(f.layer(id).name, "Text") << "a layer with no text left keeps the name of a text it no longer holds";
    f.h.redo();
    f.h.redo();
    EXPECT_EQ(f.layer(id).name, "abcd ef");

    f.layer(id).name = "Title";
    f.h.undo();
    EXPECT_EQ(f.layer(id).name, "Title");
}

// A text edited again keeps the name its first commit gave it, and so do
// the undo and the redo of the edit.
TEST(TextToolBatches, AnEditOfANamedTextKeepsTheNameThroughUndoAndRedo)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ah");
    f.tool.commitEditing(f.h.context());
    ASSERT_EQ(f.layer(id).name, "ah");
    const IntPoint first = f.cellOf(id, 0);
    f.click(first.x, first.y);
    ASSERT_EQ(f.tool.editingLayerId(), id);
    f.type("zz");
    f.tool.commitEditing(f.h.context());
    ASSERT_NE(f.plain(id), "ah");
    EXPECT_EQ(f.layer(id).name, "ah");
    f.h.undo();
    EXPECT_EQ(f.plain(id), "ah");
    EXPECT_EQ(f.layer(id).name, "ah");
    f.h.redo();
    EXPECT_NE(f.plain(id), "ah");
    EXPECT_EQ(f.layer(id).name, "ah") << "the redo named the layer after the edited text";
}

TEST(TextToolBatches, KindChangesPausesAndPunctuationEndSteps)
{
    struct Case {
        const char* name;
        std::function<void(TextFixture&)> edits;
        std::vector<std::string> steps; // after the layer's own step
    };
    const std::vector<Case> cases {
        {"pause over a second",
            [](TextFixture& f) {
                f.type("ab");
                f.wait(1.2);
                f.type("c");
            },
            {"Type text", "Type text"}},
        {"typing then delete",
            [](TextFixture& f) {
                f.type("abc");
                f.key(keyCode::deleteBackward);
            },
            {"Type text", "Delete text"}},
        {"comma then space", [](TextFixture& f) { f.type("a, "); }, {"Type text", "Type text"}},
        {"delete at caret 0 still forms a batch",
            [](TextFixture& f) {
                f.type("a");
                f.key(keyCode::leftArrow);
                f.key(keyCode::deleteBackward);
            },
            {"Type text", "Delete text"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFixture f;
        f.click(2, 2);
        c.edits(f);
        f.tool.commitEditing(f.h.context());
        std::vector<std::string> expected {"Add Text Layer"};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(f.stepNames(), expected);
    }
}

TEST(TextToolBatches, CancelRestoresTheTextAndDropsTheSessionsSteps)
{
    TextFixture f;
    const Uuid id = f.typeNewText("hello");
    f.tool.commitEditing(f.h.context());
    const auto before = f.h.history().currentIndex();
    const TextContent kept = *f.layer(id).text;

    f.click(f.cellOf(id, 1).x, f.cellOf(id, 1).y); // opens it again
    ASSERT_TRUE(f.tool.isEditing());
    f.type(" world, more");
    f.key(keyCode::escape);
    EXPECT_FALSE(f.tool.isEditing());
    EXPECT_EQ(*f.layer(id).text, kept);
    EXPECT_EQ(f.h.history().currentIndex(), before);
    EXPECT_EQ(f.h.history().entryCount(), before);
    EXPECT_FALSE(f.tool.suppressToolShortcuts());
    EXPECT_FALSE(f.tool.isCaretBlinking());

    // Cancel on a brand-new text removes its layer and every step.
    f.typeNewText("new", 30, 20);
    f.key(keyCode::escape);
    EXPECT_EQ(f.h.artwork().layers.size(), 2u);
    EXPECT_EQ(f.h.history().entryCount(), before);
}

TEST(TextToolBatches, EmptyCommitRemovesABrandNewLayerButNeverTheOnlyOne)
{
    TextFixture f;
    f.click(2, 2);
    f.key(keyCode::returnKey); // a layer with a line feed
    f.wait(0.2);
    f.key(keyCode::returnKey); // removes it again and commits the empty text
    EXPECT_FALSE(f.tool.isEditing());
    EXPECT_EQ(f.h.artwork().layers.size(), 1u);
    EXPECT_EQ(f.h.history().entryCount(), 0);

    TextFixture only;
    only.h.artwork().layers.clear();
    only.h.defaults().activeLayerIndex = -1;
    only.h.artwork().layers.push_back(ArtworkLayer::make("Layer 1", 64, 32));
    only.h.defaults().activeLayerIndex = 0;
    const Uuid id = only.typeNewText("x");
    only.h.artwork().layers.erase(only.h.artwork().layers.begin()); // the text is the only layer now
    only.key(keyCode::deleteBackward);
    only.tool.commitEditing(only.h.context());
    ASSERT_EQ(only.h.artwork().layers.size(), 1u);
    EXPECT_EQ(only.h.artwork().layers[0].id, id);
}

// A command run while a text is open (its layer new, or an older one
// reopened) records a step among the session's. Ending the session, empty
// or cancelled, must not drop that step with the session's: its change
// stays in the document, and the history must still undo to the start
// and redo to the end.
TEST(TextToolBatches, StepsOfOtherEditsMadeWhileTheTextIsOpenStay)
{
    enum class End { emptyCommit, cancel };
    struct Case {
        const char* name;
        bool reopened;
        End end;
    };
    for (const Case c : {Case {"new text emptied, committed", false, End::emptyCommit},
             Case {"new text, cancelled", false, End::cancel}, Case {"reopened text, cancelled", true, End::cancel}}) {
        SCOPED_TRACE(c.name);
        TextFixture f;
        std::optional<Uuid> id;
        if (c.reopened) {
            id = f.typeNewText("hello");
            f.tool.commitEditing(f.h.context());
            f.click(f.cellOf(*id, 1).x, f.cellOf(*id, 1).y);
            f.type(" more");
        } else {
            id = f.typeNewText("a");
            f.wait(1);
            f.key(keyCode::deleteBackward);
        }
        ASSERT_TRUE(f.tool.isEditing());
        const std::size_t layersBefore = f.h.artwork().layers.size();
        // Another edit while the text is open: a layer of its own, one step.
        const Uuid other = Uuid::random();
        const auto addOther = [&] {
            f.h.artwork().layers.push_back(ArtworkLayer::make("Other", 64, 32));
            f.h.artwork().layers.back().id = other;
        };
        const auto removeOther = [&] {
            auto& layers = f.h.artwork().layers;
            std::erase_if(layers, [&](const ArtworkLayer& l) { return l.id == other; });
        };
        addOther();
        f.h.history().record("Add Layer", "plus", HistoryActionCategory::general, std::nullopt, std::nullopt,
            removeOther, addOther);
        if (c.end == End::emptyCommit)
            f.tool.commitEditing(f.h.context());
        else
            f.key(keyCode::escape);
        EXPECT_FALSE(f.tool.isEditing());

        const auto& history = f.h.history();
        const auto& entries = history.entries();
        EXPECT_NE(std::ranges::find(entries, std::string("Add Layer"), &HistoryEntry::actionName), entries.end());
        EXPECT_EQ(history.currentIndex(), history.entryCount());
        const auto hasOther = [&] {
            return std::ranges::any_of(f.h.artwork().layers, [&](const ArtworkLayer& l) { return l.id == other; });
        };
        ASSERT_TRUE(hasOther());
        const Artwork end = f.h.artwork();
        f.h.history().jump(0);
        EXPECT_FALSE(hasOther());
        EXPECT_LT(f.h.artwork().layers.size(), layersBefore + 1);
        f.h.history().jump(history.entryCount());
        EXPECT_EQ(f.h.artwork().layers.size(), end.layers.size());
        EXPECT_TRUE(hasOther());
    }
}

TEST(TextToolInsertion, PasteDropsCarriageReturnsAndIsOneStep)
{
    TextFixture f;
    const Uuid id = f.typeNewText("a");
    f.pasteboard.text = "x\r\ny\rz";
    EXPECT_TRUE(f.key(keyCode::v, cmd));
    EXPECT_EQ(f.plain(id), "ax\nyz");
    EXPECT_EQ(f.stepNames(), (std::vector<std::string> {"Add Text Layer", "Type text", "Paste text"}));
    EXPECT_FALSE(f.tool.pendingBatch());

    f.pasteboard.text.reset(); // an image only
    EXPECT_TRUE(f.key(keyCode::v, cmd));
    EXPECT_EQ(f.h.warnings.back(), "Text paste only supports plain text.");
    EXPECT_EQ(f.plain(id), "ax\nyz");
}

TEST(TextToolInsertion, SelectionIsReplacedInTheStyleBeforeIt)
{
    TextFixture f;
    const Uuid id = f.typeNewText("abcd");
    const PixelColor red {255, 0, 0, 255};
    f.tool.selectionAnchor = 0;
    f.tool.selectionExtent = 1;
    f.tool.applyColor(red, f.h.context()); // the a is red
    f.tool.selectionAnchor = 1;
    f.tool.selectionExtent = 3;
    f.type("X");
    EXPECT_EQ(f.plain(id), "aXd");
    EXPECT_EQ(f.tool.caretIndex, 2);
    const TextContent& t = *f.layer(id).text;
    EXPECT_EQ(t.runs[std::size_t(t.content[1].runId)].color, red);

    // Copy and cut without a selection take the whole text; cut removes nothing.
    f.key(keyCode::c, cmd);
    EXPECT_EQ(f.pasteboard.text, "aXd");
    f.pasteboard.text.reset();
    f.key(keyCode::x, cmd);
    EXPECT_EQ(f.pasteboard.text, "aXd");
    EXPECT_EQ(f.plain(id), "aXd");
}

TEST(TextToolInsertion, UndoWhileTypingRecordsTheTypingFirst)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ab cd");
    f.key(keyCode::z, cmd);
    EXPECT_EQ(f.plain(id), "ab ");
    EXPECT_EQ(f.tool.caretIndex, 3);
    f.type("e");
    EXPECT_EQ(f.plain(id), "ab e");
    f.key(keyCode::z, cmd);
    f.key(keyCode::z, cmd | shiftKey);
    EXPECT_EQ(f.plain(id), "ab e");
}

TEST(TextToolPointer, RefusedLayersGiveTheirMessages)
{
    struct Case {
        const char* message;
        std::function<void(ArtworkLayer&)> make;
    };
    const std::vector<Case> cases {
        {"Layer is locked.", [](ArtworkLayer& l) { l.isLocked = true; }},
        {"Text isn't supported on tilemap layers.", [](ArtworkLayer& l) { l.isTilemap = true; }},
        {"Can't create text on a group layer.", [](ArtworkLayer& l) { l.isGroup = true; }},
        {"Reference layers are read-only.", [](ArtworkLayer& l) { l.isReference = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TextFixture f;
        c.make(f.h.artwork().layers[0]);
        f.click(3, 3);
        ASSERT_EQ(f.h.warnings.size(), 1u);
        EXPECT_EQ(f.h.warnings[0], c.message);
        EXPECT_FALSE(f.tool.pendingPlacement());
    }
    TextFixture outside;
    outside.h.defaults().activeLayerIndex = 5;
    outside.click(3, 3);
    EXPECT_EQ(outside.h.warnings, (std::vector<std::string> {"Layer is locked."}));
}

TEST(TextToolPointer, ClicksAndDragsPlaceTexts)
{
    TextFixture f;
    f.click(10, 10);
    EXPECT_EQ(f.tool.pendingPlacement(), TextTool::PendingPlacement::point({10, 10}));
    EXPECT_TRUE(f.tool.suppressToolShortcuts()); // while only a placement exists
    EXPECT_TRUE(f.tool.isCaretBlinking());

    f.h.press(f.tool, 10, 10);
    f.h.drag(f.tool, 12, 12); // 2 pixels: still a click
    EXPECT_EQ(f.tool.state(), TextTool::State {TextTool::Idle {}});
    f.h.drag(f.tool, 20, 5);
    EXPECT_EQ(f.tool.state(), (TextTool::State {TextTool::DraggingNewBox {{10, 10}}}));
    f.h.release(f.tool, 20, 5);
    EXPECT_EQ(f.tool.pendingPlacement(), TextTool::PendingPlacement::box({10, 5}, 10, 5));

    f.h.press(f.tool, 10, 10);
    f.h.drag(f.tool, 13, 11);
    f.h.release(f.tool, 13, 11); // 3 across but 1 down: a point at the press
    EXPECT_EQ(f.tool.pendingPlacement(), TextTool::PendingPlacement::point({10, 10}));

    // Arrows and Delete need a layer; a letter makes it, above the active layer.
    EXPECT_FALSE(f.key(keyCode::leftArrow));
    EXPECT_FALSE(f.key(keyCode::deleteBackward));
    f.type("Q");
    ASSERT_EQ(f.h.artwork().layers.size(), 2u);
    const ArtworkLayer& made = f.h.artwork().layers[1];
    EXPECT_TRUE(made.isText);
    EXPECT_EQ(made.text->boxMode, BoxMode::point({10, 10}));
    EXPECT_EQ(f.h.defaults().activeLayerIndex, 1);
}

TEST(TextToolPointer, RepeatedClicksSelectWordThenParagraph)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ab cd\nef");
    const IntPoint c = f.cellOf(id, 4); // the d
    f.wait(1);
    f.click(c.x, c.y);
    EXPECT_EQ(f.tool.clickCount, 1);
    f.wait(0.3);
    f.click(c.x, c.y);
    EXPECT_EQ(f.tool.selectionRange(8), (std::pair {3, 5}));
    f.wait(0.3);
    f.click(c.x, c.y);
    EXPECT_EQ(f.tool.selectionRange(8), (std::pair {0, 5}));
    f.wait(0.3);
    f.click(c.x, c.y); // a fourth keeps the paragraph
    EXPECT_EQ(f.tool.selectionRange(8), (std::pair {0, 5}));
    EXPECT_EQ(f.tool.caretIndex, 5);

    // Two quick clicks two characters apart are two single clicks.
    f.wait(1);
    const IntPoint a = f.cellOf(id, 0), b = f.cellOf(id, 3);
    f.click(a.x, a.y);
    f.wait(0.1);
    f.click(b.x, b.y);
    EXPECT_EQ(f.tool.clickCount, 1);
    EXPECT_FALSE(f.tool.selectionRange(8));
}

TEST(TextToolPointer, FrameMovesAndOutsideClicksCommit)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ab\nabcdef", 4, 4);
    // The first Return of a session breaks the line, even right after the clock starts.
    EXPECT_EQ(f.plain(id), "ab\nabcdef");
    // Beyond the end of the short first line, inside the frame: a frame move.
    const IntPoint end = f.cellOf(id, 1);
    f.h.press(f.tool, end.x + 8, end.y);
    EXPECT_TRUE(std::holds_alternative<TextTool::MovingBox>(f.tool.state()));
    f.h.drag(f.tool, end.x + 10, end.y + 3);
    f.h.drag(f.tool, end.x + 11, end.y + 5);
    f.h.release(f.tool, end.x + 11, end.y + 5);
    EXPECT_EQ(f.layer(id).text->boxMode.origin, (IntPoint {7, 9}));
    EXPECT_TRUE(f.tool.isEditing());

    // A press on another text while editing commits this one and opens that one.
    const std::size_t stepsBefore = f.stepNames().size();
    f.tool.commitEditing(f.h.context());
    const Uuid other = f.typeNewText("zz", 50, 1); // clear of the first text's frame
    const IntPoint first = f.cellOf(id, 0);
    f.click(first.x, first.y);
    EXPECT_EQ(f.tool.editingLayerId(), id);
    EXPECT_GT(f.stepNames().size(), stepsBefore);
    EXPECT_EQ(f.plain(other), "zz");
}

TEST(TextToolKeys, CaretMovesByCharacterWordAndLine)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ab cd");
    f.tool.caretIndex = 1;
    EXPECT_TRUE(f.key(keyCode::rightArrow, alt));
    EXPECT_EQ(f.tool.caretIndex, 3);
    f.tool.caretIndex = 5;
    f.key(keyCode::leftArrow, alt);
    EXPECT_EQ(f.tool.caretIndex, 3);
    f.key(keyCode::leftArrow, alt);
    EXPECT_EQ(f.tool.caretIndex, 0);

    f.tool.caretIndex = 5;
    for (int i = 0; i < 3; ++i) f.key(keyCode::leftArrow, shiftKey);
    EXPECT_EQ(f.tool.selectionRange(5), (std::pair {2, 5}));
    EXPECT_EQ(f.tool.caretIndex, 2);
    f.key(keyCode::leftArrow);
    EXPECT_EQ(f.tool.caretIndex, 1);
    EXPECT_FALSE(f.tool.selectionRange(5));

    // Three lines: two letters, an empty line, two letters.
    f.key(keyCode::a, cmd);
    f.type("x");
    f.key(keyCode::deleteBackward);
    f.type("ab");
    f.wait(1);
    f.key(keyCode::returnKey);
    f.wait(1);
    f.key(keyCode::returnKey);
    f.wait(1);
    f.type("cd");
    EXPECT_EQ(f.plain(id), "ab\n\ncd");
    f.tool.caretIndex = 1;
    f.key(keyCode::downArrow);
    EXPECT_EQ(f.tool.caretIndex, 3);
    f.key(keyCode::end); // Home and End stay put on an empty line
    EXPECT_EQ(f.tool.caretIndex, 3);
    f.key(keyCode::downArrow); // End forgot the x: the start of the line
    EXPECT_EQ(f.tool.caretIndex, 4);
    f.key(keyCode::downArrow); // nothing below: stays
    EXPECT_EQ(f.tool.caretIndex, 4);
    f.key(keyCode::end);
    EXPECT_EQ(f.tool.caretIndex, 6);
    f.key(keyCode::home);
    EXPECT_EQ(f.tool.caretIndex, 4);
}

TEST(TextToolKeys, DoubleReturnCommitsWithoutALineBreak)
{
    TextFixture quick;
    const Uuid id = quick.typeNewText("hi");
    quick.wait(1);
    quick.key(keyCode::returnKey);
    quick.wait(0.2);
    quick.key(keyCode::returnKey);
    EXPECT_FALSE(quick.tool.isEditing());
    EXPECT_EQ(quick.plain(id), "hi");

    TextFixture slow;
    const Uuid other = slow.typeNewText("hi");
    slow.wait(1);
    slow.key(keyCode::returnKey);
    slow.wait(0.5);
    slow.key(keyCode::returnKey);
    EXPECT_TRUE(slow.tool.isEditing());
    EXPECT_EQ(slow.plain(other), "hi\n\n");
    slow.key(keyCode::returnKey, cmd);
    EXPECT_FALSE(slow.tool.isEditing());
}

TEST(TextToolKeys, WhatTheKeysTake)
{
    TextFixture f;
    EXPECT_TRUE(f.key(keyCode::escape)); // with nothing open
    EXPECT_FALSE(f.key(keyCode::unknown, 0, "a")); // nothing open: not handled
    f.typeNewText("a");
    EXPECT_FALSE(f.key(keyCode::q, cmd));
    EXPECT_FALSE(f.key(keyCode::unknown, 0, "\x01")); // a control character types nothing
    EXPECT_TRUE(f.key(keyCode::tab));

    ToolContext c = f.h.context();
    c.keyText = ToolContext::KeyText {"!", "1"};
    EXPECT_EQ(TextTool::typedCharacter(ModifierFlags {shiftKey}, c), "!");
    EXPECT_EQ(TextTool::typedCharacter(ModifierFlags {alt}, c), "1");
    c.keyText = ToolContext::KeyText {"\xC3\xA9", "\xC3\xA9"}; // é
    EXPECT_EQ(TextTool::typedCharacter(ModifierFlags {}, c), "\xC3\xA9");
    c.keyText = ToolContext::KeyText {"\t", ""};
    EXPECT_FALSE(TextTool::typedCharacter(ModifierFlags {}, c));
}

TEST(TextToolStyles, WholeTextPropertiesAreClampedAndRecorded)
{
    TextFixture f;
    const Uuid id = f.typeNewText("ab");
    f.tool.setFontSize(12, f.h.context()); // records the typing first
    EXPECT_EQ(f.layer(id).text->fontSize, 8);
    EXPECT_EQ(f.stepNames(), (std::vector<std::string> {"Add Text Layer", "Type text", "Style text"}));
    f.tool.setFontSize(0, f.h.context());
    EXPECT_EQ(f.layer(id).text->fontSize, 1);
    f.tool.setLetterSpacing(-9, f.h.context());
    EXPECT_EQ(f.layer(id).text->letterSpacing, -4);
    f.tool.setLineSpacing(20, f.h.context());
    EXPECT_EQ(f.layer(id).text->lineSpacing, 16);

    const auto steps = f.stepNames().size();
    const Rotation90 turns[] {Rotation90::r90, Rotation90::r180, Rotation90::r270, Rotation90::r0};
    for (Rotation90 r : turns) {
        f.tool.rotateText(90, f.h.context());
        EXPECT_EQ(f.layer(id).text->rotation, r);
    }
    EXPECT_EQ(f.stepNames().size(), steps + 4);
    f.tool.rotateText(45, f.h.context());
    f.tool.rotateText(-90, f.h.context());
    EXPECT_EQ(f.layer(id).text->rotation, Rotation90::r270);
    EXPECT_EQ(f.stepNames().size(), steps + 5);
}

TEST(TextToolStyles, FontAndColourGoToSelectionForwardStyleOrWholeText)
{
    TextFixture f;
    const Uuid id = f.typeNewText("abc");
    const PixelColor green {0, 200, 0, 255};
    const auto steps = f.stepNames().size();
    f.tool.applyColor(green, f.h.context()); // no selection: the next characters only
    EXPECT_EQ(f.stepNames().size(), steps); // nothing recorded
    f.type("d");
    const TextContent& t = *f.layer(id).text;
    EXPECT_EQ(t.runs[std::size_t(t.content[3].runId)].color, green);
    EXPECT_NE(t.runs[std::size_t(t.content[0].runId)].color, green);

    const FontRef other {"Other", "0000"};
    f.tool.commitEditing(f.h.context());
    f.h.defaults().activeLayerIndex = 1;
    f.tool.applyFont(other, f.h.context()); // no edit open: the whole text
    for (const auto& ch : f.layer(id).text->content)
        EXPECT_EQ(f.layer(id).text->runs[std::size_t(ch.runId)].fontRef, other);
    EXPECT_EQ(f.layer(id).text->runs.size(), 2u); // the two colours kept, runs merged
    const auto afterFont = f.stepNames().size();
    f.tool.applyFont(other, f.h.context()); // already so: nothing
    EXPECT_EQ(f.stepNames().size(), afterFont);
}

// The font the row shows for the next text stays the one chosen or typed in
// last when a layer that is not a text becomes active, instead of falling
// back to the built-in font.
TEST(TextToolStyles, TheNextTextsFontOutlivesAPlainLayerBecomingActive)
{
    const FontRef chosen {"Other", "0000"};
    struct Case {
        const char* name;
        bool typeFirst; // chosen while a text is open, else with none
    };
    for (const Case& c : {Case {"chosen with no text open", false}, Case {"chosen while typing", true}}) {
        SCOPED_TRACE(c.name);
        TextFixture f;
        if (c.typeFirst) {
            f.typeNewText("ab");
            f.tool.applyFont(chosen, f.h.context());
            f.type("c");
        } else {
            f.tool.applyFont(chosen, f.h.context());
            f.typeNewText("ab");
        }
        f.tool.commitEditing(f.h.context());
        f.h.defaults().activeLayerIndex = 0; // the plain layer under the text
        ASSERT_FALSE(f.h.artwork().layers[0].isText);
        EXPECT_EQ(f.tool.newTextStyle(f.h.artwork(), 0).font, std::optional(chosen));
        const Uuid next = f.typeNewText("x", 20, 10);
        const TextContent& t = *f.layer(next).text;
        EXPECT_EQ(t.runs[std::size_t(t.content[0].runId)].fontRef, chosen);
    }
}

TEST(TextToolLifecycle, ToolSwitchWhileTypingCommitsOneStep)
{
    TextFixture f;
    ToolManager tools;
    tools.textTool.setServices(TextTool::Services {&f.h.mainQueue(), &f.center, &f.pasteboard, &f.fonts});
    tools.makeToolContext = [&]() -> std::optional<ToolContext> { return f.h.context(); };
    tools.setCurrentTool(tools.textTool);
    TextTool& tool = tools.textTool;
    f.h.press(tool, 2, 2);
    f.h.release(tool, 2, 2);
    for (const char* s : {"h", "i"}) {
        ToolContext c = f.h.context();
        c.keyText = ToolContext::KeyText {s, s};
        tool.keyDown(keyCode::unknown, {}, c);
    }
    const auto id = tool.editingLayerId();
    ASSERT_TRUE(id);
    tools.setCurrentTool(tools.pencilTool);
    EXPECT_FALSE(tool.isEditing());
    EXPECT_FALSE(tool.suppressToolShortcuts());
    EXPECT_EQ(f.stepNames(), (std::vector<std::string> {"Add Text Layer", "Type text"}));
    EXPECT_TRUE(f.layer(*id).isText);

    // A placement alone leaves nothing behind.
    tools.setCurrentTool(tools.textTool);
    f.h.press(tool, 9, 9);
    f.h.release(tool, 9, 9);
    tools.setCurrentTool(tools.pencilTool);
    EXPECT_FALSE(tool.pendingPlacement());
    EXPECT_EQ(f.h.artwork().layers.size(), 2u);
}

TEST(TextToolLifecycle, CaretBlinksEveryHalfSecondAndPausesSteadily)
{
    TextFixture f;
    f.typeNewText("a");
    EXPECT_TRUE(f.tool.caretBlinkOn);
    f.blinks = 0;
    f.wait(0.5);
    EXPECT_FALSE(f.tool.caretBlinkOn);
    f.wait(0.5);
    EXPECT_TRUE(f.tool.caretBlinkOn);
    EXPECT_EQ(f.blinks, 2);
    f.wait(0.5);
    f.tool.pauseCaretBlink();
    EXPECT_TRUE(f.tool.caretBlinkOn);
    f.wait(2);
    EXPECT_TRUE(f.tool.caretBlinkOn);
    f.tool.resumeCaretBlink();
    f.wait(0.5);
    EXPECT_FALSE(f.tool.caretBlinkOn);

    // A reset drops a pending batch unrecorded: the typing stays without a step.
    f.type("b");
    f.tool.resetState();
    EXPECT_FALSE(f.tool.isCaretBlinking());
    EXPECT_EQ(f.stepNames(), (std::vector<std::string> {"Add Text Layer", "Type text"})); // the "a" only
}

} // namespace
} // namespace ferno
