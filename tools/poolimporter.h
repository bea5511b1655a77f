// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "figureimages.h"
#include "pdfsource.h"
#include "pool/poolperiod.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Writing a question database from pool sources, as vorpella-pool import and the program's
// "Import Pool…" do: the whole database, or one class's pool in place of the one in use.
namespace poolimport {

struct ImportRequest {
    QString output; // the database to write
    // Replace an existing database or figure file; in place of a pool, also one whose pool
    // in use is of a later period.
    bool force = false;
    bool skipBad = false;
    QMap<QString, FigureImage> images; // by figure name
    QStringList sources;
    QStringList explanationFiles;
    QStringList notes; // about the figures' descriptions, told with the import's other notes
    // The database in use: when set, the classes of the sources replace only their own pools
    // in it; its other classes are kept, and `output` may be written over. Empty when the
    // output is made from the sources alone.
    QString inUse;
    // Asked between the steps and while a PDF is read; an import that is cancelled writes
    // nothing.
    std::function<bool()> cancelled;
    // How a PDF source is read (its `cancelled` is the one above).
    PdfLimits pdf = {};
    // Told what the import is doing, for a progress display.
    std::function<void(const QString&)> stage;
    // When the import runs, UTC milliseconds since the epoch: answers given before it to a
    // question that an errata rewords no longer count.
    qint64 nowMs = 0; // 0 for the clock's time
};

// One line for the user: on standard output (what was done) or standard error (problems,
// notes).
struct ImportLine {
    bool error = false;
    QString text;
    // What the command line can do about it ("--force replaces it"); not for a window.
    QString option;
    // Said of the whole run, not of a file: the command line names itself before it.
    bool ofTheRun = false;

    // As the command line prints it.
    QString onCommandLine() const;
};

// One pool that an import wrote from its sources.
struct ImportedPool {
    pool::PoolPeriod period; // element only, when the sources named no title or period
    int questions = 0;
    int figures = 0;
    // In place of a pool in use: the pool it replaced, and how many questions learn from it.
    bool replaced = false;
    pool::PoolPeriod previous;
    bool sameEdition = false; // the same pool again, as with an errata
    int carriedOver = 0;      // questions whose learning goes on (for an errata: unchanged)
    int reworded = 0;         // of those, questions reworded a little
    QStringList startFresh;   // errata: questions reworded, which start afresh
    QStringList withdrawn;    // errata: questions no longer in the pool
};

struct ImportOutcome {
    bool written = false;
    // Nothing was written because the pool in use is of a later period; force writes it.
    bool laterInUse = false;
    std::vector<ImportLine> lines; // in the order they were found
    std::vector<ImportedPool> pools;
    // In place of pools in use: the pools of the classes that the sources did not bring, kept
    // as they were.
    bool inPlaceOfPools = false;
    std::vector<pool::PoolPeriod> keptPools;

    void say(const QString& text) { lines.push_back({false, text, {}, false}); }
    void tell(const QString& text, const QString& option = {})
    {
        lines.push_back({true, text, option, false});
    }
    // A problem that ends the run, said of it as a whole.
    void tellVerdict(const QString& text, const QString& option = {})
    {
        lines.push_back({true, text, option, true});
    }
    // The lines on standard error, one per line, as the command line prints them.
    QString problems() const;
    // The same in plain words for a window: no program name, no command-line options.
    QString problemsInWords() const;
};

ImportOutcome importPool(const ImportRequest& request);

// What the report of an imported pool says: "General 2027-2031, 412 questions, 1 figure,
// valid 2027-07-01 to 2031-06-30", and what was learned that goes on.
QStringList describeImport(const ImportedPool& imported);

// What an import in place of pools in use kept as it was: the other classes' pools, and the
// learner's progress, which no import changes. Empty for an import that wrote a database of
// its own.
QString describeKept(const ImportOutcome& outcome);

// The database in use that an import into the user's data folder replaces pools of: the
// user's own when there is one, else the first that the program finds where it looks after
// it. Empty when there is none.
QString databaseInUse(const QString& userDatabase, const QStringList& searchFolders);

} // namespace poolimport
