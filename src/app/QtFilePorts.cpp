/*
 * Implements the file panel, clipboard and alert interfaces with Qt widgets and QClipboard. Panels
 * and message boxes block in exec() until the user answers, then turn the answer into a path or a
 * bool. Two classes follow the clipboard separately: QtImageClipboard keeps a flag for whether an
 * image is offered, and QtSystemPasteboard keeps a change count. Both hand on an oversized image
 * as its dimensions without pixels, but the first delivers premultiplied pixels and the second
 * straight ones.
 */
#include "app/QtFilePorts.h"

#include "shell/FileTransfers.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace ferno {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

const QString allFiles = QStringLiteral("All files (*)");

// Builds Qt's filter syntax from extensions given without a dot: "gpl" and "png" under the name
// "Palettes" give "Palettes (*.gpl *.GPL *.png *.PNG)".
QString nameFilter(const FilePanelRequest& request)
{
    if (request.extensions.empty()) return allFiles;
    QStringList patterns;
    for (const auto& extension : request.extensions) {
        patterns << QStringLiteral("*.") + text(extension);
        // Extensions in capitals are the same files (PALETTE.GPL).
        patterns << QStringLiteral("*.") + text(extension).toUpper();
    }
    const QString name = request.filterName.empty() ? QStringLiteral("Files") : text(request.filterName);
    return name + QStringLiteral(" (") + patterns.join(' ') + QStringLiteral(")");
}

} // namespace

QStringList QtFilePanel::nameFilters(const FilePanelRequest& request)
{
    QStringList filters {nameFilter(request)};
    // Without extensions nameFilter() has already returned allFiles, and adding it again would
    // list it twice.
    if (request.kind == FilePanelRequest::Kind::open && !request.extensions.empty()) filters << allFiles;
    return filters;
}

// Returns nothing when the user cancels. For a save, the returned name can differ from the one
// picked, because savedFileName() has the last word.
std::optional<std::filesystem::path> QtFilePanel::run(const FilePanelRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    // The message below is put into the dialog's own grid layout, which a native dialog would not
    // show.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::WindowModal);
    if (!request.title.empty()) dialog.setWindowTitle(text(request.title));
    if (!request.folder.empty()) dialog.setDirectory(QString::fromStdString(request.folder.string()));
    switch (request.kind) {
    case FilePanelRequest::Kind::open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(nameFilters(request));
        break;
    case FilePanelRequest::Kind::save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(nameFilter(request));
        // Qt appends this suffix to a typed name that has none; the first extension is the
        // preferred one.
        if (!request.extensions.empty()) dialog.setDefaultSuffix(text(request.extensions.front()));
        dialog.selectFile(text(request.proposedName));
        break;
    case FilePanelRequest::Kind::chooseFolder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (!request.prompt.empty()) dialog.setLabelText(QFileDialog::Accept, text(request.prompt));
    if (!request.message.empty()) {
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* message = new QLabel(text(request.message), &dialog);
            message->setObjectName(QStringLiteral("filePanelMessage"));
            message->setWordWrap(true);
            // Above everything else of the panel.
            const int columns = grid->columnCount();
            // QGridLayout cannot insert a row, so each item is taken out and put back one row
            // lower. The loop runs backwards because takeAt() shifts the indexes after i, and
            // prepend() restores the original order. With three items i goes 2, 1, 0, and an item
            // in row 1 returns in row 2.
            QList<std::tuple<QLayoutItem*, int, int, int, int>> items;
            for (int i = grid->count() - 1; i >= 0; --i) {
                int r, c, rs, cs;
                // The position has to be read before takeAt() removes the item from the grid.
                grid->getItemPosition(i, &r, &c, &rs, &cs);
                items.prepend({grid->takeAt(i), r + 1, c, rs, cs});
            }
            grid->addWidget(message, 0, 0, 1, columns);
            // takeAt() gave up ownership of the items; addItem() hands them back to the layout.
            for (const auto& [item, r, c, rs, cs] : items) grid->addItem(item, r, c, rs, cs);
        } else {
            // Without a grid to extend, the message goes into the title so that it is still seen.
            dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(": ") + text(request.message));
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    std::filesystem::path chosen(dialog.selectedFiles().front().toStdString());
    // A save writes under the format's extension ("b.mp4" under GIF is b.gif).
    if (request.kind == FilePanelRequest::Kind::save && chosen.has_filename())
        chosen.replace_filename(savedFileName(request, chosen.filename().string()));
    return chosen;
}

QtImageClipboard::QtImageClipboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &QtImageClipboard::clipboardChanged);
    // Sets the flag for what is on the clipboard already, since dataChanged reports only later
    // changes. onChange is still empty at this point, which is why clipboardChanged() tests it.
    clipboardChanged();
}

void QtImageClipboard::clipboardChanged()
{
    // The offered formats only: nothing is decoded here.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    hasImage_ = data
        && (data->hasImage() || data->hasFormat(QStringLiteral("image/png")) || data->hasFormat(QStringLiteral("image/tiff")));
    if (onChange) onChange();
}

// Three outcomes: nothing when there is no readable image, a size with empty premultiplied when a
// side is out of range, and otherwise the size with all its pixels.
std::optional<ClipboardBitmap> QtImageClipboard::readImage() const
{
    QImage image = QGuiApplication::clipboard()->image();
    // Our own copies offer PNG bytes only, which the clipboard does not
    // turn into an image inside the program that put them there.
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        image.isNull() && data && data->hasFormat(QStringLiteral("image/png")))
        image = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    if (image.isNull()) return std::nullopt;
    ClipboardBitmap bitmap;
    bitmap.width = image.width();
    bitmap.height = image.height();
    // A size the editor refuses is handed on without its pixels, so that no
    // huge conversion is made for it.
    if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > maxClipboardImageSide
        || bitmap.height > maxClipboardImageSide)
        return bitmap;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (rgba.isNull()) return std::nullopt;
    // Widened before multiplying, so that the byte counts are not computed in int.
    const std::size_t row = static_cast<std::size_t>(bitmap.width) * 4;
    bitmap.premultiplied.resize(row * static_cast<std::size_t>(bitmap.height));
    // Copies row by row, so the result is tightly packed whatever the QImage's line stride: at
    // width 3 a row is 12 bytes, and row 2 starts at byte 24.
    for (int y = 0; y < rgba.height(); ++y) std::memcpy(bitmap.premultiplied.data() + row * y, rgba.constScanLine(y), row);
    return bitmap;
}

void QtImageClipboard::writePng(std::vector<std::uint8_t> png)
{
    auto* data = new QMimeData;
    // QByteArray copies the bytes, so png may go away afterwards; the clipboard takes ownership of
    // data.
    data->setData(QStringLiteral("image/png"),
        QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

// Counts changes made by other programs and by writeText() through the signal; writeImage() counts
// its own.
QtSystemPasteboard::QtSystemPasteboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // Our own write was counted when it was made.
        if (!writing_) ++changeCount_;
    });
}

namespace {

// A view, not a copy: the QByteArray must outlive the span. The callers keep theirs in locals for
// that reason.
std::span<const std::uint8_t> byteSpan(const QByteArray& a)
{
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(a.constData()), std::size_t(a.size()));
}

// Another format Qt reads, drawn premultiplied, then made straight: the
// rectangle `part` picks (clipped; an empty one gives the size alone).
std::optional<RgbaImagePart> qtImagePart(const QMimeData& data, const std::function<PixelRect(int, int)>& part)
{
    if (!data.hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) return std::nullopt;
    RgbaImagePart out;
    out.imageWidth = image.width();
    out.imageHeight = image.height();
    if (out.imageWidth < 1 || out.imageHeight < 1) return out;
    // The bounds are inclusive, so the last column is width - 1. For an image 100 wide, a request
    // from -5 to 120 becomes 0 to 99.
    PixelRect r = part(out.imageWidth, out.imageHeight);
    r.minX = std::max(r.minX, 0);
    r.minY = std::max(r.minY, 0);
    r.maxX = std::min(r.maxX, out.imageWidth - 1);
    r.maxY = std::min(r.maxY, out.imageHeight - 1);
    // Nothing of the request lies inside the image, so the result has the image's size but no
    // pixels.
    if (r.isEmpty()) return out;
    // Cropped before converting, so only the chosen pixels are converted, however large the image
    // is.
    const QImage rgba
        = image.copy(r.minX, r.minY, r.width(), r.height()).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // The clipped corner, which can differ from the one part asked for.
    out.x = r.minX;
    out.y = r.minY;
    out.image = RgbaImage(r.width(), r.height());
    const std::size_t row = std::size_t(r.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y) std::memcpy(out.image.pixel(0, y), rgba.constScanLine(y), row);
    unpremultiplyTruncating(out.image.pixels);
    return out;
}

} // namespace

std::optional<RgbaImage> QtSystemPasteboard::readImage() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return std::nullopt;
    const QByteArray png = data->data(QStringLiteral("image/png"));
    const QByteArray tiff = data->data(QStringLiteral("image/tiff"));
    if (auto image = imageFromPasteboardBytes(byteSpan(png), byteSpan(tiff))) return image;
    // Whole, up to the paste limit; above it only the size, never drawn.
    const std::function<PixelRect(int, int)> whole = [](int width, int height) {
        // A side of exactly maxPasteSide is still drawn. The empty rectangle makes qtImagePart()
        // stop after filling in the size.
        if (width > maxPasteSide || height > maxPasteSide) return PixelRect::empty();
        return PixelRect {0, 0, width - 1, height - 1};
    };
    auto drawn = qtImagePart(*data, whole);
    if (!drawn) return std::nullopt;
    // No pixels were drawn, so the size is returned alone and the caller can tell an oversized
    // image from no image.
    if (drawn->image.width < 1) {
        RgbaImage out;
        out.width = drawn->imageWidth;
        out.height = drawn->imageHeight;
        return out;
    }
    // The image is a member of drawn, so without the move it would be copied.
    return std::move(drawn->image);
}

std::optional<RgbaImagePart> QtSystemPasteboard::readImagePart(
    const std::function<PixelRect(int width, int height)>& part) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return std::nullopt;
    const QByteArray png = data->data(QStringLiteral("image/png"));
    const QByteArray tiff = data->data(QStringLiteral("image/tiff"));
    // A PNG or TIFF our decoders refuse is not handed to Qt's, which would
    // read it whole: their reason stands.
    if (auto cut = imagePartFromPasteboardBytes(byteSpan(png), byteSpan(tiff), part)) return cut;
    // Reached only when the PNG and TIFF bytes gave no result at all.
    return qtImagePart(*data, part);
}

std::optional<std::string> QtSystemPasteboard::readText() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
}

void QtSystemPasteboard::writeText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

bool QtSystemPasteboard::writeImage(std::vector<std::uint8_t> png, std::vector<std::uint8_t> tiff)
{
    // Returns before touching the clipboard, so its contents and the count both stay.
    if (png.empty() && tiff.empty()) return false;
    auto* data = new QMimeData;
    const auto array = [](const std::vector<std::uint8_t>& v) {
        return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
    };
    // An empty format is left out, so that readers are not offered a PNG or TIFF without bytes.
    if (!png.empty()) data->setData(QStringLiteral("image/png"), array(png));
    if (!tiff.empty()) data->setData(QStringLiteral("image/tiff"), array(tiff));
    // A dataChanged emitted inside setMimeData() finds writing_ set and is not counted again: a
    // count of 4 becomes 5, not 6. Counting first lets other listeners of that signal see the new
    // value.
    writing_ = true;
    ++changeCount_;
    QGuiApplication::clipboard()->setMimeData(data);
    writing_ = false;
    return true;
}

// Only a click on the confirm button, or Return as it is the default, gives true; Cancel, Escape
// and closing the box give false.
bool QtFileAlerts::confirm(const std::string& message, const std::string& informative, const std::string& confirmTitle)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ferno"), text(message), QMessageBox::NoButton,
        QApplication::activeWindow());
    box.setInformativeText(text(informative));
    QPushButton* yes = box.addButton(text(confirmTitle), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.exec();
    // exec() returns no standard button value for a custom button, so the clicked button itself is
    // compared.
    return box.clickedButton() == yes;
}

void QtFileAlerts::showError(const std::string& message)
{
    showFailure(message, {});
}

// Blocks until dismissed, and leaves out the second paragraph when informative is empty.
void QtFileAlerts::showFailure(const std::string& message, const std::string& informative, QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ferno"), text(message), QMessageBox::Ok,
        parent ? parent : QApplication::activeWindow());
    if (!informative.empty()) box.setInformativeText(text(informative));
    box.exec();
}

} // namespace ferno
