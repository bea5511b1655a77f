// SPDX-License-Identifier: GPL-3.0-or-later
#include "database.h"

#include "files/regularfile.h"
#include "grouptitles.h"
#include "jetreader.h"
#include "question.h"
#include "sqlitereader.h"
#include "text/text.h"

#include <QFileInfo>
#include <QHash>

namespace pool {

// The reasons built in this file begin in lowercase and end without a stop, since this sentence
// supplies both.
QString StoreError::message() const
{
    return QStringLiteral("The question database \"%1\" cannot be used: %2.").arg(path, reason);
}

// Needs at most the first 20 bytes. The SQLite header string is compared with its terminating NUL,
// hence the explicit length of 16. An Access file carries a 15-character signature after its first
// four bytes, and only the Jet and ACE signatures are told apart; all else is Unknown.
FileFormat formatOf(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return FileFormat::SQLite;
    if (head.size() >= 20 && head.first(4) == QByteArrayView("\x00\x01\x00\x00", 4)) {
        if (head.sliced(4, 15) == "Standard Jet DB")
            return FileFormat::Jet;
        if (head.sliced(4, 15) == "Standard ACE DB")
            return FileFormat::AccessAccdb;
    }
    return FileFormat::Unknown;
}

// Tells a failed open apart: a path that exists, or is a symbolic link even to nothing, is
// Unreadable, and only a path with nothing at it is Missing. A read error after opening is
// Unreadable too.
FileFormat detectFormat(const QString& path)
{
    auto opened = files::RegularFile::open(path);
    if (std::holds_alternative<QString>(opened))
        return QFileInfo(path).isSymLink() || QFileInfo::exists(path) ? FileFormat::Unreadable
                                                                      : FileFormat::Missing;
    const auto head = std::get<files::RegularFile>(opened).read(32);
    if (const auto* bytes = std::get_if<QByteArray>(&head))
        return formatOf(*bytes);
    return FileFormat::Unreadable;
}

namespace {
// Passed alike to the SQLite and the Access reader. Each entry names a table, the fields to load
// and, where given, the fields held in memory. Groups is asked for here though fromTables does not
// require it.
std::vector<TableRequest> schemaRequests()
{
    // The texts stay in the file until a record is shown; numbers and keys, which finds,
    // draws and counts go through, are kept in memory.
    return {
        {schema::poolTable, schema::poolFields, {schema::numberField, schema::answerNumberField}},
        {schema::hintsTable, schema::hintsFields, {schema::hintNumberField}},
        {schema::figuresTable, schema::figuresFields},
        {schema::poolsTable, schema::poolsFields},
        {schema::explanationsTable,
         schema::explanationsFields,
         {schema::numberField, schema::explanationFingerprintField}},
        {schema::figureTextsTable, schema::figureTextsFields},
        {schema::lineageTable, schema::lineageFields},
        {schema::groupsTable, schema::groupsFields}};
}

// Case-insensitive, and the first match wins. The pointer points into the vector, so it goes stale
// once the vector is erased from; fromTables looks tables up afresh after its erase.
Table* findTable(std::vector<Table>& tables, const QString& name)
{
    for (Table& table : tables) {
        if (table.name().compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

// The first schema field that the table lacks, if any.
std::optional<QString> missingField(const Table& table, const QStringList& fields)
{
    for (const QString& field : fields) {
        if (table.columnIndex(field) < 0)
            return field;
    }
    return std::nullopt;
}

// What readPools gives back: the usable pools in row order, and a problem for each faulty row. One
// row can yield several problems, such as a bad title and both dates.
struct PoolsRows {
    std::vector<PoolPeriod> pools;
    std::vector<PoolsRowProblem> problems;
};

// Text from a row, quoted in a message at a length that fits a line.
QString quoted(const QString& value)
{
    return u'"' + text::elided(value, 40) + u'"';
}

// The pools named in the Pools table. A row is used when its element is one letter and no
// earlier row names that element; what else is wrong in a row is told, and a date that is
// no date is unknown.
PoolsRows readPools(const Table* table)
{
    // A null table, when the database has no Pools table, gives no pools and no problems. The four
    // column indexes are looked up once; fromTables has checked that the fields exist before this
    // is called.
    PoolsRows read;
    if (!table)
        return read;
    const int element = table->columnIndex(schema::poolElementField);
    const int title = table->columnIndex(schema::poolTitleField);
    const int from = table->columnIndex(schema::poolValidFromField);
    const int to = table->columnIndex(schema::poolValidToField);
    // The row of the first use of each upper-cased letter, so that "t" in a later row counts as a
    // duplicate of "T".
    QHash<QChar, qsizetype> firstRow;
    for (qsizetype row = 0; row < table->rowCount(); ++row) {
        const auto problem = [&](QChar letter, PoolsRowProblem::Kind kind, const QString& detail) {
            read.problems.push_back({row, letter, kind, detail});
        };
        const QString letter = table->value(row, element).trimmed();
        if (letter.isEmpty()) {
            problem({}, PoolsRowProblem::Kind::NotUsed,
                    QStringLiteral("the row names no element; it is not used"));
            continue;
        }
        // QString size counts UTF-16 units, so a letter outside the Basic Multilingual Plane fails
        // here, as "TG" and "1" do.
        if (letter.size() != 1 || !letter[0].isLetter()) {
            problem({}, PoolsRowProblem::Kind::NotUsed,
                    QStringLiteral("the element %1 is not one letter; the row is not used")
                        .arg(quoted(letter)));
            continue;
        }
        const QChar upper = letter[0].toUpper();
        if (const auto first = firstRow.constFind(upper); first != firstRow.cend()) {
            problem(upper, PoolsRowProblem::Kind::NotUsed,
                    QStringLiteral("record %1 names element %2 already, and the first counts; "
                                   "this row is not used")
                        .arg(*first + 1)
                        .arg(upper));
            continue;
        }
        // Recorded before the title and dates are checked, so a row whose title or dates are
        // faulty still claims its element.
        firstRow.insert(upper, row);

        // Both dates start null, and a null date is how an unknown date stays unknown.
        PoolPeriod period{upper, table->value(row, title).trimmed(), {}, {}};
        // A title problem is reported, but the title is kept as read.
        if (const auto reason = poolTitleProblem(period.title))
            problem(upper, PoolsRowProblem::Kind::BadTitle, *reason);
        // A value that readPoolDate cannot read is reported under the field's name, and the date
        // is left null.
        const auto readDate = [&](const QString& field, int column, QDate& date) {
            const QString value = table->value(row, column);
            if (const std::optional<QDate> parsed = readPoolDate(value))
                date = *parsed;
            else
                problem(upper, PoolsRowProblem::Kind::BadDates,
                        QStringLiteral("%1 %2 is no date such as 2026-07-01; it is unknown")
                            .arg(field, quoted(value)));
        };
        readDate(schema::poolValidFromField, from, period.validFrom);
        readDate(schema::poolValidToField, to, period.validTo);
        // The two dates are checked together; on any problem both are cleared, so a period is
        // whole or wholly unknown, never one end alone.
        if (const auto reason = poolPeriodProblem(period.validFrom, period.validTo)) {
            problem(upper, PoolsRowProblem::Kind::BadDates,
                    *reason + QStringLiteral("; the period is unknown"));
            period.validFrom = period.validTo = QDate();
        }
        read.pools.push_back(std::move(period));
    }
    return read;
}
} // namespace

QString Database::groupTitle(QStringView group) const
{
    return m_groupTitles.value(group.toString());
}

// A linear search. readPools keeps one period per element, stored upper-cased, so a lowercase
// letter finds nothing.
const PoolPeriod* Database::poolOf(QChar element) const
{
    for (const PoolPeriod& period : m_pools) {
        if (period.element == element)
            return &period;
    }
    return nullptr;
}

Database::Database(QString path, Table pool, Table hints, std::optional<Table> figures,
                   std::optional<Table> explanations, std::optional<Table> figureTexts,
                   std::vector<PoolPeriod> pools, std::vector<PoolsRowProblem> poolsProblems)
    : m_path(std::move(path))
    , m_pool(std::move(pool))
    , m_hints(std::move(hints))
    , m_figures(std::move(figures))
    , m_explanations(std::move(explanations))
    , m_figureTexts(std::move(figureTexts))
    , m_pools(std::move(pools))
    , m_poolsProblems(std::move(poolsProblems))
{
    // Here, on the thread that reads the database, so that a menu of the classes costs the
    // window nothing.
    for (QChar element : {u'T', u'G', u'E'}) {
        // m_classes keeps the order T, G, E and holds only the elements that are found.
        if (hasQuestionsOf(m_pool, element))
            m_classes.append(element);
    }
}

// Order matters: a faulty Groups table is dropped first, then every listed table is checked, and
// only then are tables moved out, indexed and handed to the constructor. Lineage and group titles
// are attached last.
Database::OpenResult Database::fromTables(const QString& path, std::vector<Table> tables)
{
    struct Required {
        const QString& name;
        const QStringList& fields;
        bool optional;
    };
    const Required required[] = {{schema::poolTable, schema::poolFields, false},
                                 {schema::hintsTable, schema::hintsFields, false},
                                 {schema::figuresTable, schema::figuresFields, true},
                                 {schema::poolsTable, schema::poolsFields, true},
                                 {schema::explanationsTable, schema::explanationsFields, true},
                                 {schema::figureTextsTable, schema::figureTextsFields, true},
                                 {schema::lineageTable, schema::lineageFields, true}};
    // The groups' titles are a nicety that older databases lack: a table of that name that is
    // not ours is left alone, and the database read as before.
    std::optional<QString> groupsIgnored;
    if (Table* groups = findTable(tables, schema::groupsTable)) {
        if (auto field = missingField(*groups, schema::groupsFields)) {
            groupsIgnored =
                QStringLiteral("table \"%1\" has no field \"%2\"; its rows are not used")
                    .arg(schema::groupsTable, *field);
            // Turns the pointer into an index to erase the table. Once it is erased, m_groups
            // stays empty and groupsIgnored says why.
            tables.erase(tables.begin() + (groups - tables.data()));
        }
    }
    // A required table that is absent fails the open, and an absent optional one is skipped. A
    // table that is present but lacks a field fails the open whether it is optional or not, unlike
    // Groups.
    for (const Required& r : required) {
        Table* table = findTable(tables, r.name);
        if (!table) {
            if (r.optional)
                continue;
            return StoreError{path, QStringLiteral("it has no table \"%1\"").arg(r.name)};
        }
        if (auto field = missingField(*table, r.fields))
            return StoreError{
                path, QStringLiteral("table \"%1\" has no field \"%2\"").arg(r.name, *field)};
    }

    // findTable cannot return null here: the loop above has already returned when pool or hints is
    // absent.
    Table pool = std::move(*findTable(tables, schema::poolTable));
    Table hints = std::move(*findTable(tables, schema::hintsTable));
    std::optional<Table> figures;
    if (Table* found = findTable(tables, schema::figuresTable))
        figures = std::move(*found);
    std::optional<Table> explanations;
    if (Table* found = findTable(tables, schema::explanationsTable)) {
        explanations = std::move(*found);
        // Indexed on the question number, so an explanation is found by question; figure texts are
        // indexed by file name instead.
        explanations->indexColumn(explanations->columnIndex(schema::numberField));
    }
    std::optional<Table> figureTexts;
    if (Table* found = findTable(tables, schema::figureTextsTable)) {
        figureTexts = std::move(*found);
        figureTexts->indexColumn(figureTexts->columnIndex(schema::figureFileField));
    }
    pool.indexColumn(pool.columnIndex(schema::numberField));
    hints.indexColumn(hints.columnIndex(schema::hintNumberField));
    PoolsRows pools = readPools(findTable(tables, schema::poolsTable));
    // Built with new because the constructor is private, which std::make_shared cannot reach.
    auto database = std::shared_ptr<Database>(new Database(
        path, std::move(pool), std::move(hints), std::move(figures), std::move(explanations),
        std::move(figureTexts), std::move(pools.pools), std::move(pools.problems)));
    if (Table* found = findTable(tables, schema::lineageTable))
        database->m_lineage = std::move(*found);
    database->m_groupsIgnored = groupsIgnored;
    if (Table* found = findTable(tables, schema::groupsTable)) {
        database->m_groups = std::move(*found);
        // At most one title per group, and groups are three characters: bounded whatever the
        // table holds.
        database->m_groupTitles = readGroupTitles(&*database->m_groups, false).titles;
    }
    // Returned as a pointer to const, so holders cannot change the database.
    return std::shared_ptr<const Database>(std::move(database));
}

namespace {
// What a log beside the database holds: nothing when there is no such file.
std::variant<QByteArray, QString> readLog(const QString& path, qint64 maxBytes)
{
    // A path with nothing at it gives empty bytes, read as no log. A symbolic link to nothing is
    // still read, so its failure is reported. An empty log file also gives empty bytes.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    auto read = files::readRegularFile(path, maxBytes);
    if (auto* reason = std::get_if<QString>(&read))
        return QStringLiteral("its log \"%1\" cannot be read: %2").arg(info.fileName(), *reason);
    return read;
}
} // namespace

Database::OpenResult Database::fromSQLite(const QString& path, QByteArray bytes,
                                          const OpenOptions& options)
{
    ReadResult read = readSQLiteTables(std::move(bytes), schemaRequests(), options.sqliteTimeoutMs);
    if (auto* reason = std::get_if<QString>(&read))
        return StoreError{path, *reason};
    return fromTables(path, std::move(std::get<std::vector<Table>>(read)));
}

// Opens the file once and reads its first 32 bytes to decide the format. Access files go to the
// Access reader by path and size. Only SQLite files meet the size check below, and for them the
// logs decide between reading in place and reading into memory.
Database::OpenResult Database::open(const QString& path, const OpenOptions& options)
{
    auto opened = files::RegularFile::open(path);
    if (auto* reason = std::get_if<QString>(&opened))
        return StoreError{path, *reason};
    files::RegularFile& file = std::get<files::RegularFile>(opened);
    auto head = file.read(32);
    if (auto* reason = std::get_if<QString>(&head))
        return StoreError{path, *reason};

    switch (formatOf(std::get<QByteArray>(head))) {
    // formatOf never returns Missing or Unreadable; they are listed so that every value of the
    // enum has a case.
    case FileFormat::Missing:
    case FileFormat::Unreadable:
    case FileFormat::Unknown:
        return StoreError{path, QStringLiteral("the file is neither an SQLite database nor an "
                                               "Access (Jet 3 or Jet 4) database")};
    case FileFormat::AccessAccdb:
        return StoreError{path, QStringLiteral("it is an Access 2007 or later database, which is "
                                               "not supported; save it in Access 2000-2003 "
                                               "format")};
    case FileFormat::Jet: {
        ReadResult read = readJetTables(path, file.size(), schemaRequests(), options);
        if (auto* reason = std::get_if<QString>(&read))
            return StoreError{path, *reason};
        return fromTables(path, std::move(std::get<std::vector<Table>>(read)));
    }
    case FileFormat::SQLite:
        break;
    }

    const QString tooLarge = files::tooLargeReason(options.maxFileBytes);
    if (file.size() > options.maxFileBytes)
        return StoreError{path, tooLarge};

    // Changes still in the write-ahead log, or a transaction left half done beside its
    // rollback journal, are settled on private copies; the user's folder is only read.
    const auto wal = readLog(path + QStringLiteral("-wal"), options.maxFileBytes);
    const auto journal = readLog(path + QStringLiteral("-journal"), options.maxFileBytes);
    for (const auto* log : {&wal, &journal}) {
        if (auto* reason = std::get_if<QString>(log))
            return StoreError{path, *reason};
    }
    const QByteArray& walBytes = std::get<QByteArray>(wal);
    const QByteArray& journalBytes = std::get<QByteArray>(journal);
    // An empty log counts as none, so the file is read by name only when both logs give no bytes.
    if (walBytes.isEmpty() && journalBytes.isEmpty()) {
        // Without logs the file is read in place, page by page.
        ReadResult read = readSQLiteFile(path, schemaRequests(), options.sqliteTimeoutMs);
        if (auto* reason = std::get_if<QString>(&read))
            return StoreError{path, *reason};
        // SQLite opened the file by its name: it must be the regular file checked above.
        if (!file.isAt(path))
            return StoreError{path, QStringLiteral("the file was replaced while it was read")};
        return fromTables(path, std::move(std::get<std::vector<Table>>(read)));
    }

    // Asks for one byte more than the limit allows in total, to catch a file that grew after the
    // size check. With a limit of 2^30 and a 32-byte head, up to 2^30 - 31 bytes are read, and a
    // total of 2^30 + 1 is refused below.
    auto rest = file.read(options.maxFileBytes + 1 - std::get<QByteArray>(head).size());
    if (auto* reason = std::get_if<QString>(&rest))
        return StoreError{path, *reason};
    QByteArray bytes = std::get<QByteArray>(head) + std::get<QByteArray>(rest);
    if (bytes.size() > options.maxFileBytes)
        return StoreError{path, tooLarge};
    // The settled copy is bounded by the same size and time limits, then parsed like any other
    // SQLite bytes.
    auto settled = applySQLiteLogs(bytes, walBytes, journalBytes, options.sqliteTimeoutMs,
                                   options.maxFileBytes);
    if (auto* reason = std::get_if<QString>(&settled))
        return StoreError{path, *reason};
    bytes = std::move(std::get<QByteArray>(settled));
    return fromSQLite(path, std::move(bytes), options);
}

} // namespace pool
