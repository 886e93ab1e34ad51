#include "ui/dialogs/SpriteSheetImportCard.h"

#include "commands/SpriteSheetImport.h"
#include "editor/EditorSession.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/SegmentedToggle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ferno {

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(kitFont(kitTheme().captionFont));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kitColor(parent, kitTheme().secondaryText));
    label->setPalette(palette);
    return label;
}

// The sheet scaled to fit, with the cells the grid cuts outlined.
class SheetPreview : public QWidget {
public:
    SheetPreview(const DialogState& dialogs, QWidget* parent)
        : QWidget(parent)
        , dialogs_(dialogs)
    {
        const auto& rgba = dialogs.spriteSheetPixels.get();
        const std::int64_t w = dialogs.spriteSheetWidth.get(), h = dialogs.spriteSheetHeight.get();
        if (w > 0 && h > 0 && rgba.size() == std::size_t(w) * std::size_t(h) * 4)
            image_ = QImage(rgba.data(), int(w), int(h), int(w) * 4, QImage::Format_RGBA8888).copy();
        setMinimumSize(320, 320);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (image_.isNull()) return;
        QPainter p(this);
        const double scale = std::min(double(width()) / image_.width(), double(height()) / image_.height());
        const QRectF target(QPointF((width() - image_.width() * scale) / 2, (height() - image_.height() * scale) / 2),
            QSizeF(image_.width() * scale, image_.height() * scale));
        p.drawImage(target, image_);
        const std::int64_t fw = dialogs_.spriteFrameWidth.get(), fh = dialogs_.spriteFrameHeight.get();
        const std::int64_t count = spriteSheetImportFrameCount(dialogs_);
        // Too many cells to see one by one: the outline would only be noise.
        if (count < 1 || count > maxSpriteSheetCells || fw * scale < 2 || fh * scale < 2) return;
        const std::int64_t px = std::max<std::int64_t>(dialogs_.spritePaddingX.get(), 0);
        const std::int64_t py = std::max<std::int64_t>(dialogs_.spritePaddingY.get(), 0);
        const std::int64_t ox = dialogs_.spriteOffsetX.get(), oy = dialogs_.spriteOffsetY.get();
        p.setPen(QPen(QColor(0, 160, 255, 200), 1));
        p.setBrush(Qt::NoBrush);
        for (std::int64_t y = oy; y + fh <= image_.height(); y += fh + py)
            for (std::int64_t x = ox; x + fw <= image_.width(); x += fw + px)
                p.drawRect(QRectF(target.left() + double(x) * scale, target.top() + double(y) * scale,
                    double(fw) * scale, double(fh) * scale));
    }

private:
    const DialogState& dialogs_;
    QImage image_;
};

class SpriteSheetImportView : public QWidget {
public:
    explicit SpriteSheetImportView(DialogState& dialogs)
        : dialogs_(dialogs)
    {
        setObjectName(QStringLiteral("spriteSheetImport"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        preview_ = new SheetPreview(dialogs_, this);
        row->addWidget(preview_, 1);

        auto* side = new QVBoxLayout;
        side->setSpacing(8);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        const int sheetSide = int(maxSpriteSheetSide);
        int line = 0;
        const auto pair = [&](const char* label, const char* a, DialogState::Field<std::int64_t>& first,
                              const char* b, DialogState::Field<std::int64_t>& second, int lower) {
            grid->addWidget(caption(QString::fromUtf8(label), this), line, 0);
            grid->addWidget(field(a, first, lower, sheetSide), line, 1);
            grid->addWidget(field(b, second, lower, sheetSide), line, 2);
            ++line;
        };
        pair("Frame", "W", dialogs_.spriteFrameWidth, "H", dialogs_.spriteFrameHeight, 0);
        pair("Padding", "X", dialogs_.spritePaddingX, "Y", dialogs_.spritePaddingY, 0);
        pair("Offset", "X", dialogs_.spriteOffsetX, "Y", dialogs_.spriteOffsetY, 0);
        grid->addWidget(caption(QStringLiteral("Scale"), this), line, 0);
        grid->addWidget(field("", dialogs_.spriteImportSourceScale, 1, 64), line, 1);
        grid->addWidget(caption(QStringLiteral("Detected: ")
                                    + QString::number(dialogs_.spriteDetectedSourceScale.get()) + QStringLiteral("×"),
                            this),
            line, 2);
        side->addLayout(grid);

        cells_ = caption({}, this);
        cells_->setObjectName(QStringLiteral("cellCount"));
        side->addWidget(cells_);

        auto* order = new SegmentedToggle({toQString(std::string(rawValue(SpriteSheetReadOrder::leftToRight))),
                                              toQString(std::string(rawValue(SpriteSheetReadOrder::topToBottom)))},
            dialogs_.spriteReadOrder.get() == SpriteSheetReadOrder::topToBottom ? 1 : 0, this);
        connect(order, &SegmentedToggle::selectedChanged, this, [this](int i) {
            dialogs_.spriteReadOrder.set(i == 1 ? SpriteSheetReadOrder::topToBottom : SpriteSheetReadOrder::leftToRight);
        });
        side->addWidget(order);

        auto* mode = new SegmentedToggle({QStringLiteral("Animation"), QStringLiteral("Tileset"), QStringLiteral("Layers")},
            int(dialogs_.spriteImportMode.get()), this);
        mode->setObjectName(QStringLiteral("importMode"));
        connect(mode, &SegmentedToggle::selectedChanged, this,
            [this](int i) { dialogs_.spriteImportMode.set(SpriteSheetImportMode(std::clamp(i, 0, 2))); });
        side->addWidget(mode);

        side->addWidget(check("Skip Empty Cells", dialogs_.spriteSkipEmpty));
        side->addWidget(check("Remove Background", dialogs_.spriteRemoveBackground));
        auto* tolerance = new QHBoxLayout;
        tolerance->addWidget(caption(QStringLiteral("Tolerance"), this));
        tolerance->addStretch(1);
        tolerance->addWidget(field("", dialogs_.spriteBackgroundTolerance, 0, 255));
        side->addLayout(tolerance);
        side->addStretch(1);
        row->addLayout(side);

        for (auto* f : {&dialogs_.spriteFrameWidth, &dialogs_.spriteFrameHeight, &dialogs_.spritePaddingX,
                 &dialogs_.spritePaddingY, &dialogs_.spriteOffsetX, &dialogs_.spriteOffsetY})
            watches_.emplace_back(f->changed, f->changed.connect([this] { refresh(); }));
        refresh();
    }

    std::function<void(bool)> onConfirmEnabled;

private:
    ScrubField* field(const char* label, DialogState::Field<std::int64_t>& bound, int lower, int upper)
    {
        auto* f = new ScrubField(QString::fromUtf8(label), int(std::clamp<std::int64_t>(bound.get(), lower, upper)),
            lower, upper, 4, this);
        f->setFixedWidth(64);
        connect(f, &ScrubField::valueChanged, this, [&bound](int v) { bound.set(v); });
        watches_.emplace_back(bound.changed, bound.changed.connect([f, &bound] { f->setValue(int(bound.get())); }));
        return f;
    }
    QCheckBox* check(const char* label, DialogState::Field<bool>& bound)
    {
        auto* box = new QCheckBox(QString::fromUtf8(label), this);
        box->setChecked(bound.get());
        connect(box, &QCheckBox::toggled, this, [&bound](bool on) { bound.set(on); });
        return box;
    }
    void refresh()
    {
        const std::int64_t count = spriteSheetImportFrameCount(dialogs_);
        cells_->setText(QString::number(count) + (count == 1 ? QStringLiteral(" cell") : QStringLiteral(" cells")));
        preview_->update();
        if (onConfirmEnabled) onConfirmEnabled(spriteSheetImportEnabled(dialogs_));
    }

    DialogState& dialogs_;
    SheetPreview* preview_ = nullptr;
    QLabel* cells_ = nullptr;
    std::vector<ScopedConnection> watches_;
};

} // namespace

QWidget* makeSpriteSheetImportBody(DialogState& dialogs, std::function<void(bool)> confirmEnabled)
{
    auto* body = new SpriteSheetImportView(dialogs);
    body->onConfirmEnabled = std::move(confirmEnabled);
    return body;
}

FernoDialogOptions spriteSheetImportDialogOptions(const DialogState& dialogs)
{
    FernoDialogOptions options;
    options.icon = QStringLiteral("square.grid.3x3");
    options.title = QStringLiteral("Import Sprite Sheet");
    options.confirmLabel = QStringLiteral("Import");
    options.confirmEnabled = spriteSheetImportEnabled(dialogs);
    options.maxWidth = 1040;
    options.idealWidth = 1040;
    options.idealHeight = 880;
    options.maxHeight = 880;
    options.scrollableBody = false;
    return options;
}

CardBuilder importSpriteSheetCard(std::weak_ptr<EditorSession> weak, SpriteSheetImportEngine engine)
{
    return [weak, engine](DialogState& dialogs) {
        CardContent content;
        auto* body = static_cast<SpriteSheetImportView*>(makeSpriteSheetImportBody(dialogs, {}));
        body->onConfirmEnabled = [body](bool enabled) {
            for (QWidget* w = body; w; w = w->parentWidget())
                if (auto* dialog = qobject_cast<FernoDialog*>(w)) return dialog->setConfirmEnabled(enabled);
        };
        content.body = body;
        content.options = spriteSheetImportDialogOptions(dialogs);
        content.options.title = QString();
        content.options.onConfirm = [weak, engine] {
            if (auto s = weak.lock()) applySpriteSheetImport(*s, engine);
        };
        return content;
    };
}

} // namespace ferno
