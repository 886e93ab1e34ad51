#include "ui/kit/PanelIconResource.h"

#include "settings/PanelIconImage.h"

namespace ferno {

QString panelIconResourcePath(std::string_view name)
{
    const auto file = PanelIconImage::iconFile(name);
    if (!file) return {};
    return QStringLiteral(":/icons/") + QString::fromUtf8(file->data(), static_cast<qsizetype>(file->size()));
}

} // namespace ferno
