// SPDX-License-Identifier: GPL-3.0-or-later
#include "poolwriter.h"

#include "database.h"
#include "sqlite/connection.h"
#include "sqlite/transaction.h"

namespace pool {

static_assert(kMaxValueBytes == sqlite::Connection::kUntrustedMaxValueBytes,
              "the writer refuses what the reader refuses");

std::optional<QString> valueTooLong(QStringView value)
{
    // Three bytes of UTF-8 at most for each UTF-16 code unit.
    if (value.size() <= kMaxValueBytes / 3)
        return std::nullopt;
    const qsizetype bytes = value.toUtf8().size();
    if (bytes <= kMaxValueBytes)
        return std::nullopt;
    return QStringLiteral("it has %1 bytes, more than the %2 a value of the question database "
                          "may have")
        .arg(bytes)
        .arg(kMaxValueBytes);
}

namespace {
using sqlite::Connection;
using sqlite::Error;
using sqlite::Statement;
using sqlite::Transaction;

// "CREATE TABLE Hints (GN TEXT, hints TEXT)"; every field holds text except
// `integerField`. The names are the program's own, plain identifiers.
QByteArray createTable(const QString& table, const QStringList& fields,
                       const QString& integerField = {})
{
    QStringList columns;
    for (const QString& field : fields)
        columns << field + (field == integerField ? QStringLiteral(" INTEGER")
                                                  : QStringLiteral(" TEXT"));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(u", ")).toUtf8();
}

// "INSERT INTO Hints (GN, hints) VALUES (?1, ?2)".
QByteArray insertInto(const QString& table, const QStringList& fields)
{
    QStringList parameters;
    for (qsizetype i = 1; i <= fields.size(); ++i)
        parameters << QStringLiteral("?%1").arg(i);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, fields.join(u", "), parameters.join(u", "))
        .toUtf8();
}

std::optional<Error> write(Connection& db, const PoolContents& contents)
{
    Transaction transaction(db, Transaction::Kind::Deferred);
    if (transaction.beginError())
        return transaction.beginError();
    for (const QByteArray& create :
         {createTable(schema::poolTable, schema::poolFields, schema::answerNumberField),
          createTable(schema::hintsTable, schema::hintsFields),
          createTable(schema::figuresTable, schema::figuresFields),
          createTable(schema::poolsTable, schema::poolsFields),
          createTable(schema::explanationsTable, schema::explanationsFields),
          createTable(schema::figureTextsTable, schema::figureTextsFields),
          createTable(schema::groupsTable, schema::groupsFields)}) {
        if (auto error = db.exec(create))
            return error;
    }
    // Only a pool that took another's place has one.
    if (!contents.lineage.empty()) {
        if (auto error = db.exec(createTable(schema::lineageTable, schema::lineageFields)))
            return error;
    }

    Statement question = db.prepare(insertInto(schema::poolTable, schema::poolFields));
    Statement hint = db.prepare(insertInto(schema::hintsTable, schema::hintsFields));
    Statement explanation =
        db.prepare(insertInto(schema::explanationsTable, schema::explanationsFields));
    for (const QuestionRecord& record : contents.questions) {
        question.bindText(1, record.number);
        question.bindText(2, record.question);
        for (int k = 0; k < 4; ++k)
            question.bindText(3 + k, record.answers[std::size_t(k)]);
        question.bindInt(7, record.answer);
        if (auto error = question.run())
            return error;
        if (!record.hint.isEmpty()) {
            hint.bindText(1, record.number);
            hint.bindText(2, record.hint);
            if (auto error = hint.run())
                return error;
        }
        if (!record.explanation.isEmpty()) {
            explanation.bindText(1, record.number);
            explanation.bindText(2, record.explanation);
            explanation.bindText(3, record.explanationFingerprint);
            if (auto error = explanation.run())
                return error;
        }
    }

    Statement figure = db.prepare(insertInto(schema::figuresTable, schema::figuresFields));
    for (const FigureRecord& record : contents.figures) {
        figure.bindText(1, record.number);
        figure.bindText(2, record.file);
        figure.bindText(3, record.handling);
        if (auto error = figure.run())
            return error;
    }

    Statement figureText =
        db.prepare(insertInto(schema::figureTextsTable, schema::figureTextsFields));
    for (const FigureTextRecord& record : contents.figureTexts) {
        figureText.bindText(1, record.file);
        figureText.bindText(2, record.description);
        if (auto error = figureText.run())
            return error;
    }

    Statement group = db.prepare(insertInto(schema::groupsTable, schema::groupsFields));
    for (const GroupTitleRecord& record : contents.groups) {
        group.bindText(1, record.group);
        group.bindText(2, record.title);
        if (auto error = group.run())
            return error;
    }

    Statement period = db.prepare(insertInto(schema::poolsTable, schema::poolsFields));
    for (const PoolPeriod& record : contents.pools) {
        period.bindText(1, QString(record.element));
        period.bindText(2, record.title);
        // An unknown date is stored as empty text.
        period.bindText(3, record.validFrom.toString(Qt::ISODate));
        period.bindText(4, record.validTo.toString(Qt::ISODate));
        if (auto error = period.run())
            return error;
    }

    if (contents.lineage.empty())
        return transaction.commit();
    Statement lineage = db.prepare(insertInto(schema::lineageTable, schema::lineageFields));
    for (const LineageRecord& record : contents.lineage) {
        lineage.bindText(1, record.number);
        lineage.bindText(2, record.from.title);
        lineage.bindText(3, record.from.validFrom.toString(Qt::ISODate));
        lineage.bindText(4, record.from.validTo.toString(Qt::ISODate));
        lineage.bindText(5, record.fromNumber);
        lineage.bindText(6, QString::number(record.sinceMs));
        lineage.bindText(7, QString::number(record.untilMs));
        if (auto error = lineage.run())
            return error;
    }
    return transaction.commit();
}

// The first value of the contents that the program would refuse to read, with where it is.
std::optional<QString> refusedValue(const PoolContents& contents)
{
    std::optional<QString> found;
    const auto check = [&found](const QString& where, QStringView value) {
        if (found)
            return;
        if (const auto reason = valueTooLong(value))
            found = QStringLiteral("%1: %2").arg(where, *reason);
    };
    for (const QuestionRecord& record : contents.questions) {
        const QString at = QStringLiteral("question \"%1\"").arg(record.number.left(40));
        check(at + QStringLiteral(", its number"), record.number);
        check(at + QStringLiteral(", its text"), record.question);
        for (int k = 0; k < 4; ++k)
            check(at + QStringLiteral(", answer %1").arg(QChar(u'A' + k)),
                  record.answers[std::size_t(k)]);
        check(at + QStringLiteral(", its hint"), record.hint);
        check(at + QStringLiteral(", its explanation"), record.explanation);
        check(at + QStringLiteral(", its explanation's fingerprint"),
              record.explanationFingerprint);
    }
    for (const FigureRecord& record : contents.figures) {
        for (const QString& value : {record.number, record.file, record.handling})
            check(QStringLiteral("a figure of \"%1\"").arg(record.number.left(40)), value);
    }
    for (const FigureTextRecord& record : contents.figureTexts) {
        check(QStringLiteral("the figure \"%1\"").arg(record.file.left(40)), record.file);
        check(QStringLiteral("the description of \"%1\"").arg(record.file.left(40)),
              record.description);
    }
    for (const PoolPeriod& period : contents.pools)
        check(QStringLiteral("the title of pool %1").arg(period.element), period.title);
    for (const GroupTitleRecord& record : contents.groups) {
        check(QStringLiteral("a group"), record.group);
        check(QStringLiteral("the title of group %1").arg(record.group.left(40)), record.title);
    }
    for (const LineageRecord& record : contents.lineage) {
        for (const QString& value : {record.number, record.from.title, record.fromNumber})
            check(QStringLiteral("a lineage record of \"%1\"").arg(record.number.left(40)), value);
    }
    return found;
}
} // namespace

std::optional<QString> writePoolDatabase(const QString& path, const PoolContents& contents)
{
    if (const auto refused = refusedValue(contents))
        return QStringLiteral("cannot write the database (%1; the program would not read it)")
            .arg(*refused);
    Connection::OpenResult opened = Connection::open(path);
    if (const auto* error = std::get_if<Error>(&opened))
        return QStringLiteral("cannot create the database (%1)").arg(error->message);
    if (std::optional<Error> error = write(std::get<Connection>(opened), contents))
        return QStringLiteral("cannot write the database (%1)").arg(error->message);
    return std::nullopt;
}

} // namespace pool
