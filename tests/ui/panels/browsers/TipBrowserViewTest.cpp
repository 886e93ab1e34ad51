#include "ui/panels/browsers/TipBrowserView.h"

#include "support/QtTestApp.h"

#include "libraries/BrushManager.h"
#include "settings/AppSettings.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include "ui/kit/PaintedTextSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace ferno {
namespace {

void clickAt(QWidget* widget, QPointF p, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A press, moves of `step` points and a release, through the window as the
// pointer sends them: each event goes to the widget under it or holding it.
void dragThroughWindow(QWidget* widget, QPoint from, int dx, int step)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    ASSERT_TRUE(window);
    const QPoint start = widget->mapTo(top, from);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int moved = step; moved <= dx; moved += step) QTest::mouseMove(window, start + QPoint(moved, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

struct TipViewFixture {
    testing::ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings(), &h.mainQueue()}};
    std::optional<RgbaImage> clipboard;
    std::unique_ptr<TipBrowserView> view;
    TipViewFixture()
    {
        test::qtApp();
        BrushPreset own;
        own.name = "Own Round";
        own.shape = "Circle";
        tools.brushManager.addPreset(own);
        BrushPreset locked;
        locked.name = "Locked One";
        locked.isLocked = true;
        tools.brushManager.addPreset(locked);
        TipBrowserView::Options options;
        options.tools = &tools;
        options.setShape = [this](BrushShape s) { tools.brushShape.set(s); };
        options.onApplyPreset = [this](const BrushPreset& p) { tools.applyBrushPreset(p); };
        options.defaults = &h.settings().store();
        options.scheduler = &h.mainQueue();
        options.readClipboardImage = [this] { return clipboard; };
        view = std::make_unique<TipBrowserView>(tools.brushManager, std::move(options));
        view->show();
        QApplication::processEvents();
    }
    TipRowView* row(const std::string& name)
    {
        for (auto* r : view->rows())
            if (r->tip().name == name) return r;
        return nullptr;
    }
};

// The settings under an expanded row, pressure on, at the popover's width:
// every caption whole, whatever the face.
TEST(TipBrowserViewTest, TheExpandedRowsSettingsShowTheirCaptionsWhole)
{
    TipViewFixture f;
    f.view->resize(f.view->fittingWidth(), TipBrowserView::popoverHeight);
    BrushPreset* tip = f.tools.brushManager.preset(f.row("Own Round")->tip().id);
    ASSERT_TRUE(tip);
    tip->pressureEnabled = true;
    f.tools.brushManager.notifyChanged();
    QApplication::processEvents();
    f.view->setExpanded(tip->id);
    QApplication::processEvents();
    TipSettingsView* editor = f.view->inlineEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(test::paintedTextFaults(*editor, test::MeasureContrast::no).join(QStringLiteral("\n")).toStdString(), "");
}

// At the width the popover is shown at, every footer caption is whole.
TEST(TipBrowserViewTest, FooterCaptionsFitThePopover)
{
    TipViewFixture f;
    f.view->resize(f.view->fittingWidth(), TipBrowserView::popoverHeight);
    QApplication::processEvents();
    int seen = 0;
    for (const char* name : {"tipCreateCustom", "tipFromSelection", "tipRefresh", "tipOpenFolder"}) {
        auto* button = f.view->findChild<BrowserFooterButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->shownLabel(), button->label()) << name;
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        ++seen;
    }
    EXPECT_EQ(seen, 4);
}

TEST(TipBrowserViewTest, ChoosingSlotsAndMenus)
{
    TipViewFixture f;
    // 420 wide unless the footer's captions need more in the fonts at hand.
    EXPECT_GE(f.view->width(), 420);
    EXPECT_EQ(f.view->size(), QSize(f.view->fittingWidth(), 660));
    ASSERT_TRUE(f.row("Own Round"));
    clickAt(f.row("Own Round"), QPointF(40, 10));
    EXPECT_EQ(f.tools.brushManager.selectedPresetId(), f.row("Own Round")->tip().id);
    EXPECT_TRUE(f.row("Own Round")->isSelected());

    // Ten slots; saving slot 3 from its menu, then applying it by a click.
    ASSERT_EQ(f.view->slotRows().size(), 10u);
    f.tools.setCurrentTool(f.tools.brushTool);
    f.tools.brushSize.set(12);
    f.view->showSlotMenu(3, false, QPoint(10, 10));
    ASSERT_TRUE(f.view->menus()->isOpen());
    auto items = f.view->menus()->pane()->findChildren<StyledMenuItem*>();
    ASSERT_EQ(items.size(), 1);
    clickAt(items[0], QPointF(5, 5));
    ASSERT_TRUE(f.tools.tempBrushSlots()[3]);
    EXPECT_EQ(f.tools.tempBrushSlots()[3]->width, 12);
    QApplication::processEvents();
    EXPECT_TRUE(f.view->slotRows()[3]->isActive());
    f.tools.brushSize.set(3);
    clickAt(f.view->slotRows()[3], QPointF(30, 10));
    EXPECT_EQ(f.tools.brushSize(), 12);

    // A built-in's menu: Duplicate and Edit Brush only.
    TipRowView* builtIn = f.row("Locked One");
    ASSERT_TRUE(builtIn);
    ASSERT_TRUE(builtIn->tip().isLocked);
    f.view->showRowMenu(builtIn->tip(), QPoint(10, 10));
    EXPECT_EQ(f.view->menus()->pane()->findChildren<StyledMenuItem*>().size(), 2);
}

// The rotation box and the sliders follow the whole drag in the editor under
// an expanded row as on the settings page, though every move rewrites the
// library and so rebuilds the list around the editor.
TEST(TipBrowserViewTest, DragsInTheInlineEditorFollowTheWholeDrag)
{
    for (const bool inlineEditor : {true, false}) {
        SCOPED_TRACE(inlineEditor ? "inline editor" : "settings page");
        TipViewFixture f;
        const Uuid id = f.row("Own Round")->tip().id;
        BrushPreset* tip = f.tools.brushManager.preset(id);
        ASSERT_TRUE(tip);
        tip->rotationMin = 0;
        tip->rotationMax = 0;
        tip->jitter = 0.5;
        f.tools.brushManager.notifyChanged();
        if (inlineEditor)
            f.view->setExpanded(id);
        else
            f.view->openTipSettings(id);
        QApplication::processEvents();
        QPointer<TipSettingsView> editor = inlineEditor ? f.view->inlineEditor() : f.view->settingsPage();
        ASSERT_TRUE(editor);
        if (inlineEditor) f.view->frame()->scrollArea()->ensureWidgetVisible(editor);
        QApplication::processEvents();
        ASSERT_FALSE(editor->maxLabel()->visibleRegion().isEmpty());

        // 80 points right in moves of 10: ten degrees, one per 8 points.
        dragThroughWindow(editor->maxLabel(), editor->maxLabel()->rect().center(), 80, 10);
        EXPECT_EQ(f.tools.brushManager.preset(id)->rotationMax, 10);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor, inlineEditor ? f.view->inlineEditor() : f.view->settingsPage());
        // The minimum, 40 points in moves of 5.
        QApplication::processEvents();
        dragThroughWindow(editor->minLabel(), editor->minLabel()->rect().center(), 40, 5);
        EXPECT_EQ(f.tools.brushManager.preset(id)->rotationMin, 5);

        // The jitter knob at 50 %, dragged right past the track's end.
        PixelSlider* jitter = editor->jitterSlider();
        const QRect track = jitter->trackArea();
        const QPoint knob(track.left() + track.width() / 2, track.center().y());
        dragThroughWindow(jitter, knob, track.width() / 2 + 30, 10);
        EXPECT_EQ(f.tools.brushManager.preset(id)->jitter, 1.0);
        ASSERT_TRUE(editor);
        EXPECT_FALSE(jitter->isEditing());
        EXPECT_EQ(editor->jitterText()->text(), QStringLiteral("100%"));
    }
}

TEST(TipBrowserViewTest, SettingsPageInlineEditorAndClipboard)
{
    TipViewFixture f;
    const Uuid id = f.row("Own Round")->tip().id;
    f.view->openTipSettings(id);
    ASSERT_TRUE(f.view->showsSettings());
    TipSettingsView* page = f.view->settingsPage();
    ASSERT_TRUE(page && page->resetButton());
    emit page->flowSlider()->valueChanged(0.999);
    EXPECT_EQ(f.tools.brushManager.preset(id)->flow, 0.999);
    EXPECT_EQ(page->flowText()->text(), QStringLiteral("99%"));
    page->pressureBox()->setChecked(false);
    EXPECT_TRUE(page->sensitivityRow()->isHidden());
    page->maxLabel()->dragBy(80);
    EXPECT_EQ(f.tools.brushManager.preset(id)->rotationMax, 10);
    page->minLabel()->dragBy(-100000);
    EXPECT_EQ(f.tools.brushManager.preset(id)->rotationMin, -360);
    f.view->closeSettings();
    EXPECT_FALSE(f.view->showsSettings());

    // The inline editor of a tip cut from a layer shows its source and "Live".
    BrushPreset* tip = f.tools.brushManager.preset(id);
    BrushTipSource source;
    source.kind = BrushTipSource::Kind::artwork;
    source.width = 16;
    source.height = 12;
    source.originX = 40;
    source.originY = 8;
    tip->source = source;
    f.tools.brushManager.notifyChanged();
    QApplication::processEvents();
    f.view->setExpanded(id);
    TipSettingsView* inlineEditor = f.view->inlineEditor();
    ASSERT_TRUE(inlineEditor);
    EXPECT_EQ(inlineEditor->sourceText()->text(), QStringLiteral("Source: 16\u00D712 @ (40, 8)"));
    ASSERT_TRUE(inlineEditor->liveBox());

    // "Create Custom" makes a tip from the clipboard and leaves the brush alone.
    const auto shape = f.tools.brushShape();
    const auto count = f.tools.brushManager.brushes().size();
    f.clipboard.reset();
    f.view->createFromClipboard();
    EXPECT_EQ(f.tools.brushManager.brushes().size(), count);
    RgbaImage image(16, 16);
    for (auto& b : image.pixels) b = 255;
    f.clipboard = image;
    f.view->createFromClipboard();
    ASSERT_EQ(f.tools.brushManager.brushes().size(), count + 1);
    EXPECT_EQ(f.tools.brushManager.brushes().back().name, "Custom 3");
    EXPECT_EQ(f.tools.brushShape(), shape);
}

} // namespace
} // namespace ferno
