// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "poolperiod.h"
#include "table.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

namespace pool {

// Names of the tables and fields the program reads. The Figures table is optional.
namespace schema {
inline const QString poolTable = QStringLiteral("pool");
inline const QString numberField = QStringLiteral("GNumber"); // in pool and in Figures
inline const QString questionField = QStringLiteral("Question");
inline const QStringList answerFields = {QStringLiteral("A"), QStringLiteral("B"),
                                         QStringLiteral("C"), QStringLiteral("D")};
inline const QString answerNumberField = QStringLiteral("answer");
inline const QStringList poolFields = {numberField,        questionField,      answerFields.at(0),
                                       answerFields.at(1), answerFields.at(2), answerFields.at(3),
                                       answerNumberField};

inline const QString hintsTable = QStringLiteral("Hints");
inline const QString hintNumberField = QStringLiteral("GN");
inline const QString hintTextField = QStringLiteral("hints");
inline const QStringList hintsFields = {hintNumberField, hintTextField};

inline const QString figuresTable = QStringLiteral("Figures");
inline const QString figureFileField = QStringLiteral("file");
inline const QString figureHandlingField = QStringLiteral("handling");
inline const QStringList figuresFields = {numberField, figureFileField, figureHandlingField};
// What a figure shows, in words, for a learner who cannot see it: one row per figure file
// named in Figures. Optional.
inline const QString figureTextsTable = QStringLiteral("FigureTexts");
inline const QString figureTextField = QStringLiteral("description");
inline const QStringList figureTextsFields = {figureFileField, figureTextField};

// One row per official pool in the database; dates as ISO text ("2026-07-01"), empty when
// unknown. Optional: a database without it holds pools of unknown period.
inline const QString poolsTable = QStringLiteral("Pools");
inline const QString poolElementField = QStringLiteral("element");
inline const QString poolTitleField = QStringLiteral("title");
inline const QString poolValidFromField = QStringLiteral("validFrom");
inline const QString poolValidToField = QStringLiteral("validTo");
inline const QStringList poolsFields = {poolElementField, poolTitleField, poolValidFromField,
                                        poolValidToField};
// Why the right answer of a question is right, in plain words; optional. The fingerprint is
// that of the question and right answer it was written for (explanationFingerprint()), so
// that an explanation of an older wording is known as such.
inline const QString explanationsTable = QStringLiteral("Explanations");
inline const QString explanationTextField = QStringLiteral("explanation");
inline const QString explanationFingerprintField = QStringLiteral("fingerprint");
inline const QStringList explanationsFields = {numberField, explanationTextField,
                                               explanationFingerprintField};
// The title of each group of questions, as the pools print it before the group ("T5D",
// "Ohm’s Law; Series and parallel circuits"); optional. See grouptitles.h.
inline const QString groupsTable = QStringLiteral("Groups");
inline const QString groupField = QStringLiteral("code");
inline const QString groupTitleField = QStringLiteral("title");
inline const QStringList groupsFields = {groupField, groupTitleField};
// Where the learning of a question comes from when a pool took the place of another edition
// (or of itself, with an errata); optional. Times are milliseconds since the epoch, UTC, as
// text; 0 when unbounded. See lineage.h.
inline const QString lineageTable = QStringLiteral("Lineage");
inline const QStringList lineageFields = {numberField,
                                          QStringLiteral("fromTitle"),
                                          QStringLiteral("fromValidFrom"),
                                          QStringLiteral("fromValidTo"),
                                          QStringLiteral("fromNumber"),
                                          QStringLiteral("since"),
                                          QStringLiteral("until")};
} // namespace schema

inline const QString kDatabaseFileName = QStringLiteral("Vask2.mdb");

// Why a question database could not be read: the file and what is wrong with it.
struct StoreError {
    QString path;
    QString reason;
    QString message() const;
};

struct OpenOptions {
    // The program that reads Access files in a process of its own; empty means the one
    // installed beside the running executable.
    QString jetReaderPath;
    int jetTimeoutMs = 10000;
    qint64 jetMemoryLimitBytes = qint64(2) << 30;
    // What the Access reader may write grows with the file's size up to this ceiling.
    qint64 jetOutputLimitBytes = qint64(1) << 30;
    // Reading an SQLite database stops after this much processor time.
    int sqliteTimeoutMs = 10000;
    // A question database (and each of its logs) larger than this is refused; the official
    // pools take about a megabyte.
    qint64 maxFileBytes = qint64(1) << 30;
};

// A row of the Pools table that the program does not use as it stands.
struct PoolsRowProblem {
    enum class Kind {
        NotUsed,  // no element of one letter, or a second row of its element
        BadTitle, // the title is used as it is, but no import or export carries it
        BadDates, // the period is unknown
    };
    qsizetype row = 0; // from 0
    QChar element;     // null when the row has none
    Kind kind = Kind::NotUsed;
    QString detail; // the reason in words
};

// The question database, read once into memory. The file's content decides its format:
// SQLite 3, or Access (Jet 3 or Jet 4).
class Database {
public:
    using OpenResult = std::variant<std::shared_ptr<const Database>, StoreError>;
    static OpenResult open(const QString& path, const OpenOptions& options = {});
    // The same from the bytes of an SQLite database; `path` only names it in messages.
    static OpenResult fromSQLite(const QString& path, QByteArray bytes,
                                 const OpenOptions& options = {});

    // Checks a set of loaded tables against the schema and indexes the find fields.
    static OpenResult fromTables(const QString& path, std::vector<Table> tables);

    const QString& path() const { return m_path; }
    const Table& pool() const { return m_pool; }
    const Table& hints() const { return m_hints; }
    const Table* figures() const { return m_figures ? &*m_figures : nullptr; }
    const Table* explanations() const { return m_explanations ? &*m_explanations : nullptr; }
    // Indexed by file name; null in a database made before figures had descriptions.
    const Table* figureTexts() const { return m_figureTexts ? &*m_figureTexts : nullptr; }
    const Table* lineage() const { return m_lineage ? &*m_lineage : nullptr; }
    // Null in a database made before groups had titles.
    const Table* groups() const { return m_groups ? &*m_groups : nullptr; }
    // The title of a group ("T5D"); empty when the database gives none (or one it may not
    // use: see readGroupTitles()).
    QString groupTitle(QStringView group) const;
    // Every title the database gives, by group.
    const QHash<QString, QString>& groupTitles() const { return m_groupTitles; }
    // Why a table of the Groups table's name is not read, if it is not: it lacks a field.
    const std::optional<QString>& groupsIgnored() const { return m_groupsIgnored; }
    // The pools the database names, in its record order, one per element: the first row of
    // each element counts. Empty when it names none. A date that is no date, and both dates
    // of a period that ends before it begins, are unknown.
    const std::vector<PoolPeriod>& pools() const { return m_pools; }
    // The pool of the element, or null.
    const PoolPeriod* poolOf(QChar element) const;
    // Whether the pool holds a question of the class (T, G or E) that can be judged
    // (hasQuestionsOf), found once when the database is read.
    bool holdsClass(QChar element) const { return m_classes.contains(element); }
    // What of the Pools table is not used as it stands, row by row.
    const std::vector<PoolsRowProblem>& poolsProblems() const { return m_poolsProblems; }

private:
    Database(QString path, Table pool, Table hints, std::optional<Table> figures,
             std::optional<Table> explanations, std::optional<Table> figureTexts,
             std::vector<PoolPeriod> pools, std::vector<PoolsRowProblem> poolsProblems);

    QString m_path;
    Table m_pool;
    Table m_hints;
    std::optional<Table> m_figures;
    std::optional<Table> m_explanations;
    std::optional<Table> m_figureTexts;
    std::vector<PoolPeriod> m_pools;
    std::vector<PoolsRowProblem> m_poolsProblems;
    QList<QChar> m_classes;
    std::optional<Table> m_lineage;
    std::optional<Table> m_groups;
    QHash<QString, QString> m_groupTitles;
    std::optional<QString> m_groupsIgnored;
};

enum class FileFormat { Missing, Unreadable, SQLite, Jet, AccessAccdb, Unknown };
// The format of a file, from its first 32 bytes. Anything but a readable regular file is
// Missing or Unreadable.
FileFormat detectFormat(const QString& path);
FileFormat formatOf(QByteArrayView head);

} // namespace pool
