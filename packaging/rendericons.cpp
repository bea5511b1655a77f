// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon for the hicolor icon theme, drawn by the program's own icon code:
//   vorpella-render-icons FOLDER NAME SIZE...
// gives FOLDER/SIZExSIZE/apps/NAME.png for each size and FOLDER/scalable/apps/NAME.svg, as
// the theme lays them out.
#include "window/programicon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {
bool writeSvg(const QString& path)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(window::kProgramIconUnits, window::kProgramIconUnits));
    svg.setViewBox(QRect(0, 0, window::kProgramIconUnits, window::kProgramIconUnits));
    svg.setTitle(QStringLiteral("Vorpella"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    window::paintProgramIcon(painter, window::kProgramIconUnits);
    return painter.end();
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fputs("usage: vorpella-render-icons FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    const QDir folder(arguments.at(1));
    const QString name = arguments.at(2);
    for (const QString& argument : arguments.mid(3)) {
        const int size = argument.toInt();
        const QString subfolder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(subfolder + u'/' + name + QStringLiteral(".png"));
        if (size <= 0 || !folder.mkpath(subfolder) ||
            !window::programIconImage(size).save(path, "PNG")) {
            std::fprintf(stderr, "vorpella-render-icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString svg =
        folder.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg"));
    if (!folder.mkpath(QStringLiteral("scalable/apps")) || !writeSvg(svg)) {
        std::fprintf(stderr, "vorpella-render-icons: cannot write %s\n", qPrintable(svg));
        return 1;
    }
    return 0;
}
