/*
 * Tests the text tool's options row against a session holding one pixel layer and one text layer.
 * Clicks, typed numbers and emitted signals enter through the row's controls, pass through the
 * text tool and its context, and come back as a changed layer and named history steps, which the
 * tests compare. The fixture installs that context source in the session before it builds the row.
 * Undo, a caret waiting for its first character, unfinished typing and a second open document are
 * covered because they decide which text an edit reaches and how it is recorded.
 */
#include "../kit/PaintedTextSupport.h"
#include "ToolbarTestSupport.h"
#include "support/QtTestApp.h"

#include "base/AtomicFile.h"
#include "editor/CommandFrame.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "tools/TextToolBridge.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/panels/color/InlineColorSwatch.h"
#include "ui/panels/color/PickerSurface.h"
#include "ui/toolbar/TextToolOptions.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;
using editortest::Posts;

// The canvas's part for tests: contexts that read and write the document.
void giveContexts(EditorSession& session)
{
    // The lambdas capture a plain pointer because the session itself stores them; a shared_ptr
    // here would keep the session alive through its own member.
    EditorSession* s = &session;
    session.toolContextSource = [s]() -> std::optional<ToolContext> {
        ToolContext c;
        // This is the artwork at the moment the context is made, while getArtwork reads it at the
        // moment of the call. A context made before an edit is out of date after it, so the tests
        // ask for a new one before each tool call that follows an edit.
        c.artwork = s->document().shownArtwork();
        c.documentStateID = s->id();
        c.activeLayerIndex = s->toolManager().activeLayerIndex();
        c.historyManager = &s->history();
        c.getArtwork = [s] { return s->document().shownArtwork(); };
        c.updateArtwork = [s](Artwork a) { CommandFrame(*s).write(std::move(a)); };
        c.setActiveLayerIndex = [s](int i) { s->toolManager().activeLayerIndex.set(i); };
        return c;
    };
}

TextContent boxText(std::string chars = "Hi")
{
    TextContent t;
    t.runs = {{PixelFont::builtinRef(), {0, 0, 0, 255}}};
    // One entry per byte, each pointing at run 0, so chars should be plain ASCII; a character of
    // several UTF-8 bytes would be cut up.
    for (char c : chars) t.content.push_back({std::string(1, c), 0});
    t.boxMode = BoxMode::box({1, 1}, 20, 10);
    return t;
}

// Members are destroyed from last to first, so the row goes before the session and the font
// manager it was built on, and the environment goes last. Keep that order when adding members.
struct TextRowFixture {
    EditorTestEnvironment env;
    // Imported fonts are stored here; empty until a test imports one.
    std::filesystem::path fontFolder = env.documents.file("fonts");
    FontManager fonts {FontManager::Options {fontFolder, {}, [] { return std::string(); }}};
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TextToolOptions> row;

    // Passing false skips the reload, which leaves the font library empty until a test reloads it.
    explicit TextRowFixture(bool library = true)
    {
        test::qtApp();
        if (library) fonts.reload();
        session = env.makeSession(32, 16);
        giveContexts(*session);
        // Layer 0 pixels, layer 1 a box text.
        Artwork art = Artwork::make(32, 16);
        art.layers.push_back(ArtworkLayer::make("Words", 32, 16));
        art.layers[1].isText = true;
        art.layers[1].text = boxText();
        load(*session, art);
        session->toolManager().activeLayerIndex.set(1);
        row = std::make_unique<TextToolOptions>(*session, session->toolManager(), fonts, env.documents.scheduler);
    }
    void load(EditorSession& s, Artwork art)
    {
        s.document().loadNewArtwork(std::move(art), std::nullopt);
        // The scheduler moves only when told to, so the grace period after a load is run out here,
        // before the test makes its first edit.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    // Valid only for a layer that still holds text: after flattening, the tests look at isText
    // instead. The reference belongs to the shown artwork, so read it again after an edit.
    const TextContent& text(int layer = 1) const { return *session->document().shownArtwork().layers[layer].text; }
    // Writes the changed document without adding a history step. The undo tests depend on that: a
    // later undo reverts the row's last action, not this change.
    void edit(const std::function<void(TextContent&)>& change)
    {
        Artwork art = session->document().shownArtwork();
        change(*art.layers[1].text);
        CommandFrame(*session).write(std::move(art));
    }
    std::vector<std::string> steps() const
    {
        std::vector<std::string> names;
        for (const auto& e : session->history().entries()) names.push_back(e.actionName);
        return names;
    }
    static void type(ScrubField* field, const char* text)
    {
        QLineEdit* edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// For widgets that carry an opacity effect, such as the vertical group, which keeps one even at
// full opacity; the cast relies on the effect being of that type.
double opacityOf(QWidget* w)
{
    return static_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())->opacity();
}

TEST(TextToolOptions, WithoutActiveTextEverythingButThePickerAndImportIsDisabled)
{
    TextRowFixture f;
    for (const int index : {-1, 2, 0}) { // none, past the end, a pixel layer
        SCOPED_TRACE(index);
        f.session->toolManager().activeLayerIndex.set(index);
        TextToolOptions& row = *f.row;
        EXPECT_FALSE(row.activeTextContent());
        EXPECT_EQ(row.sizeField()->lineEdit()->text(), "1");
        // The size is a multiple of the font's own size, not pixels.
        EXPECT_FALSE(row.sizeField()->caption()->text().contains(QStringLiteral("px")));
        EXPECT_TRUE(row.sizeField()->toolTip().contains(QChar(0x00D7))) << row.sizeField()->toolTip().toStdString();
        EXPECT_EQ(row.trackingField()->lineEdit()->text(), "0");
        EXPECT_EQ(row.leadingField()->lineEdit()->text(), "0");
        for (QWidget* w : std::initializer_list<QWidget*> {row.sizeField(), row.trackingField(), row.leadingField(),
                 row.rotateLeftButton(), row.rotateRightButton(), row.flattenButton()})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // With no text to read from, the first button of both groups is marked, standing for left
        // and top, though none can be pressed.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(row.horizontalButtons()[i]->isEnabled());
            EXPECT_FALSE(row.verticalButtons()[i]->isEnabled());
            EXPECT_EQ(row.horizontalButtons()[i]->property("highlighted").toBool(), i == 0) << "left";
            EXPECT_EQ(row.verticalButtons()[i]->property("highlighted").toBool(), i == 0) << "top";
        }
        EXPECT_DOUBLE_EQ(opacityOf(row.verticalGroup()), 0.4);
        EXPECT_TRUE(row.fontPicker()->isEnabled());
        EXPECT_EQ(row.currentFontName(), PixelFont::builtinRef().name);
        EXPECT_EQ(row.fontPicker()->selection(), 0);
        EXPECT_TRUE(row.importButton()->isEnabled());
        // Edits then change nothing.
        emit row.fontPicker()->selectionChosen(0);
        // The picker stays enabled here, so its signal does come from a working control, while
        // this click lands on a disabled button; neither may leave a step behind.
        QTest::mouseClick(row.rotateLeftButton(), Qt::LeftButton);
    }
    EXPECT_TRUE(f.steps().empty());

    // An empty text without runs: the default font, but the text's own numbers.
    f.session->toolManager().activeLayerIndex.set(1);
    f.edit([](TextContent& t) {
        t.runs.clear();
        t.content.clear();
        t.fontSize = 3;
        t.letterSpacing = -2;
        t.lineSpacing = 5;
    });
    EXPECT_EQ(f.row->currentFontName(), PixelFont::builtinRef().name);
    EXPECT_EQ(f.row->sizeField()->lineEdit()->text(), "3");
    EXPECT_EQ(f.row->trackingField()->lineEdit()->text(), "-2");
    EXPECT_EQ(f.row->leadingField()->lineEdit()->text(), "5");
    EXPECT_TRUE(f.row->sizeField()->isEnabled());
}

// The font chosen before a text is placed is that of the text the next
// click and typing make, set in the size, tracking and leading the row
// shows, and the row keeps showing it throughout.
TEST(TextToolOptions, TheRowBeforeATextIsPlacedStylesTheNewText)
{
    TextRowFixture f;
    ToolManager& tools = f.session->toolManager();
    tools.activeLayerIndex.set(0); // the pixel layer
    const std::filesystem::path source = f.env.documents.file("Tiny.bdf");
    // A minimal font: one glyph, for A, and no name inside, so "Tiny" has to come from the file
    // name. B has no glyph, yet it must still be given this font below.
    writeFileAtomically(source, std::string_view("STARTFONT\nSTARTCHAR A\nENCODING 65\nBBX 1 1 0 0\nENDCHAR\n"));
    const FontRef tiny = f.fonts.importFont(source);
    ASSERT_EQ(tiny.name, "Tiny");
    int index = -1;
    for (std::size_t i = 0; i < f.fonts.availableFonts().size(); ++i)
        if (f.fonts.availableFonts()[i] == tiny) index = int(i);
    ASSERT_GE(index, 0);

    emit f.row->fontPicker()->selectionChosen(index);
    EXPECT_EQ(f.row->currentFontName(), "Tiny");
    EXPECT_EQ(f.row->fontPicker()->selection(), index);
    EXPECT_TRUE(f.steps().empty()); // no document changed

    auto target = TextToolBridge::targetOf(&tools);
    ASSERT_TRUE(target);
    TextTool& tool = *target->tool;
    tool.pointerDown(target->context, 26, 12); // beside the "Words" box
    tool.pointerUp(target->context, 26, 12);
    EXPECT_EQ(f.row->fontPicker()->selection(), index) << "a placed caret keeps the choice";
    // The first character creates the layer and so changes the document; the context is fetched
    // again for each one.
    for (const char* c : {"A", "B"}) tool.insertCharacter(c, TextToolBridge::targetOf(&tools)->context);

    const Artwork& art = f.session->document().shownArtwork();
    // The new text goes in directly above the active pixel layer, at index 1, which pushes "Words"
    // from 1 to 2. Later, with "Words" active at 2, the next text lands at 3.
    ASSERT_EQ(art.layers.size(), 3u);
    const TextContent& made = *art.layers[1].text;
    ASSERT_EQ(made.content.size(), 2u);
    for (const auto& c : made.content) EXPECT_EQ(made.runs.at(std::size_t(c.runId)).fontRef, tiny);
    EXPECT_EQ(f.row->fontPicker()->selection(), index);
    EXPECT_EQ(QString::number(made.fontSize), f.row->sizeField()->lineEdit()->text());
    EXPECT_EQ(QString::number(made.letterSpacing), f.row->trackingField()->lineEdit()->text());
    EXPECT_EQ(QString::number(made.lineSpacing), f.row->leadingField()->lineEdit()->text());

    // Chosen while a caret waits beside a text layer that is active: the
    // new text takes it, the text layer keeps its own.
    tools.textTool.commitEditing(TextToolBridge::targetOf(&tools)->context);
    tools.activeLayerIndex.set(2); // "Words"
    target = TextToolBridge::targetOf(&tools);
    target->tool->pointerDown(target->context, 24, 2); // beside both texts
    target->tool->pointerUp(target->context, 24, 2);
    emit f.row->fontPicker()->selectionChosen(index);
    target->tool->insertCharacter("C", TextToolBridge::targetOf(&tools)->context);
    const Artwork& after = f.session->document().shownArtwork();
    ASSERT_EQ(after.layers.size(), 4u);
    EXPECT_EQ(after.layers[3].text->runs.front().fontRef, tiny);
    EXPECT_EQ(after.layers[2].text->runs.front().fontRef, PixelFont::builtinRef());
}

TEST(TextToolOptions, AnEmptyFontLibraryDisablesThePickerOnly)
{
    TextRowFixture f(false);
    EXPECT_FALSE(f.row->fontPicker()->isEnabled());
    EXPECT_TRUE(f.row->importButton()->isEnabled());
    EXPECT_TRUE(f.row->sizeField()->isEnabled());
    // A font arriving in the library shows in a new picker.
    f.fonts.reload();
    // The picker is asked for again because the reload replaces it; a pointer kept from before
    // would be stale.
    EXPECT_TRUE(f.row->fontPicker()->isEnabled());
    EXPECT_EQ(f.row->fontPicker()->selection(), 0);
}

TEST(TextToolOptions, FieldsAndTurnsGoThroughTheTextToolClampedOneStepPerChange)
{
    TextRowFixture f;
    // Size is held to at most 8 and leading to at least -4, so 12 becomes 8 and -9 becomes -4; the
    // 3 typed for tracking is within range and kept.
    TextRowFixture::type(f.row->sizeField(), "12");
    EXPECT_EQ(f.text().fontSize, 8);
    TextRowFixture::type(f.row->leadingField(), "-9");
    EXPECT_EQ(f.text().lineSpacing, -4);
    TextRowFixture::type(f.row->trackingField(), "3");
    EXPECT_EQ(f.text().letterSpacing, 3);
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Style text", "Style text", "Style text"}));
    // Undo shows in the fields at once.
    f.session->history().undo();
    EXPECT_EQ(f.row->trackingField()->lineEdit()->text(), "0");
    // A drag across three values: one step per value, 8 points each.
    ScrubCaption* caption = f.row->trackingField()->caption();
    ASSERT_TRUE(caption);
    // The widths are totals from the start of the drag, not increments: 24 / 8 = 3. Reports that
    // don't reach a new value add no step, so six of them make three.
    for (const double width : {4.0, 8.0, 12.0, 16.0, 20.0, 24.0}) emit caption->dragChanged(width);
    emit caption->dragEnded();
    EXPECT_EQ(f.text().letterSpacing, 3);
    EXPECT_EQ(f.steps().size(), 5u);
    f.session->history().undo();
    EXPECT_EQ(f.text().letterSpacing, 2);

    QTest::mouseClick(f.row->rotateLeftButton(), Qt::LeftButton);
    EXPECT_EQ(f.text().rotation, Rotation90::r270);
    QTest::mouseClick(f.row->rotateRightButton(), Qt::LeftButton);
    EXPECT_EQ(f.text().rotation, Rotation90::r0);

    QTest::mouseClick(f.row->flattenButton(), Qt::LeftButton);
    EXPECT_FALSE(f.session->document().shownArtwork().layers[1].isText);
    EXPECT_EQ(f.steps().back(), "Flatten Text");
    EXPECT_FALSE(f.row->flattenButton()->isEnabled());
}

TEST(TextToolOptions, TheColourSwatchRecoloursTheWholeTextInOneStepWhenItsPickerCloses)
{
    TextRowFixture f;
    // The setting is shared by the whole application, so it is fixed here to settle which picker
    // surface the drag will meet.
    AppSettings::shared().setColorPickerAreaStyle("square");
    InlineColorSwatch* swatch = f.row->colorSwatch();
    ASSERT_TRUE(swatch);
    EXPECT_TRUE(swatch->isEnabled());
    EXPECT_EQ(swatch->color(), (PixelColor {0, 0, 0, 255}));
    f.row->show();
    swatch->openPicker();
    ASSERT_TRUE(swatch->picker());
    // A drag writes many colours; the text changes once, on closing.
    test::drag(swatch->picker()->mainSurface(), {5, 5}, {{40, 20}, {60, 30}, {90, 10}});
    // Work waiting in the scheduler is run first, so the empty history shows that nothing was
    // written, not that a write was still to come.
    f.env.documents.scheduler.runPending();
    EXPECT_TRUE(f.steps().empty());
    const PixelColor picked = swatch->color();
    EXPECT_NE(picked, (PixelColor {0, 0, 0, 255}));
    // This closes the picker and commits the last colour; the step must hold the colour the swatch
    // was already showing.
    swatch->applyButton()->click();
    EXPECT_EQ(f.text().runs.front().color, picked);
    EXPECT_EQ(f.steps(), (std::vector<std::string> {"Style text"}));
    EXPECT_EQ(swatch->color(), picked);
    f.session->history().undo();
    EXPECT_EQ(f.text().runs.front().color, (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(swatch->color(), (PixelColor {0, 0, 0, 255}));
    // Closing without a change records nothing.
    swatch->openPicker();
    swatch->closePicker();
    EXPECT_EQ(f.session->history().entryCount(), 1u);
}

TEST(TextToolOptions, AlignmentIsOneStepPostingTextAndUndoFindsTheLayerById)
{
    TextRowFixture f;
    Posts mutations {f.env.center(), documentMutatedNotification};
    // Counts the mutation posts about text alone. Align, undo and redo are each expected to add
    // one, hence 1, 2 and 3 below.
    const auto textPosts = [&] {
        int n = 0;
        for (const Notification& p : mutations.seen) n += mutatedAspect(p) == "text";
        return n;
    };
    // Box text: both groups work; the current alignment records nothing.
    EXPECT_DOUBLE_EQ(opacityOf(f.row->verticalGroup()), 1.0);
    EXPECT_TRUE(f.row->verticalButtons()[2]->isEnabled());
    QTest::mouseClick(f.row->horizontalButtons()[0], Qt::LeftButton);
    EXPECT_TRUE(f.steps().empty());

    QTest::mouseClick(f.row->horizontalButtons()[1], Qt::LeftButton);
    EXPECT_EQ(f.text().hAlign, HAlign::center);
    EXPECT_TRUE(f.row->horizontalButtons()[1]->property("highlighted").toBool());
    ASSERT_EQ(f.steps(), (std::vector<std::string> {"Align text"}));
    const HistoryEntry& step = f.session->history().entries().back();
    EXPECT_EQ(step.iconName, "textformat");
    EXPECT_EQ(textPosts(), 1);
    f.session->history().undo();
    EXPECT_EQ(f.text().hAlign, HAlign::left);
    EXPECT_EQ(textPosts(), 2);
    f.session->history().redo();
    EXPECT_EQ(f.text().hAlign, HAlign::center);
    EXPECT_EQ(textPosts(), 3);

    QTest::mouseClick(f.row->verticalButtons()[2], Qt::LeftButton);
    EXPECT_EQ(f.text().vAlign, VAlign::bottom);

    // Two equal runs: the current alignment still records a step that only
    // compacts them.
    f.edit([](TextContent& t) {
        // The text looks the same with both characters on one run, but the stored form differs, so
        // the click counts as a change and takes the runs from 2 to 1.
        t.runs.push_back(t.runs.front());
        t.content[1].runId = 1;
    });
    const std::size_t before = f.steps().size();
    QTest::mouseClick(f.row->verticalButtons()[2], Qt::LeftButton);
    EXPECT_EQ(f.steps().size(), before + 1);
    EXPECT_EQ(f.text().runs.size(), 1u);

    // Undo after the layer moved still finds it; after it is gone, nothing.
    Artwork art = f.session->document().shownArtwork();
    // The text layer now sits at index 0. An undo that went by the old index 1 would reach the
    // pixel layer; finding 2 runs at index 0 shows it went by id.
    std::swap(art.layers[0], art.layers[1]);
    CommandFrame(*f.session).write(art);
    f.session->history().undo();
    EXPECT_EQ(f.session->document().shownArtwork().layers[0].text->runs.size(), 2u);
    art = f.session->document().shownArtwork();
    art.layers.erase(art.layers.begin());
    CommandFrame(*f.session).write(art);
    // The step being undone belongs to a layer that no longer exists, so the remaining pixel layer
    // must come through as it was.
    f.session->history().undo();
    EXPECT_EQ(f.session->document().shownArtwork().layers.size(), 1u);
    EXPECT_FALSE(f.session->document().shownArtwork().layers[0].isText);

    // Point text: the vertical group is off and faded; horizontal works.
    TextRowFixture p;
    p.edit([](TextContent& t) { t.boxMode = BoxMode::point({2, 2}); });
    EXPECT_FALSE(p.row->verticalGroup()->isEnabled());
    EXPECT_DOUBLE_EQ(opacityOf(p.row->verticalGroup()), 0.4);
    QTest::mouseClick(p.row->horizontalButtons()[2], Qt::LeftButton);
    EXPECT_EQ(p.text().hAlign, HAlign::right);
}

TEST(TextToolOptions, AligningClosesTheTypingStepSoUndoingLaterTypingKeepsTheAlignment)
{
    TextRowFixture f;
    TextTool& tool = f.session->toolManager().textTool;
    const Uuid id = f.session->document().shownArtwork().layers[1].id;
    auto context = [&] { return TextToolBridge::targetOf(&f.session->toolManager())->context; };
    tool.beginEditing(id, context());
    tool.insertCharacter("a", context());
    ASSERT_TRUE(tool.pendingBatch());
    // The waiting "a" is stored as its own step before the alignment is recorded. Without that, it
    // would join the later "b", and undoing the typing would cross the alignment.
    QTest::mouseClick(f.row->horizontalButtons()[1], Qt::LeftButton);
    EXPECT_FALSE(tool.pendingBatch());
    tool.insertCharacter("b", context());
    tool.flushPendingBatch(context());
    EXPECT_EQ(f.text().plainText(), "Hiab");
    ASSERT_EQ(f.steps(), (std::vector<std::string> {"Type text", "Align text", "Type text"}));

    f.session->history().undo();
    EXPECT_EQ(f.text().plainText(), "Hia");
    EXPECT_EQ(f.text().hAlign, HAlign::center);
    f.session->history().undo();
    EXPECT_EQ(f.text().hAlign, HAlign::left);
    EXPECT_EQ(f.text().plainText(), "Hia");
}

TEST(TextToolOptions, EachRowEditsOnlyItsOwnDocument)
{
    TextRowFixture f;
    auto other = f.env.makeSession(32, 16);
    giveContexts(*other);
    Artwork art = f.session->document().shownArtwork();
    // The document gets its own id but the copied layers keep theirs, so an edit sent to the wrong
    // session would find a matching layer and show up in the comparison at the end.
    art.id = Uuid::random();
    f.load(*other, art);
    other->toolManager().activeLayerIndex.set(1);
    // The bridge serves the document opened last...
    ASSERT_EQ(TextToolBridge::shared().currentTarget()->tool, &other->toolManager().textTool);

    // ...but the first document's row changes the first document only.
    const TextContent otherBefore = *other->document().shownArtwork().layers[1].text;
    TextRowFixture::type(f.row->sizeField(), "4");
    QTest::mouseClick(f.row->rotateRightButton(), Qt::LeftButton);
    emit f.row->fontPicker()->selectionChosen(0);
    QTest::mouseClick(f.row->horizontalButtons()[2], Qt::LeftButton);
    EXPECT_EQ(f.text().fontSize, 4);
    QTest::mouseClick(f.row->flattenButton(), Qt::LeftButton); // the layer is text no more
    EXPECT_FALSE(f.session->document().shownArtwork().layers[1].isText);
    EXPECT_EQ(*other->document().shownArtwork().layers[1].text, otherBefore);
    EXPECT_EQ(other->history().entryCount(), 0);
}

TEST(TextToolOptions, TheBarShowsTheRowWhileTheTextToolIsCurrent)
{
    toolbartest::BarHarness f(standardToolOptionsRows());
    EXPECT_FALSE(f.bar->findChild<TextToolOptions*>());
    f.tools().setCurrentTool(f.tools().textTool);
    auto* row = f.bar->findChild<TextToolOptions*>();
    ASSERT_TRUE(row);
    // isVisibleTo asks whether the row would be visible if the bar were, so the bar itself need
    // not be on screen.
    EXPECT_TRUE(row->isVisibleTo(f.bar.get()));
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Each caption of the row is said once: the size field carries its own
// "Size" and no second one stands before it.
TEST(TextToolOptions, EachCaptionIsSaidOnce)
{
    TextRowFixture f;
    // The row is given its preferred size and shown, and pending events are processed, before
    // anything is read, so the check meets the finished layout.
    f.row->resize(f.row->sizeHint());
    f.row->show();
    QApplication::processEvents();
    int sizes = 0;
    // Text is collected widget by widget from what is painted, so a caption counts wherever in the
    // row it is drawn; hidden widgets are skipped because their text isn't seen.
    for (QWidget* view : f.row->findChildren<QWidget*>()) {
        if (!view->isVisibleTo(f.row.get())) continue;
        for (const test::PaintedText& t : test::paintedTexts(*view))
            if (t.text.trimmed() == QStringLiteral("Size")) ++sizes;
    }
    EXPECT_EQ(sizes, 1);
}

} // namespace
} // namespace ferno
