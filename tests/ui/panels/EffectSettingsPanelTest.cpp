// The effect panel as a person uses it: the section of each kind, the
// panel over a window's content with Cancel, Done, the close button, Return
// and Escape, and clicks beside it reaching what lies below.

#include "../../commands/LayerCommandsTestSupport.h"
#include "support/QtTestApp.h"

#include "documents/DocumentNotifications.h"
#include "editor/EffectPanelManager.h"
#include "panels/effects/EffectEditSession.h"
#include "shell/PaletteLibrary.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/panels/effects/EffectSettingsBody.h"
#include "ui/panels/effects/EffectSettingsHost.h"
#include "ui/panels/effects/EffectSettingsPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno::layertest {
namespace {

TEST(EffectSettingsBody, EachKindShowsItsOwnSection)
{
    test::qtApp();
    LayerSession s;
    struct Case {
        LayerEffectType type;
        const char* shows;
    };
    const Case cases[] = {
        {LayerEffectType::blur, "blurRadius"},
        {LayerEffectType::outline, "outlineMatrixGrid"},
        {LayerEffectType::dropShadow, "shadowCast"},
        {LayerEffectType::fill, "Alpha"},
        {LayerEffectType::hueSaturation, "Saturation"},
        {LayerEffectType::lightnessContrast, "Contrast"},
        {LayerEffectType::gradient, "effectSectionNotAvailable"},
        {LayerEffectType::colorCurves, "curveEditor"},
        {LayerEffectType::mirror, "mirrorPalettize"},
        {LayerEffectType::indexShift, "Shift"},
        {LayerEffectType::dynamicLight, "effectSectionNotAvailable"},
    };
    const char* every[] = {"blurRadius", "outlineMatrixGrid", "shadowCast", "Alpha", "Saturation", "Contrast",
        "mirrorPalettize", "Shift", "curveEditor", "effectSectionNotAvailable"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(displayName(c.type)));
        LayerEffect effect = LayerEffect::make(c.type);
        EffectBodyInputs inputs;
        inputs.effect.read = [&] { return effect; };
        inputs.effect.write = [&](const LayerEffect& e) { effect = e; };
        inputs.scheduler = &s.env.documents.scheduler;
        EffectSettingsBody body(inputs);
        for (const char* name : every)
            EXPECT_EQ(bool(body.findChild<QWidget*>(QString::fromUtf8(name))), std::string(name) == c.shows) << name;
        EXPECT_FALSE(body.findChild<QWidget*>(QStringLiteral("effectColorTab"))) << "no palette manager: no chooser";
    }
}

TEST(EffectSettingsBody, ColourChoosersTakeTheDocumentsModeWhenShown)
{
    test::qtApp();
    LayerSession s;
    LayerEffect effect = LayerEffect::make(LayerEffectType::fill);
    EffectBodyInputs inputs;
    inputs.effect.read = [&] { return effect; };
    inputs.effect.write = [&](const LayerEffect& e) { effect = e; };
    inputs.scheduler = &s.env.documents.scheduler;
    inputs.paletteManager = &s.session->palettes().manager();
    inputs.documentColorMode = ColorMode::indexed;
    EffectSettingsBody body(inputs);
    EXPECT_EQ(body.fillColorMode(), ColorMode::rgba);
    body.show();
    EXPECT_EQ(body.fillColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.outlineColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.shadowColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.stopColorMode(), ColorMode::indexed);
    EXPECT_TRUE(body.findChild<QWidget*>(QStringLiteral("effectColorTab")));
    EXPECT_TRUE(body.findChild<QWidget*>(QStringLiteral("effectColorPicker")));
}

TEST(EffectSettingsBody, MirrorShowsLengthOnlyForALinearFadeAndIndexShiftWarnsOutsideIndexedMode)
{
    test::qtApp();
    LayerSession s;
    const auto inputsFor = [&](LayerEffect& effect, ColorMode mode) {
        EffectBodyInputs inputs;
        inputs.effect.read = [&effect] { return effect; };
        inputs.effect.write = [&effect](const LayerEffect& e) { effect = e; };
        inputs.scheduler = &s.env.documents.scheduler;
        inputs.documentColorMode = mode;
        return inputs;
    };
    LayerEffect mirror = LayerEffect::make(LayerEffectType::mirror);
    mirror.mirrorAxis.reset();
    mirror.mirrorFadeCurve.reset();
    EffectSettingsBody body(inputsFor(mirror, ColorMode::rgba));
    body.show();
    auto* length = body.findChild<QWidget*>(QStringLiteral("mirrorLength"));
    ASSERT_TRUE(length);
    EXPECT_FALSE(length->isVisible());
    auto* plusX = body.findChild<QWidget*>(QStringLiteral("mirrorAxis+x"));
    ASSERT_TRUE(plusX);
    EXPECT_EQ(plusX->toolTip(), QStringLiteral("Mirror +x"));
    mirror.mirrorFadeCurve = "linear";
    body.refresh();
    EXPECT_TRUE(length->isVisible());

    for (ColorMode mode : {ColorMode::rgba, ColorMode::grayscale, ColorMode::indexed}) {
        LayerEffect shift = LayerEffect::make(LayerEffectType::indexShift);
        EffectSettingsBody shown(inputsFor(shift, mode));
        EXPECT_EQ(bool(shown.findChild<QWidget*>(QStringLiteral("indexShiftWarning"))), mode != ColorMode::indexed);
    }
}

struct PanelFixture {
    QApplication& app = test::qtApp();
    LayerSession s;
    EffectPanelManager manager;
    QWidget root;
    QPushButton* beside = nullptr;
    EffectSettingsPanelOverlay* overlay = nullptr;

    PanelFixture()
    {
        Artwork art = artworkWith({"base"});
        paint(art, 0, 0, red);
        LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
        outline.outlineThickness = 1;
        art.addEffect(0, outline);
        art.addEffect(0, LayerEffect::make(LayerEffectType::blur));
        s.load(art);
        root.resize(1000, 800);
        beside = new QPushButton(QStringLiteral("row"), &root);
        beside->setGeometry(20, 700, 100, 30);
        manager.frames(&root).layersPanelFrame.set(Rect {{760, 40}, {240, 700}});
        manager.frames(&root).layersPanelSide.set(DockingSide::right);
        manager.frames(&root).safeContentFrame.set(Rect {{0, 0}, {1000, 800}});
        overlay = new EffectSettingsPanelOverlay(&root, manager, &root, s.env.documents.scheduler,
            [this](const EffectPanelManager::Presentation& p) { return makeEffectSettingsBody({s.session}, p); });
        root.show();
        QApplication::processEvents();
    }
    ~PanelFixture() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void open(int effect)
    {
        EffectRowPlace place;
        place.effectIndex = effect;
        place.rowFrame = Rect {{770, 100}, {220, 28}};
        place.side = DockingSide::right;
        place.window = &root;
        toggleEffectPresentation(*s.session, manager, place);
        QApplication::processEvents();
    }
    EffectSettingsPanelView* panel() const { return overlay->panel(); }
    std::int64_t thickness() const { return s.art().effectiveEffects(0, 0)[0].outlineThickness.value_or(-1); }
    void setWidth(int value)
    {
        auto* field = panel()->findChild<ScrubField*>(QStringLiteral("Width"));
        ASSERT_TRUE(field);
        field->setValue(value);
    }
    void settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST(EffectSettingsPanel, OpensBesideTheLayersPanelTitledWithTheEffect)
{
    PanelFixture f;
    f.open(0);
    ASSERT_TRUE(f.panel());
    EXPECT_EQ(f.panel()->title()->text(), QStringLiteral("Outline"));
    EXPECT_EQ(f.panel()->width(), 240);
    EXPECT_EQ(f.panel()->geometry().right() + 1, 760 - 6);
    EXPECT_EQ(f.panel()->y(), 100);
    EXPECT_LE(f.panel()->scrollArea()->height(), EffectSettingsPanelView::maxContentHeight);
    EXPECT_EQ(f.panel()->closeButton()->toolTip(), QStringLiteral("Cancel \u2014 discard changes"));
    // Nothing covers the rest of the window.
    EXPECT_EQ(f.root.childAt(QPoint(50, 710)), f.beside);
    // Another window's presentation shows nothing here.
    QWidget other;
    EffectSettingsPanelOverlay elsewhere(&other, f.manager, &other, f.s.env.documents.scheduler,
        [](const EffectPanelManager::Presentation&) -> QWidget* { return nullptr; });
    EXPECT_FALSE(elsewhere.panel());
}

TEST(EffectSettingsPanel, DoneKeepsAndCancelRestores)
{
    PanelFixture f;
    struct Way {
        const char* name;
        std::function<void(EffectSettingsPanelView&)> act;
        bool keeps;
    };
    const Way ways[] = {
        {"Done", [](EffectSettingsPanelView& p) { p.doneButton()->click(); }, true},
        {"Return", [](EffectSettingsPanelView& p) { QTest::keyClick(&p, Qt::Key_Return); }, true},
        {"Cancel", [](EffectSettingsPanelView& p) { p.cancelButton()->click(); }, false},
        {"close button", [](EffectSettingsPanelView& p) { p.closeButton()->click(); }, false},
        {"Escape", [](EffectSettingsPanelView& p) { QTest::keyClick(&p, Qt::Key_Escape); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        const std::int64_t before = f.thickness();
        f.open(0);
        ASSERT_TRUE(f.panel());
        f.panel()->setFocus();
        f.setWidth(int(before + 2));
        EXPECT_EQ(f.thickness(), before + 2) << "written live";
        way.act(*f.panel());
        f.settle();
        EXPECT_FALSE(f.manager.presentation.get());
        EXPECT_FALSE(f.panel());
        EXPECT_EQ(f.thickness(), way.keeps ? before + 2 : before);
    }
}

TEST(EffectSettingsPanel, ABlurDragWritesLiveWithOnePostPerMoveAndOneStep)
{
    PanelFixture f;
    f.open(1);
    ASSERT_TRUE(f.panel());
    auto* slider = f.panel()->findChild<PixelSlider*>(QStringLiteral("blurRadius"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->valueText(), QStringLiteral("1px"));
    editortest::Posts posts(f.s.env.center(), documentMutatedNotification);
    const std::size_t steps = f.s.steps();
    const QRect track = slider->trackArea();
    const int y = track.center().y();
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(track.center().x(), y));
    QTest::mouseMove(slider, QPoint(track.right() + 10, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(track.right() + 10, y));
    EXPECT_EQ(f.s.art().effectiveEffects(0, 0)[1].blurRadius, 20);
    EXPECT_EQ(posts.seen.size(), 2u) << "the press and the move";
    for (const Notification& n : posts.seen)
        EXPECT_EQ(n.info<Uuid>(std::string(infoKey::documentStateID)), f.s.session->id());
    EXPECT_EQ(f.s.steps(), steps + 1);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Edit Blur");
}

} // namespace
} // namespace ferno::layertest
