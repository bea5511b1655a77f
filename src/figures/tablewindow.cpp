// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablewindow.h"

#include "files/regularfile.h"
#include "rtfreader.h"
#include "window/secondarywindow.h"
#include "window/twips.h"

#include <QFileInfo>
#include <QIcon>
#include <QTextEdit>

namespace figures {

namespace {
// Far beyond any table document; keeps a wrong file from filling the memory.
constexpr qint64 kMaxDocumentBytes = qint64(16) << 20;
} // namespace

TableWindow::TableWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_richText(new QTextEdit(this))
{
    window::prepareSecondaryWindow(this, QStringLiteral("frmTable"),
                                   QStringLiteral("Use This Table"));
    // The one window without the program's icon: an icon set empty here keeps the
    // application's from standing in.
    setWindowIcon(QIcon());
    setFixedSize(window::twipsSize(8955, 4845));

    m_richText->setObjectName(QStringLiteral("RichTextBox1"));
    m_richText->setReadOnly(true);
    m_richText->setAccessibleName(QStringLiteral("Table"));
    m_richText->setGeometry(window::twipsRect(120, 240, 8655, 4575));
}

std::optional<QString> TableWindow::loadDocument()
{
    if (m_loaded)
        return std::nullopt;
    m_loaded = true;
    const QFileInfo info(kTableFileName);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    auto read = files::readRegularFile(kTableFileName, kMaxDocumentBytes);
    if (auto* reason = std::get_if<QString>(&read))
        return *reason;
    rtf::read(std::get<QByteArray>(read), *m_richText->document());
    return std::nullopt;
}

} // namespace figures
