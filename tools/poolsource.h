// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "figureimages.h"
#include "pool/database.h"
#include "pool/lineage.h"
#include "pool/poolwriter.h"
#include "pooltext.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

// The sources a pool is imported from, and the pool as written back to text.
namespace poolimport {

struct FigureRow {
    FigureRow() = default;
    FigureRow(QString number_, QString file_, QString handling_, QString source_ = {},
              int record_ = 0)
        : number(std::move(number_))
        , file(std::move(file_))
        , handling(std::move(handling_))
        , source(std::move(source_))
        , record(record_)
    {
    }

    QString number;
    QString file;
    QString handling;
    QString source; // for a row from a database: the database, and the record number
    int record = 0;
    QString description = {}; // what the figure shows, from the database's FigureTexts
};

struct SourceContents {
    std::vector<Question> questions;
    std::vector<Problem> problems;
    // From a database source: its figure rows, the file as an absolute path inside the
    // database's folder. Rows whose file name leads elsewhere are left out and told here.
    std::vector<FigureRow> figures;
    // The pools whose title or period the source names, by the letter of their questions.
    std::vector<pool::PoolPeriod> pools;
    // What the user should know that does not stop the import, as "FILE:LINE: text".
    QStringList notes;
    // From a PDF: why the figures embedded in it are not taken, which the user may give.
    QStringList figuresNotTaken;
    // From a PDF source: the figures embedded in it, by figure name, as files in
    // `imageFolder`, which lasts as long as a copy of these contents.
    QMap<QString, FigureImage> images;
    std::shared_ptr<const QTemporaryDir> imageFolder;
    // From a PDF that embeds fewer images than the questions name figures (one image holds
    // several): the images in page order, and the figures' names in their natural order, for
    // the import to cut apart (cutFigures()).
    QStringList uncutImages;
    QStringList uncutOrigins; // how messages name them (FigureImage::origin)
    QStringList uncutNames;
    // From a database source: where its questions' learning comes from.
    std::vector<pool::LineageRecord> lineage;
    // The titles of the groups of questions, by group ("T5D").
    QMap<QString, QString> groupTitles;
};

// Adds what the headings of a text give: the pools' titles and periods, and the groups'
// titles (a title that cannot be kept is noted).
void addHeadings(SourceContents& contents, const ScanResult& scan, const QString& path);

enum class SourceKind { Text, Folder, Database, Pdf };
SourceKind sourceKind(const QString& path);

// A pool text file, in UTF-8 or Windows-1252.
SourceContents readTextFile(const QString& path);
// A folder with one file per question, named after the question ("T1A01"), in the
// official order with subelement 0 last.
SourceContents readQuestionFolder(const QString& path);
// An existing question database (SQLite or Jet), read through the program's store.
SourceContents readDatabase(const QString& path, const pool::OpenOptions& options = {});
SourceContents readDatabase(const pool::Database& database);
// A PDF file of the committee's: see pdfsource.h.
// Any of these, chosen by what the path is.
SourceContents readSource(const QString& path, const pool::OpenOptions& options = {},
                          const std::function<bool()>& cancelled = {});
struct PdfLimits;
SourceContents readSource(const QString& path, const PdfLimits& pdfLimits);

// The questions (with their hints), figure rows and pools as the question database stores
// them.
pool::PoolContents databaseContents(const std::vector<Question>& questions,
                                    const std::vector<FigureRow>& figures = {},
                                    std::vector<pool::PoolPeriod> pools = {},
                                    std::vector<pool::FigureTextRecord> figureTexts = {},
                                    std::vector<pool::LineageRecord> lineage = {},
                                    const QMap<QString, QString>& groupTitles = {});

// Keeps the first question of each number and reports the others.
std::vector<Problem> removeDuplicates(std::vector<Question>& questions);

struct ExportResult {
    QString text;
    // Hints that have no rule-reference form and so cannot be written into a header.
    QStringList warnings;
    // Questions left out because the import would refuse their block or read it otherwise
    // (an empty field, control characters, a line that reads as a header or answer).
    std::vector<Problem> skipped;
};
// The questions as official pool text, one block per question, each ending with "~~". The
// title and Effective lines of a pool stand before the first question of its element, and
// a group's title before the first question of the group. Every block written reads back as
// its question, and every heading as its pool's title and period or its group's title.
ExportResult exportText(const std::vector<Question>& questions,
                        const std::vector<pool::PoolPeriod>& pools = {},
                        const QMap<QString, QString>& groupTitles = {});

} // namespace poolimport
