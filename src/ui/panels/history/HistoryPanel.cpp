/*
 * Lists the undo steps of the focused document, with a note, position and memory texts and three
 * buttons below. The panel follows the focus holder: for each new session it makes a
 * HistoryPanelModel, hands the painted list a plain pointer to it and refreshes whenever the model
 * reports a change. Clicks go the other way, from a row or button into the model. The model must
 * be taken from the list and its signals disconnected before it is destroyed, an order that both
 * follow() and the destructor keep.
 */
#include "ui/panels/history/HistoryPanel.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "history/HistoryManager.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/PanelIconButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace ferno {

namespace {

// The listed rows, painted: a click takes the row under the pointer.
class HistoryRows : public QWidget {
public:
    explicit HistoryRows(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("historyRows"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The pointer is borrowed. Passing null empties the list, and this has to happen before the
    // model it points to is destroyed.
    void setModel(HistoryPanelModel* model)
    {
        model_ = model;
        reload();
    }
    void reload()
    {
        rows_ = model_ ? model_->rows() : std::vector<HistoryPanelModel::Row> {};
        // The fixed height is what gives the scroll area its range; no rows means a height of 0.
        setFixedHeight(int(rows_.size()) * HistoryPanel::rowHeight);
        update();
    }
    const std::vector<HistoryPanelModel::Row>& rows() const { return rows_; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const AppTheme theme = ThemeService::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont nameFont = QApplication::font();
        // Only the rows touching the exposed rectangle are painted. Were rows 20 high, a rectangle
        // from y 45 to 70 would give rows 2 to 3. For an empty list last is -1, so the loop does
        // not run.
        const int first = std::max(0, event->rect().top() / HistoryPanel::rowHeight);
        const int last = std::min(int(rows_.size()) - 1, event->rect().bottom() / HistoryPanel::rowHeight);
        for (int i = first; i <= last; ++i) {
            const HistoryPanelModel::Row& row = rows_[std::size_t(i)];
            const QRectF box(0, i * HistoryPanel::rowHeight, width(), HistoryPanel::rowHeight);
            // The opacity stays set on the painter, so each row sets it anew; it fades the row's
            // highlight, icons and name together.
            p.setOpacity(row.isFuture ? 0.4 : 1);
            if (row.isCurrent) p.fillRect(box, kitColor(this, theme.accent, 0.15));
            const bool load = row.kind == HistoryPanelModel::Row::Kind::loadOlder;
            const QColor iconColor = kitColor(this, theme.secondaryText, row.isSpilled ? 0.5 : 1);
            paintTintedIcon(p, row.icon, QRectF(box.left() + 8, box.center().y() - 6, 12, 12), iconColor);
            p.setFont(nameFont);
            p.setPen(kitColor(this, load ? theme.secondaryText : theme.primaryText));
            // The name starts at 8 + 14 + 6 = 28, the same 28 that nameWidth() takes off; the two
            // must be changed together.
            const QRectF text(box.left() + 8 + 14 + 6, box.top(), nameWidth(), box.height());
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                p.fontMetrics().elidedText(QString::fromStdString(row.name), Qt::ElideRight, int(text.width())));
            if (row.isSpilled)
                paintTintedIcon(p, "externaldrive", QRectF(box.right() - 8 - 8, box.center().y() - 4, 8, 8),
                    kitColor(this, theme.secondaryText, 0.4));
        }
    }
    bool event(QEvent* event) override
    {
        // A name shortened with "…" shows whole as the row's tooltip.
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int i = help->pos().y() / HistoryPanel::rowHeight;
            const QString name
                = i >= 0 && i < int(rows_.size()) ? QString::fromStdString(rows_[std::size_t(i)].name) : QString();
            // Uses the same font and width as the painting, so the tooltip appears just for the
            // names that were shortened. Elsewhere a tooltip left from another row is hidden.
            if (!name.isEmpty() && QFontMetrics(QApplication::font()).horizontalAdvance(name) > nameWidth())
                QToolTip::showText(help->globalPos(), name, this,
                    QRect(0, i * HistoryPanel::rowHeight, width(), HistoryPanel::rowHeight));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !model_) return;
        const int i = int(event->position().y()) / HistoryPanel::rowHeight;
        // A release can land outside the rows, for instance when the pointer was dragged off the
        // list with the button down.
        if (i < 0 || i >= int(rows_.size())) return;
        // The model may rebuild the rows while it acts.
        const HistoryPanelModel::Row row = rows_[std::size_t(i)];
        model_->activate(row);
    }

private:
    // The room a row leaves its name: after the icon, before the spill mark.
    int nameWidth() const { return std::max(0, width() - 28 - 8 - 16); }

    // Owned by HistoryPanel.
    HistoryPanelModel* model_ = nullptr;
    // A copy taken by reload(), so painting, tooltips and clicks agree on the same rows until the
    // next reload.
    std::vector<HistoryPanelModel::Row> rows_;
};

// The list's scroll view keeps every wheel turn over it, also at either end
// or when the rows fit, so the sidebar around the panel never scrolls instead.
class HistoryScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // The base class scrolls first and may leave the event ignored; accepting it afterwards is
        // what stops Qt from passing it to the parent.
        QScrollArea::wheelEvent(event);
        event->accept();
    }
};

// A note wrapped to the panel's width that always gets the height of all
// its lines there: the list above it gives way instead of the note being
// squeezed, which would cut its first and last lines.
class WrappedNote : public QLabel {
public:
    explicit WrappedNote(QWidget* parent)
        : QLabel(parent)
    {
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    void showText(const QString& text)
    {
        setText(text);
        // A new text can need another number of lines at the same width, where no resize event
        // would come.
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        fitHeight();
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::FontChange) fitHeight();
    }

private:
    void fitHeight()
    {
        // Before the first layout there may be no width to wrap to; the resize event that brings
        // one fits the height then.
        if (width() <= 0) return;
        const int needed = heightForWidth(width());
        // The minimum height makes the layout yield the room. It is set only when it differs, as
        // setting it causes another layout and with it perhaps another resize event.
        if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
    }
};

} // namespace

HistoryPanel::HistoryPanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
{
    setObjectName(QStringLiteral("historyPanel"));
    // Runs a modal box and returns once it is answered. Only the Clear History button counts as
    // consent; Cancel or closing the box gives false.
    confirmClear = [this](const QString& question) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Clear History"), question, QMessageBox::NoButton, this);
        QPushButton* clear = box.addButton(QStringLiteral("Clear History"), QMessageBox::DestructiveRole);
        box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == clear;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_ = new HistoryScroll(this);
    scroll_->setObjectName(QStringLiteral("historyScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The rows are the scrolled widget itself, at their own height and the
    // viewport's width, so the scroll range follows a new row at once.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new HistoryRows(scroll_);
    // The scroll area takes ownership of the list, so list_ is only a pointer to look at.
    scroll_->setWidget(list_);
    // The viewport fills itself with its palette's Window colour, which the callback below takes
    // from the theme.
    scroll_->viewport()->setAutoFillBackground(true);
    ThemeService::follow(scroll_, [this] {
        QPalette pal = scroll_->viewport()->palette();
        pal.setColor(QPalette::Window, kitColor(scroll_, ThemeService::instance().theme().panelBackground));
        scroll_->viewport()->setPalette(pal);
    });
    // The list may give way down to one row, so a short panel still has
    // room for the whole note under it.
    scroll_->setMinimumHeight(rowHeight);
    column->addWidget(scroll_, 1);
    column->addWidget(kitSeparatorLine(this));

    // Which steps a reopened file will not bring back.
    notKept_ = new WrappedNote(this);
    notKept_->setObjectName(QStringLiteral("historyNotKept"));
    notKept_->setContentsMargins(8, 4, 8, 2);
    ThemeService::follow(notKept_, [this] {
        const AppTheme theme = ThemeService::instance().theme();
        QPalette pal = notKept_->palette();
        pal.setColor(QPalette::WindowText, kitColor(notKept_, theme.secondaryText));
        notKept_->setPalette(pal);
        notKept_->setFont(kitFont(theme.captionFont));
    });
    notKept_->hide();
    column->addWidget(notKept_);

    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    // A narrow panel wraps the position ("50 / 50 · 6 dropped" is wider than
    // the narrowest panel leaves it) and shortens the memory text with "…",
    // the whole text as its tooltip.
    position_ = new QLabel(footer);
    position_->setObjectName(QStringLiteral("historyPosition"));
    position_->setWordWrap(true);
    position_->setTextFormat(Qt::PlainText);
    memory_ = new ElidedLabel(footer);
    memory_->setObjectName(QStringLiteral("historyMemory"));
    ThemeService::follow(footer, [this] {
        const AppTheme theme = ThemeService::instance().theme();
        QPalette pal = position_->palette();
        pal.setColor(QPalette::WindowText, kitColor(position_, theme.secondaryText));
        position_->setPalette(pal);
        position_->setFont(kitFont(theme.valueFont));
        pal.setColor(QPalette::WindowText, kitColor(memory_, theme.secondaryText, 0.7));
        memory_->setPalette(pal);
        memory_->setFont(kitFont(theme.captionFont));
    });
    row->addWidget(position_);
    row->addWidget(memory_);
    row->addStretch(1);
    auto* record = new PanelIconButton("record.circle", QString(), footer);
    auto* exporting = new PanelIconButton("square.and.arrow.up", QString(), footer);
    auto* clear = new PanelIconButton("trash", QStringLiteral("Clear History"), footer);
    record->setObjectName(QStringLiteral("timelapseRecord"));
    exporting->setObjectName(QStringLiteral("timelapseExport"));
    clear->setObjectName(QStringLiteral("clearHistory"));
    record_ = record;
    export_ = exporting;
    clear_ = clear;
    row->addWidget(record_);
    row->addWidget(export_);
    row->addWidget(clear_);
    column->addWidget(footer);

    connect(record_, &QAbstractButton::clicked, this, [this] {
        if (model_) model_->toggleRecording();
    });
    connect(export_, &QAbstractButton::clicked, this, [this] {
        if (model_) model_->exportTimelapse();
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // The enabled state is asked of the model again at the click, since the button shows only
        // what the last refresh found.
        if (!model_ || !session_ || !model_->clearButton().enabled) return;
        const std::string question = HistoryPanelModel::clearQuestion(session_->document().displayName());
        if (confirmClear && !confirmClear(QString::fromStdString(question))) return;
        if (model_) model_->clear();
    });

    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // The signal reports only later changes, so the session focused right now is taken up here.
    follow(focus_.state());
}

HistoryPanel::~HistoryPanel()
{
    // The child widgets are destroyed by the QWidget base after this class's members, so the list
    // would outlive the model; it has to let go of its pointer here.
    watches_.clear();
    static_cast<HistoryRows*>(list_)->setModel(nullptr);
}

void HistoryPanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // A signal for the session already followed keeps the present model with its state instead of
    // building a new one.
    if (session == session_ && (model_ || !session)) return;
    // The order matters: first the connections to the model's signals, then the list's pointer,
    // then the model itself, and only then the old session, whose history the model was built on.
    watches_.clear();
    static_cast<HistoryRows*>(list_)->setModel(nullptr);
    model_.reset();
    session_ = session;
    if (session_) {
        HistoryPanelModel::Services services;
        services.settings = session_->services().settings;
        services.recorder = &session_->timelapse();
        services.notifications = &session_->notifications();
        // Everything the model needs comes from this one session, so a change of focus replaces
        // the model instead of altering it.
        services.documentID = session_->document().id();
        model_ = std::make_unique<HistoryPanelModel>(session_->history(), std::move(services));
        watches_.emplace_back(model_->changed, model_->changed.connect([this] { refresh(); }));
        watches_.emplace_back(
            model_->currentStepMoved, model_->currentStepMoved.connect([this] { centreCurrentRow(); }));
    }
    static_cast<HistoryRows*>(list_)->setModel(model_.get());
    refresh();
}

void HistoryPanel::refresh()
{
    // Runs on every change of the model, and also without one: the list is then empty, the texts
    // are cleared and the buttons get default states.
    static_cast<HistoryRows*>(list_)->reload();
    const bool have = model_ != nullptr;
    position_->setText(have ? QString::fromStdString(model_->positionText()) : QString());
    const auto memory = have ? model_->memoryText() : std::nullopt;
    // No value hides the label, rather than leaving an empty one in the footer row.
    memory_->setVisible(memory.has_value());
    memory_->setFullText(memory ? QString::fromStdString(*memory) : QString());
    const auto notKept = have ? model_->notKeptText() : std::nullopt;
    notKept_->setVisible(notKept.has_value());
    static_cast<WrappedNote*>(notKept_)->showText(notKept ? QString::fromStdString(*notKept) : QString());
    const auto apply = [](QAbstractButton* button, const HistoryPanelModel::Button& b) {
        // The cast relies on these three buttons having been created as PanelIconButton in the
        // constructor.
        auto* icon = static_cast<PanelIconButton*>(button);
        button->setVisible(b.shown);
        button->setEnabled(b.enabled);
        // An empty icon name leaves the one set before in place.
        if (!b.icon.empty()) icon->setIcon(b.icon);
        icon->setTint(b.recording ? &AppTheme::danger : &AppTheme::secondaryText);
        button->setToolTip(QString::fromStdString(b.tooltip));
    };
    apply(record_, have ? model_->recordButton() : HistoryPanelModel::Button {});
    apply(export_, have ? model_->exportButton() : HistoryPanelModel::Button {});
    HistoryPanelModel::Button clear = have ? model_->clearButton() : HistoryPanelModel::Button {};
    // The model decides only whether clearing is possible. The button itself is shown even without
    // a document, with a fixed icon and tooltip, and is then disabled whatever a default Button
    // says.
    clear.shown = true;
    clear.enabled = clear.enabled && have;
    clear.icon = "trash";
    clear.tooltip = "Clear History";
    apply(clear_, clear);
}

void HistoryPanel::centreCurrentRow()
{
    if (!model_) return;
    // Only a list taller than its viewport scrolls.
    const int viewport = scroll_->viewport()->height();
    // A list up to one point taller than the viewport counts as fitting. In a viewport of 300, a
    // list of 301 stays put and one of 302 scrolls.
    if (!(viewport + 1 < list_->height())) return;
    const auto row = model_->currentRow();
    if (!row) return;
    const int centre = int(*row) * rowHeight + rowHeight / 2;
    // Were rows 24 high, row 10 would have its centre at 252, and a viewport of 200 would scroll
    // to 152. Row 0 gives 12 - 100 = -88, which the scroll bar clamps to its minimum, so the first
    // and last rows stay at the edges.
    scroll_->verticalScrollBar()->setValue(centre - viewport / 2);
}

QLabel* HistoryPanel::positionLabel() const { return position_; }

} // namespace ferno
