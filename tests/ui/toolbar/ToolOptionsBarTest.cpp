#include "ui/toolbar/ToolOptionsBar.h"

#include "ToolbarTestSupport.h"

#include "editor/FocusHolder.h"
#include "tools/ToolManager.h"
#include "tools/ToolStandIns.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/toolbar/SettingsBarButton.h"
#include "ui/toolbar/TilemapModeSegment.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>

namespace ferno {
namespace {

// Rows that name themselves and count how often they were built.
struct CountingRows {
    ToolOptionsRowRegistry registry;
    std::map<std::string, int> built;

    CountingRows()
    {
        for (const char* name : {"Pencil", "Brush", "Eraser", "Rectangle Select", "Lasso", "Move"})
            registry.registerRow(name, factory(name));
        registry.registerInkRow(factory("ink"));
    }
    ToolOptionsRowFactory factory(std::string name)
    {
        return [this, name](const ToolOptionsRowContext&) {
            ++built[name];
            auto* label = new QLabel(QString::fromStdString(name));
            label->setObjectName(QString::fromStdString(name));
            return label;
        };
    }
};

// Counting rows first: the bar is built with them.
struct BarRows {
    CountingRows rows;
};

struct BarFixture : BarRows, toolbartest::BarHarness {
    BarFixture()
        : BarHarness(BarRows::rows.registry)
    {
    }
    CountingRows& counted() { return BarRows::rows; }
    // The names of the row's views that show, left to right.
    std::vector<std::string> shown()
    {
        std::vector<std::string> names;
        QLayout* layout = bar->currentRow()->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (!widget || widget->isHidden()) continue;
            names.push_back(widget->objectName().toStdString());
        }
        return names;
    }
    // Loads an artwork whose layer 1 is a tilemap layer, with `active` active.
    void loadTilemap(int active)
    {
        Artwork artwork = Artwork::make(8, 8);
        artwork.addTilemapLayer(std::nullopt, 4, 4, std::nullopt);
        artwork.activeLayerIndex = active;
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    }
    int tilemapIndex() const
    {
        const auto& layers = session->document().document().artwork.layers;
        return layers[0].isTilemap ? 0 : 1;
    }
    void setActiveLayer(int index)
    {
        FernoFileDocument document = session->document().document();
        document.artwork.activeLayerIndex = index;
        session->document().setDocument(std::move(document));
    }
};

TEST(ToolOptionsBar, KeepsOneRowPerToolAndShowsItAgainOnReturn)
{
    BarFixture f;
    EXPECT_EQ(f.bar->height(), 33);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Pencil");
    QWidget* pencilRow = f.bar->currentRow();
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"Pencil", "shortDivider", "ink"}));

    f.tools().setCurrentTool(f.tools().brushTool);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Brush");
    EXPECT_NE(f.bar->currentRow(), pencilRow);
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"Brush", "shortDivider", "ink"}));

    // A setting change rebuilds nothing; the way back shows the same row.
    f.tools().pixelSize.set(7);
    f.tools().setCurrentTool(f.tools().pencilTool);
    EXPECT_EQ(f.bar->currentRow(), pencilRow);
    EXPECT_EQ(f.counted().built["Pencil"], 1);
    EXPECT_EQ(f.counted().built["ink"], 2); // one per row that shows it

    // The two marquee tools share one row.
    f.tools().setCurrentTool(f.tools().rectangleSelectTool);
    QWidget* marquee = f.bar->currentRow();
    f.tools().setCurrentTool(f.tools().ellipticalSelectTool);
    EXPECT_EQ(f.bar->currentRow(), marquee);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Ellipse Select");
    EXPECT_EQ(f.counted().built["Rectangle Select"], 1);
}

TEST(ToolOptionsBar, ToolWithoutRowLeavesTheContentEmpty)
{
    BarFixture f;
    // A tool the table does not name, and a named tool whose row is not registered.
    StandInTool stranger("Frobnicate", "questionmark", ToolCommand::pencil);
    f.tools().setCurrentTool(stranger);
    // Whole, or shortened in a wide face with the whole name as its tooltip.
    QLabel* name = f.bar->nameLabel();
    EXPECT_EQ(name->toolTip().isEmpty() ? name->text() : name->toolTip(), "Frobnicate");
    EXPECT_TRUE(f.shown().empty());
    f.tools().setCurrentTool(f.tools().fillTool);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Fill");
    EXPECT_TRUE(f.shown().empty()) << "no stray divider before a missing view";
    f.tools().setCurrentTool(f.tools().pencilTool);
}

TEST(ToolOptionsBar, StampSwitchFollowsTheActiveLayerAndWritesTheStampMode)
{
    BarFixture f;
    f.loadTilemap(0);
    const int tilemap = f.tilemapIndex();
    f.setActiveLayer(tilemap);
    ASSERT_TRUE(f.bar->isActiveLayerTilemap());
    EXPECT_EQ(
        f.shown(), (std::vector<std::string> {"Pencil", "shortDivider", "ink", "shortDivider", "tilemapModeSegment"}));

    auto* segment = f.bar->currentRow()->findChild<TilemapModeSegment*>();
    ASSERT_TRUE(segment);
    EXPECT_TRUE(segment->pixelButton()->isOn());
    EXPECT_FALSE(segment->tileButton()->isOn());
    QTest::mouseClick(segment->tileButton(), Qt::LeftButton);
    EXPECT_TRUE(f.tools().tilemapStampMode.get());
    EXPECT_FALSE(segment->pixelButton()->isOn());
    EXPECT_TRUE(segment->tileButton()->isOn());
    // The setting changed elsewhere moves the switch too; "Pixel" twice stays pixel.
    f.tools().tilemapStampMode.set(false);
    EXPECT_TRUE(segment->pixelButton()->isOn());
    QTest::mouseClick(segment->pixelButton(), Qt::LeftButton);
    EXPECT_FALSE(f.tools().tilemapStampMode.get());
    EXPECT_FALSE(segment->tileButton()->isOn());

    // The eraser's switch, and none on an ordinary layer or out of range.
    f.tools().setCurrentTool(f.tools().eraserTool);
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"Eraser", "shortDivider", "tilemapModeSegment"}));
    QWidget* eraserRow = f.bar->currentRow();
    f.setActiveLayer(1 - tilemap);
    EXPECT_FALSE(f.bar->isActiveLayerTilemap());
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"Eraser"}));
    EXPECT_EQ(f.bar->currentRow(), eraserRow) << "the layer kind shows and hides, it does not rebuild";
    f.setActiveLayer(tilemap);
    f.setActiveLayer(5);
    EXPECT_FALSE(f.bar->isActiveLayerTilemap());
    EXPECT_EQ(f.counted().built["Eraser"], 1);
}

TEST(ToolOptionsBar, LassoSwitchFollowsTheLassoMode)
{
    BarFixture f;
    f.tools().lassoMode.set("free");
    f.tools().setCurrentTool(f.tools().lassoSelectTool);
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"lassoModeToggle", "Lasso"}));
    auto* toggle = f.bar->currentRow()->findChild<SegmentedToggle*>("lassoModeToggle");
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->selected(), 1);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(0).center());
    EXPECT_EQ(f.tools().lassoMode.get(), "contour");
    f.tools().lassoMode.set("free");
    EXPECT_EQ(toggle->selected(), 1);
}

TEST(ToolOptionsBar, AnotherDocumentGetsRowsOfItsOwn)
{
    BarFixture f;
    QWidget* first = f.bar->currentRow();
    auto other = f.env.makeSession(8, 8);
    other->toolManager().setCurrentTool(other->toolManager().moveTool);
    f.focus->setState(other);
    EXPECT_EQ(f.bar->session(), other.get());
    EXPECT_EQ(f.bar->nameLabel()->text(), "Move");
    f.focus->setState(f.session);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Pencil");
    EXPECT_EQ(f.counted().built["Pencil"], 2);
    (void)first;
    // The first document's tool changes no longer reach a bar showing the other.
    f.focus->setState(other);
    f.session->toolManager().setCurrentTool(f.session->toolManager().brushTool);
    EXPECT_EQ(f.bar->nameLabel()->text(), "Move");
}

// A row that asks for 900 px and can give way down to 700.
class YieldingRow : public QWidget {
public:
    YieldingRow() { setObjectName(QStringLiteral("yieldingRow")); }
    QSize sizeHint() const override { return {900, 20}; }
    QSize minimumSizeHint() const override { return {700, 20}; }
};

struct WideRows {
    ToolOptionsRowRegistry registry;
    WideRows()
    {
        registry.registerRow("Pencil", [](const ToolOptionsRowContext&) { return new YieldingRow; });
        registry.registerRow("Brush", [](const ToolOptionsRowContext&) { return new QLabel("Brush"); });
    }
};

struct WideBar : WideRows, toolbartest::BarHarness {
    WideBar()
        : BarHarness(WideRows::registry)
    {
    }
};

// A row that does not get the width it asks for takes it all the same and
// scrolls sideways (shortening its values would hide what scrolling shows):
// arrows at the cut ends show that it goes on and scroll it, as the wheel
// does; a tool switch starts at the row's left end, and a bar that has the
// room shows no arrow.
TEST(ToolOptionsBar, ARowWiderThanTheBarScrollsAndKeepsItsWidth)
{
    WideBar f;
    QAbstractButton* back = f.bar->scrollBackArrow();
    QAbstractButton* forward = f.bar->scrollForwardArrow();
    QScrollBar* scroll = f.bar->contentScroll()->horizontalScrollBar();
    const auto rowWidth = [&] { return f.bar->currentRow()->findChild<QWidget*>(QStringLiteral("yieldingRow"))->width(); };
    QApplication::processEvents();
    EXPECT_EQ(rowWidth(), 900) << "a 900-px bar has less room than the row asks for: it scrolls";
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(forward->isVisible());

    f.bar->resize(400, f.bar->height());
    QApplication::processEvents();
    EXPECT_EQ(rowWidth(), 900) << "scrolling anyway, the row is drawn whole";
    EXPECT_LE(f.bar->width(), 400);
    EXPECT_FALSE(back->isVisible());
    ASSERT_TRUE(forward->isVisible());
    EXPECT_EQ(forward->mapTo(f.bar.get(), QPoint(forward->width(), 0)).x(),
        f.bar->contentScroll()->mapTo(f.bar.get(), QPoint(f.bar->contentScroll()->width(), 0)).x());

    QTest::mouseClick(forward, Qt::LeftButton);
    const int stepped = scroll->value();
    EXPECT_GT(stepped, 0);
    EXPECT_TRUE(back->isVisible());
    // The wheel, turned over the row.
    // (Sent to the viewport: a made-up wheel event does not travel up to it.)
    QWidget* viewport = f.bar->contentScroll()->viewport();
    QWheelEvent wheel(QPointF(20, 10), viewport->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(scroll->value(), stepped);
    for (int i = 0; i < 40 && forward->isVisible(); ++i) QTest::mouseClick(forward, Qt::LeftButton);
    EXPECT_EQ(scroll->value(), scroll->maximum());
    EXPECT_FALSE(forward->isVisible());
    EXPECT_TRUE(back->isVisible());
    // The row's right end is in sight.
    const QWidget* row = f.bar->currentRow();
    EXPECT_LE(row->mapTo(f.bar.get(), QPoint(900, 0)).x(), f.bar->contentScroll()->geometry().right() + 1);

    f.tools().setCurrentTool(f.tools().brushTool);
    QApplication::processEvents();
    f.tools().setCurrentTool(f.tools().pencilTool);
    QApplication::processEvents();
    EXPECT_EQ(scroll->value(), 0) << "a tool switch shows the row from its start";
    EXPECT_FALSE(back->isVisible());

    f.bar->resize(1200, f.bar->height());
    QApplication::processEvents();
    EXPECT_EQ(rowWidth(), 900);
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(forward->isVisible());
}

} // namespace
} // namespace ferno
