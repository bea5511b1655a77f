// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <memory>

class QTextDocument;

// A reader for the part of RTF that a table document uses: paragraphs, bold, italic,
// underline, font size, alignment, tabs and line breaks, hex and Unicode escapes, and
// table rows and cells. Font, colour and style tables, document information, pictures and
// ignorable destinations are skipped. It never fails: what it does not know it leaves out.
namespace figures::rtf {

// Replaces the content of `document` with the text of `rtf`.
void read(QByteArrayView rtf, QTextDocument& document);

std::unique_ptr<QTextDocument> toDocument(QByteArrayView rtf);

} // namespace figures::rtf
