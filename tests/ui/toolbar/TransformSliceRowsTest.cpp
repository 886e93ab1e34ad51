/*
 * Drives the transform and slice rows through their own fields and buttons, then checks both the
 * text shown and the tool or document state behind it. The transform tests use a ToolManager of
 * their own, fed by the ToolHarness through callbacks, and the row follows that manager's tool.
 * The slice tests use a whole session, since their edits must reach the document and its history.
 * There the selection is written straight to the tool, so rebuild() has to follow before the row
 * shows it.
 */
#include "ui/toolbar/TransformSliceRows.h"

#include "commands/SliceUpdateCommand.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "tools/TransformRowModel.h"
#include "ui/kit/ScrubNumberField.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Selecting everything first makes the typed text replace the old number instead of joining it;
// Return then commits the field.
void typeInto(ScrubNumberField* field, const QString& text)
{
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
}

TEST(TransformSettingsView, FieldsFollowTheTransformAndEditIt)
{
    test::qtApp();
    testing::ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    // The manager has no session here, so it asks this callback for its context; h is declared
    // first and so outlives the manager.
    tools.makeToolContext = [&h] { return std::optional<ToolContext>(h.context()); };
    // Four pixels, x 2 to 5 on row 3, put the transform box's corner at (2, 3); the X and Y values
    // expected below start from there.
    for (int x = 2; x < 6; ++x) h.artwork().setPixel(0, x, 3, {0, 0, 255, 255});
    TransformSettingsView row(tools);
    EXPECT_TRUE(row.actions()->isHidden());

    tools.transformTool.beginTransform(h.context());
    EXPECT_FALSE(row.actions()->isHidden());
    EXPECT_EQ(row.xField()->text(), QStringLiteral("2"));
    // A canvas drag moves the box: the fields follow the revision.
    tools.transformTool.translateOffset = {5, 1};
    // Assigning the offset tells nobody; the raised revision is what the row hears. X becomes 2 +
    // 5 = 7 and Y 3 + 1 = 4.
    tools.transformRevision.set(tools.transformRevision() + 1);
    EXPECT_EQ(row.xField()->text(), QStringLiteral("7"));
    EXPECT_EQ(row.yField()->text(), QStringLiteral("4"));

    // The size fields are in percent, so 50 is a scale of 0.5.
    typeInto(row.widthField(), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(tools.transformTool.scaleY, 0.5); // the lock writes both axes
    EXPECT_EQ(row.heightField()->text(), QStringLiteral("50"));
    // The lock was on at the start, which is why the height followed the width; this click turns
    // it off.
    row.lockButton()->click();
    EXPECT_FALSE(tools.transformProportionalScale());
    row.snap()->click();
    // Snapping changes the field's step, not the value it holds.
    EXPECT_EQ(row.widthField()->rules().step, 50);
    row.rotateRightButton()->click();
    EXPECT_EQ(row.angleField()->text(), QStringLiteral("90"));
    row.cancelButton()->click();
    EXPECT_FALSE(tools.transformTool.isActive());
    EXPECT_TRUE(row.actions()->isHidden());
}

// With no transform open the row's numbers take no input and its rotate
// buttons turn nothing; on a tilemap layer, where the transform is refused,
// the buttons say why.
TEST(TransformSettingsView, WithoutATransformTheFieldsAndButtonsAreDisabled)
{
    test::qtApp();
    testing::ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    tools.makeToolContext = [&h] { return std::optional<ToolContext>(h.context()); };
    tools.artworkProvider = [&h] { return std::optional<Artwork>(h.artwork()); };
    for (int x = 2; x < 6; ++x) h.artwork().setPixel(0, x, 3, {0, 0, 255, 255});
    h.artwork().layers[0].isTilemap = true;
    TransformSettingsView row(tools);
    tools.transformTool.beginTransform(h.context());
    ASSERT_FALSE(tools.transformTool.isActive());
    // The row owns these widgets and keeps them from one state to the next, so the same list is
    // checked when the transform is refused, open and cancelled.
    const std::vector<QWidget*> inputs {row.xField(), row.yField(), row.widthField(), row.heightField(),
        row.angleField(), row.rotateLeftButton(), row.rotateRightButton()};
    for (QWidget* input : inputs) EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    for (QWidget* button : {row.rotateLeftButton(), row.rotateRightButton()})
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("tilemap"))) << button->toolTip().toStdString();
    // A disabled button ignores click(), so the angle and the tool's rotation both stay at 0.
    row.rotateLeftButton()->click();
    EXPECT_EQ(row.angleField()->text(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(tools.transformTool.rotation, 0);
    // The model itself takes no edit without a transform.
    TransformRowModel model(tools);
    // These calls go past the disabled widgets, so the model has to refuse them by itself.
    model.rotateCounterclockwise();
    model.setX(40);
    EXPECT_DOUBLE_EQ(tools.transformTool.rotation, 0);
    EXPECT_EQ(tools.transformTool.translateOffset, Point());

    // On a plain layer the transform opens and everything takes input.
    h.artwork().layers[0].isTilemap = false;
    // The row is not rebuilt: the opening transform alone must enable its inputs and change the
    // tooltips.
    tools.transformTool.beginTransform(h.context());
    ASSERT_TRUE(tools.transformTool.isActive());
    for (QWidget* input : inputs) EXPECT_TRUE(input->isEnabled()) << input->objectName().toStdString();
    EXPECT_FALSE(row.rotateLeftButton()->toolTip().contains(QStringLiteral("tilemap")));
    row.rotateLeftButton()->click();
    // The angle is signed: a left turn from 0 reads -90, not 270.
    EXPECT_EQ(row.angleField()->text(), QStringLiteral("-90"));
    row.cancelButton()->click();
    for (QWidget* input : inputs) EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
}

TEST(SliceSettingsView, EditsTheSelectedSliceAsOneSliceOnlyStep)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession(32, 32);
    ToolManager& tools = session->toolManager();
    Slice slice;
    slice.name = "hero";
    slice.bounds = {{10, 4}, {8, 8}};
    // The slice keeps its id in the document, so slice.id can select it below.
    putSlices(*session, {slice});
    SliceSettingsView row(*session, tools, env.documents.scheduler);
    EXPECT_EQ(row.hint()->text(), QStringLiteral("Drag to create a slice, click to select one"));
    // The row itself is never shown, so isVisible() would be false in either state; isVisibleTo()
    // asks whether the editor would show if the row did.
    EXPECT_FALSE(row.editor()->isVisibleTo(&row));

    tools.sliceTool.selectedSliceID = slice.id;
    row.rebuild();
    EXPECT_TRUE(row.editor()->isVisibleTo(&row));
    EXPECT_EQ(row.nameField()->text(), QStringLiteral("hero"));
    EXPECT_EQ(row.xField()->text(), QStringLiteral("10"));

    // The slice is 8 wide on a canvas 32 wide, so its x can be at most 32 - 8 = 24; the typed 30
    // is held to that, in the document and in the field.
    typeInto(row.xField(), QStringLiteral("30"));
    // Reads the shown artwork anew at each call, so it sees the edit while it is pending and again
    // after the undo.
    const auto bounds = [&] { return session->document().shownArtwork().slices.items().at(0).bounds; };
    EXPECT_EQ(bounds().origin.x, 24);
    EXPECT_EQ(row.xField()->text(), QStringLiteral("24"));
    row.pivotButton()->click();
    EXPECT_TRUE(row.pivotButton()->isOn());
    HistoryManager& history = session->document().historyManager();
    // Counted after both edits, which are already visible but not yet in the history; they are
    // recorded once the scheduler has moved on 0.8 s with no further edit.
    const auto before = history.entryCount();
    env.documents.scheduler.advance(0.8);
    ASSERT_EQ(history.entryCount(), before + 1);
    EXPECT_EQ(history.entries().back().actionName, "Edit Slice");
    // One undo takes back the move and the pivot together, which shows that they were recorded as
    // a single step.
    history.undo();
    EXPECT_EQ(bounds().origin.x, 10);
    EXPECT_FALSE(session->document().shownArtwork().slices.items().at(0).pivot);
}

// The name field holds what it lets a person type (64 characters), so a
// name of a hundred thousand is never laid out whole; the name stays whole
// through edits of the other fields.
TEST(SliceSettingsView, ALongNameShowsCutAndStaysWhole)
{
    test::qtApp();
    editortest::EditorTestEnvironment env;
    auto session = env.makeSession(32, 32);
    ToolManager& tools = session->toolManager();
    Slice slice;
    slice.name = std::string(100000, 'x');
    slice.bounds = {{10, 4}, {8, 8}};
    putSlices(*session, {slice});
    SliceSettingsView row(*session, tools, env.documents.scheduler);
    tools.sliceTool.selectedSliceID = slice.id;
    row.rebuild();
    EXPECT_EQ(row.nameField()->text(), QString(64, QLatin1Char('x')));
    // Committing X must change the bounds alone; were the name field's 64 characters written back
    // with it, the other 99,936 would be lost.
    typeInto(row.xField(), QStringLiteral("12"));
    // Reads the slice back into the fields, so the cut name checked last comes from the document
    // after the edit.
    row.rebuild();
    const Slice& now = session->document().shownArtwork().slices[0];
    EXPECT_EQ(now.bounds.origin.x, 12);
    EXPECT_EQ(now.name, slice.name);
    EXPECT_EQ(row.nameField()->text(), QString(64, QLatin1Char('x')));
}

} // namespace
} // namespace ferno
