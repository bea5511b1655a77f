// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablewindow.h"

#include "rtfreader.h"
#include "window/secondarywindow.h"
#include "window/twips.h"

#include <QFile>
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
    m_richText->setGeometry(window::twipsRect(120, 240, 8655, 4575));
}

void TableWindow::showEvent(QShowEvent* event)
{
    if (!m_loaded) {
        m_loaded = true;
        loadDocument();
    }
    QWidget::showEvent(event);
}

void TableWindow::loadDocument()
{
    QFile file(kTableFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kMaxDocumentBytes + 1);
    if (bytes.size() > kMaxDocumentBytes)
        return;
    rtf::read(bytes, *m_richText->document());
}

} // namespace figures
