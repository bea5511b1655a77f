// SPDX-License-Identifier: GPL-3.0-or-later
#include "figurefile.h"

#include <QDir>
#include <QStringList>

namespace pool {

std::optional<QString> figureFileProblem(const QString& file, const QString& folderInWords)
{
    if (file.isEmpty())
        return QStringLiteral("the figure has no file name");
    if (QDir::isAbsolutePath(file) || file.startsWith(u'/') || file.startsWith(u'\\'))
        return QStringLiteral("the file name must be relative to %1").arg(folderInWords);
    const QStringList parts = QString(file).replace(u'\\', u'/').split(u'/');
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("the file name must not lead out of %1").arg(folderInWords);
    return std::nullopt;
}

} // namespace pool
