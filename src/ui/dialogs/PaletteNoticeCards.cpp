/*
 * Builds the bodies of the three palette cards and the two notices, and registers a builder for
 * each with the card host. A body is a column of captions and fields created from the dialog
 * state; the text fields and the format toggle write each edit straight back to that state, so the
 * confirm action reads its input from there and not from the widgets. The builders hold the
 * session weakly and pass it on through sessionCard, together with the card's id, its confirm
 * action and its body function. The export card and the notices then adjust the returned options
 * before handing the content to the host.
 */
#include "ui/dialogs/PaletteNoticeCards.h"

#include "kit/DialogCardSize.h"

#include "commands/OperationCards.h"
#include "commands/PaletteCards.h"
#include "documents/DialogState.h"
#include "editor/CardFrames.h"
#include "editor/EditorSession.h"
#include "shell/PaletteLibrary.h"
#include "ui/dialogs/CardForms.h"
#include "ui/dialogs/SessionCard.h"
#include "ui/kit/DialogSection.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SegmentedToggle.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace ferno {

namespace {

// Seeds the edit from the field once, then writes one way, from edit to field. The textEdited
// signal fires for typing but not for setText, so filling the edit from code leaves the field
// alone. The lambda keeps a reference to the field, so the dialog state must outlive the widget.
QLineEdit* textField(const QString& placeholder, DialogState::Field<std::string>& field, QString objectName)
{
    auto* edit = new QLineEdit(toQString(field()));
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    QObject::connect(
        edit, &QLineEdit::textEdited, edit, [&field](const QString& text) { field.set(text.toStdString()); });
    // Return only ends the edit; it never confirms the card.
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [] {});
    return edit;
}

QWidget* newPaletteBody(EditorSession&, DialogState& d, CardHost& host)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(6, &column);
    column->addWidget(captionLabel(QStringLiteral("Name")));
    column->addWidget(textField(QStringLiteral("Palette name"), d.newPaletteName, QStringLiteral("paletteName")));
    // The body shows no error of its own for an unusable name; the name's change signal is passed
    // on with the card id so the confirm rule can be tied to each edit.
    followConfirmRule(body, host, DialogCard::newPalette, d.newPaletteName.changed);
    return body;
}

QWidget* unlockPaletteBody(EditorSession& session, DialogState&)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(8, &column);
    column->addWidget(captionLabel(QStringLiteral("Unlocking this palette will create a custom copy you can edit.")));
    // Without an active palette there is no name to quote, so the second sentence is left out and
    // the card still opens.
    if (const auto active = session.palettes().activePalette())
        column->addWidget(captionLabel(QStringLiteral("The original \u201c") + toQString(active->name)
            + QStringLiteral("\u201d stays untouched.")));
    return body;
}

QWidget* tabletBody(EditorSession&, DialogState&)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(10, &column);
    auto* lead
        = captionLabel(QStringLiteral("Ferno's drawing canvas works fully with your pen \u2014 pressure, tilt, and "
                                      "right-click are all supported."),
            false);
    // One size above the caption font, so the good news reads before the limits listed under it.
    lead->setFont(kitSystemFont(kitTheme().captionFont.size + 1));
    column->addWidget(lead);
    column->addWidget(captionLabel(QStringLiteral(
        "The controls outside the canvas (sliders, dropdowns, custom buttons, the timeline) are built on a toolkit "
        "that reads pen input as tablet events it does not answer, so they may not respond to the pen.")));
    column->addWidget(formDivider());
    auto* heading = captionLabel(QStringLiteral("Workaround"));
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    column->addWidget(heading);
    column->addWidget(
        captionLabel(QStringLiteral("In your tablet driver (Wacom Center, etc.), set the pen tip to "
                                    "\u201cMouse Mode\u201d for Ferno. You'll lose pressure sensitivity but "
                                    "every UI control will work."),
            false));
    column->addWidget(captionLabel(
        QStringLiteral("Alternatively, switch to mouse for UI interactions and back to pen for drawing.")));
    return body;
}

QWidget* textLayerBody(EditorSession&, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(6, &column);
    column->addWidget(
        captionLabel(QStringLiteral("This tool isn't compatible with text layers. Convert to normal layer?")));
    // The tool name is optional: when the state holds an empty one, the question stands alone
    // instead of being followed by a bare "Tool: ".
    if (!d.textLayerBlockedToolName().empty()) {
        auto* tool = captionLabel(QStringLiteral("Tool: ") + toQString(d.textLayerBlockedToolName()));
        tool->setObjectName(QStringLiteral("blockedTool"));
        tool->setFont(kitSystemFont(kitTheme().captionFont.size - 1));
        column->addWidget(tool);
    }
    return body;
}

// The palette the export writes: the session's active palette.
void exportActivePalette(EditorSession& session)
{
    DialogState& d = session.dialogs();
    // Looked up again at confirm time rather than carried over from the body, so the palette
    // written is the one active when Export is pressed. With none active, the && below stops
    // before any file is touched and the card stays open.
    const auto palette = session.palettes().activePalette();
    // Once the file is written the card's work is done; a save panel that
    // was cancelled (or a write that failed) leaves it open to try again.
    if (palette && exportPaletteToFile(session, *palette, d.exportPaletteName(), d.exportPaletteFormat()))
        dismissCard(DialogCard::exportPalette, d);
}

// The palette's name, the file name, the format and a line of help.
QWidget* exportPaletteBody(EditorSession& session, DialogState& d)
{
    QVBoxLayout* column = nullptr;
    QWidget* body = formColumn(12, &column);
    body->setObjectName(QStringLiteral("paletteExportDialog"));
    const auto palette = session.palettes().activePalette();
    // An early way out with a single caption. The builder disables Export by the same test, so
    // this body has no name field or format toggle to offer.
    if (!palette) {
        column->addWidget(captionLabel(QStringLiteral("No palette is active.")));
        return body;
    }
    const AppTheme theme = kitTheme();
    column->addWidget(new DialogSection(QStringLiteral("Palette")));
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("exportPaletteHeading"));
    // Palette names are user text; plain format keeps characters such as < and & from being read
    // as markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(kitFont(theme.valueFont));
    name->setMinimumWidth(0);
    // An ignored width hint, with the zero minimum above, stops a long name from pushing the card
    // wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // One line: a long name is cut with an ellipsis.
    const QString full = toQString(palette->name);
    // Measured with the label's own font, so setFont has to come first. The 380 pixel limit stays
    // below the card's maximum width of 420, and the tooltip carries the uncut name.
    name->setText(QFontMetrics(name->font()).elidedText(full, Qt::ElideRight, 380));
    name->setToolTip(full);
    column->addWidget(name);
    column->addWidget(new DialogSection(QStringLiteral("File")));
    QLineEdit* field = textField(QStringLiteral("Filename"), d.exportPaletteName, QStringLiteral("exportName"));
    field->setFont(kitFont(theme.valueFont));
    // Adds to the Return handling from textField: here the edit also gives up focus.
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] { field->clearFocus(); });
    column->addWidget(field);
    column->addWidget(new DialogSection(QStringLiteral("Format")));
    // Segment 0 is GPL and segment 1 is JSON. The handler below maps the index back the same way,
    // so the order of the labels and both conversions must change together.
    auto* format = new SegmentedToggle(
        {QStringLiteral("GPL"), QStringLiteral("JSON")}, d.exportPaletteFormat() == PaletteExportFormat::json ? 1 : 0);
    format->setObjectName(QStringLiteral("exportFormat"));
    QObject::connect(format, &SegmentedToggle::selectedChanged, format, [&d](int index) {
        d.exportPaletteFormat.set(index == 1 ? PaletteExportFormat::json : PaletteExportFormat::gpl);
    });
    column->addWidget(format);
    auto* help = captionLabel(QStringLiteral("Choose a filename and export format, then pick the save location."));
    help->setWordWrap(true);
    column->addWidget(help);
    return body;
}

} // namespace

void installPaletteAndNoticeCards(CardHost& host, EditorSession& session)
{
    // The host keeps the builders, so a shared pointer in them would keep the session alive. The
    // session must already be owned by a shared_ptr here, or the weak pointer comes out empty.
    const std::weak_ptr<EditorSession> weak = session.weak_from_this();
    // New Palette's body needs the host as well as the session. The guarded pointer turns null if
    // the host is destroyed, and the builder then returns an empty widget.
    QPointer<CardHost> guarded(&host);
    host.setBuilder(DialogCard::newPalette,
        sessionCard(
            weak, DialogCard::newPalette, createNewPalette, [guarded](EditorSession& s, DialogState& d) -> QWidget* {
                return guarded ? newPaletteBody(s, d, *guarded) : new QWidget;
            }));
    host.setBuilder(
        DialogCard::unlockPalette, sessionCard(weak, DialogCard::unlockPalette, unlockPaletteCopy, unlockPaletteBody));
    host.setBuilder(DialogCard::exportPalette, [weak](DialogState& dialogs) {
        // The sessionCard builder is made and run at once, because its result has to be amended
        // before it is returned.
        CardContent content
            = sessionCard(weak, DialogCard::exportPalette, exportActivePalette, exportPaletteBody)(dialogs);
        FernoDialogOptions& o = content.options;
        o.icon = QStringLiteral("paintpalette");
        o.title = QStringLiteral("Export Palette");
        o.confirmLabel = QStringLiteral("Export");
        o.maxWidth = 420;
        o.maxHeight = DialogCardSize::contentHeight;
        o.scrollableBody = true;
        auto session = weak.lock();
        // Worked out when the content is built; a session that is already gone counts as having no
        // palette.
        o.confirmEnabled = session && session->palettes().activePalette().has_value();
        return content;
    });
    host.setBuilder(DialogCard::tabletDetected, [weak](DialogState& dialogs) {
        // The dismissal is passed as the confirm action and set again as the cancel handler, so
        // both buttons end in the same call.
        CardContent content = sessionCard(weak, DialogCard::tabletDetected, dismissTabletNotice, tabletBody)(dialogs);
        // Every way out marks the notice as seen.
        content.options.onCancel = [weak] {
            if (auto s = weak.lock()) dismissTabletNotice(*s);
        };
        return content;
    });
    host.setBuilder(DialogCard::textLayerToolBlocked, [weak](DialogState& dialogs) {
        CardContent content
            = sessionCard(weak, DialogCard::textLayerToolBlocked, convertBlockedTextLayer, textLayerBody)(dialogs);
        // Confirming converts the layer; the secondary choice closes the card and leaves the layer
        // as text.
        content.options.onSecondary = [&dialogs] { dismissCard(DialogCard::textLayerToolBlocked, dialogs); };
        return content;
    });
}

} // namespace ferno
