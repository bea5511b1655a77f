// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "poolsource.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

// Reading a pool from the committee's PDF file, through Poppler's programs (poppler-utils:
// pdfinfo, pdftotext, pdfimages), found on the PATH when the import runs. A PDF is untrusted:
// each program runs in a process of its own, under limits on pages, time, memory and what it
// may write, so that a damaged or hostile file costs an error message and nothing more.
namespace poolimport {

struct PdfLimits {
    // The official pools have about a hundred pages.
    int maxPages = 1000;
    // For each program run; as processor time and as time on the clock.
    int timeoutMs = 60000;
    qint64 memoryBytes = qint64(1) << 30;
    // The text of an official pool takes a few hundred kilobytes.
    qint64 maxTextBytes = qint64(64) << 20;
    int maxImages = 100;
    qint64 maxImageFileBytes = qint64(64) << 20;
    // Where the programs are; empty for the PATH.
    QString programFolder;
    // Asked while a program runs; true stops it.
    std::function<bool()> cancelled;
    // The bytes free in a folder; empty for what the file system says. The programs write into
    // the temporary folder: when it has less than kLeastFreeBytes, the run ends at once.
    std::function<qint64(const QString& folder)> freeBytes;
};

// Room that the temporary folder must have for Poppler's programs to go on.
inline constexpr qint64 kLeastFreeBytes = qint64(1) << 20;

// Whether the bytes begin as a PDF file does ("%PDF-").
bool isPdf(QByteArrayView head);

// The pool's questions and pools, as the text import reads the text that pdftotext -layout
// makes of it, and the figures the questions name, from the images embedded in it (in page
// order, named after the figures in their natural order: T-1, T-2, …; E5-1, E6-1, …).
SourceContents readPdf(const QString& path, const PdfLimits& limits = {});

// Figure names in their natural order: by letter, subelement and number ("E6-2" before
// "E6-10", "T-3" before "T-10").
bool figureNameBefore(const QString& a, const QString& b);

} // namespace poolimport
