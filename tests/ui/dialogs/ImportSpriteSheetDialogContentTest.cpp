// The import dialog's content over a dialog state: the header's conditional
// parts, the counts and warnings, a guide dragged with the mouse, arrows
// taken only while no field is edited, and no key filter left after close.

#include "support/QtTestApp.h"

#include "base/ManualScheduler.h"
#include "ui/dialogs/ImportSpriteSheetDialogContent.h"
#include "ui/dialogs/SpriteSheetImportCard.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace ferno {
namespace {

struct ContentFixture {
    QApplication& app = test::qtApp();
    DialogState dialogs;
    ManualScheduler scheduler;
    QWidget window;
    ImportSpriteSheetDialogContent* content = nullptr;

    explicit ContentFixture(std::int64_t detectedScale = 1, std::int64_t w = 64, std::int64_t h = 32)
    {
        dialogs.spriteSheetPixels.set(std::vector<std::uint8_t>(std::size_t(w * h * 4), 0));
        dialogs.spriteSheetWidth.set(w);
        dialogs.spriteSheetHeight.set(h);
        dialogs.spriteFrameWidth.set(16);
        dialogs.spriteFrameHeight.set(16);
        dialogs.spriteDetectedSourceScale.set(detectedScale);
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        content = new ImportSpriteSheetDialogContent(SpriteSheetImportBindings::of(dialogs), services, &window);
        window.resize(1040, 880);
        content->resize(1000, 840);
        window.show();
        QApplication::processEvents();
    }
    QString text(const char* name) const
    {
        auto* label = content->findChild<QLabel*>(QString::fromUtf8(name));
        return label && label->isVisibleTo(content) ? label->text() : QString();
    }
    bool shown(const char* name) const
    {
        auto* w = content->findChild<QWidget*>(QString::fromUtf8(name));
        return w && w->isVisibleTo(content);
    }
};

void mouse(QWidget* w, QEvent::Type type, QPointF at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ImportSpriteSheetDialogContent, HeaderFollowsScaleZoomAndBands)
{
    {
        ContentFixture f(1);
        EXPECT_EQ(f.text("sourceScaleLabel"), QStringLiteral("Drag handles to tune grid"));
        EXPECT_FALSE(f.shown("sourceScale"));
        EXPECT_FALSE(f.shown("regionsRow")); // no bands on an empty sheet
        EXPECT_FALSE(f.shown("resetView"));
        EXPECT_TRUE(f.content->findChild<QPushButton*>(QStringLiteral("panTool"))->property("current").toBool());
        f.content->model().setZoom(SpriteSheetPreviewZoom::doubled);
        EXPECT_TRUE(f.shown("resetView"));
        f.content->model().scrolled(5, 5);
        f.content->findChild<QPushButton*>(QStringLiteral("resetView"))->click();
        EXPECT_EQ(f.content->model().pan(), (PreviewPan {}));
        EXPECT_EQ(f.content->model().zoom(), SpriteSheetPreviewZoom::doubled);
        f.content->findChild<QPushButton*>(QStringLiteral("zoomTool"))->click();
        EXPECT_TRUE(f.content->findChild<QPushButton*>(QStringLiteral("zoomTool"))->property("current").toBool());
        EXPECT_FALSE(f.content->findChild<QPushButton*>(QStringLiteral("panTool"))->property("current").toBool());
    }
    {
        ContentFixture f(3);
        EXPECT_EQ(f.text("sourceScaleLabel"), QStringLiteral("3x source scale"));
        auto* toggle = f.content->findChild<QWidget*>(QStringLiteral("sourceScale"));
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->toolTip(), QStringLiteral("Import at original size or nearest-neighbor downscale by 3x."));
    }
}

TEST(ImportSpriteSheetDialogContent, CountsAndWarningsFollowTheFields)
{
    ContentFixture f;
    EXPECT_EQ(f.text("gridSize"), QStringLiteral("4 × 2"));
    EXPECT_EQ(f.text("frameCount"), QStringLiteral("8 frames"));
    EXPECT_FALSE(f.shown("limitWarning"));
    EXPECT_FALSE(f.shown("toleranceRow"));
    f.dialogs.spriteRemoveBackground.set(true);
    EXPECT_TRUE(f.shown("toleranceRow"));
    f.dialogs.spriteSkipEmpty.set(true); // every cell of a clear sheet is empty
    EXPECT_EQ(f.text("frameCount"), QStringLiteral("0 frames"));
    EXPECT_EQ(f.text("skippedCount"), QStringLiteral("8 skipped"));
    f.dialogs.spriteSkipEmpty.set(false);
    f.dialogs.spriteFrameWidth.set(4);
    f.dialogs.spriteFrameHeight.set(4);
    f.dialogs.spriteImportMode.set(SpriteSheetImportMode::layers);
    EXPECT_TRUE(f.shown("layerWarning"));
    f.dialogs.spriteImportMode.set(SpriteSheetImportMode::tileset);
    EXPECT_FALSE(f.shown("layerWarning"));
    f.dialogs.spriteFrameWidth.set(0);
    EXPECT_EQ(f.text("frameCount"), QStringLiteral("0 frames"));
}

// A sheet cut by its own description counts the described frames, names
// the description in place of a grid, and hides the grid's warnings; a
// description that was not used is said in the card.
TEST(ImportSpriteSheetDialogContent, TheSheetsDescriptionIsShownAndSaid)
{
    ContentFixture f;
    EXPECT_FALSE(f.shown("descriptionNote"));
    SpriteSheetDescription described;
    described.fileName = "walk.json";
    described.frameWidth = 24;
    described.frameHeight = 20;
    for (int i = 0; i < 5; ++i) described.frames.push_back({i * 10, 0, 9, 7, false, 2, 3});
    described.gridFrameWidth = 24;
    described.gridFrameHeight = 20;
    f.dialogs.spriteFrameWidth.set(24);
    f.dialogs.spriteFrameHeight.set(20);
    f.dialogs.spriteSheetDescription.set(described);
    EXPECT_EQ(f.text("gridSize"), QStringLiteral("from walk.json"));
    EXPECT_EQ(f.text("frameCount"), QStringLiteral("5 frames"));
    f.dialogs.spriteSkipEmpty.set(true); // the described frames are all imported
    EXPECT_EQ(f.text("frameCount"), QStringLiteral("5 frames"));
    EXPECT_FALSE(f.shown("skippedCount"));
    // A grid of the user's own cuts instead.
    f.dialogs.spriteFrameWidth.set(16);
    EXPECT_EQ(f.text("gridSize"), QStringLiteral("4 × 1"));

    f.dialogs.spriteSheetDescription.set(std::nullopt);
    f.dialogs.spriteSheetDescriptionNote.set(spriteSheetDescriptionRefusedText("walk.json", "it lists no frames"));
    ASSERT_TRUE(f.shown("descriptionNote"));
    const auto labels = f.content->findChild<QWidget*>(QStringLiteral("descriptionNote"))->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.back()->text().contains(QStringLiteral("walk.json")));
    EXPECT_TRUE(labels.back()->text().contains(QStringLiteral("guessed from the pixels")));
}

TEST(ImportSpriteSheetDialogContent, GuideDragAndArrowsReachTheFields)
{
    ContentFixture f;
    f.dialogs.spritePaddingX.set(2); // with none the padding guide lies on top of the frame guide
    QWidget* preview = f.content->preview();
    auto t = f.content->model().transform(preview->width(), preview->height());
    // Grab the frame-width guide by its handle and drag it two pixels right.
    const QPointF handle(t.originX + 16 * t.scale, t.originY + 12);
    mouse(preview, QEvent::MouseButtonPress, handle);
    mouse(preview, QEvent::MouseMove, handle + QPointF(2 * t.scale, 0));
    mouse(preview, QEvent::MouseButtonRelease, handle + QPointF(2 * t.scale, 0));
    EXPECT_EQ(f.dialogs.spriteFrameWidth.get(), 18);
    EXPECT_EQ(f.content->model().focusedGuide(), SpriteSheetGuideFocus::frameWidth);
    auto* fieldEdit = f.content->findChild<ScrubField*>(QStringLiteral("frameWidth"))->lineEdit();
    EXPECT_EQ(fieldEdit->text(), QStringLiteral("18"));

    // Shift+Right on the preview moves the guide 8; in a field the arrow is the field's.
    preview->setFocus();
    QKeyEvent shiftRight(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(preview, &shiftRight);
    EXPECT_EQ(f.dialogs.spriteFrameWidth.get(), 26);
    fieldEdit->setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(fieldEdit, &right);
    EXPECT_EQ(f.dialogs.spriteFrameWidth.get(), 26);

    // A pan drag moves the sheet; a click with the zoom tool zooms in.
    const QPointF empty(t.originX + 44 * t.scale, t.originY + 24 * t.scale); // far from every guide
    mouse(preview, QEvent::MouseButtonPress, empty);
    mouse(preview, QEvent::MouseMove, empty + QPointF(10, -6));
    mouse(preview, QEvent::MouseButtonRelease, empty + QPointF(10, -6));
    EXPECT_EQ(f.content->model().pan(), (PreviewPan {10, -6}));
    f.content->model().setTool(SpriteSheetPreviewTool::zoom);
    mouse(preview, QEvent::MouseButtonPress, empty);
    mouse(preview, QEvent::MouseButtonRelease, empty);
    EXPECT_EQ(f.content->model().zoom(), SpriteSheetPreviewZoom::actual);
}

TEST(ImportSpriteSheetDialogContent, NoKeyFilterOutlivesTheContent)
{
    auto f = std::make_unique<ContentFixture>();
    f->content->model().focusGuide(SpriteSheetGuideFocus::offsetX);
    QWidget other;
    other.show();
    delete f->content;
    f->content = nullptr;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    right.ignore();
    QApplication::sendEvent(&f->window, &right);
    EXPECT_EQ(f->dialogs.spriteOffsetX.get(), 0);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// The whole dialog in windows of the sizes it opens in: the card stays
// inside, its title and both buttons whole.
// A sheet whose right half is drawn in the theme's accent, the colour the
// grid's numbers are drawn in; its left half is empty.
std::vector<std::uint8_t> halfAccentSheet(int w, int h)
{
    const QColor accent = kitColor(nullptr, kitTheme().accent);
    std::vector<std::uint8_t> rgba(std::size_t(w * h * 4), 0);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            std::uint8_t* p = &rgba[std::size_t((y * w + x) * 4)];
            p[0] = std::uint8_t(accent.red());
            p[1] = std::uint8_t(accent.green());
            p[2] = std::uint8_t(accent.blue());
            p[3] = 255;
        }
    return rgba;
}

double contrast(QColor a, QColor b)
{
    const auto lum = [](QColor c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The option lines the toggles add or take away (the tolerance row, the
// skipped count) leave the preview and the settings where they were:
// nothing moves under the pointer.
TEST(ImportSpriteSheetDialogContent, OptionLinesMoveNothing)
{
    ContentFixture f(1, 128, 96);
    f.dialogs.spriteSheetPixels.set(halfAccentSheet(128, 96));
    QApplication::processEvents();
    QWidget* settings = f.content->findChild<QWidget*>(QStringLiteral("spriteSheetSettings"));
    ASSERT_TRUE(settings);
    const QRect preview = f.content->preview()->geometry(), panel = settings->geometry();
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* shows;
    };
    const Step steps[] = {
        {"Remove BG", [&] { f.dialogs.spriteRemoveBackground.set(true); }, "toleranceRow"},
        {"Skip Empty", [&] { f.dialogs.spriteSkipEmpty.set(true); }, "skippedCount"},
        {"Keep BG", [&] { f.dialogs.spriteRemoveBackground.set(false); }, nullptr},
        {"Keep Empty", [&] { f.dialogs.spriteSkipEmpty.set(false); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        f.scheduler.runPending();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        if (step.shows) {
            EXPECT_TRUE(f.shown(step.shows));
        }
        EXPECT_EQ(f.content->preview()->geometry(), preview);
        EXPECT_EQ(settings->geometry(), panel);
    }
}

// A frame number over a sprite of its own colour still reads.
TEST(ImportSpriteSheetDialogContent, FrameNumbersReadOverTheSprite)
{
    ContentFixture f(1, 128, 96);
    f.dialogs.spriteSheetPixels.set(halfAccentSheet(128, 96));
    QApplication::processEvents();
    QWidget* preview = f.content->preview();
    const QImage shot = preview->grab().toImage();
    const double ratio = shot.width() / double(preview->width());
    const SpriteSheetPreviewTransform t = f.content->model().transform(preview->width(), preview->height());
    // The first cell of the accent half: column 4 of the 16-pixel grid.
    const double cw = 16 * t.scale, ch = 16 * t.scale;
    const QPointF cell(t.originX + 4 * cw, t.originY);
    const QPointF centre(cell.x() + std::max(cw * 0.15, 4.0) + 3, cell.y() + std::max(ch * 0.15, 4.0) + 3);
    double best = 1;
    std::vector<QColor> colours;
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            const QPoint at(int((centre.x() + dx) * ratio), int((centre.y() + dy) * ratio));
            if (shot.rect().contains(at)) colours.push_back(shot.pixelColor(at));
        }
    for (const QColor& a : colours)
        for (const QColor& b : colours) best = std::max(best, contrast(a, b));
    EXPECT_GE(best, 3.0) << "the number and what lies behind it";
}

// Remove BG shows in the preview: the grey around the sprite gives way to
// the checkerboard, and Keep BG brings it back.
TEST(ImportSpriteSheetDialogContent, ThePreviewShowsTheBackgroundRemoved)
{
    ContentFixture f(1, 64, 32);
    std::vector<std::uint8_t> sheet(64 * 32 * 4);
    for (std::size_t i = 0; i < sheet.size(); i += 4) {
        sheet[i] = sheet[i + 1] = sheet[i + 2] = 128;
        sheet[i + 3] = 255;
    }
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            const std::size_t i = std::size_t(y * 64 + x) * 4;
            sheet[i] = 220;
            sheet[i + 1] = sheet[i + 2] = 20;
        }
    f.dialogs.spriteSheetPixels.set(sheet);
    QApplication::processEvents();
    QWidget* preview = f.content->preview();
    const QImage kept = preview->grab().toImage();
    f.dialogs.spriteRemoveBackground.set(true);
    QApplication::processEvents();
    const QImage removed = preview->grab().toImage();
    EXPECT_NE(kept, removed);
    f.dialogs.spriteRemoveBackground.set(false);
    QApplication::processEvents();
    EXPECT_EQ(preview->grab().toImage(), kept);
}

TEST(ImportSpriteSheetDialogFrame, FitsTheWindowWithTitleAndButtons)
{
    QApplication& app = test::qtApp();
    (void)app;
    for (const QSize area : {QSize(1280, 800), QSize(1280, 700), QSize(1040, 620), QSize(900, 600)}) {
        SCOPED_TRACE(testing::Message() << area.width() << "x" << area.height());
        DialogState dialogs;
        dialogs.spriteSheetPixels.set(std::vector<std::uint8_t>(64 * 32 * 4, 0));
        dialogs.spriteSheetWidth.set(64);
        dialogs.spriteSheetHeight.set(32);
        dialogs.spriteFrameWidth.set(16);
        dialogs.spriteFrameHeight.set(16);
        ManualScheduler scheduler;
        QWidget host;
        host.resize(area);
        host.show();
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        QWidget* body = makeSpriteSheetImportBody(dialogs, services, {});
        std::unique_ptr<FernoDialog> dialog(
            new FernoDialog(&host, spriteSheetImportDialogOptions(dialogs), body, scheduler));
        dialog->present();
        QApplication::processEvents();
        const QRect card = dialog->cardRect();
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(card))
            << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
        for (QWidget* part : {static_cast<QWidget*>(dialog->header()), static_cast<QWidget*>(dialog->confirmButton()),
                 static_cast<QWidget*>(dialog->cancelButton())}) {
            const QRect at(part->mapTo(dialog->card(), QPoint(0, 0)), part->size());
            EXPECT_TRUE(QRect(QPoint(0, 0), card.size()).contains(at))
                << part->metaObject()->className() << " at " << at.y() << " height " << at.height();
        }
        // The body is not squeezed under its own minimum.
        EXPECT_GE(body->height(), body->minimumSizeHint().height());
    }
}

} // namespace
} // namespace ferno
