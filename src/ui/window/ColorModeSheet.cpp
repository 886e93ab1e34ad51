#include "ui/window/ColorModeSheet.h"

#include "ui/kit/KitStyle.h"

#include <QComboBox>
#include <QFormLayout>
#include <QWidget>

namespace ferno {

CardBuilder colorModeSheetBuilder(std::function<ColorMode()> current, ColorModeApply apply)
{
    return [current = std::move(current), apply = std::move(apply)](DialogState& dialogs) {
        auto* body = new QWidget;
        auto* form = new QFormLayout(body);
        auto* mode = new QComboBox(body);
        for (ColorMode m : allColorModes) mode->addItem(toQString(std::string(rawValue(m))), int(m));
        auto* dither = new QComboBox(body);
        for (DitherOption d : {DitherOption::none, DitherOption::bayer2, DitherOption::bayer4, DitherOption::bayer8})
            dither->addItem(toQString(std::string(displayName(d))), int(d));
        form->addRow(QStringLiteral("Mode:"), mode);
        form->addRow(QStringLiteral("Dither:"), dither);
        const ColorMode now = current ? current() : ColorMode::rgba;
        mode->setCurrentIndex(now == ColorMode::indexed ? 0 : 1);
        const auto syncDither = [mode, dither] {
            dither->setEnabled(ColorMode(mode->currentData().toInt()) == ColorMode::indexed);
        };
        QObject::connect(mode, &QComboBox::currentIndexChanged, body, syncDither);
        syncDither();

        CardContent content;
        content.body = body;
        content.options.confirmLabel = QStringLiteral("Convert");
        content.options.onConfirm = [&dialogs, apply, mode, dither] {
            const auto target = ColorMode(mode->currentData().toInt());
            const auto option = dither->isEnabled() ? DitherOption(dither->currentData().toInt()) : DitherOption::none;
            dismissCard(DialogCard::colorMode, dialogs);
            if (apply) apply(target, option);
        };
        return content;
    };
}

} // namespace ferno
