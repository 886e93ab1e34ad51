/*
 * Builds the settings page for undo history as a column of rows tied to AppSettings. Toggles,
 * dropdowns and number fields read and write the settings through getter and setter pairs, and a
 * watcher installed at the end reloads the number fields when a setting changes elsewhere. The
 * undo limit has a field of its own that stores its value only on commit. The clear button deletes
 * saved history through HistoryDiskStore, and the label beside it follows the shared
 * HistoryUsageMeter. Number setters, the meter and the services are captured by reference, so they
 * have to outlive the page.
 */
#include "history/HistoryDiskStore.h"
#include "history/HistoryUsageMeter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/settings/SettingsPageKit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferno {

namespace {

// The page's two action buttons: danger-coloured text on controlFill with
// the bevel.
class PageActionButton : public QPushButton {
public:
    // The size is measured once, from the same 11 point medium font that paintEvent uses, with 8
    // pixels to spare on the left and right and 4 above and below. A later setText would not
    // resize the button, and a font changed in one place only would clip or misplace the text.
    explicit PageActionButton(const QString& text) : QPushButton(text)
    {
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
        setFocusPolicy(Qt::NoFocus);
        const QFontMetrics metrics(kitSystemFont(11, QFont::Medium));
        setFixedSize(metrics.horizontalAdvance(text) + 16, metrics.height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = kitTheme();
        // The half-pixel inset puts the outline on pixel centres: a button 100 wide gets a box
        // from 0.5 to 99.5, so a one-pixel line stays sharp and is not cut off at the widget's
        // edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 4, 4);
        // The base class does not paint here, so this fainter fill is the only sign that the
        // button is pressed.
        painter.fillPath(shape, kitColor(this, theme.controlFill, isDown() ? 0.7 : 1));
        paintBevelStroke(painter, this, box, 4, false);
        painter.setFont(kitSystemFont(11, QFont::Medium));
        painter.setPen(kitColor(this, theme.danger));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The undo limit: digits only, applied when the edit is committed (Return
// or leaving the field), so typing 120 never stores 1 or 12 on the way
// (a step recorded meanwhile would prune the history for good).
QLineEdit* undoLimitField(AppSettings& settings)
{
    // The setter is left empty because storing is wired up by hand below.
    QLineEdit* field = makeLocaleIntField([&settings] { return settings.maxHistoryActions(); }, [](std::int64_t) {}, 50);
    // Drops all editingFinished connections of the field, the ones made by makeLocaleIntField
    // included. It must run before the connect further down, or it would remove that one too.
    field->disconnect(field, &QLineEdit::editingFinished, nullptr, nullptr);
    // QString::number writes plain digits without group separators, 1000 and not 1,000, so the
    // text starts in the form the digit filter works with.
    field->setText(QString::number(settings.maxHistoryActions()));
    // textEdited is sent for the user's edits but not for setText, so the correction below does
    // not call this handler again. The text is set only when it differs, because setText moves the
    // cursor to the end.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
        const QString digits = QString::fromStdString(undoLimitDigits(typed.toStdString()));
        if (digits != typed) field->setText(digits);
    });
    // When undoLimitFromDigits gives no value, as it may for text that is no usable limit, the
    // stored limit stays as it was.
    QObject::connect(field, &QLineEdit::editingFinished, field, [field, &settings] {
        if (const auto limit = undoLimitFromDigits(field->text().toStdString())) settings.setMaxHistoryActions(*limit);
    });
    return field;
}

} // namespace

// The page is returned without a parent, so the caller takes ownership of it and of the widgets
// placed in its layouts.
QWidget* buildHistoryPage(SettingsPageContext& context)
{
    AppSettings& settings = context.settings;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("historySettingsPage"));
    QVBoxLayout* column = settingsPageColumn(
        page, QStringLiteral("History & Warnings"), QStringLiteral("Manage undo memory and suppressible alerts."));
    auto toggle = [&](const char* label, BoolGetter get, BoolSetter set) {
        column->addWidget(settingsSpaced(boundToggle(context, QString::fromUtf8(label), get, set), 4, 4));
    };
    auto header = [column](const char* title) { column->addWidget(new SettingsSectionHeader(QString::fromUtf8(title))); };
    // Filled by numberRow and copied into the settings watcher at the end. A number field built
    // without numberRow is not in the list and gets no reload from there.
    std::vector<QLineEdit*> numberFields;
    // Adds a labelled row with a number field and its unit. The range goes to makeLocaleIntField
    // along with the getter and setter. The text pointers must not be null, since before is
    // dereferenced; an empty one leaves the leading note out. Base Snapshots passes "Every", which
    // reads as "Every", the field, then "entries (0 = never)".
    auto numberRow = [&](const char* label, const char* before, const char* unit, const char* name, int width,
                         NumberFieldRange range, std::function<std::int64_t()> get,
                         std::function<void(std::int64_t)> set) {
        QLineEdit* field = makeLocaleIntField(std::move(get), std::move(set), width, range);
        field->setObjectName(QString::fromLatin1(name));
        numberFields.push_back(field);
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        if (*before) layout->addWidget(smallNote(QString::fromUtf8(before)));
        layout->addWidget(field);
        layout->addWidget(smallNote(QString::fromUtf8(unit)));
        column->addWidget(new SettingsRow(QString::fromUtf8(label), row));
    };

    header("Capacity");
    toggle("Prune old history when limit reached", &AppSettings::historyPruningEnabled,
        &AppSettings::setHistoryPruningEnabled);
    toggle("Show history storage usage in panel", &AppSettings::showHistoryStorageUsageInPanel,
        &AppSettings::setShowHistoryStorageUsageInPanel);
    auto* caption = smallNote(
        QStringLiteral("When off, every action is kept \u2014 required for full-coverage Timelapse export."));
    caption->setWordWrap(true);
    column->addWidget(settingsSpaced(caption, 0, 6));
    QLineEdit* undoLimit = undoLimitField(settings);
    undoLimit->setObjectName(QStringLiteral("undoLimit"));
    column->addWidget(
        new SettingsRow(QStringLiteral("Undo Limit:"), controlRow({undoLimit, smallNote(QStringLiteral("actions"))}, 6)));

    header("Recorded Actions");
    toggle("Pixel changes (drawing)", &AppSettings::historyRecordPixelChanges, &AppSettings::setHistoryRecordPixelChanges);
    toggle("Selections", &AppSettings::historyRecordSelections, &AppSettings::setHistoryRecordSelections);
    toggle("Layer operations", &AppSettings::historyRecordLayerOps, &AppSettings::setHistoryRecordLayerOps);
    toggle("Transform operations", &AppSettings::historyRecordTransforms, &AppSettings::setHistoryRecordTransforms);
    toggle("Color mode changes", &AppSettings::historyRecordColorMode, &AppSettings::setHistoryRecordColorMode);
    toggle("Swatch add / remove", &AppSettings::historyRecordSwatches, &AppSettings::setHistoryRecordSwatches);

    header("Artwork Colors Palette");
    toggle("Auto-remove erased colors from Artwork Colors", &AppSettings::artworkColorsAutoRemove,
        &AppSettings::setArtworkColorsAutoRemove);

    header("Disk-Backed History");
    // Zero has a different sense in each budget, no spilling for RAM but no limit for disk, which
    // is why the unit text spells it out.
    numberRow("RAM Budget:", "", "MB (0 = no spill)", "ramBudget", 60, historyMemoryBudgetRange,
        [&settings] { return settings.historyMemoryBudgetMB(); },
        [&settings](std::int64_t v) { settings.setHistoryMemoryBudgetMB(v); });
    toggle("Persist history across close/reopen", &AppSettings::persistSessionHistory,
        &AppSettings::setPersistSessionHistory);
    numberRow("Disk Budget:", "", "MB (0 = unlimited)", "diskBudget", 60, historyDiskBudgetRange,
        [&settings] { return settings.maxHistoryDiskMB(); },
        [&settings](std::int64_t v) { settings.setMaxHistoryDiskMB(v); });
    column->addWidget(new SettingsRow(QStringLiteral("Budget Scope:"),
        enumDropdown(context, &AppSettings::diskBudgetScope, &AppSettings::setDiskBudgetScope)));
    numberRow("Cleanup After:", "", "days", "cleanupDays", 40, historyCleanupDaysRange,
        [&settings] { return settings.historyCleanupDays(); },
        [&settings](std::int64_t v) { settings.setHistoryCleanupDays(v); });
    numberRow("Base Snapshots:", "Every", "entries (0 = never)", "baseSnapshots", 50, baseSnapshotFrequencyRange,
        [&settings] { return settings.baseSnapshotFrequency(); },
        [&settings](std::int64_t v) { settings.setBaseSnapshotFrequency(v); });
    column->addWidget(new SettingsRow(QStringLiteral("Structural Ops:"),
        enumDropdown(context, &AppSettings::structuralOpGranularity, &AppSettings::setStructuralOpGranularity)));
    column->addWidget(new SettingsRow(QStringLiteral("Timelapse Pacing:"),
        enumDropdown(context, &AppSettings::timelapsePacing, &AppSettings::setTimelapsePacing)));

    auto* clear = new PageActionButton(QStringLiteral("Clear All Saved History"));
    clear->setObjectName(QStringLiteral("clearHistory"));
    auto* usage = smallNote(QString());
    usage->setObjectName(QStringLiteral("historyUsage"));
    HistoryUsageMeter& meter = context.historyUsage;
    // Without a reading from the meter the label is blank rather than showing a made-up zero.
    auto showUsage = [usage, &meter] {
        usage->setText(meter.bytes() ? QString::fromStdString(historyUsageText(*meter.bytes())) : QString());
    };
    showUsage();
    // A child of the label, so it is destroyed together with it. Its destroyed signal then cuts
    // the link to the meter, which outlives the page and would otherwise call showUsage on a
    // deleted label.
    auto* usageWatch = new QObject(usage);
    // The slot below holds this shared pointer, which keeps the connection alive after the
    // function returns.
    auto connection = std::make_shared<ScopedConnection>(meter.changed, meter.changed.connect(showUsage));
    QObject::connect(usageWatch, &QObject::destroyed, [connection] { connection->reset(); });
    // Asked for after connecting, so a new reading reaches the label however soon it arrives.
    // Until then the label shows what the meter already knew.
    meter.refresh();
    const SettingsWindowServices& services = context.services;
    QObject::connect(clear, &QPushButton::clicked, clear, [&services, &meter] {
        if (!services.confirm(QStringLiteral("Clear all saved history?"),
                QStringLiteral("Every saved history file and the spilled history of documents that are not open "
                               "are deleted. Open documents keep their undo steps."),
                QStringLiteral("Clear")))
            return;
        // The spill folders of open documents are passed along so that their undo steps survive,
        // as the question promised. The result lists the paths that could not be deleted.
        const auto failed = HistoryDiskStore::clearSavedHistory(services.openSpillFolders());
        // Runs after a partial failure too, since some files may be gone and the shown usage would
        // be out of date. The notice then names only the first path: with three failures, two go
        // unnamed.
        meter.refresh();
        if (failed.empty())
            services.inform(QStringLiteral("Saved history cleared."), QString());
        else
            services.inform(QStringLiteral("Some saved history could not be deleted."),
                QString::fromStdString(failed.front().string()));
    });
    column->addSpacing(8);
    column->addWidget(controlRow({clear, usage}, 12));

    header("Suppressed Warnings");
    toggle("Skip color mode change warning", &AppSettings::skipColorModeWarning, &AppSettings::setSkipColorModeWarning);
    toggle("Skip unsaved changes warning", &AppSettings::skipUnsavedChangesWarning,
        &AppSettings::setSkipUnsavedChangesWarning);
    auto* reset = new PageActionButton(QStringLiteral("Reset All \"Don't Show Again\""));
    reset->setObjectName(QStringLiteral("resetWarnings"));
    // Turns off the same two settings as the toggles above. A new skip toggle needs its own line
    // here, or "Reset All" would leave it on.
    QObject::connect(reset, &QPushButton::clicked, reset, [&settings] {
        settings.setSkipColorModeWarning(false);
        settings.setSkipUnsavedChangesWarning(false);
    });
    column->addSpacing(12);
    column->addWidget(reset, 0, Qt::AlignLeft);

    // The changed property is ignored and all collected fields reload, which is cheap for four of
    // them. The vector is captured by value because the local one ends with this function.
    followSettings(page, settings, [numberFields](AppSettings::Property) {
        for (QLineEdit* field : numberFields) refreshLocaleIntField(field);
    });
    return page;
}

} // namespace ferno
