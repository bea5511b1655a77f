// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF reader of the table window, into a document laid out as the window shows it.
#include "figures/rtfreader.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTextDocument document;
    figures::rtf::read(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                       document);
    document.setTextWidth(577);
    (void)document.size();
    return 0;
}
