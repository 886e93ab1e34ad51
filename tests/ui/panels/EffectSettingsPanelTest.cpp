// The effect panel as a person uses it: the section of each kind, the
// panel over a window's content with Cancel, Done, the close button, Return
// and Escape, and clicks beside it reaching what lies below.

#include "../../commands/LayerCommandsTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/LabelFitSupport.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EffectPanelManager.h"
#include "effects/EffectsPipeline.h"
#include "panels/effects/EffectEditSession.h"
#include "settings/AppSettings.h"
#include "shell/PaletteLibrary.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/IndexedPickerViews.h"
#include "panels/effects/DynamicLightSection.h"
#include "ui/panels/effects/EffectSettingsBody.h"
#include "ui/panels/effects/EffectSettingsHost.h"
#include "ui/panels/effects/EffectSettingsPanel.h"
#include "ui/panels/effects/DynamicLightViews.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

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
    // Pairs each kind with the object name of a widget that only its own section holds. These
    // names are a contract with the sections: renaming a widget breaks the lookup.
    const Case cases[] = {
        {LayerEffectType::blur, "blurRadius"},
        {LayerEffectType::outline, "outlineMatrixGrid"},
        {LayerEffectType::dropShadow, "shadowCast"},
        {LayerEffectType::fill, "Alpha"},
        {LayerEffectType::hueSaturation, "Saturation"},
        {LayerEffectType::lightnessContrast, "Contrast"},
        {LayerEffectType::gradient, "gradientDither"},
        {LayerEffectType::colorCurves, "curveEditor"},
        {LayerEffectType::mirror, "mirrorPalettize"},
        {LayerEffectType::indexShift, "Shift"},
        {LayerEffectType::dynamicLight, "dynamicLightMode"},
    };
    // The eleven names above and the placeholder for a missing section. Each body is searched for
    // all of them, so a section that shows up under the wrong kind fails as well.
    const char* every[] = {"blurRadius", "outlineMatrixGrid", "shadowCast", "Alpha", "Saturation", "Contrast",
        "mirrorPalettize", "Shift", "curveEditor", "gradientDither", "dynamicLightMode", "effectSectionNotAvailable"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(displayName(c.type)));
        LayerEffect effect = LayerEffect::make(c.type);
        EffectBodyInputs inputs;
        // The body has no effect of its own: it reads and writes through these two functions. They
        // refer to the local effect, which is declared before the body and so outlives it.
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
    // The palette manager is what makes the colour chooser appear; the test above leaves it out
    // and finds none.
    inputs.paletteManager = &s.session->palettes().manager();
    inputs.documentColorMode = ColorMode::indexed;
    EffectSettingsBody body(inputs);
    // Until it is shown the body keeps its default mode. The document's mode is taken on showing,
    // for all four choosers at once.
    EXPECT_EQ(body.fillColorMode(), ColorMode::rgba);
    body.show();
    EXPECT_EQ(body.fillColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.outlineColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.shadowColorMode(), ColorMode::indexed);
    EXPECT_EQ(body.stopColorMode(), ColorMode::indexed);
    EXPECT_TRUE(body.findChild<QWidget*>(QStringLiteral("effectColorTab")));
    EXPECT_TRUE(body.findChild<QWidget*>(QStringLiteral("effectColorPicker")));
}

// Every editor's colour picker has a 14-point bar 4 points beside its square.
TEST(EffectSettingsBody, TheEditorsPickersHaveTheirBarAndGap)
{
    test::qtApp();
    LayerSession s;
    // The picker's shape comes from the shared settings, so it is set before any picker is built.
    AppSettings::shared().setColorPickerAreaStyle("square");
    for (LayerEffectType type : {LayerEffectType::outline, LayerEffectType::dropShadow, LayerEffectType::fill}) {
        SCOPED_TRACE(std::string(displayName(type)));
        LayerEffect effect = LayerEffect::make(type);
        EffectBodyInputs inputs;
        inputs.effect.read = [&] { return effect; };
        inputs.effect.write = [&](const LayerEffect& e) { effect = e; };
        inputs.scheduler = &s.env.documents.scheduler;
        inputs.paletteManager = &s.session->palettes().manager();
        EffectSettingsBody body(inputs);
        body.show();
        // Positions are only meaningful once the pending layout work has run.
        QApplication::processEvents();
        auto* picker = body.findChild<CompactColorPicker*>(QStringLiteral("effectColorPicker"));
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->mainSurface() && picker->barSurface());
        EXPECT_EQ(picker->barSurface()->width(), 14);
        // right() is the last column inside the square, so one more is taken off to get the true
        // gap of 4.
        EXPECT_EQ(picker->barSurface()->x() - picker->mainSurface()->geometry().right() - 1, 4);
        // 18 is the bar's 14 and the gap's 4, so nothing else adds to the picker's width.
        EXPECT_EQ(picker->width(), picker->mainSurface()->width() + 18);
    }
}

TEST(EffectSettingsBody, MirrorShowsLengthOnlyForALinearFadeAndIndexShiftWarnsOutsideIndexedMode)
{
    test::qtApp();
    LayerSession s;
    // The two functions refer to the caller's effect, not to a copy, so that effect must live
    // longer than the body made from these inputs.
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
    // Without a fade curve there is nothing for a length to measure, so the control exists but is
    // hidden.
    mirror.mirrorFadeCurve.reset();
    EffectSettingsBody body(inputsFor(mirror, ColorMode::rgba));
    body.show();
    auto* length = body.findChild<QWidget*>(QStringLiteral("mirrorLength"));
    ASSERT_TRUE(length);
    EXPECT_FALSE(length->isVisible());
    auto* plusX = body.findChild<QWidget*>(QStringLiteral("mirrorAxis+x"));
    ASSERT_TRUE(plusX);
    EXPECT_EQ(plusX->toolTip(), QStringLiteral("Mirror +x"));
    // The effect is changed behind the body's back, so nothing tells the body; refresh() makes it
    // read the binding again.
    mirror.mirrorFadeCurve = "linear";
    body.refresh();
    EXPECT_TRUE(length->isVisible());

    for (ColorMode mode : {ColorMode::rgba, ColorMode::grayscale, ColorMode::indexed}) {
        LayerEffect shift = LayerEffect::make(LayerEffectType::indexShift);
        EffectSettingsBody shown(inputsFor(shift, mode));
        // Here the test is whether the warning exists at all, so the body need not be shown first.
        EXPECT_EQ(bool(shown.findChild<QWidget*>(QStringLiteral("indexShiftWarning"))), mode != ColorMode::indexed);
    }
}

// The outline is effect 0 and the blur effect 1. A test that adds its own effect finds it at index
// 2.
Artwork outlinedAndBlurred()
{
    Artwork art = artworkWith({"base"});
    paint(art, 0, 0, red);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    art.addEffect(0, outline);
    art.addEffect(0, LayerEffect::make(LayerEffectType::blur));
    return art;
}

struct PanelFixture {
    // Members are built in the order they are declared, and no QWidget may be created before the
    // application, so this comes ahead of root.
    QApplication& app = test::qtApp();
    LayerSession s;
    // The fixture has its own manager, not the shared one, so two fixtures can be open side by
    // side.
    EffectPanelManager manager;
    QWidget root;
    QPushButton* beside = nullptr;
    EffectSettingsPanelOverlay* overlay = nullptr;

    PanelFixture()
        : PanelFixture(outlinedAndBlurred())
    {
    }
    explicit PanelFixture(Artwork art)
    {
        s.load(art);
        root.resize(1000, 800);
        beside = new QPushButton(QStringLiteral("row"), &root);
        beside->setGeometry(20, 700, 100, 30);
        // Sets by hand the frames the overlay places its panel by: the layers panel is 240 wide at
        // x 760 on the right side, and the whole window is free for content.
        manager.frames(&root).layersPanelFrame.set(Rect {{760, 40}, {240, 700}});
        manager.frames(&root).layersPanelSide.set(DockingSide::right);
        manager.frames(&root).safeContentFrame.set(Rect {{0, 0}, {1000, 800}});
        // The callback builds the editor whenever an effect is presented. It captures this, so the
        // fixture has to stay where it was built.
        overlay = new EffectSettingsPanelOverlay(&root, manager, &root, s.env.documents.scheduler,
            [this](const EffectPanelManager::Presentation& p) { return makeEffectSettingsBody({s.session}, p); });
        root.show();
        QApplication::processEvents();
    }
    // Runs before the members are destroyed, so views waiting for deletion go while the session
    // and the manager they use still exist.
    ~PanelFixture() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // This is a toggle: called again for the effect that is already open, it closes the panel. The
    // last test makes use of that.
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
    // -1 stands for an outline with no stored thickness, so it cannot be mistaken for a real
    // width.
    std::int64_t thickness() const { return s.art().effectiveEffects(0, 0)[0].outlineThickness.value_or(-1); }
    // Goes through the field, so the change takes the same path into the document as a user's
    // edit, rather than being written into the artwork directly.
    void setWidth(int value)
    {
        auto* field = panel()->findChild<ScrubField*>(QStringLiteral("Width"));
        ASSERT_TRUE(field);
        field->setValue(value);
    }
    // A closed panel is deleted later, not at once, and processEvents() outside an event loop
    // leaves it alive; this carries the deletion out.
    void settle() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST(EffectSettingsPanel, OpensBesideTheLayersPanelTitledWithTheEffect)
{
    PanelFixture f;
    f.open(0);
    ASSERT_TRUE(f.panel());
    EXPECT_EQ(f.panel()->title()->text(), QStringLiteral("Outline"));
    EXPECT_EQ(f.panel()->width(), 240);
    // The panel ends at x 754, 6 points left of the layers panel at 760, and its top is level with
    // the row at y 100.
    EXPECT_EQ(f.panel()->geometry().right() + 1, 760 - 6);
    EXPECT_EQ(f.panel()->y(), 100);
    EXPECT_LE(f.panel()->scrollArea()->height(), EffectSettingsPanelView::maxContentHeight);
    EXPECT_EQ(f.panel()->closeButton()->toolTip(), QStringLiteral("Cancel \u2014 discard changes"));
    // Nothing covers the rest of the window.
    EXPECT_EQ(f.root.childAt(QPoint(50, 710)), f.beside);
    // Another window's presentation shows nothing here.
    QWidget other;
    // This overlay shares the manager but belongs to another window, so the presentation opened
    // for root must not appear in it.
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
        // Read anew in each round because the keeping ways add up: Done goes from 1 to 3 and
        // Return from 3 to 5, then each of the other three goes to 7 and back to 5.
        const std::int64_t before = f.thickness();
        f.open(0);
        ASSERT_TRUE(f.panel());
        f.panel()->setFocus();
        f.setWidth(int(before + 2));
        // The document already holds the new width before the panel is closed, so cancelling has
        // to put the old value back and not merely skip a write.
        EXPECT_EQ(f.thickness(), before + 2) << "written live";
        way.act(*f.panel());
        f.settle();
        EXPECT_FALSE(f.manager.presentation.get());
        EXPECT_FALSE(f.panel());
        EXPECT_EQ(f.thickness(), way.keeps ? before + 2 : before);
    }
}

TEST(EffectSettingsPanel, AGradientShowsItsStripWhoseAddCellAppendsAStop)
{
    PanelFixture f;
    Artwork art = f.s.art();
    LayerEffect gradient = LayerEffect::make(LayerEffectType::gradient);
    gradient.gradientColors = std::vector<PixelColor> {red, green, blue};
    art.addEffect(0, gradient);
    // The gradient goes in as a document command, so the session already holds effect 2 when the
    // panel opens on it.
    CommandFrame(*f.s.session).write(art);
    f.open(2);
    ASSERT_TRUE(f.panel());
    auto* strip = f.panel()->findChild<QWidget*>(QStringLiteral("gradientEffectStrip"));
    ASSERT_TRUE(strip);
    // The cells are 13 points apart and three stops fill the first three, so the add cell starts
    // at x 39; 45 lies inside it.
    const QPoint addCell(3 * 13 + 6, 6);
    QTest::mouseClick(strip, Qt::LeftButton, {}, addCell);
    EXPECT_EQ(f.s.art().effectiveEffects(0, 0)[2].gradientColors->size(), 4u);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Add Gradient Effect Stop");
    auto* dither = f.panel()->findChild<QCheckBox*>(QStringLiteral("gradientDither"));
    ASSERT_TRUE(dither);
    EXPECT_TRUE(dither->isChecked()) << "absent dithering reads as on";
}

TEST(EffectSettingsPanel, ABlurDragWritesLiveWithOnePostPerMoveAndOneStep)
{
    PanelFixture f;
    f.open(1);
    ASSERT_TRUE(f.panel());
    auto* slider = f.panel()->findChild<PixelSlider*>(QStringLiteral("blurRadius"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->valueText(), QStringLiteral("1px"));
    // The recorder is made after the panel is open, so what opening posts is not counted.
    editortest::Posts posts(f.s.env.center(), documentMutatedNotification);
    const std::size_t steps = f.s.steps();
    const QRect track = slider->trackArea();
    const int y = track.center().y();
    // The press alone changes the value, so it accounts for the first of the two posts.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(track.center().x(), y));
    // The slider's range ends 8 points beyond its track, so 10 points past the right edge reaches
    // the maximum of 20.
    QTest::mouseMove(slider, QPoint(track.right() + 10, y));
    // The release comes at the same point as the last move and has nothing new to write, so there
    // is no third post.
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(track.right() + 10, y));
    EXPECT_EQ(f.s.art().effectiveEffects(0, 0)[1].blurRadius, 20);
    EXPECT_EQ(posts.seen.size(), 2u) << "the press and the move";
    for (const Notification& n : posts.seen)
        EXPECT_EQ(n.info<Uuid>(std::string(infoKey::documentStateID)), f.s.session->id());
    // All writes between the press and the release are joined into one step, so one undo takes
    // back the whole drag.
    EXPECT_EQ(f.s.steps(), steps + 1);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Edit Blur");
}

// A click on the highlighted mirror axis writes the same value again: it is
// announced again, and records no step of its own.
TEST(EffectSettingsPanel, ClickingTheHighlightedAxisPostsAgainWithoutAStep)
{
    PanelFixture f;
    Artwork art = f.s.art();
    LayerEffect mirror = LayerEffect::make(LayerEffectType::mirror);
    // With no axis stored, the "+x" on show is only a default, which is what makes the first click
    // below a real change.
    mirror.mirrorAxis.reset();
    art.addEffect(0, mirror);
    CommandFrame(*f.s.session).write(art);
    f.open(2);
    ASSERT_TRUE(f.panel());
    auto* plusX = f.panel()->findChild<QWidget*>(QStringLiteral("mirrorAxis+x"));
    auto* minusY = f.panel()->findChild<QWidget*>(QStringLiteral("mirrorAxis-y"));
    ASSERT_TRUE(plusX && minusY);
    editortest::Posts posts(f.s.env.center(), documentMutatedNotification);
    const std::size_t steps = f.s.steps();
    // Reads the artwork again on each call, because every write may replace it.
    const auto axis = [&] { return f.s.art().effectiveEffects(0, 0)[2].mirrorAxis; };
    // The shown default "+x" becomes a stored one: a change, with its step.
    QTest::mouseClick(plusX, Qt::LeftButton);
    EXPECT_EQ(axis(), std::optional<std::string>("+x"));
    EXPECT_EQ(posts.seen.size(), 1u);
    EXPECT_EQ(f.s.steps(), steps + 1);
    // The same axis again: posted again, nothing to undo.
    QTest::mouseClick(plusX, Qt::LeftButton);
    ASSERT_EQ(posts.seen.size(), 2u);
    EXPECT_EQ(posts.seen[1].info<std::string>(std::string(infoKey::aspect)), std::string(aspect::effects));
    EXPECT_EQ(posts.seen[1].info<Uuid>(std::string(infoKey::documentStateID)), f.s.session->id());
    EXPECT_EQ(f.s.steps(), steps + 1);
    EXPECT_EQ(axis(), std::optional<std::string>("+x"));
    // Another axis is an edit of its own.
    QTest::mouseClick(minusY, Qt::LeftButton);
    EXPECT_EQ(axis(), std::optional<std::string>("-y"));
    EXPECT_EQ(posts.seen.size(), 3u);
    // Two steps for three clicks: the repeated one in the middle left none.
    EXPECT_EQ(f.s.steps(), steps + 2);
    EXPECT_EQ(f.s.history().entries().back().actionName, "Edit Mirror");
}

// Every way a person changes the outline's colour or its width, then
// Done: each press to release, each typed value, is one "Edit Outline" step.
TEST(EffectSettingsPanel, EachColourAndWidthGestureOfAnOutlineIsOneStep)
{
    struct Route {
        const char* name;
        std::function<void(EffectSettingsPanelView&)> act;
    };
    // EXPECT is used because this lambda returns a value, and ASSERT works only in functions that
    // return void.
    const auto picker = [](EffectSettingsPanelView& p) {
        auto* found = p.findChild<CompactColorPicker*>(QStringLiteral("effectColorPicker"));
        EXPECT_TRUE(found);
        return found;
    };
    // The main loop turns between the events, as it does under a hand.
    ManualScheduler* scheduler = nullptr;
    // Presses at the first point, moves through the rest and releases at the last. Scheduled work
    // runs between the events, so a gesture whose undo step ended with each turn of the loop would
    // show up as several steps.
    const auto drag = [&](QWidget* w, std::initializer_list<QPoint> points) {
        ASSERT_TRUE(w);
        auto at = points.begin();
        QTest::mousePress(w, Qt::LeftButton, {}, *at);
        for (++at; at != points.end(); ++at) {
            scheduler->runPending();
            QTest::mouseMove(w, *at);
        }
        scheduler->runPending();
        QTest::mouseRelease(w, Qt::LeftButton, {}, *(points.end() - 1));
    };
    const Route routes[] = {
        {"a drag in the colour square",
            [&](EffectSettingsPanelView& p) {
                drag(picker(p)->mainSurface(), {{5, 5}, {20, 12}, {30, 25}, {40, 30}});
            }},
        {"a drag in the alpha bar",
            [&](EffectSettingsPanelView& p) {
                drag(picker(p)->alphaSurface(), {{5, 7}, {30, 7}, {60, 7}});
            }},
        {"a scrub of the R letter",
            [&](EffectSettingsPanelView& p) {
                // value(0) gives null when the picker has no such caption, and the check at the
                // start of drag then reports it.
                auto* letter = picker(p)->findChildren<ScrubCaption*>().value(0);
                drag(letter, {{3, 4}, {20, 4}, {40, 4}, {60, 4}});
            }},
        {"a hex typed and Return",
            [&](EffectSettingsPanelView& p) {
                QLineEdit* hex = picker(p)->hexField();
                ASSERT_TRUE(hex);
                hex->setFocus();
                // Selecting everything makes the typed digits replace the old colour and not add
                // to it.
                hex->selectAll();
                QTest::keyClicks(hex, QStringLiteral("3366CC"));
                QTest::keyClick(hex, Qt::Key_Return);
            }},
        {"a drag of the width",
            [&](EffectSettingsPanelView& p) {
                auto* field = p.findChild<ScrubField*>(QStringLiteral("Width"));
                ASSERT_TRUE(field);
                drag(field->findChild<ScrubCaption*>(), {{3, 4}, {30, 4}, {60, 4}});
            }},
        {"a width typed, then Done takes the focus",
            [&](EffectSettingsPanelView& p) {
                auto* field = p.findChild<ScrubField*>(QStringLiteral("Width"));
                ASSERT_TRUE(field);
                field->lineEdit()->setFocus();
                field->lineEdit()->selectAll();
                // No Return is sent: the commit has to come from the field losing the focus when
                // Done is clicked. The live values 1 and 12 must still end up as one step.
                QTest::keyClicks(field->lineEdit(), QStringLiteral("12"));
            }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        Artwork art = outlinedAndBlurred();
        // A known starting colour is stored, so each colour gesture has something definite to
        // change and undo something to return to.
        art.layers[0].effects[0].outlineColor = PixelColor {200, 40, 40, 255};
        // Every route gets a new document and panel, so the steps of one cannot be counted for the
        // next.
        PanelFixture f(art);
        scheduler = &f.s.env.documents.scheduler;
        f.open(0);
        ASSERT_TRUE(f.panel());
        const LayerEffect before = f.s.art().effectiveEffects(0, 0)[0];
        const std::size_t steps = f.s.steps();
        route.act(*f.panel());
        // Work left over from the gesture runs before Done is pressed, as it would with a person's
        // pause between the two.
        f.s.env.documents.scheduler.runPending();
        // A real click and not click(): it also moves the focus, which the typed width depends on.
        QTest::mouseClick(f.panel()->doneButton(), Qt::LeftButton);
        f.s.env.documents.scheduler.runPending();
        f.settle();
        EXPECT_FALSE(f.panel());
        EXPECT_NE(f.s.art().effectiveEffects(0, 0)[0], before) << "the gesture changed the outline";
        EXPECT_EQ(f.s.steps(), steps + 1);
        // With a wrong number of steps the undo below would prove nothing, so the next route is
        // tried instead.
        if (f.s.steps() != steps + 1) continue;
        EXPECT_EQ(f.s.history().entries().back().actionName, "Edit Outline");
        f.s.history().undo();
        // One undo must give back the effect exactly as it was, so no part of the gesture may have
        // gone into the document outside that step.
        EXPECT_EQ(f.s.art().effectiveEffects(0, 0)[0], before);
    }
}

// The canvas area of a 1280 x 800 window is about 470 high: the outline's
// panel with its colour picker does not fit there. It keeps its header and
// buttons inside the area and scrolls its editor; as the area grows (the
// Timeline collapsed) and shrinks again, the panel follows.
TEST(EffectSettingsPanel, APanelTallerThanTheRoomScrollsWithItsButtonsInside)
{
    PanelFixture f;
    // Sets the free area as the window layout would, then lets the open panel react before it is
    // measured.
    const auto safeIs = [&](QRect r) {
        f.manager.frames(&f.root).safeContentFrame.set(
            Rect {{double(r.x()), double(r.y())}, {double(r.width()), double(r.height())}});
        QApplication::processEvents();
    };
    // The heights go from 470 down to 300, up to 640 and back to 470, so both directions are tried
    // on one open panel.
    const QRect areas[]
        = {QRect(0, 112, 760, 470), QRect(0, 112, 760, 300), QRect(0, 112, 760, 640), QRect(0, 112, 760, 470)};
    safeIs(areas[0]);
    f.open(0);
    ASSERT_TRUE(f.panel());
    // The height the whole editor wants, taken from the widget that scrolls. It is measured once,
    // as the editor's contents stay the same while the area changes.
    const int natural = f.panel()->content()->parentWidget()->sizeHint().height();
    for (const QRect& area : areas) {
        SCOPED_TRACE(::testing::Message() << "area height " << area.height());
        safeIs(area);
        EffectSettingsPanelView* panel = f.panel();
        ASSERT_TRUE(panel);
        EXPECT_TRUE(area.contains(panel->geometry()))
            << "panel " << panel->y() << " + " << panel->height() << " in " << area.y() << " + " << area.height();
        for (QWidget* part : {static_cast<QWidget*>(panel->doneButton()), static_cast<QWidget*>(panel->cancelButton()),
                 static_cast<QWidget*>(panel->closeButton())}) {
            // The button's rectangle is mapped into the window, because the area is given in the
            // window's coordinates.
            const QRect at(part->mapTo(&f.root, QPoint(0, 0)), part->size());
            EXPECT_TRUE(area.contains(at)) << part->objectName().toStdString() << " at " << at.y();
            EXPECT_TRUE(part->isVisible());
        }
        // Nothing of it is masked away: what does not fit scrolls.
        EXPECT_TRUE(panel->mask().isEmpty() || panel->mask().contains(panel->rect()));
        QScrollArea* scroll = panel->scrollArea();
        // A scroll bar has a range above 0 exactly when the contents are taller than the view, so
        // both a missing range and a needless one fail.
        const bool fits = natural <= scroll->height();
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, !fits) << "content " << natural;
        EXPECT_LE(scroll->height(), EffectSettingsPanelView::maxContentHeight);
        // The colour's hex field can be scrolled to and then shows.
        auto* picker = panel->findChild<CompactColorPicker*>(QStringLiteral("effectColorPicker"));
        ASSERT_TRUE(picker && picker->hexField());
        scroll->ensureWidgetVisible(picker->hexField());
        // Mapped into the viewport, because being inside the scrolled contents says nothing about
        // being in sight.
        const QRect hex(picker->hexField()->mapTo(scroll->viewport(), QPoint(0, 0)), picker->hexField()->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(hex)) << "hex at " << hex.y();
    }
    // In the area of height 300 the scrolled part had to be lower than that, so a value above 300
    // shows that the panel did not stay at its smallest size.
    EXPECT_TRUE(f.panel()->scrollArea()->height() > 300) << "grew again";
}

TEST(EffectSettingsPanel, TheOutlinePanelShowsItsCaptionsWhole)
{
    PanelFixture f(outlinedAndBlurred());
    f.open(0);
    ASSERT_TRUE(f.panel());
    f.settle();
    // The cut captions are joined into one string and compared with an empty one, so a failure
    // prints which texts are cut.
    EXPECT_EQ(test::cutTexts(f.panel()).join(QStringLiteral(" | ")).toStdString(), "");
}

// Each frame's cel keeps its own values of the effect: the panel says which
// frame it edits, follows the active frame, and tells when that frame has
// no cel to edit. A one-frame document needs no such line.
TEST(EffectSettingsPanel, SaysWhichFramesValuesItEdits)
{
    Artwork art = artworkWith({"base"}, 3);
    // Every frame gets a cel, so each of the three has its own values of the outline to edit.
    for (int frame = 0; frame < 3; ++frame) paint(art, 0, frame, red);
    LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
    outline.outlineThickness = 1;
    art.addEffect(0, outline);
    art.activeFrameIndex = 1;
    PanelFixture f(art);
    f.open(0);
    ASSERT_TRUE(f.panel());
    f.settle();
    auto* caption = f.panel()->findChild<QLabel*>(QStringLiteral("effectPanelFrame"));
    ASSERT_TRUE(caption);
    EXPECT_TRUE(caption->isVisibleTo(f.panel()));
    // Frames are counted from 0 in the artwork and from 1 in the caption, so active frame 1 reads
    // as "frame 2".
    EXPECT_EQ(caption->text(), QStringLiteral("Editing frame 2"));
    EXPECT_EQ(test::cutTexts(f.panel()).join(QStringLiteral(" | ")).toStdString(), "");

    const auto thickness
        = [&](int frame) { return f.s.art().effectiveEffects(0, frame)[0].outlineThickness.value_or(-1); };
    f.setWidth(2);
    EXPECT_EQ(thickness(1), 2);
    // Only the cel of the active frame took the new width; frame 2 keeps the 1 it was given.
    EXPECT_EQ(thickness(2), 1);

    // Switches the active frame through a document command, and can also remove that frame's cels.
    // The panel stays open meanwhile, so the caption found above is still the one on show.
    const auto activate = [&](int frame, bool keepCel = true) {
        Artwork changed = f.s.art();
        changed.activeFrameIndex = frame;
        if (!keepCel) changed.frames[std::size_t(frame)].traces.clear();
        CommandFrame(*f.s.session).write(std::move(changed));
        QApplication::processEvents();
    };
    activate(2);
    EXPECT_EQ(caption->text(), QStringLiteral("Editing frame 3"));
    auto* width = f.panel()->findChild<ScrubFieldBase*>(QStringLiteral("Width"));
    ASSERT_TRUE(width);
    // The field has followed to the cel of frame 2, whose width is still 1, rather than showing
    // the 2 just set in frame 1.
    EXPECT_EQ(width->lineEdit()->text(), QStringLiteral("1"));
    activate(0, false);
    EXPECT_EQ(caption->text(), QStringLiteral("Frame 1 has no cel to edit"));
    EXPECT_EQ(test::cutTexts(f.panel()).join(QStringLiteral(" | ")).toStdString(), "");

    // A second fixture beside the first one, with its own window and manager, whose document has a
    // single frame.
    PanelFixture single(outlinedAndBlurred());
    single.open(0);
    ASSERT_TRUE(single.panel());
    auto* none = single.panel()->findChild<QLabel*>(QStringLiteral("effectPanelFrame"));
    // Both having no label and having a hidden one are accepted.
    EXPECT_TRUE(!none || !none->isVisibleTo(single.panel()));
}

// The dynamic light's section on a plain binding that follows its writes.
struct LightBody {
    LayerSession s;
    LayerEffect effect = LayerEffect::make(LayerEffectType::dynamicLight);
    int writes = 0;
    // Declared last and so destroyed first, while the effect, the counter and the session that its
    // functions refer to still exist.
    std::unique_ptr<EffectSettingsBody> body;

    explicit LightBody(std::vector<PixelColor> bands, int w = 64, int h = 48)
    {
        test::qtApp();
        effect.dlBands = std::move(bands);
        EffectBodyInputs inputs;
        inputs.effect.read = [this] { return effect; };
        // Storing the effect makes later reads return it; counting shows whether merely displaying
        // the section wrote anything.
        inputs.effect.write = [this](const LayerEffect& e) {
            effect = e;
            ++writes;
        };
        inputs.scheduler = &s.env.documents.scheduler;
        inputs.paletteManager = &s.session->palettes().manager();
        inputs.canvasWidth = w;
        inputs.canvasHeight = h;
        inputs.contentWidth = 400;
        body = std::make_unique<EffectSettingsBody>(inputs);
        body->resize(420, 900);
        body->show();
    }
    template <class T = QWidget> T* find(const QString& name) const { return body->findChild<T*>(name); }
    QString text(const QString& field) const
    {
        auto* f = body->findChild<ScrubFieldBase*>(field);
        return f ? f->lineEdit()->text() : QStringLiteral("<none>");
    }
    // Grabs the tile at (15, 15) and moves in two steps, halfway and all the way, before the
    // release. Tiles may be replaced by the drop, so deferred deletions are carried out before the
    // test looks again.
    void drag(int index, QPoint by)
    {
        auto* tile = find(QStringLiteral("lightBandSwatch%1").arg(index));
        ASSERT_TRUE(tile);
        const QPoint at(15, 15);
        QTest::mousePress(tile, Qt::LeftButton, {}, at);
        QTest::mouseMove(tile, at + by / 2);
        QTest::mouseMove(tile, at + by);
        QTest::mouseRelease(tile, Qt::LeftButton, {}, at + by);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An effect with no list and one with an empty list both count as 0 bands.
    std::size_t bands() const { return effect.dlBands ? effect.dlBands->size() : 0; }
};

TEST(DynamicLightSection, AFreshEffectShowsItsDefaultsAndWritesNothing)
{
    LightBody l({});
    // The constructor stored an empty list; removing it leaves no bands at all, as in an effect
    // just made.
    l.effect.dlBands.reset();
    l.body->refresh();
    EXPECT_EQ(l.text(QStringLiteral("Angle")), QStringLiteral("135"));
    EXPECT_EQ(l.text(QStringLiteral("Intensity")), QStringLiteral("60"));
    // The anchor defaults to the middle of the canvas: 64 / 2 = 32 and 48 / 2 = 24.
    EXPECT_EQ(l.text(QStringLiteral("Anchor X")), QStringLiteral("32"));
    EXPECT_EQ(l.text(QStringLiteral("Anchor Y")), QStringLiteral("24"));
    EXPECT_EQ(l.text(QStringLiteral("Magnitude")), QStringLiteral("32"));
    EXPECT_EQ(l.text(QStringLiteral("Falloff")), QStringLiteral("1.4"));
    auto* cast = l.find<QCheckBox>(QStringLiteral("dlCastShadow"));
    ASSERT_TRUE(cast);
    EXPECT_FALSE(cast->isChecked());
    // The shadow controls are built from the start and only hidden, so they can be looked up
    // before the box is ticked.
    EXPECT_FALSE(l.find(QStringLiteral("dlShadowColor"))->isVisible());
    // The defaults above are only displayed. Writing them on opening would change a document that
    // nobody has edited.
    EXPECT_EQ(l.writes, 0);
    EXPECT_EQ(l.body->seededLightBands().size(), 5u);
    EXPECT_EQ(l.find<QLabel>(QStringLiteral("lightRampCount"))->text(), QStringLiteral("5 bands"));
    EXPECT_TRUE(l.find(QStringLiteral("lightBandSwatch4")));

    // The first edit writes the seeded bands with it.
    auto* angle = l.body->findChild<ScrubFieldDouble*>(QStringLiteral("Angle"));
    // An angle wraps around, so 360 is stored as 0 and not clamped.
    angle->setValue(360);
    // The angle and the seeded bands go out in a single write, which keeps them together in the
    // document.
    EXPECT_EQ(l.writes, 1);
    EXPECT_EQ(l.effect.dlAngle, 0.0);
    EXPECT_EQ(l.effect.dlBands, l.body->seededLightBands());
    cast->click();
    EXPECT_TRUE(l.effect.dlCastShadow.value_or(false));
    EXPECT_TRUE(l.find(QStringLiteral("dlShadowColor"))->isVisible());
    auto* length = l.body->findChild<ScrubField*>(QStringLiteral("Length"));
    ASSERT_TRUE(length);
    EXPECT_EQ(length->lineEdit()->text(), QStringLiteral("16"));
    l.body->findChild<ScrubFieldDouble*>(QStringLiteral("Falloff"))->setValue(9);
    // Unlike the angle, the falloff is clamped: 9 becomes the maximum of 4.
    EXPECT_EQ(l.effect.dlFalloff, 4.0);
}

TEST(DynamicLightSection, ALightWithoutBandsShowsTheBandsTheCanvasIsPaintedWith)
{
    // A disc on a Kiln32 document, lit by a light added with no bands of its
    // own, while the foreground is a colour of quite another ramp.
    Artwork art = artworkWith({"base"}, 1, 64, 64);
    {
        const Uuid id = art.layers[0].id;
        // The cel is a copy, so the disc becomes part of the artwork only when it is put back
        // below.
        Trace cel = art.activeCel(id);
        // The centre 31.5 lies between pixels 31 and 32 of a 64-wide canvas, so the disc is
        // symmetric; with a radius of 28 it leaves a transparent border.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::hypot(x - 31.5, y - 31.5) < 28) cel.image.writePixel(x, y, {255, 255, 255, 255});
        art.setActiveCel(cel, id);
    }
    const auto& builtIn = Palette::builtInPalettes();
    const auto kiln = std::find_if(builtIn.begin(), builtIn.end(), [](const Palette& p) { return p.name == "Kiln32"; });
    ASSERT_NE(kiln, builtIn.end());
    art.palettes = {*kiln};
    art.activePaletteIndex = 0;
    art.addEffect(0, LayerEffect::make(LayerEffectType::dynamicLight));
    PanelFixture f(art);
    // Set after loading and unlike the lit white disc, so bands derived from the foreground would
    // not match the painted ones.
    f.s.session->toolManager().setForegroundColor({0x3F, 0x3F, 0x74, 255});
    f.open(0);
    ASSERT_TRUE(f.panel());
    auto* body = f.panel()->findChild<EffectSettingsBody*>();
    ASSERT_TRUE(body);
    const std::vector<PixelColor> shown = body->seededLightBands();
    ASSERT_EQ(shown.size(), 5u);

    const Artwork& now = f.s.art();
    // Confirms that the light still has no bands stored, so both the panel and the painting have
    // to work them out.
    ASSERT_TRUE(now.effectiveEffects(0, 0)[0].dlBands.value_or(std::vector<PixelColor> {}).empty());
    // Runs the effects on the layer's cel as painting does, to get the colours the canvas shows.
    const PixelBuffer painted = applyLayerEffects(now, 0, 0, *now.activeCelImage(0), now.activeCelPosition(0));
    std::set<std::uint32_t> seen, bands;
    const auto out = painted.pixels();
    // Four bytes make a pixel. Fully transparent ones are skipped, since their colour is not seen.
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        if (out[i + 3]) seen.insert(PixelColor {out[i], out[i + 1], out[i + 2], out[i + 3]}.packed());
    for (const PixelColor& c : shown) bands.insert(c.packed());
    // Every colour painted is a band shown (the shape's light need not reach
    // the brightest band).
    EXPECT_GE(seen.size(), 3u);
    // std::includes needs both ranges sorted, which std::set provides. It checks that no painted
    // colour is missing from the bands shown.
    EXPECT_TRUE(std::includes(bands.begin(), bands.end(), seen.begin(), seen.end()));
    // The other direction: at most one band on show may be absent from the painting, so extra
    // bands cannot slip through.
    EXPECT_LE(bands.size(), seen.size() + 1);
    // Showing wrote nothing.
    EXPECT_TRUE(f.s.art().effectiveEffects(0, 0)[0].dlBands.value_or(std::vector<PixelColor> {}).empty());
}

TEST(DynamicLightSection, TheModeToggleSwapsTheCellsAndCarriesThePosition)
{
    LightBody l({{1, 2, 3, 255}, {4, 5, 6, 255}}, 33, 1);
    // The middle of a 33-wide canvas is shown as the whole number 16.
    EXPECT_EQ(l.text(QStringLiteral("Anchor X")), QStringLiteral("16"));
    l.effect.dlAnchorX = 10;
    l.effect.dlAnchorY = 20;
    l.body->refresh();
    auto* mode = l.find<SegmentedToggle>(QStringLiteral("dynamicLightMode"));
    ASSERT_TRUE(mode);
    // The toggle's signal is sent directly: 1 stands for the diffuse mode and 0 for the other one.
    // The old cells are deleted later, so deferred deletions must run before looking for them.
    emit mode->selectedChanged(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(l.effect.dlMode, "diffuse");
    // The anchor's x of 10 becomes the origin's x, so the light stays where it was when the mode
    // changes.
    EXPECT_EQ(l.effect.dlOriginX, 10);
    EXPECT_EQ(l.text(QStringLiteral("Origin X")), QStringLiteral("10"));
    EXPECT_EQ(l.text(QStringLiteral("Origin Y")), QStringLiteral("0")) << "a 1-pixel canvas takes only 0";
    // The cells of the other mode are removed and not just hidden, so the lookup finds nothing.
    EXPECT_FALSE(l.find(QStringLiteral("Angle")));
    auto* preview = l.find<LightRampPreview>(QStringLiteral("lightRampPreview"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->showsDiffuseCaption());
    emit mode->selectedChanged(0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Neither value was set in this test: switching back stores the defaults 135 and 1.4 in the
    // effect.
    EXPECT_EQ(l.effect.dlAngle, 135.0);
    EXPECT_EQ(l.effect.dlFalloff, 1.4);
    EXPECT_TRUE(l.find(QStringLiteral("Falloff")));
    // The preview found before is still the one in use, so the switch replaces the cells around it
    // and keeps the preview.
    EXPECT_FALSE(preview->showsDiffuseCaption());
}

TEST(DynamicLightSection, SwatchDragsRemoveOnlyFromThreeBandsAndNineHideTheAddTile)
{
    constexpr PixelColor a {10, 0, 0, 255}, b {20, 0, 0, 255}, c {30, 0, 0, 255};
    LightBody two({a, b});
    EXPECT_FALSE(two.find(QStringLiteral("lightBandRemove"))->isEnabled());
    // A vertical drag of 30 is enough to remove a band, but a light edited here keeps at least
    // two.
    two.drag(0, QPoint(0, 30));
    EXPECT_EQ(two.bands(), 2u) << "armed but kept";
    EXPECT_EQ(two.find<QLabel>(QStringLiteral("lightRampCount"))->text(), QStringLiteral("2 bands"));

    LightBody three({a, b, c});
    // Far sideways but only 10 down: the vertical distance alone decides about removal.
    three.drag(1, QPoint(100, 10));
    EXPECT_EQ(three.bands(), 3u);
    // Upwards works as well as downwards, and the band dragged is the one to go: {a, b, c} becomes
    // {a, c}.
    three.drag(1, QPoint(0, -30));
    EXPECT_EQ(three.effect.dlBands, (std::vector<PixelColor> {a, c}));
    EXPECT_FALSE(three.find(QStringLiteral("lightBandSwatch2")));

    LightBody eight(std::vector<PixelColor>(8, a));
    ASSERT_TRUE(eight.find(QStringLiteral("lightRampAddTile")));
    QTest::mouseClick(eight.find(QStringLiteral("lightRampAddTile")), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nine is the most that can be reached by adding, so the tile disappears and the button is
    // disabled; removing one gives 8 again.
    EXPECT_EQ(eight.bands(), 9u);
    EXPECT_FALSE(eight.find(QStringLiteral("lightRampAddTile")));
    EXPECT_FALSE(eight.find(QStringLiteral("lightBandAdd"))->isEnabled());
    QTest::mouseClick(eight.find(QStringLiteral("lightBandRemove")), Qt::LeftButton);
    EXPECT_EQ(eight.bands(), 8u);

    LightBody one({a});
    EXPECT_EQ(one.find<QLabel>(QStringLiteral("lightRampCount"))->text(), QStringLiteral("1 band"));
    // A list far beyond nine is still displayed, but the row gets only the tiles that fit its
    // width: index 11 has one and index 13 has none.
    LightBody many(std::vector<PixelColor>(4096, b));
    EXPECT_TRUE(many.find(QStringLiteral("lightBandSwatch11")));
    EXPECT_FALSE(many.find(QStringLiteral("lightBandSwatch13"))) << "the row is cut at the panel's width";
}

TEST(DynamicLightSection, OnePopoverAtATimeAndABandRecolouredInIt)
{
    LightBody l({{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}});
    // The shadow colour swatch is visible only with the cast shadow on, and it is clicked further
    // down.
    l.effect.dlCastShadow = true;
    l.body->refresh();
    QTest::mouseClick(l.find(QStringLiteral("lightBandSwatch1")), Qt::LeftButton);
    EXPECT_EQ(l.body->lightPopoverIndex(), 1);
    // The clock moves on a second so that anything timed in the opening is over before the editor
    // is looked for.
    l.s.env.documents.scheduler.advance(1);
    QApplication::processEvents();
    QWidget* bandEditor = nullptr;
    // The popover is searched for among all widgets of the application, so it need not be a child
    // of the body. Only a visible one counts.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QStringLiteral("lightBandEditor") && w->isVisible()) bandEditor = w;
    ASSERT_TRUE(bandEditor);
    auto* swatches = bandEditor->findChild<CompactPalettePicker*>(QStringLiteral("lightBandPalette"));
    ASSERT_TRUE(swatches);
    ASSERT_FALSE(swatches->showsNoPalette());
    // The picker's cells hold indices into the palette, so the first cell's index is used to find
    // the colour a click there should give.
    const PixelColor chosen = l.s.session->palettes().activePalette()->colors[std::size_t(swatches->cells()[0])];
    QTest::mouseClick(swatches, Qt::LeftButton, {}, swatches->cellRect(0).center().toPoint());
    EXPECT_EQ(l.effect.dlBands->at(1), chosen);
    // The neighbouring band is unchanged, so the popover edits only the band it was opened from.
    EXPECT_EQ(l.effect.dlBands->at(0), (PixelColor {1, 2, 3, 255}));
    auto* picker = bandEditor->findChild<CompactColorPicker*>(QStringLiteral("lightBandColorPicker"));
    ASSERT_TRUE(picker);
    QTest::mouseClick(l.find(QStringLiteral("dlShadowColor")), Qt::LeftButton);
    // The shadow colour shares the index used for bands, with a tag of its own, which is why only
    // one popover can be current.
    EXPECT_EQ(l.body->lightPopoverIndex(), lightShadowColorTag);
    // Closing may go through a timer, then events, then a deferred deletion, and one can set off
    // another, so the three are run several times.
    for (int i = 0; i < 3; ++i) {
        l.s.env.documents.scheduler.advance(1);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int bandEditors = 0, shadowEditors = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isVisible()) continue;
        // The comparison adds 1 for a match and 0 otherwise.
        bandEditors += w->objectName() == QStringLiteral("lightBandEditor");
        shadowEditors += w->objectName() == QStringLiteral("lightShadowColorEditor");
    }
    EXPECT_EQ(bandEditors, 0);
    EXPECT_EQ(shadowEditors, 1);
}

TEST(EffectSettingsPanel, OpeningAFreshDynamicLightLeavesTheDocumentClean)
{
    PanelFixture f;
    Artwork art = f.s.art();
    art.addEffect(0, LayerEffect::make(LayerEffectType::dynamicLight));
    CommandFrame(*f.s.session).write(art);
    // Adding the effect made the document dirty, so the flag is cleared and the steps are counted
    // only after it. What follows then shows the effect of opening alone.
    f.s.session->document().setIsDirty(false);
    const std::size_t steps = f.s.steps();
    f.open(2);
    ASSERT_TRUE(f.panel());
    // Band 4 is on show although the document below has none: the five seeds exist only in the
    // panel.
    EXPECT_TRUE(f.panel()->findChild<QWidget*>(QStringLiteral("lightBandSwatch4")));
    EXPECT_FALSE(f.s.art().effectiveEffects(0, 0)[2].dlBands);
    EXPECT_EQ(f.s.steps(), steps);
    EXPECT_FALSE(f.s.session->document().isDirty());
    auto* add = f.panel()->findChild<QWidget*>(QStringLiteral("lightBandAdd"));
    ASSERT_TRUE(add);
    QTest::mouseClick(add, Qt::LeftButton);
    // The first edit stores the five seeds together with the new band, 5 + 1 = 6, in a single
    // step.
    EXPECT_EQ(f.s.art().effectiveEffects(0, 0)[2].dlBands->size(), 6u) << "the seeds and the new band";
    EXPECT_EQ(f.s.steps(), steps + 1);
}

// Every numeric caption of every effect's panel scrubs its value: a field's
// own caption and the caption of its row beside it, each dragged sideways
// with the mouse as a hand drags it (the events go to the window, which
// finds the widget under the pointer).
TEST(EffectSettingsPanel, EveryNumericCaptionOfEveryEffectScrubsItsValue)
{
    Artwork art = artworkWith({"base"});
    paint(art, 0, 0, red);
    // One effect of each kind is added in the list's order, so index k names both the kind and the
    // effect in the artwork.
    for (const LayerEffectType type : allLayerEffectTypes) art.addEffect(0, LayerEffect::make(type));
    PanelFixture f(art);
    // The native window exists only because the fixture has already shown root.
    QWindow* window = f.root.windowHandle();
    ASSERT_TRUE(window);
    // Faults are gathered and compared at the end, so one run names every caption that fails and
    // not only the first.
    QStringList faults;
    int dragged = 0;
    for (int k = 0; k < int(allLayerEffectTypes.size()); ++k) {
        const QString kind = QString::fromStdString(std::string(displayName(allLayerEffectTypes[std::size_t(k)])));
        f.open(k);
        EffectSettingsPanelView* panel = f.panel();
        if (!panel) {
            faults << kind + QStringLiteral(": no panel");
            continue;
        }
        for (ScrubFieldBase* field : panel->findChildren<ScrubFieldBase*>()) {
            // Controls hidden or disabled in the present state of the effect cannot be dragged by
            // a person either.
            if (!field->isVisibleTo(panel) || !field->isEnabled()) continue;
            std::vector<std::pair<QWidget*, QString>> captions;
            if (field->caption()) captions.emplace_back(field->caption(), field->caption()->text());
            // The caption of the field's row: the nearest label before it.
            QLabel* rowCaption = nullptr;
            for (QLabel* label : field->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
                // A label qualifies if it is visible, ends left of the field and has its centre
                // within half the field's height of the field's own. The rightmost of these is the
                // nearest.
                const QRect at = label->geometry();
                if (!label->isVisibleTo(panel) || at.right() > field->geometry().left()
                    || std::abs(at.center().y() - field->geometry().center().y()) > field->height() / 2)
                    continue;
                if (!rowCaption || at.right() > rowCaption->geometry().right()) rowCaption = label;
            }
            if (rowCaption) captions.emplace_back(rowCaption, rowCaption->text());
            for (const auto& [caption, text] : captions) {
                const QString name = QStringLiteral("%1, %2 (field %3)").arg(kind, text, field->objectName());
                // The mouse events are aimed at a point of the window, so the caption must first
                // be scrolled to where that point hits it.
                if (auto* scroll = panel->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(caption);
                QApplication::processEvents();
                // Taken again for every caption, since the earlier drags have already changed the
                // effect.
                const LayerEffect before = f.s.art().effectiveEffects(0, 0)[std::size_t(k)];
                // Moves in four equal steps, for 64 points 16 at a time. The start is worked out
                // for each drag, in case the caption has moved since the last one.
                const auto drag = [&](int by) {
                    const QPoint start = caption->mapTo(&f.root, caption->rect().center());
                    QTest::mousePress(window, Qt::LeftButton, {}, start);
                    for (int step = 1; step <= 4; ++step) {
                        f.s.env.documents.scheduler.runPending();
                        QTest::mouseMove(window, start + QPoint(by * step / 4, 0));
                    }
                    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(by, 0));
                    f.s.env.documents.scheduler.runPending();
                    QApplication::processEvents();
                };
                // Right, and left too where the value is at its top.
                drag(64);
                // A value at its maximum cannot grow, so no change after the first drag is not yet
                // a fault; only failing in both directions is.
                if (f.s.art().effectiveEffects(0, 0)[std::size_t(k)] == before) drag(-128);
                ++dragged;
                if (f.s.art().effectiveEffects(0, 0)[std::size_t(k)] == before)
                    faults << name + QStringLiteral(": a drag changed nothing");
            }
        }
        f.open(k); // closed again
        f.settle();
    }
    // Without a lower limit the test would also pass if the loops found no captions at all.
    EXPECT_GE(dragged, 10);
    EXPECT_EQ(faults.join(QStringLiteral("\n")).toStdString(), "");
}

} // namespace
} // namespace ferno::layertest
