/*
 * Hands the path to QFile::moveToTrash() and returns its success flag.
 */
#include "app/QtTrash.h"

#include <QFile>
#include <QString>

namespace ferno {

bool QtTrash::moveToTrash(const std::filesystem::path& file)
{
    return QFile::moveToTrash(QString::fromStdString(file.string()));
}

} // namespace ferno
