// Not a check: shows the kit's controls in one window for a person to look
// at (run under a display with --gtest_also_run_disabled_tests and
// --gtest_filter='KitGallery.*'; FERNO_GALLERY_SECONDS keeps it up).
#include "kit/ToastCenter.h"
#include "platform/qt/QtScheduler.h"
#include "support/QtTestApp.h"
#include "kit/MenuModels.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/DitherPatternView.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/InlineAlerts.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/SaveCheckDialog.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/ToastView.h"
#include "libraries/PaletteManager.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "ui/panels/color/AlphaBar.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/color/ColorSquare2D.h"
#include "ui/panels/color/ColorWheelView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ferno;

namespace {

// Handles events for `limit` milliseconds of real time. Timers and repaints keep running
// meanwhile, which a plain sleep would stop. The 20 is the most milliseconds one round may spend
// on events.
void keepUpFor(qint64 limit)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limit) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Keeps the window up at the end of a gallery test. When it returns, the test ends and its locals,
// the window among them, are destroyed.
void keepUp()
{
    const char* seconds = std::getenv("FERNO_GALLERY_SECONDS");
    QElapsedTimer clock;
    clock.start();
    // FERNO_GALLERY_SECONDS=5 gives 5000 ms, and with the variable unset the window stays for 500
    // ms. atoi reads whole seconds only: "0.5" and text without a leading number both give 0, and
    // the loop does not run.
    const qint64 limit = seconds ? std::atoi(seconds) * 1000 : 500;
    while (clock.elapsed() < limit) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(KitGallery, DISABLED_DialogWithControls)
{
    test::qtApp();
    // A real scheduler, so animations play at their own speed. It is declared before the window
    // and so outlives the widgets that were given it.
    QtScheduler scheduler;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    window.resize(900, 640);
    auto* backdrop = new QGridLayout(&window);
    auto* checker = new SharedCheckerboardView(8);
    backdrop->addWidget(checker, 0, 0);

    // Made without a parent, because the body is handed to the dialog further down and not put
    // into the window's own layout.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->addWidget(new DialogSection(QStringLiteral("Canvas size")));
    column->addWidget(new ScrubField(QStringLiteral("W"), 64, 1, 4096, 4));
    column->addWidget(new ScrubField(QStringLiteral("H"), 48, 1, 4096, 4));
    column->addWidget(new ScrubFieldDouble(QStringLiteral("Scale"), 1.5, 0.1, 8, 0.01, 2));
    column->addWidget(new DialogSection(QStringLiteral("Opacity")));
    column->addWidget(new PixelSlider(0.62, ThemeColor::rgb(0.6, 0.6, 0.6), QStringLiteral("Alpha")));
    auto* progress = new FernoProgressOverlay(scheduler);
    // A fixed state with nothing behind it: 12 of 30 frames is the 0.4 shown, and the cancel
    // action does nothing.
    progress->setState({.title = QStringLiteral("Exporting GIF"),
        .progress = 0.4,
        .detailLeft = QStringLiteral("Frame 12 / 30"),
        .detailRight = QStringLiteral("0:03"),
        .onCancel = [] {}});
    column->addWidget(progress);

    FernoDialogOptions options;
    options.title = QStringLiteral("Canvas Size");
    options.confirmLabel = QStringLiteral("Resize");
    options.helpTopic = QStringLiteral("Canvas Size");
    // The window is shown before the dialog opens over it, so the dialog has a visible parent with
    // a settled size.
    window.show();
    FernoDialog::open(&window, options, body, scheduler);
    ToastCenter center(&scheduler);
    // The view is a child of the window but lives on the stack. Declared after both the window and
    // the centre, it is destroyed before them, so the window does not delete it again.
    ToastView toast(center, scheduler, &window);
    // Posted once the view exists, so the view is there to take the message up.
    center.showMessage("Imported 3 fonts");
    keepUp();
}

TEST(KitGallery, DISABLED_SaveCheckPrompt)
{
    test::qtApp();
    QtScheduler scheduler;
    QWidget window;
    window.resize(900, 640);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new SharedCheckerboardView(16));
    window.show();
    // Belongs to the window, which deletes it at the end of the test if it is still there.
    auto* prompt = new SaveCheckDialog(&window, QStringLiteral("Hero"), scheduler);
    prompt->present();
    keepUp();
}

TEST(KitGallery, DISABLED_MenusAndControls)
{
    test::qtApp();
    QtScheduler scheduler;
    // Owned state outlives the window whose widgets observe it.
    InlineModalManager alerts;
    // The popover reads and writes this flag through the two functions it is given below, so it
    // has to live longer than the window.
    bool popoverShown = false;
    QWidget window;
    window.resize(900, 640);
    window.move(0, 0);
    auto* column = new QVBoxLayout(&window);
    auto* tabs = new QHBoxLayout;
    tabs->addWidget(new BrowserTab(QStringLiteral("Patterns"), true));
    tabs->addWidget(new BrowserTab(QStringLiteral("Favorites"), false));
    tabs->addStretch(1);
    column->addLayout(tabs);
    column->addWidget(new BrowserSearchField(QStringLiteral("Search patterns..."), true));
    auto* dithers = new QHBoxLayout;
    // Goes from sparse to dense; the middle value, 8, is the even checkerboard.
    for (int density : {2, 4, 8, 12, 15}) {
        auto* view = new DitherPatternView(density);
        view->setFixedSize(32, 32);
        dithers->addWidget(view);
    }
    dithers->addStretch(1);
    column->addLayout(dithers);
    // Index 1 is Multiply, so the control starts on its second option.
    auto* dropdown = new StyledDropdown({QStringLiteral("Normal"), QStringLiteral("Multiply"), QStringLiteral("Screen"),
                                            QStringLiteral("Overlay")},
        1, scheduler, QStringLiteral("Multiply"));
    column->addWidget(dropdown, 0, Qt::AlignLeft);
    column->addWidget(new SegmentedToggle({QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("Video")}, 1));
    column->addWidget(SegmentedToggle::binary(QStringLiteral("Directional"), QStringLiteral("Diffuse"), false));
    column->addWidget(new InlineAlertCard(alerts, InlineAlertCard::Kind::confirmation));
    // Requested after the card has been made, so the card is seen reacting to the manager.
    // Accepting runs an empty action.
    alerts.requestConfirmation("Replace the palette with 16 colours?", [] {});
    auto* footer = new QHBoxLayout;
    footer->addWidget(new BrowserFooterButton(QStringLiteral("plus"), QStringLiteral("New pattern")));
    auto* swatchButton = new QLabel(QStringLiteral("Colour options"));
    footer->addWidget(swatchButton);
    footer->addStretch(1);
    // The popover keeps no shown state of its own here: the first function says whether it should
    // be up, and the second takes its changes back into the flag. The last argument builds the
    // content on demand instead of receiving a finished widget.
    auto* popover = new PersistentPopover(swatchButton, scheduler,
        {[&] { return popoverShown; }, [&](bool on) { popoverShown = on; }}, PopoverEdge::trailing,
        PopoverAttachmentStrategy::window, [] {
            // Returned without a parent; the popover that called the builder takes it from there.
            auto* options = new QWidget;
            auto* list = new QVBoxLayout(options);
            list->addWidget(new QLabel(QStringLiteral("Hue shift")));
            list->addWidget(SegmentedToggle::binary(QStringLiteral("Linear"), QStringLiteral("Smooth"), true));
            return options;
        });
    column->addLayout(footer);
    auto* target = new QLabel(QStringLiteral("right-click area"));
    target->setMinimumHeight(200);
    column->addWidget(target, 1);
    // The rows are made by this builder when the menu opens, not when it is installed. It captures
    // nothing, so it depends on no local of the test.
    DropdownPresenter* contextPresenter = installStyledContextMenu(target, scheduler, [](StyledMenuFrame& frame) {
        frame.addRow(new StyledMenuLabel(QStringLiteral("Layer")));
        frame.addRow(new StyledMenuItem(QStringLiteral("Duplicate Layer"), [] {}));
        frame.addRow(new StyledMenuItem(QStringLiteral("Merge Down"), [] {}, {.isChecked = true}));
        frame.addRow(new StyledMenuDivider);
        // The current colour equals the third swatch, so that one is drawn as marked. The first
        // entry is the choice of no colour, and the empty callback means that picking has no
        // effect outside the menu.
        frame.addRow(new StyledMenuColorRow({std::nullopt, TagColor {0.9, 0.3, 0.3}, TagColor {0.3, 0.7, 0.4},
                                                TagColor {0.3, 0.5, 0.9}},
            TagColor {0.3, 0.7, 0.4}, {}));
        frame.addRow(new StyledMenuItem(QStringLiteral("Delete Layer"), [] {}, {.isDestructive = true}));
    });
    window.show();
    // The dropdown opens nothing until its position has been reported, and that happens while
    // events run. Without this wait the click sent below could come too early.
    keepUpFor(400);
    // FERNO_GALLERY_OPEN=context shows the context menu instead of the
    // dropdown (one closes the other); =popover opens a persistent popover.
    const char* open = std::getenv("FERNO_GALLERY_OPEN");
    // A value other than the two named here, or no value at all, falls through to the dropdown.
    if (open && std::string(open) == "context") {
        // The point is in the label's own coordinates, not the window's; the menu opens at that
        // place on the screen.
        test::sendMouse(target, QEvent::MouseButtonPress, {500, 60}, Qt::RightButton);
    } else if (open && std::string(open) == "popover") {
        // A persistent popover stays up through a press elsewhere.
        popoverShown = true;
        // Setting the flag tells nobody by itself, so update() is what makes the popover read it
        // and open.
        popover->update();
        // Gives the popover time to come up, so that the press after it really meets an open one.
        keepUpFor(300);
        test::sendMouse(target, QEvent::MouseButtonPress, {500, 60});
    } else {
        // Both halves of a click are sent, since the dropdown is opened by a whole click and not
        // by the press alone.
        test::sendMouse(dropdown, QEvent::MouseButtonPress, {5, 5});
        test::sendMouse(dropdown, QEvent::MouseButtonRelease, {5, 5});
    }
    (void)contextPresenter;
    keepUp();
}

// The picker surfaces on one colour: the RYB wheel with triadic guides and
// its brightness bar, a tint/shade square with its strip and the alpha bar.
TEST(KitGallery, DISABLED_ColorPickerSurfaces)
{
    test::qtApp();
    // Hue is held as a fraction of the circle, so 0.58 means 0.58 * 360 = 208.8 degrees. The last
    // three numbers are red, green and blue as byte values.
    ColorChannels channels {0.58, 0.7, 0.9, 69, 149, 229};
    double alpha = 200;
    // Derives red, green and blue from hue, saturation and brightness. The setter calls it after
    // each change, because a view may alter only the latter three and the alpha bar reads the
    // former.
    auto resync = [&] {
        const RGBBytes rgb = hsbToRGB(channels.hue * 360, channels.saturation, channels.brightness);
        channels.red = rgb.r, channels.green = rgb.g, channels.blue = rgb.b;
    };
    QWidget window;
    window.setWindowTitle(QStringLiteral("Picker surfaces"));
    window.resize(620, 360);
    auto* row = new QHBoxLayout(&window);
    // Captured by reference and still empty here. The setters walk it when they are called, so it
    // may be filled after the views exist.
    std::vector<QWidget*> views;
    ChannelBinding binding {[&] { return channels; },
        [&](const ColorChannels& c) {
            channels = c;
            resync();
            // The surfaces share one colour, so a change made in one has to repaint the others
            // too; nothing else tells them about it.
            for (QWidget* v : views) v->update();
        }};
    auto* wheel = new ColorWheelView(binding, ColorWheelKind::ryb, ColorHarmony::triadic);
    wheel->setFixedSize(220, 220);
    auto* bar = new WheelBrightnessBar(binding);
    bar->setFixedSize(14, 220);
    auto* square = new ColorSquare2D(binding, ColorPickerMode::tintShade);
    square->setFixedSize(220, 220);
    auto* strip = new ColorSlider1D(binding, ColorPickerMode::tintShade);
    strip->setFixedSize(14, 220);
    // Alpha is kept apart from the channels, with its own getter and setter. The third function
    // gives the bar the colour to draw, cutting each channel to a whole byte value.
    auto* alphaBar = new AlphaBar([&] { return alpha; },
        [&](double a) {
            alpha = a;
            for (QWidget* v : views) v->update();
        },
        [&] { return RGBBytes {std::uint8_t(channels.red), std::uint8_t(channels.green), std::uint8_t(channels.blue)}; });
    alphaBar->setFixedSize(240, 14);
    // Must come before events run; until it is filled, a setter would store the new value and
    // repaint nothing.
    views = {wheel, bar, square, strip, alphaBar};
    auto* left = new QVBoxLayout;
    auto* wheels = new QHBoxLayout;
    wheels->addWidget(wheel);
    wheels->addWidget(bar);
    left->addLayout(wheels);
    left->addWidget(alphaBar);
    row->addLayout(left);
    row->addWidget(square);
    row->addWidget(strip);
    window.show();
    keepUp();
}

// The compact colour picker on a tool hub's foreground colour, in the
// picker type the preferences hold (right click to change it).
TEST(KitGallery, DISABLED_CompactColorPicker)
{
    test::qtApp();
    QtScheduler scheduler;
    // Provides the settings, queue and history that the tool manager keeps pointers to, so it is
    // declared first and destroyed after the manager.
    ferno::testing::ToolHarness harness;
    ToolManager tools(ToolManager::Services {&harness.settings(), &harness.mainQueue(), {}});
    tools.historyManager = &harness.history();
    // Set before the picker is built, so the picker starts on this colour.
    tools.setForegroundColor({40, 120, 220, 255});
    PaletteManager palettes;
    // Declared after the scheduler, tools and palettes, so the window and the picker in it are
    // destroyed before the objects the picker refers to.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Compact colour picker"));
    window.resize(360, 480);
    auto* column = new QVBoxLayout(&window);
    // The picker holds no colour of its own in this binding: it reads and writes the tool
    // manager's foreground colour. The third member is the manager's change notice, through which
    // a change made elsewhere can reach the picker.
    auto* picker = new CompactColorPicker(scheduler,
        PickerColorBinding {[&] { return tools.foregroundColor(); }, [&](PixelColor c) { tools.setForegroundColor(c); },
            &tools.foregroundColorChanged()},
        palettes, {.toolManager = &tools, .sidebarWidth = 300});
    column->addWidget(picker);
    column->addStretch();
    window.show();
    keepUp();
}
