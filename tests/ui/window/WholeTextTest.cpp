// Every text the editor paints, in every panel, bar, tool row and dialog,
// shows whole (or shortened with "…"), runs over no neighbour and reads at
// 4.5:1 at least, under each theme and whatever sans face the machine has.
// The walk follows the window's own lists (its panels, its tools, its
// cards), so a view added to them is checked without a test of its own.

#include "../../editor/EditorTestSupport.h"
#include "../../export/ExportFixtures.h"
#include "PanelWalk.h"

#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "docking/DockingSideGeometry.h"
#include "documents/DocumentStateRegistry.h"
#include "editor/CommandFrame.h"
#include "editor/DialogCards.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "model/BlendMode.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFilePanel.h"
#include "tools/ToolManager.h"
#include "ui/dialogs/NewCanvasSheet.h"
#include "ui/dialogs/PaletteNoticeCards.h"
#include "ui/dialogs/TilemapCards.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PaintedTextSupport.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/effects/CurveEditorView.h"
#include "ui/panels/layers/LayerPropertiesBar.h"
#include "ui/panels/palette/PaletteGridRows.h"
#include "ui/timeline/HintButton.h"
#include "ui/toolbar/InkSettingsView.h"
#include "ui/toolbar/SettingsBarButton.h"
#include "ui/toolbar/ToolOptionsBar.h"
#include "ui/window/CardHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using test::MeasureContrast;
using test::paintedTextFaults;
using test::ThemeScope;

std::string joined(const QStringList& faults)
{
    return faults.join(QStringLiteral("\n")).toStdString();
}

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// An editor window filling a 1280 x 800 screen, every panel shown, over a
// short animation (the frame rows and durations show).
struct EditorWindow {
    test::AllPanesShown shown;
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    DocumentWindow document {1, env.documents.makeDocument(16, 16),
        [this](std::shared_ptr<DocumentState> state) { return EditorSession::make(std::move(state), env.services()); },
        registry};
    explicit EditorWindow(QSize size)
    {
        CommandFrame(session()).write(exporttest::animation(16, 8, {100, 40, 250}));
        document.window().resize(size);
        document.window().show();
        QApplication::processEvents();
    }
    EditorSession& session() { return document.session(); }
};

class WholeText : public ::testing::TestWithParam<AppThemePreset> { };

TEST_P(WholeText, EveryPanelAndBarShowsItsText)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    EditorWindow w(QSize(1280, 800));
    EXPECT_EQ(joined(test::panelFaults(w.document, [](QWidget& view) { return paintedTextFaults(view); })), "");
}

// The options row of each tool, in the bar over the canvas of a window
// filling a 1280 x 800 and a 1920 x 1080 screen.
TEST_P(WholeText, EveryToolRowShowsItsText)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QStringList faults;
    for (QSize screen : {QSize(1280, 800), QSize(1920, 1080)}) {
        EditorWindow w(screen);
        ToolManager& tools = w.session().toolManager();
        QWidget& bar = *w.document.window().topBar();
        for (Tool* tool : tools.allTools()) {
            tools.setCurrentTool(*tool);
            QApplication::processEvents();
            const QString row = QStringLiteral("%1 row at %2")
                                    .arg(QString::fromStdString(tool->name()), QString::number(screen.width()));
            for (const QString& fault : paintedTextFaults(bar)) faults << row + QStringLiteral(": ") + fault;
            // Every choice of every dropdown of the row, chosen as a person
            // would (a choice may rebuild the row, so each is found afresh).
            const auto dropdown = [&bar](int k) {
                const auto all = bar.findChildren<StyledDropdown*>();
                return k < all.size() ? all[k] : nullptr;
            };
            for (int k = 0; dropdown(k); ++k) {
                const int original = dropdown(k)->selection();
                for (int choice = 0; dropdown(k) && choice < dropdown(k)->optionCount(); ++choice) {
                    emit dropdown(k)->selectionChosen(choice);
                    QApplication::processEvents();
                    // Here a choice is judged for its own box alone: a text
                    // elided though its box had the room.
                    for (const QString& fault : paintedTextFaults(bar, MeasureContrast::no))
                        if (fault.contains(QStringLiteral(" elided in a box ")))
                            faults << QStringLiteral("%1, dropdown %2 choice %3: %4")
                                          .arg(row)
                                          .arg(k)
                                          .arg(choice)
                                          .arg(fault);
                }
                if (dropdown(k) && original >= 0) emit dropdown(k)->selectionChosen(original);
                QApplication::processEvents();
            }
            // A system picker of the row shows each of its choices whole too.
            for (QComboBox* picker : bar.findChildren<QComboBox*>()) {
                if (!picker->isVisibleTo(&bar)) continue;
                const int original = picker->currentIndex();
                for (int choice = 0; choice < picker->count(); ++choice) {
                    picker->setCurrentIndex(choice);
                    QApplication::processEvents();
                    for (const QString& fault : paintedTextFaults(*picker, MeasureContrast::no))
                        faults << QStringLiteral("%1, picker choice %2: %3").arg(row).arg(choice).arg(fault);
                }
                picker->setCurrentIndex(original);
            }
        }
    }
    EXPECT_EQ(joined(faults), "");
}

// The pencil's and the brush's rows with each paint and blend choice of
// their ink settings, in a window filling a 1280 x 800 screen: a row wider
// than the bar scrolls with every value whole, never shortening a value or
// squeezing a caption.
TEST_P(WholeText, ThePaintRowsKeepTheirCaptionsWithEveryInk)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    EditorWindow w(QSize(1280, 800));
    ToolManager& tools = w.session().toolManager();
    QWidget& bar = *w.document.window().topBar();
    // A new width travels up from the changed box through each holder of
    // the row, one turn of the event loop per level, before the row is
    // laid out anew.
    const auto settle = [] {
        for (int turn = 0; turn < 8; ++turn) QApplication::processEvents();
    };
    QStringList faults;
    for (Tool* tool : {static_cast<Tool*>(&tools.pencilTool), static_cast<Tool*>(&tools.brushTool)}) {
        tools.setCurrentTool(*tool);
        QApplication::processEvents();
        const auto ink = bar.findChildren<InkSettingsView*>();
        InkSettingsView* shown = nullptr;
        for (InkSettingsView* view : ink)
            if (view->isVisibleTo(&bar)) shown = view;
        ASSERT_TRUE(shown) << tool->name();
        for (int paint = 0; paint < shown->paintLogic()->optionCount(); ++paint) {
            for (int blend = 0; blend < shown->blendMode()->optionCount(); ++blend) {
                emit shown->paintLogic()->selectionChosen(paint);
                emit shown->blendMode()->selectionChosen(blend);
                settle();
                // The ramp as seeded (none here: no palette selection), then
                // the longest the strip shows.
                for (const bool longRamp : {false, true}) {
                    if (longRamp) {
                        if (shown->rampSection()->isHidden()) continue;
                        std::vector<int> ramp(24);
                        for (int i = 0; i < 24; ++i) ramp[std::size_t(i)] = i;
                        tools.rampIndices.set(ramp);
                        settle();
                    }
                    const QString state = QStringLiteral("%1 row, paint %2, blend %3%4")
                                              .arg(QString::fromStdString(tool->name()),
                                                  QString::number(shown->paintLogic()->selection()),
                                                  QString::number(shown->blendMode()->selection()),
                                                  longRamp ? QStringLiteral(", 24-colour ramp") : QString());
                    for (const QString& fault : paintedTextFaults(bar, MeasureContrast::no))
                        faults << state + QStringLiteral(": ") + fault;
                    // Nothing of the row is drawn narrower than it asks to be
                    // at the least (a strip cut off, a caption squeezed).
                    for (QWidget* part : shown->parentWidget()->findChildren<QWidget*>()) {
                        if (!part->isVisibleTo(&bar) || !part->parentWidget()->layout()) continue;
                        const int least
                            = part->minimumWidth() > 0 ? part->minimumWidth() : part->minimumSizeHint().width();
                        if (part->width() + 1 < least)
                            faults << state
                                    + QStringLiteral(": %1 %2 px wide, needs %3")
                                          .arg(QString::fromLatin1(part->metaObject()->className()))
                                          .arg(part->width())
                                          .arg(least);
                    }
                }
                tools.rampIndices.set({});
            }
        }
    }
    EXPECT_EQ(joined(faults), "");
}

// In the smallest window (960 x 660) the pencil's row with a shade ramp is
// wider than the bar: it shows every value whole and scrolls, an arrow at
// its cut end showing that it goes on; scrolled to its end, "Reset" is in
// sight.
TEST(PaintRowOverflow, TheRowScrollsInANarrowWindowAndKeepsEveryPartWhole)
{
    test::qtApp();
    EditorWindow w(QSize(960, 660));
    ToolManager& tools = w.session().toolManager();
    auto* bars = w.document.window().topBar()->findChild<ToolOptionsBar*>();
    ASSERT_TRUE(bars);
    ToolOptionsBar& bar = *bars;
    tools.setCurrentTool(tools.pencilTool);
    tools.paintLogic.set(InkType::rampShading);
    std::vector<int> ramp(24);
    for (int i = 0; i < 24; ++i) ramp[std::size_t(i)] = i;
    tools.rampIndices.set(ramp);
    for (int turn = 0; turn < 8; ++turn) QApplication::processEvents();
    ASSERT_LE(bar.width(), 960);
    QWidget* row = bar.currentRow();
    ASSERT_GT(row->minimumSizeHint().width(), bar.contentScroll()->viewport()->width()) << "the row is wider";
    for (QWidget* part : row->findChildren<QWidget*>()) {
        if (!part->isVisibleTo(&bar) || !part->parentWidget()->layout()) continue;
        const int least = part->minimumWidth() > 0 ? part->minimumWidth() : part->minimumSizeHint().width();
        EXPECT_GE(part->width() + 1, least) << part->metaObject()->className();
    }
    // Each value of the ink settings whole, every swatch of the ramp shown.
    auto* ink = row->findChild<InkSettingsView*>();
    ASSERT_TRUE(ink);
    for (QWidget* value :
        std::initializer_list<QWidget*> {ink->paintLogic(), ink->blendMode(), ink->setFromSelection()})
        EXPECT_GE(value->width(), value->sizeHint().width()) << value->metaObject()->className();
    EXPECT_EQ(ink->rampStrip()->shownSwatches(), 24);
    EXPECT_FALSE(bar.scrollBackArrow()->isVisible());
    ASSERT_TRUE(bar.scrollForwardArrow()->isVisible());
    EXPECT_EQ(joined(paintedTextFaults(bar, MeasureContrast::no)), "");

    for (int i = 0; i < 40 && bar.scrollForwardArrow()->isVisible(); ++i)
        QTest::mouseClick(bar.scrollForwardArrow(), Qt::LeftButton);
    EXPECT_TRUE(bar.scrollBackArrow()->isVisible());
    QWidget* reset = ink->reset();
    const QRect seen(
        bar.contentScroll()->viewport()->mapTo(&bar, QPoint(0, 0)), bar.contentScroll()->viewport()->size());
    EXPECT_TRUE(seen.contains(QRect(reset->mapTo(&bar, QPoint(0, 0)), reset->size())));
    EXPECT_EQ(joined(paintedTextFaults(bar, MeasureContrast::no)), "");
}

// Each card of the window's card host in turn, the Export dialog in each of
// its modes.
TEST_P(WholeText, EveryDialogShowsItsText)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    EditorWindow w(QSize(1280, 800));
    auto hosts = w.document.window().findChildren<CardHost*>();
    ASSERT_FALSE(hosts.isEmpty());
    CardHost& host = *hosts.front();
    installTilemapCards(host, w.session());
    installPaletteAndNoticeCards(host, w.session());
    DialogState& dialogs = w.session().dialogs();
    QStringList faults;
    const auto walk = [&](DialogCard card, const QString& name) {
        cardFlag(card, dialogs).set(true);
        w.env.documents.scheduler.advance(0.3);
        QApplication::processEvents();
        if (!host.dialog()) {
            faults << name + QStringLiteral(": not shown");
            dismissCard(card, dialogs);
        } else {
            for (const QString& fault : paintedTextFaults(*host.dialog()))
                faults << name + QStringLiteral(": ") + fault;
            // Cancelled as a person would, so the next opening starts afresh.
            host.dialog()->cancel();
            dismissCard(card, dialogs);
        }
        w.env.documents.scheduler.advance(0.3);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (DialogCard card : allDialogCards()) {
        const QString title = qs(cardTitle(card, dialogs));
        if (card != DialogCard::exportDialog) {
            walk(card, title);
            continue;
        }
        for (ExportMode mode :
            {ExportMode::currentFrame, ExportMode::animation, ExportMode::frameSequence, ExportMode::spriteSheet}) {
            dialogs.exportInitialMode.set(mode);
            walk(card, QStringLiteral("%1 (mode %2)").arg(title).arg(int(mode)));
        }
    }
    EXPECT_EQ(joined(faults), "");
}

// The New Artwork sheet on each of its preset categories.
TEST_P(WholeText, TheNewArtworkSheetShowsItsText)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    ManualScheduler scheduler;
    NotificationCenter center;
    PaletteManager palettes;
    ferno::testing::ScriptedFilePanel panel;
    NewCanvasSheet sheet({&scheduler, &center, &palettes, &panel, std::nullopt}, NewCanvasSheet::Options {});
    sheet.resize(sheet.sizeHint().boundedTo(QSize(1280, 800)));
    sheet.show();
    QApplication::processEvents();
    QStringList faults;
    for (PresetCategory category : allPresetCategories) {
        sheet.categoryButton(category)->click();
        QApplication::processEvents();
        for (const QString& fault : paintedTextFaults(sheet))
            faults << QStringLiteral("%1: %2").arg(qs(rawValue(category)), fault);
    }
    // Four-digit ruler labels, in the room a window on a 1280 x 800 screen
    // gives the sheet.
    sheet.resize(1152, 640);
    for (Dimension d : {Dimension::width, Dimension::height}) {
        sheet.sizeField(d)->selectAll();
        QTest::keyClicks(sheet.sizeField(d), QStringLiteral("4096"));
    }
    QApplication::processEvents();
    EXPECT_EQ(sheet.model().state().width, 4096);
    EXPECT_EQ(sheet.model().state().height, 4096);
    for (const QString& fault : paintedTextFaults(sheet)) faults << QStringLiteral("4096 x 4096: ") + fault;
    EXPECT_EQ(joined(faults), "");
}

// The colour curves editor with each channel chosen, on the panel's
// background: the chosen tab reads as the others do.
TEST_P(WholeText, TheCurvesEditorReadsOnEachChannel)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    LayerEffect effect = LayerEffect::make(LayerEffectType::colorCurves);
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette palette = panel.palette();
    palette.setColor(QPalette::Window, kitColor(&panel, kitTheme().panelBackground));
    panel.setPalette(palette);
    auto* curves = new CurveEditorView(
        EffectBodyBinding {[&effect] { return effect; }, [&effect](const LayerEffect& e) { effect = e; }, {}}, &panel);
    curves->resize(curves->sizeHint().expandedTo(QSize(240, 300)));
    panel.resize(curves->size());
    panel.show();
    QStringList faults;
    for (CurveChannel channel : {CurveChannel::master, CurveChannel::red, CurveChannel::green, CurveChannel::blue}) {
        curves->selectChannel(channel);
        QApplication::processEvents();
        for (const QString& fault : paintedTextFaults(panel))
            faults << QStringLiteral("channel %1: %2").arg(int(channel)).arg(fault);
    }
    EXPECT_EQ(joined(faults), "");
}

// The Layers panel in a window filling each screen, over layers with long
// names, a blend mode and an opacity, and a group with stored values it does
// not apply: the blend box shows each mode's name whole (its list is fixed),
// a row's name gives way last and never to nothing, and a group row shows
// no figure.
TEST_P(WholeText, TheLayersPanelShowsEveryModeAndEveryName)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QStringList faults;
    for (QSize screen : {QSize(1280, 800), QSize(960, 660)}) {
        EditorWindow w(screen);
        Artwork art = w.session().document().document().artwork;
        art.layers[0].name = "Background shading";
        art.addLayer("L_outline_final");
        art.addLayer("Group 1");
        art.layers[2].isGroup = true;
        art.layers[2].opacity = 0.4;
        art.layers[2].blendMode = BlendMode::multiply;
        art.layers[1].parentGroupId = art.layers[2].id;
        art.layers[1].opacity = 115 / 255.0;
        CommandFrame(w.session()).write(art);
        w.session().toolManager().activeLayerIndex.set(1);
        w.document.session().document().dockingEngine().revealPanel("Layers");
        QApplication::processEvents();
        auto* panel = dynamic_cast<LayersPanel*>(test::findPanel<LayersPanel>(w.document.window()));
        ASSERT_TRUE(panel);
        for (const BlendMode mode : allBlendModes) {
            art.layers[1].blendMode = mode;
            CommandFrame(w.session()).write(art);
            // The panel redraws on the scheduler's next turn.
            w.env.documents.scheduler.advance(0.05);
            for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
            const QString state = QStringLiteral("%1 px wide, %2").arg(screen.width()).arg(qs(displayName(mode)));
            for (const QString& fault : paintedTextFaults(*panel, MeasureContrast::no))
                faults << state + QStringLiteral(": ") + fault;
            for (const test::PaintedText& t : test::paintedTexts(*panel->propertiesBar()->blendDropdown()))
                if (t.text.contains(QChar(0x2026)))
                    faults << state + QStringLiteral(": the blend box shows \"%1\"").arg(t.text);
            // Each name in its row: whole, or its first letters before "…"
            // with the mode and the figure beside it given way first.
            const std::vector<test::PaintedText> texts = test::paintedTexts(*panel->list()->viewport());
            for (const ArtworkLayer& layer : art.layers) {
                const QString name = qs(layer.name);
                const auto it = std::find_if(texts.begin(), texts.end(), [&](const test::PaintedText& t) {
                    return t.text == name
                        || (t.text.size() > 1 && t.text.endsWith(QChar(0x2026)) && name.startsWith(t.text.chopped(1)));
                });
                if (it == texts.end()) {
                    faults << state + QStringLiteral(": the row of \"%1\" shows no name").arg(name);
                    continue;
                }
                for (const test::PaintedText& t : texts) {
                    if (&t == &*it || std::abs(t.box.center().y() - it->box.center().y()) > 4) continue;
                    if (layer.isGroup)
                        faults << state + QStringLiteral(": the group row shows \"%1\"").arg(t.text);
                    else if (it->text != name && !t.text.endsWith(QChar(0x2026)))
                        faults << state
                                + QStringLiteral(": \"%1\" is cut to \"%2\" beside a whole \"%3\"")
                                      .arg(name, it->text, t.text);
                }
            }
        }
    }
    EXPECT_EQ(joined(faults), "");
}

// The History panel's note of the steps a reopened file will not bring
// back, in a window filling each screen: it wraps whole inside the panel,
// no line of it cut at the panel's sides, its top or its foot.
TEST_P(WholeText, TheHistoryNoteWrapsWholeInsideThePanel)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QStringList faults;
    for (QSize screen : {QSize(1280, 800), QSize(960, 660)}) {
        EditorWindow w(screen);
        w.env.documents.settings->setPersistSessionHistory(true);
        HistoryManager& history = w.session().history();
        history.setLeftOutSteps({"Add Text Layer", "Type text", "Convert to Tilemap", "Paste Tiles"});
        for (const char* name : {"Pencil Stroke", "Fill", "Transform"})
            history.record(
                name, "pencil", HistoryActionCategory::general, std::nullopt, std::nullopt, [] {}, [] {});
        w.document.session().document().dockingEngine().revealPanel("History");
        for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
        QWidget* panel = test::findPanel<HistoryPanel>(w.document.window());
        ASSERT_TRUE(panel);
        auto* note = panel->findChild<QLabel*>(QStringLiteral("historyNotKept"));
        ASSERT_TRUE(note);
        const QString state = QStringLiteral("%1 px wide").arg(screen.width());
        if (!note->isVisibleTo(panel)) {
            faults << state + QStringLiteral(": the note is not shown");
            continue;
        }
        for (const QString& fault : paintedTextFaults(*panel, MeasureContrast::no))
            faults << state + QStringLiteral(": ") + fault;
        // Each line inside what the window leaves of the note, up and down too.
        QWidget& window = w.document.window();
        const QRect framed = test::framedArea(*note, window).translated(-note->mapTo(&window, QPoint(0, 0)));
        QString shown;
        for (const test::PaintedText& t : test::paintedTexts(*note)) {
            shown += t.text;
            if (t.box.top() < framed.top() - 1 || t.box.bottom() > framed.bottom() + 1
                || t.box.left() < framed.left() - 1 || t.box.right() > framed.right() + 1)
                faults << state
                        + QStringLiteral(": the line \"%1\" is cut (%2..%3 of %4..%5 down)")
                              .arg(t.text)
                              .arg(t.box.top())
                              .arg(t.box.bottom())
                              .arg(framed.top())
                              .arg(framed.bottom());
        }
        if (shown.simplified().remove(QLatin1Char(' ')) != note->text().simplified().remove(QLatin1Char(' ')))
            faults << state + QStringLiteral(": the note shows \"%1\"").arg(shown);
    }
    EXPECT_EQ(joined(faults), "");
}

// In a window of 1024 x 700 the Ramps panel is shorter than its rows: it
// scrolls, and its name field, its buttons and its empty state stay whole,
// none over another.
TEST_P(WholeText, TheRampsPanelScrollsInAShortWindowAndKeepsItsRowsWhole)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QStringList faults;
    for (QSize screen : {QSize(1024, 700), QSize(1600, 1000)}) {
        EditorWindow w(screen);
        w.document.session().document().dockingEngine().revealPanel("Ramps");
        for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
        auto* panel = static_cast<RampsPanel*>(test::findPanel<RampsPanel>(w.document.window()));
        ASSERT_TRUE(panel);
        const QString state = QStringLiteral("%1 px wide").arg(screen.width());
        for (const QString& fault : paintedTextFaults(*panel, MeasureContrast::no))
            faults << state + QStringLiteral(": ") + fault;
        QWidget* empty = panel->emptyState();
        auto* title = empty->findChild<QLabel*>();
        QList<QWidget*> parts {
            panel->nameField(), panel->paletteButton(), panel->canvasButton(), panel->swatchesButton(), empty};
        for (QWidget* part : parts) {
            if (!part->isVisibleTo(panel)) {
                faults << state + QStringLiteral(": %1 not shown").arg(part->objectName());
                continue;
            }
            if (part->height() < part->minimumSizeHint().height())
                faults << state
                        + QStringLiteral(": %1 is %2 px high of %3")
                              .arg(part->objectName())
                              .arg(part->height())
                              .arg(part->minimumSizeHint().height());
        }
        for (QWidget* child : empty->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != title && title && child->isVisibleTo(empty) && child->geometry().intersects(title->geometry()))
                faults << state + QStringLiteral(": the empty state's icon lies over its title");
        // What the panel cannot show it reaches by scrolling.
        auto* page = panel->findChild<QScrollArea*>(QStringLiteral("rampsPage"));
        if (!page)
            faults << state + QStringLiteral(": the panel does not scroll");
        else if (page->widget()->height() > page->viewport()->height() && !page->verticalScrollBar()->isVisible())
            faults << state + QStringLiteral(": the panel is cut with no scroll bar");
    }
    EXPECT_EQ(joined(faults), "");
}

// The sans face the editor's texts take: the machine's own, and another
// installed face of other widths, for the test's length.
struct FaceScope {
    QFont was = QApplication::font();
    explicit FaceScope(const QString& family)
    {
        if (family.isEmpty()) return;
        QFont face = was;
        face.setFamily(family);
        QApplication::setFont(face);
    }
    ~FaceScope() { QApplication::setFont(was); }
};

// The machine's face, then another sans face installed beside it (a wide
// one first), when there is one.
QStringList sansFaces()
{
    QStringList faces {QString()};
    const QString own = QFontInfo(QApplication::font()).family();
    const QStringList families = QFontDatabase::families();
    for (const char* other : {"URW Gothic", "Liberation Sans", "Nimbus Sans", "DejaVu Sans", "Noto Sans"}) {
        const QString name = QString::fromLatin1(other);
        if (name != own && families.contains(name)) {
            faces << name;
            break;
        }
    }
    return faces;
}

// Where the controls of `row` that `panel` shows run over one another or
// past the panel's sides.
QStringList overlappingControls(QWidget& panel, const QList<QWidget*>& controls, const QString& state)
{
    QStringList faults;
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (QWidget* c : controls)
        if (c && c->isVisibleTo(&panel) && !c->size().isEmpty())
            shown.emplace_back(c, QRect(c->mapTo(&panel, QPoint(0, 0)), c->size()));
    const auto name = [](QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + w->toolTip()
                                         : w->objectName();
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].second.left() < 0 || shown[i].second.right() >= panel.width())
            faults << state + QStringLiteral(": %1 reaches past the panel").arg(name(shown[i].first));
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i].second.intersects(shown[j].second))
                faults << state
                        + QStringLiteral(": %1 is drawn over %2").arg(name(shown[i].first), name(shown[j].first));
    }
    return faults;
}

// The side columns at their narrowest, in each window size and each face:
// the Preview panel's bar keeps every control clear of the others, its
// zoom reading whole at every step, and the Palette panel's "Sort by"
// shows its choice whole, "Custom" after a swatch is moved too.
TEST_P(WholeText, ThePreviewAndPaletteBarsStayWholeInTheNarrowestSideColumns)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QStringList faults;
    for (const QString& family : sansFaces()) {
        FaceScope face(family);
        for (QSize screen : {QSize(1600, 1000), QSize(1024, 700)}) {
            EditorWindow w(screen);
            DockingLayoutEngine& engine = w.document.session().document().dockingEngine();
            // Either column, wherever the panels sit.
            engine.rightSidebarWidth.set(minSidebarWidth);
            engine.leftSidebarWidth.set(minSidebarWidth);
            for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
            const QString at = QStringLiteral("%1 at %2 px wide")
                                   .arg(family.isEmpty() ? QFontInfo(QApplication::font()).family() : family)
                                   .arg(screen.width());

            engine.revealPanel("Preview");
            for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
            auto* preview = static_cast<PreviewPanel*>(test::findPanel<PreviewPanel>(w.document.window()));
            ASSERT_TRUE(preview);
            EXPECT_LE(preview->width(), int(minSidebarWidth)) << "the column is at its narrowest";
            const auto previewFaults = [&](const QString& state) {
                QList<QWidget*> controls {preview->sizeLabel(), preview->refreshButton(), preview->viewportButton(),
                    preview->linkButton(), preview->speedButton(), preview->zoomOutButton(), preview->zoomLabel(),
                    preview->zoomInButton(), preview->fitButton()};
                faults << overlappingControls(*preview, controls, state);
                QLabel* zoom = preview->zoomLabel();
                if (zoom->fontMetrics().horizontalAdvance(zoom->text()) > zoom->contentsRect().width())
                    faults << state + QStringLiteral(": the zoom reading \"%1\" is cut").arg(zoom->text());
                for (const QString& fault : paintedTextFaults(*preview, MeasureContrast::no))
                    faults << state + QStringLiteral(": ") + fault;
            };
            // Every zoom step, smallest to largest.
            for (int i = 0; i < 10; ++i) preview->zoomOutButton()->click();
            for (int i = 0; i < 9; ++i) {
                QApplication::processEvents();
                previewFaults(QStringLiteral("Preview, %1, zoom %2").arg(at, preview->zoomLabel()->text()));
                preview->zoomInButton()->click();
            }

            engine.revealPanel("Palette");
            for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
            QWidget* palette = test::findPanel<PalettePanel>(w.document.window());
            ASSERT_TRUE(palette);
            EXPECT_LE(palette->width(), int(minSidebarWidth)) << "the column is at its narrowest";
            auto* rows = palette->findChild<PaletteGridRows*>();
            ASSERT_TRUE(rows);
            for (const bool moved : {false, true}) {
                if (moved) {
                    // As a swatch dropped in the grid: moved, the order a custom one.
                    PaletteManager& palettes = w.session().palettes().manager();
                    palettes.moveSwatch(0, 2);
                    palettes.activeSortOrder.set(PaletteSortOrder::custom);
                    w.env.documents.scheduler.advance(0.05);
                    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
                }
                const QString state
                    = QStringLiteral("Palette, %1%2").arg(at, moved ? QStringLiteral(", a swatch moved") : QString());
                StyledDropdown* sort = rows->sortDropdown();
                if (!sort->isVisibleTo(palette)) {
                    faults << state + QStringLiteral(": no sort choice shown");
                    continue;
                }
                for (const test::PaintedText& t : test::paintedTexts(*sort))
                    if (t.text.contains(QChar(0x2026)))
                        faults << state + QStringLiteral(": \"Sort by\" reads \"%1\"").arg(t.text);
                QList<QWidget*> controls {rows->countLabel(), rows->resetButton(), sort};
                for (QLabel* label : rows->sortRow()->findChildren<QLabel*>())
                    if (label->text() == QStringLiteral("Sort by")) controls << label;
                faults << overlappingControls(*palette, controls, state);
                for (const QString& fault : paintedTextFaults(*palette, MeasureContrast::no))
                    faults << state + QStringLiteral(": ") + fault;
            }
            EXPECT_EQ(rows->sortDropdown()->selection(),
                int(std::ranges::find(allPaletteSortOrders, PaletteSortOrder::custom) - allPaletteSortOrders.begin()));
        }
    }
    EXPECT_EQ(joined(faults), "");
}

INSTANTIATE_TEST_SUITE_P(BothThemes, WholeText, ::testing::Values(AppThemePreset::light, AppThemePreset::dark));

} // namespace
} // namespace ferno
