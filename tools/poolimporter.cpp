// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolimporter.h"

#include "carryover.h"
#include "explanationtext.h"
#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/poolwriter.h"
#include "pool/questionnumber.h"
#include "poolcheck.h"
#include "poolsource.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <variant>

using files::StagedFile;

namespace poolimport {

QString ImportLine::onCommandLine() const
{
    QString printed = ofTheRun ? QStringLiteral("vorpella-pool: ") + text : text;
    if (!option.isEmpty())
        printed += QStringLiteral(" (%1)").arg(option);
    return printed;
}

QString ImportOutcome::problems() const
{
    QStringList text;
    for (const ImportLine& line : lines) {
        if (line.error)
            text << line.onCommandLine();
    }
    return text.join(u'\n');
}

QString ImportOutcome::problemsInWords() const
{
    QStringList text;
    for (const ImportLine& line : lines) {
        if (line.error)
            text << line.text;
    }
    return text.join(u'\n');
}

QString databaseInUse(const QString& userDatabase, const QStringList& searchFolders)
{
    const QFileInfo user(userDatabase);
    if (user.exists() || user.isSymLink())
        return userDatabase;
    for (const QString& folder : searchFolders) {
        const QFileInfo database(QDir(folder).filePath(pool::kDatabaseFileName));
        if (database.absoluteFilePath() == user.absoluteFilePath())
            continue;
        if (database.exists() || database.isSymLink())
            return database.absoluteFilePath();
    }
    return {};
}

namespace {

// Figure rows for the questions, and the images to put beside the database.
struct FigurePlan {
    std::vector<FigureRow> rows;
    QMap<QString, FigureImage> prepared; // output file name -> image to prepare
    QMap<QString, QByteArray> copied;    // output file name -> bytes to write unchanged
    QMap<QString, QStringList> missing;  // figure name -> questions that refer to it
    QStringList skipped;                 // source figure files that may not be read
    QMap<QString, QString> descriptions; // output file name -> what the figure shows
    // Output file name -> the questions that keep it from the database in use, as no source
    // brings it.
    QMap<QString, QStringList> keptFromInUse;
};

// Far beyond any figure image, which takes a few hundred kilobytes at most.
constexpr qint64 kMaxFigureBytes = qint64(16) << 20;

// The bytes of a figure file named by a source database: only a regular file inside the
// database's own folder, reached through no link that leads out of it.
std::variant<QByteArray, QString> readSourceFigure(const FigureRow& row)
{
    const QString folder = QFileInfo(row.source).absoluteDir().canonicalPath();
    const QString canonical = QFileInfo(row.file).canonicalFilePath();
    if (!canonical.isEmpty() && !canonical.startsWith(folder + u'/'))
        return QStringLiteral("it leads out of the database's folder");
    return files::readRegularFile(row.file, kMaxFigureBytes);
}

FigurePlan planFigures(const std::vector<Question>& questions,
                       const std::vector<FigureRow>& sourceRows,
                       const QMap<QString, FigureImage>& images, const QDir& outputFolder,
                       const std::vector<FigureRow>& inUseRows)
{
    FigurePlan plan;
    QSet<QString> numbers;
    for (const Question& q : questions)
        numbers.insert(q.number);
    QHash<QString, QString> sourceOfName; // output file name -> the source file it is made of
    // Takes a row of a database's Figures table: its file is copied beside the new database.
    const auto take = [&](const FigureRow& row) {
        const QString name = QFileInfo(row.file).fileName();
        const QFileInfo info(row.file);
        const QString where = QStringLiteral("%1: Figures record %2 (%3): ")
                                  .arg(row.source, QString::number(row.record), row.number);
        // Files of a subfolder are written beside the database: two of one name cannot be.
        const QString earlier = sourceOfName.value(name, row.file);
        if (earlier != row.file) {
            plan.skipped << where + QStringLiteral("the figure file \"%1\" would take the "
                                                   "name of \"%2\" beside the database; skipped")
                                        .arg(row.file, earlier);
            return false;
        }
        sourceOfName.insert(name, row.file);
        // A file that is the one beside the database already needs no copy, nor a reading.
        const bool inPlace =
            QFileInfo(outputFolder.filePath(name)).canonicalFilePath() == info.canonicalFilePath();
        if ((info.exists() || info.isSymLink()) && !inPlace) {
            auto bytes = readSourceFigure(row);
            if (auto* reason = std::get_if<QString>(&bytes)) {
                plan.skipped << where + QStringLiteral("the figure file \"%1\": %2; skipped")
                                            .arg(info.fileName(), *reason);
                return false;
            }
            plan.copied.insert(name, std::get<QByteArray>(std::move(bytes)));
        }
        plan.rows.push_back({row.number, name, row.handling});
        if (!row.description.isEmpty())
            plan.descriptions.insert(name, row.description);
        return true;
    };
    QSet<QString> fromSource;
    for (const FigureRow& row : sourceRows) {
        if (numbers.contains(row.number) && take(row))
            fromSource.insert(row.number);
    }

    // The figures of the database in use, by question, and what each file shows.
    QHash<QString, std::vector<const FigureRow*>> inUseOf;
    QHash<QString, QString> inUseDescriptions; // by file name
    for (const FigureRow& row : inUseRows) {
        inUseOf[row.number].push_back(&row);
        if (!row.description.isEmpty())
            inUseDescriptions.insert(QFileInfo(row.file).fileName(), row.description);
    }
    // The figure of the database in use that `number` has under one of `names`, if its file
    // is there.
    const auto inUseFigure = [&](const QString& number,
                                 const QStringList& names) -> const FigureRow* {
        for (const FigureRow* row : inUseOf.value(number)) {
            const auto name = normalizeFigureName(QFileInfo(row->file).completeBaseName());
            if (name && names.contains(*name) && QFileInfo(row->file).isFile())
                return row;
        }
        return nullptr;
    };

    for (const Question& q : questions) {
        if (fromSource.contains(q.number))
            continue;
        QString text = q.question;
        for (const QString& answer : q.answers)
            text += u' ' + answer;
        const QStringList names = figureReferences(text);
        bool found = false;
        for (const QString& name : names) {
            const auto image = images.constFind(name);
            if (image == images.cend())
                continue;
            const QString file = name + QStringLiteral(".png");
            plan.rows.push_back({q.number, file, QStringLiteral("corner")});
            plan.prepared.insert(file, *image);
            // A figure of the same name in the database in use shows the same thing.
            const QString description =
                image->description.isEmpty() ? inUseDescriptions.value(file) : image->description;
            if (!description.isEmpty())
                plan.descriptions.insert(file, description);
            found = true;
            break;
        }
        if (found || names.isEmpty())
            continue;
        // No source brings the figure: the same question keeps the same figure it had.
        if (const FigureRow* kept = inUseFigure(q.number, names); kept && take(*kept)) {
            plan.keptFromInUse[plan.rows.back().file] << q.number;
            continue;
        }
        plan.missing[names.front()] << q.number;
    }
    return plan;
}

// The first pool named for each element that has questions; the others are noted.
std::vector<pool::PoolPeriod> poolsOfQuestions(std::vector<pool::PoolPeriod> named,
                                               const std::vector<Question>& questions,
                                               QStringList& notes)
{
    QSet<QChar> elements;
    for (const Question& q : questions)
        elements.insert(q.number.front());
    std::vector<pool::PoolPeriod> kept;
    for (pool::PoolPeriod& period : named) {
        if (!elements.contains(period.element))
            continue;
        const auto same = [&](const pool::PoolPeriod& p) { return p.element == period.element; };
        if (std::find_if(kept.begin(), kept.end(), same) != kept.end()) {
            notes << QStringLiteral("%1 is a second pool of element %2; the first is kept")
                         .arg(describePool(period))
                         .arg(period.element);
            continue;
        }
        kept.push_back(std::move(period));
    }
    return kept;
}

const pool::PoolPeriod* periodOf(const std::vector<pool::PoolPeriod>& pools, QChar element)
{
    for (const pool::PoolPeriod& period : pools) {
        if (period.element == element)
            return &period;
    }
    return nullptr;
}

// "General 2023-2027", or "General" when the period is unknown.
QString poolName(QChar element, const pool::PoolPeriod* period)
{
    QString name = pool::elementName(element);
    if (name.isEmpty())
        name = QString(element);
    if (period && !period->years().isEmpty())
        name += u' ' + period->years();
    return name;
}

bool samePool(const pool::PoolPeriod& a, const pool::PoolPeriod& b)
{
    return a.element == b.element && a.title == b.title && a.validFrom == b.validFrom &&
           a.validTo == b.validTo;
}

// The records through which the questions of the new pool learn, when it takes the old one's
// place; `report` is told what goes on.
std::vector<pool::LineageRecord>
lineageOf(std::vector<Question>& newer, const pool::PoolPeriod& newPool,
          const std::vector<Question>& older, const pool::PoolPeriod& oldPool,
          const std::vector<pool::LineageRecord>& oldLineage, qint64 nowMs, ImportedPool& report)
{
    QHash<QString, std::vector<pool::LineageRecord>> oldRecords;
    for (const pool::LineageRecord& record : oldLineage)
        oldRecords[record.number].push_back(record);
    // What an old question learns from: its records, or all its own answers.
    const auto sources = [&](const QString& number) {
        const auto found = oldRecords.constFind(number);
        if (found != oldRecords.cend())
            return *found;
        return std::vector<pool::LineageRecord>{{number, oldPool, number, 0, 0}};
    };
    const bool errata = samePool(newPool, oldPool);
    report.sameEdition = errata;
    const Pairing pairing = pairQuestions(newer, older);
    QHash<QString, QString> oldNumberOf;
    std::vector<pool::LineageRecord> records;
    for (const QuestionPair& pair : pairing.pairs) {
        oldNumberOf.insert(pair.newNumber, pair.oldNumber);
        if (errata && pair.kind == PairKind::Near) {
            // Reworded by the errata: what was learned on the old wording no longer counts.
            records.push_back({pair.newNumber, newPool, pair.newNumber, nowMs, 0});
            report.startFresh << pair.newNumber;
            continue;
        }
        report.carriedOver += 1;
        report.reworded += pair.kind == PairKind::Near ? 1 : 0;
        if (errata && pair.newNumber == pair.oldNumber) {
            const auto found = oldRecords.constFind(pair.oldNumber);
            if (found != oldRecords.cend())
                records.insert(records.end(), found->begin(), found->end());
            continue;
        }
        // Its own answers from now on, and what the old question learned from before.
        records.push_back({pair.newNumber, newPool, pair.newNumber, errata ? nowMs : 0, 0});
        for (pool::LineageRecord source : sources(pair.oldNumber)) {
            if (errata && samePool(source.from, newPool))
                source.untilMs = source.untilMs == 0 ? nowMs : std::min(source.untilMs, nowMs);
            source.number = pair.newNumber;
            records.push_back(source);
        }
    }
    if (errata) {
        QSet<QString> numbers;
        for (const Question& q : newer)
            numbers.insert(q.number);
        for (const QString& number : pairing.unmatchedNew) {
            records.push_back({number, newPool, number, nowMs, 0});
            report.startFresh << number;
        }
        const QSet<QString> unmatched(pairing.unmatchedOld.begin(), pairing.unmatchedOld.end());
        for (const Question& q : older) {
            if (numbers.contains(q.number))
                continue;
            // No answer to it counts any more under its old number: it leaves weak lists and
            // study queues (a question moved elsewhere learns from them under its new one).
            records.push_back({q.number, newPool, QString(), 0, 0});
            numbers.insert(q.number);
            if (unmatched.contains(q.number))
                report.withdrawn << q.number;
        }
        // Numbers an earlier errata took away stay away when the edition is imported again.
        for (const pool::LineageRecord& record : oldLineage) {
            if (!numbers.contains(record.number))
                records.push_back(record);
        }
    }
    // An explanation written for a wording that is still the same goes on.
    QHash<QString, const Question*> oldByNumber;
    for (const Question& q : older)
        oldByNumber.insert(q.number, &q);
    for (Question& q : newer) {
        const Question* old = oldByNumber.value(oldNumberOf.value(q.number));
        if (!q.explanation.isEmpty() || !old || old->explanation.isEmpty())
            continue;
        const QString rightAnswer = q.answers[std::size_t(std::clamp(q.answer, 1, 4) - 1)];
        if (old->explanationFingerprint == pool::explanationFingerprint(q.question, rightAnswer)) {
            q.explanation = old->explanation;
            q.explanationFingerprint = old->explanationFingerprint;
        }
    }
    return records;
}

// What the import writes in place of the database in use: the sources' classes, and the
// others as that database holds them.
struct Replacement {
    std::vector<Question> questions;
    std::vector<FigureRow> figures;
    std::vector<FigureRow> replacedFigures;  // of the classes replaced
    std::vector<pool::PoolPeriod> keptPools; // of the classes kept, in their order
    QMap<QString, QString> keptGroupTitles;  // of the classes kept
    std::vector<pool::PoolPeriod> pools;
    std::vector<pool::LineageRecord> lineage;
    std::vector<ImportedPool> reports;
};

pool::PoolPeriod poolOrUnknown(const std::vector<pool::PoolPeriod>& pools, QChar element)
{
    const pool::PoolPeriod* period = periodOf(pools, element);
    return period ? *period : pool::PoolPeriod{element, {}, {}, {}};
}

// Puts the imported classes in place of their pools in `inUse`. Questions stand in the order
// of their elements (Technician, General, Extra), each class in its own order.
Replacement replaceClasses(SourceContents inUse, std::vector<Question> imported,
                           const std::vector<pool::PoolPeriod>& importedPools, qint64 nowMs)
{
    QMap<int, QChar> replaced;
    for (const Question& q : imported)
        replaced.insert(pool::elementRank(pool::elementOf(q.number)), pool::elementOf(q.number));
    const auto isReplaced = [&](QChar element) {
        return replaced.contains(pool::elementRank(element));
    };
    Replacement result;
    for (QChar element : replaced) {
        std::vector<Question> newer;
        std::vector<Question> older;
        for (Question& q : imported) {
            if (pool::elementOf(q.number) == element)
                newer.push_back(std::move(q));
        }
        for (const Question& q : inUse.questions) {
            if (pool::elementOf(q.number) == element)
                older.push_back(q);
        }
        std::vector<pool::LineageRecord> oldLineage;
        for (const pool::LineageRecord& record : inUse.lineage) {
            if (pool::elementOf(record.number) == element)
                oldLineage.push_back(record);
        }
        ImportedPool report;
        report.period = poolOrUnknown(importedPools, element);
        if (!older.empty()) {
            report.replaced = true;
            report.previous = poolOrUnknown(inUse.pools, element);
            std::vector<pool::LineageRecord> records =
                lineageOf(newer, report.period, older, report.previous, oldLineage, nowMs, report);
            std::move(records.begin(), records.end(), std::back_inserter(result.lineage));
        }
        result.reports.push_back(report);
        std::move(newer.begin(), newer.end(), std::back_inserter(result.questions));
    }
    QMap<int, QChar> kept;
    for (Question& q : inUse.questions) {
        const QChar element = pool::elementOf(q.number);
        if (isReplaced(element))
            continue;
        kept.insert(pool::elementRank(element), element);
        result.questions.push_back(std::move(q));
    }
    for (QChar element : kept)
        result.keptPools.push_back(poolOrUnknown(inUse.pools, element));
    for (auto it = inUse.groupTitles.cbegin(); it != inUse.groupTitles.cend(); ++it) {
        if (!isReplaced(pool::elementOf(it.key())))
            result.keptGroupTitles.insert(it.key(), it.value());
    }
    std::stable_sort(result.questions.begin(), result.questions.end(),
                     [](const Question& a, const Question& b) {
                         return pool::elementRank(pool::elementOf(a.number)) <
                                pool::elementRank(pool::elementOf(b.number));
                     });
    for (FigureRow& row : inUse.figures) {
        if (!isReplaced(pool::elementOf(row.number)))
            result.figures.push_back(std::move(row));
        else
            result.replacedFigures.push_back(std::move(row));
    }
    for (pool::LineageRecord& record : inUse.lineage) {
        if (!isReplaced(pool::elementOf(record.number)))
            result.lineage.push_back(std::move(record));
    }
    for (pool::PoolPeriod& period : inUse.pools) {
        if (!isReplaced(period.element))
            result.pools.push_back(std::move(period));
    }
    std::copy(importedPools.begin(), importedPools.end(), std::back_inserter(result.pools));
    std::stable_sort(result.pools.begin(), result.pools.end(),
                     [](const pool::PoolPeriod& a, const pool::PoolPeriod& b) {
                         return pool::elementRank(a.element) < pool::elementRank(b.element);
                     });
    return result;
}

// Takes out the questions with a text the program would not read from the database (a
// question of a megabyte, from a damaged file) or that holds a control or direction-formatting
// character, and such a hint or explanation from the question it belongs to; each is reported.
std::vector<Problem> removeUnusableTexts(std::vector<Question>& questions)
{
    std::vector<Problem> problems;
    const auto report = [&](const Question& q, const QString& what, const QString& reason) {
        problems.push_back({q.file, q.line, Reason::BadRecord,
                            QStringLiteral("%1 cannot be kept: %2").arg(what, reason), q.number});
    };
    std::erase_if(questions, [&](Question& q) {
        if (const auto reason = textProblem(q.question)) {
            report(q, QStringLiteral("the question"), *reason);
            return true;
        }
        for (int k = 0; k < 4; ++k) {
            if (const auto reason = textProblem(q.answers[std::size_t(k)])) {
                report(q, QStringLiteral("answer %1").arg(QChar(u'A' + k)), *reason);
                return true;
            }
        }
        if (const auto reason = textProblem(q.hint)) {
            report(q, QStringLiteral("the hint"), *reason + QStringLiteral("; it is left out"));
            q.hint.clear();
            q.reference.clear();
        }
        if (const auto reason = textProblem(q.explanation)) {
            report(q, QStringLiteral("the explanation"),
                   *reason + QStringLiteral("; it is left out"));
            q.explanation.clear();
            q.explanationFingerprint.clear();
        }
        return false;
    });
    return problems;
}

bool isCancelled(const ImportRequest& request)
{
    return request.cancelled && request.cancelled();
}

void tellStage(const ImportRequest& request, const QString& stage)
{
    if (request.stage)
        request.stage(stage);
}

const QString kCancelled = QStringLiteral("the import was cancelled; nothing written");
const QString kForceReplaces = QStringLiteral("--force replaces it");

} // namespace

QStringList describeImport(const ImportedPool& imported)
{
    const QChar element = imported.period.element;
    QString found = QStringLiteral("%1, %2 questions, %3 figure%4")
                        .arg(poolName(element, &imported.period))
                        .arg(imported.questions)
                        .arg(imported.figures)
                        .arg(imported.figures == 1 ? QString() : QStringLiteral("s"));
    const QDate from = imported.period.validFrom;
    const QDate to = imported.period.validTo;
    if (from.isValid() && to.isValid())
        found += QStringLiteral(", valid %1 to %2")
                     .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
    else if (from.isValid())
        found +=
            QStringLiteral(", valid from %1 (its end not given)").arg(from.toString(Qt::ISODate));
    else if (to.isValid())
        found += QStringLiteral(", valid until %1").arg(to.toString(Qt::ISODate));
    else
        found += QStringLiteral(", its period not given");
    QStringList lines{found};
    if (!imported.replaced)
        return lines;
    if (imported.sameEdition) {
        lines << QStringLiteral("the same pool again: %1 questions unchanged, %2 reworded (they "
                                "start afresh), %3 withdrawn")
                     .arg(imported.carriedOver)
                     .arg(imported.startFresh.size())
                     .arg(imported.withdrawn.size());
        if (!imported.startFresh.isEmpty())
            lines << QStringLiteral("reworded, starting afresh: ") +
                         imported.startFresh.join(QStringLiteral(", "));
        if (!imported.withdrawn.isEmpty())
            lines << QStringLiteral("withdrawn: ") + imported.withdrawn.join(QStringLiteral(", "));
        return lines;
    }
    const QString years = imported.previous.years();
    lines << QStringLiteral("%1 of %2 questions carried over from the %3 pool (%4 reworded a "
                            "little); the others start afresh")
                 .arg(imported.carriedOver)
                 .arg(imported.questions)
                 .arg(years.isEmpty() ? QStringLiteral("earlier") : years)
                 .arg(imported.reworded);
    return lines;
}

QString describeKept(const ImportOutcome& outcome)
{
    if (!outcome.written || !outcome.inPlaceOfPools)
        return {};
    QStringList names;
    for (const pool::PoolPeriod& period : outcome.keptPools)
        names << poolName(period.element, &period);
    const bool replacedOne = std::any_of(outcome.pools.begin(), outcome.pools.end(),
                                         [](const ImportedPool& pool) { return pool.replaced; });
    const QString progress = replacedOne
                                 ? QStringLiteral("every answer recorded stays, those given to "
                                                  "the pool replaced included")
                                 : QStringLiteral("every answer recorded stays");
    if (names.isEmpty())
        return QStringLiteral("Your progress is kept: ") + progress + u'.';
    const QString listed = names.size() == 1
                               ? names.front()
                               : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                     QStringLiteral(" and ") + names.back();
    return QStringLiteral("The %1 %2 in use %3 kept as %4 %5, and so is your progress: %6.")
        .arg(listed, names.size() == 1 ? QStringLiteral("pool") : QStringLiteral("pools"),
             names.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
             names.size() == 1 ? QStringLiteral("it") : QStringLiteral("they"),
             names.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"), progress);
}

ImportOutcome importPool(const ImportRequest& request)
{
    ImportOutcome outcome;
    const bool replacing = !request.inUse.isEmpty();
    QFileInfo output(request.output);
    if (output.isSymLink() && output.exists()) {
        // Through a symbolic link, the database it points to is replaced, never the link.
        output = QFileInfo(output.canonicalFilePath());
    }
    if (output.isDir()) {
        outcome.tell(request.output + QStringLiteral(": is a folder"));
        return outcome;
    }
    if (output.exists() && !output.isFile()) {
        outcome.tell(request.output +
                     QStringLiteral(": it is not a regular file; nothing written"));
        return outcome;
    }
    // In place of a pool, the database in use is written over: that is what was asked.
    const bool replaceFiles = request.force || replacing;
    if (output.exists() && !replaceFiles) {
        outcome.tell(request.output + QStringLiteral(": the file exists; nothing written"),
                     kForceReplaces);
        return outcome;
    }
    const QDir folder = output.absoluteDir();
    for (const QString& name : files::removeStaleTemporaryFiles(folder.path()))
        outcome.tell(QStringLiteral("note: removed %1, left behind by an interrupted run")
                         .arg(folder.filePath(name)));

    std::vector<Question> questions;
    std::vector<Problem> problems;
    std::vector<FigureRow> sourceFigures;
    std::vector<pool::PoolPeriod> pools;
    QMap<QString, QString> groupTitles;
    QMap<QString, FigureImage> sourceImages;
    std::vector<std::shared_ptr<const QTemporaryDir>> imageFolders;
    QStringList notes;
    QStringList figuresNotTaken; // of a PDF, each of which the user may give
    for (const QString& source : request.sources) {
        tellStage(request, QStringLiteral("Reading %1").arg(QFileInfo(source).fileName()));
        PdfLimits pdfLimits = request.pdf;
        pdfLimits.cancelled = request.cancelled;
        SourceContents contents = readSource(source, pdfLimits);
        // Without room for its work the import cannot go on, with or without this source.
        for (const Problem& problem : contents.problems) {
            if (problem.reason == Reason::TemporaryFolderFull) {
                outcome.tellVerdict(problem.detail + QStringLiteral("; nothing written"));
                return outcome;
            }
        }
        std::move(contents.questions.begin(), contents.questions.end(),
                  std::back_inserter(questions));
        std::move(contents.problems.begin(), contents.problems.end(), std::back_inserter(problems));
        std::move(contents.figures.begin(), contents.figures.end(),
                  std::back_inserter(sourceFigures));
        std::move(contents.pools.begin(), contents.pools.end(), std::back_inserter(pools));
        // A group's title from the first source that gives one.
        for (auto it = contents.groupTitles.cbegin(); it != contents.groupTitles.cend(); ++it) {
            if (!groupTitles.contains(it.key()))
                groupTitles.insert(it.key(), it.value());
        }
        for (auto it = contents.images.cbegin(); it != contents.images.cend(); ++it) {
            if (!request.images.contains(it.key()))
                sourceImages.insert(it.key(), it.value());
        }
        if (!contents.uncutImages.isEmpty()) {
            auto cut = cutFigures(contents.uncutImages, contents.uncutNames, contents.uncutOrigins);
            if (auto* reason = std::get_if<QString>(&cut)) {
                figuresNotTaken
                    << QStringLiteral("%1: %2; no figure is taken from it").arg(source, *reason);
            } else {
                const auto& parts = std::get<QMap<QString, FigureImage>>(cut);
                for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
                    if (!request.images.contains(it.key()))
                        sourceImages.insert(it.key(), it.value());
                }
            }
        }
        if (contents.imageFolder)
            imageFolders.push_back(contents.imageFolder);
        notes += contents.notes;
        figuresNotTaken += contents.figuresNotTaken;
        if (isCancelled(request)) {
            outcome.tell(kCancelled);
            return outcome;
        }
    }
    for (Problem& problem : removeDuplicates(questions))
        problems.push_back(std::move(problem));
    for (Problem& problem : removeUnusableTexts(questions))
        problems.push_back(std::move(problem));
    pools = poolsOfQuestions(std::move(pools), questions, notes);
    QStringList staleExplanations;
    for (const QString& path : request.explanationFiles) {
        const ExplanationFile file = readExplanationFile(path);
        problems.insert(problems.end(), file.problems.begin(), file.problems.end());
        ExplanationMatch match = matchExplanations(file, questions);
        problems.insert(problems.end(), match.problems.begin(), match.problems.end());
        staleExplanations += match.stale;
    }

    for (const Problem& problem : problems)
        outcome.tell(problem.message());
    if (!problems.empty() && !request.skipBad) {
        outcome.tellVerdict(
            QStringLiteral("%1 problem(s) found; nothing written").arg(problems.size()),
            QStringLiteral("--skip-bad writes the questions that could be read"));
        return outcome;
    }
    if (questions.empty()) {
        outcome.tellVerdict(QStringLiteral("no questions to write; nothing written"));
        return outcome;
    }

    // The pools that this import brings, with what they hold.
    QMap<int, QChar> importedElements; // by rank, so that they are told in their order
    for (const Question& q : questions)
        importedElements.insert(pool::elementRank(pool::elementOf(q.number)),
                                pool::elementOf(q.number));

    std::vector<Question> written = questions;
    std::vector<pool::PoolPeriod> writtenPools = pools;
    std::vector<pool::LineageRecord> lineage;
    std::vector<ImportedPool> replacementReports;
    // The figures of the replaced classes, which a question keeps when no source brings its
    // figure.
    std::vector<FigureRow> inUseFigures;
    if (replacing) {
        for (QChar element : importedElements) {
            if (pool::elementName(element).isEmpty()) {
                outcome.tellVerdict(
                    QStringLiteral("the questions of element %1 (such "
                                   "as %2) are of no class Vorpella knows: Technician "
                                   "(T), General (G) or Extra (E); nothing written")
                        .arg(element)
                        .arg(std::find_if(questions.begin(), questions.end(),
                                          [element](const Question& q) {
                                              return pool::elementOf(q.number) == element;
                                          })
                                 ->number));
                return outcome;
            }
        }
        tellStage(request, QStringLiteral("Reading the question database in use"));
        SourceContents inUse = readDatabase(request.inUse);
        if (!inUse.problems.empty() && inUse.questions.empty()) {
            for (const Problem& problem : inUse.problems)
                outcome.tell(problem.message());
            if (!request.force) {
                outcome.tellVerdict(QStringLiteral("the question database in use, %1, cannot "
                                                   "be read, so its other classes cannot be "
                                                   "kept; nothing written")
                                        .arg(request.inUse),
                                    QStringLiteral("--force writes the imported pool alone"));
                return outcome;
            }
            inUse = {};
        }
        for (const Problem& problem : inUse.problems)
            notes << QStringLiteral("in the database in use: ") + problem.message();
        for (QChar element : importedElements) {
            const pool::PoolPeriod* old = periodOf(inUse.pools, element);
            const pool::PoolPeriod* now = periodOf(pools, element);
            if (!old || !now || !old->validFrom.isValid() || !now->validFrom.isValid() ||
                old->validFrom <= now->validFrom || request.force)
                continue;
            outcome.laterInUse = true;
            outcome.tellVerdict(QStringLiteral("the %1 pool in use, %2, is later than the "
                                               "imported %3 one; nothing written")
                                    .arg(pool::elementName(element), old->years(), now->years()),
                                kForceReplaces);
            return outcome;
        }
        const qint64 now = request.nowMs != 0 ? request.nowMs : QDateTime::currentMSecsSinceEpoch();
        Replacement replacement = replaceClasses(std::move(inUse), questions, pools, now);
        written = std::move(replacement.questions);
        writtenPools = std::move(replacement.pools);
        // One route per question and source: an edition imported over itself, or back and
        // forth, would otherwise count an answer as often as it came round.
        lineage = pool::mergedRoutes(std::move(replacement.lineage));
        replacementReports = std::move(replacement.reports);
        sourceFigures.insert(sourceFigures.begin(), replacement.figures.begin(),
                             replacement.figures.end());
        inUseFigures = std::move(replacement.replacedFigures);
        // The classes kept keep their groups' titles; the sources give those of their own.
        for (auto it = replacement.keptGroupTitles.cbegin();
             it != replacement.keptGroupTitles.cend(); ++it)
            groupTitles.insert(it.key(), it.value());
        outcome.keptPools = std::move(replacement.keptPools);
        outcome.inPlaceOfPools = true;
    }

    QMap<QString, FigureImage> images = request.images;
    for (auto it = sourceImages.cbegin(); it != sourceImages.cend(); ++it)
        images.insert(it.key(), it.value());
    FigurePlan plan = planFigures(written, sourceFigures, images, folder, inUseFigures);
    notes << plan.skipped << request.notes;
    for (auto it = plan.keptFromInUse.cbegin(); it != plan.keptFromInUse.cend(); ++it)
        notes << QStringLiteral("%1: no source brings an image of figure %2; the one of the "
                                "database in use is kept, with its description")
                     .arg(it.value().join(u' '), QFileInfo(it.key()).completeBaseName());
    // Told once, here, so that they stand also before a failure below.
    for (const QString& note : notes)
        outcome.tell(QStringLiteral("note: ") + note);
    for (const QString& note : figuresNotTaken)
        outcome.tell(QStringLiteral("note: ") + note,
                     QStringLiteral("--figure NAME=FILE gives each"));

    // No file in the folder is replaced that this import did not write, unless asked.
    if (!replaceFiles) {
        for (const QString& name : plan.prepared.keys() + plan.copied.keys()) {
            if (QFileInfo::exists(folder.filePath(name)) ||
                QFileInfo(folder.filePath(name)).isSymLink()) {
                outcome.tell(folder.filePath(name) +
                                 QStringLiteral(": the file exists; nothing written"),
                             kForceReplaces);
                return outcome;
            }
        }
    }
    if (isCancelled(request)) {
        outcome.tell(kCancelled);
        return outcome;
    }

    // The figures first, each ready before any of them, or the database, takes its name. An
    // image of a PDF that cannot be read is left out, with a note, and its questions come
    // without it; an image the user named stops the import, to be named again.
    tellStage(request, QStringLiteral("Preparing the figures"));
    std::vector<StagedFile> stagedImages;
    auto stage = [&](const QString& name) -> std::optional<QString> {
        auto image = StagedFile::create(folder.filePath(name));
        if (auto* reason = std::get_if<QString>(&image))
            return *reason;
        stagedImages.push_back(std::get<StagedFile>(std::move(image)));
        return std::nullopt;
    };
    QSet<QString> leftOut; // file names beside the database
    for (auto it = plan.prepared.cbegin(); it != plan.prepared.cend(); ++it) {
        const std::variant<QImage, QString> made = prepareFigureImage(it.value());
        const auto* reason = std::get_if<QString>(&made);
        if (reason && it.value().origin.isEmpty()) {
            outcome.tell(QStringLiteral("figure %1: %2; nothing written").arg(it.key(), *reason));
            return outcome;
        }
        if (reason) {
            const QString name = QFileInfo(it.key()).completeBaseName();
            outcome.tell(QStringLiteral("note: figure %1: %2; it is left out, and its questions "
                                        "are imported without it")
                             .arg(name, *reason),
                         QStringLiteral("--figure %1=FILE gives it").arg(name));
            leftOut.insert(it.key());
            continue;
        }
        auto error = stage(it.key());
        if (!error && !std::get<QImage>(made).save(stagedImages.back().tempPath(), "PNG"))
            error = QStringLiteral("cannot write %1").arg(stagedImages.back().tempPath());
        if (error) {
            outcome.tell(QStringLiteral("figure %1: %2; nothing written").arg(it.key(), *error));
            return outcome;
        }
    }
    std::erase_if(plan.rows, [&](const FigureRow& row) { return leftOut.contains(row.file); });
    for (const QString& name : leftOut)
        plan.descriptions.remove(name);
    // A learner who cannot see a figure has its description alone to go by. Said of the
    // classes imported; those kept are as they were.
    QSet<QString> told;
    const QList<QChar> importedClasses = importedElements.values();
    for (const FigureRow& row : plan.rows) {
        if (plan.descriptions.contains(row.file) || told.contains(row.file) ||
            !importedClasses.contains(pool::elementOf(row.number)))
            continue;
        told.insert(row.file);
        outcome.tell(
            QStringLiteral("note: the figure \"%1\" has no description (give one as %2 "
                           "beside its image)")
                .arg(row.file, QFileInfo(row.file).completeBaseName() + QStringLiteral(".txt")));
    }
    for (auto it = plan.copied.cbegin(); it != plan.copied.cend(); ++it) {
        auto error = stage(it.key());
        if (!error) {
            QFile copy(stagedImages.back().tempPath());
            if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
                copy.write(it.value());
            copy.close();
            if (copy.error() != QFileDevice::NoError)
                error = copy.errorString();
        }
        if (error) {
            outcome.tell(QStringLiteral("figure %1: cannot write (%2); nothing written")
                             .arg(it.key(), *error));
            return outcome;
        }
    }
    if (isCancelled(request)) {
        outcome.tell(kCancelled);
        return outcome;
    }

    tellStage(request, QStringLiteral("Writing the question database"));
    const size_t questionCount = written.size();
    const auto hintCount = std::count_if(written.begin(), written.end(),
                                         [](const Question& q) { return !q.hint.isEmpty(); });
    const auto explanationCount = std::count_if(
        written.begin(), written.end(), [](const Question& q) { return !q.explanation.isEmpty(); });
    auto staged = StagedFile::create(output.absoluteFilePath());
    if (auto* reason = std::get_if<QString>(&staged)) {
        outcome.tell(request.output + QStringLiteral(": ") + *reason);
        return outcome;
    }
    StagedFile& database = std::get<StagedFile>(staged);
    std::vector<pool::FigureTextRecord> figureTexts;
    for (auto it = plan.descriptions.cbegin(); it != plan.descriptions.cend(); ++it)
        figureTexts.push_back({it.key(), it.value()});
    if (auto error = pool::writePoolDatabase(
            database.tempPath(), databaseContents(written, plan.rows, writtenPools,
                                                  std::move(figureTexts), lineage, groupTitles))) {
        outcome.tell(QStringLiteral("%1: %2; nothing written").arg(request.output, *error));
        return outcome;
    }
    // The program reads what was written, as it will at every start, before it replaces the
    // database in use: a database it refuses never takes its place.
    if (const auto read = pool::Database::open(database.tempPath());
        const auto* error = std::get_if<pool::StoreError>(&read)) {
        outcome.tell(QStringLiteral("%1: the program would not read the database written (%2); "
                                    "nothing written")
                         .arg(request.output, error->reason));
        return outcome;
    }

    if (isCancelled(request)) {
        outcome.tell(kCancelled);
        return outcome;
    }
    for (StagedFile& image : stagedImages) {
        if (auto error = image.commit(replaceFiles)) {
            outcome.tell(
                QStringLiteral("%1: %2; the database is not written").arg(image.target(), *error));
            return outcome;
        }
    }
    if (auto error = database.commit(replaceFiles)) {
        outcome.tell(QStringLiteral("%1: %2; nothing written").arg(request.output, *error));
        return outcome;
    }
    outcome.written = true;

    for (QChar element : importedElements) {
        ImportedPool imported;
        for (const ImportedPool& report : replacementReports) {
            if (report.period.element == element)
                imported = report;
        }
        imported.period = poolOrUnknown(pools, element);
        for (const Question& q : questions)
            imported.questions += pool::elementOf(q.number) == element ? 1 : 0;
        QSet<QString> figureFiles;
        for (const FigureRow& row : plan.rows) {
            if (pool::elementOf(row.number) == element)
                figureFiles.insert(row.file);
        }
        imported.figures = int(figureFiles.size());
        outcome.pools.push_back(imported);
    }

    QString report = request.output + QStringLiteral(": %1 questions, %2 hints, %3 figure rows")
                                          .arg(questionCount)
                                          .arg(hintCount)
                                          .arg(plan.rows.size());
    if (explanationCount > 0)
        report += QStringLiteral(", %1 explanations").arg(explanationCount);
    outcome.say(report);
    for (const pool::PoolPeriod& period : writtenPools)
        outcome.say(request.output + QStringLiteral(": ") + describePool(period));
    if (replacing) {
        for (const ImportedPool& imported : outcome.pools) {
            for (const QString& line : describeImport(imported))
                outcome.say(request.output + QStringLiteral(": ") + line);
        }
        outcome.say(request.output + QStringLiteral(": ") + describeKept(outcome));
    }
    for (const QString& stale : staleExplanations)
        outcome.tell(QStringLiteral("warning: ") + stale);
    for (auto it = plan.missing.cbegin(); it != plan.missing.cend(); ++it)
        outcome.tell(QStringLiteral("note: no image for figure %1 (%2)")
                         .arg(it.key(), it.value().join(u' ')),
                     QStringLiteral("--figure %1=FILE gives it").arg(it.key()));
    return outcome;
}

} // namespace poolimport
