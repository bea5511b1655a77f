// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetreader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <optional>
#include <sys/resource.h>

namespace pool {

namespace {
const QString kReaderName = QStringLiteral("vorpella-jet-dump");
// Exit status by which the reader says it met something it cannot read; the output
// then ends with the reason.
constexpr int kReaderRefused = 3;

QString damaged(const QString& detail)
{
    const QString reason = QStringLiteral("the question database is damaged or not supported");
    return detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Where the reader program is, or why there is none.
struct ReaderLocation {
    QString program;
    QString problem;
};

// The reader named in the options, else the one found from the running program's folder:
// beside it (as in the build folder) or where an installation puts it.
ReaderLocation locateReader(const OpenOptions& options)
{
    if (!options.jetReaderPath.isEmpty()) {
        if (isProgram(options.jetReaderPath))
            return {options.jetReaderPath, {}};
        return {{},
                QStringLiteral("the program that reads Access files, \"%1\", is missing")
                    .arg(options.jetReaderPath)};
    }
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString folder = QCoreApplication::applicationDirPath();
        candidates << folder + u'/' + kReaderName
                   << folder + QStringLiteral("/../libexec/vorpella/") + kReaderName;
    }
    for (const QString& candidate : candidates) {
        if (isProgram(candidate))
            return {candidate, {}};
    }
    return {{},
            QStringLiteral("the program that reads Access files, %1, is not installed beside "
                           "Vorpella")
                .arg(kReaderName)};
}

QStringList readerArguments(const QString& path, const std::vector<TableRequest>& requests)
{
    QStringList arguments{QFileInfo(path).absoluteFilePath()};
    for (const TableRequest& request : requests) {
        arguments << QStringLiteral("-t") << request.name;
        for (const QString& column : request.columns)
            arguments << QStringLiteral("-c") << column;
    }
    return arguments;
}

// Walks the reader's output; every read is checked against what is left.
class Frames {
public:
    explicit Frames(QByteArrayView data)
        : m_data(data)
    {
    }

    bool atEnd() const { return m_pos == m_data.size(); }
    std::optional<char> tag()
    {
        if (atEnd())
            return std::nullopt;
        return m_data[m_pos++];
    }
    std::optional<quint32> number()
    {
        if (m_data.size() - m_pos < 4)
            return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(m_data.data() + m_pos);
        m_pos += 4;
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    }
    std::optional<QByteArrayView> bytes()
    {
        const auto length = number();
        if (!length || quint64(*length) > quint64(m_data.size() - m_pos))
            return std::nullopt;
        const QByteArrayView view = m_data.sliced(m_pos, *length);
        m_pos += *length;
        return view;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

const QString kMalformed = QStringLiteral("its reader gave malformed output");

// One table: the header after its 'T', the records and the closing count.
std::optional<QString> parseTable(Frames& frames, const std::vector<TableRequest>& requests,
                                  qint64& lastRequest, std::vector<Table>& out)
{
    const auto index = frames.number();
    const auto columnCount = frames.number();
    if (!index || qint64(*index) <= lastRequest || *index >= requests.size() || !columnCount)
        return kMalformed;
    lastRequest = *index;
    const TableRequest& request = requests[*index];
    if (*columnCount > quint32(request.columns.size()))
        return kMalformed;

    QStringList columns;
    qint64 lastColumn = -1;
    for (quint32 i = 0; i < *columnCount; ++i) {
        const auto column = frames.number();
        if (!column || qint64(*column) <= lastColumn || *column >= quint32(request.columns.size()))
            return kMalformed;
        lastColumn = *column;
        columns << request.columns[*column];
    }

    Table table(request.name, columns);
    std::vector<QByteArrayView> values(*columnCount);
    for (;;) {
        const auto tag = frames.tag();
        if (tag == 'E')
            break;
        if (tag != 'R')
            return kMalformed;
        for (QByteArrayView& value : values) {
            const auto bytes = frames.bytes();
            if (!bytes || !bytes->isValidUtf8())
                return kMalformed;
            value = *bytes;
        }
        if (!table.appendRow(values))
            return QStringLiteral("table \"%1\" is too large").arg(request.name);
    }
    const auto rows = frames.number();
    if (!rows || qsizetype(*rows) != table.rowCount())
        return kMalformed;
    out.push_back(std::move(table));
    return std::nullopt;
}

// The reason the reader gave for refusing the file: its last bytes are the message, the
// message's length and 'X'.
QString refusal(QByteArrayView output)
{
    if (output.size() < 9 || !output.endsWith('X'))
        return damaged(kMalformed);
    Frames length(output.sliced(output.size() - 5, 4));
    const quint32 size = *length.number();
    if (quint64(size) > quint64(output.size() - 9))
        return damaged(kMalformed);
    const QByteArrayView message = output.sliced(output.size() - 5 - size, size);
    if (!message.isValidUtf8())
        return damaged(kMalformed);
    return damaged(QString::fromUtf8(message));
}

} // namespace

ReadResult parseJetOutput(QByteArrayView output, const std::vector<TableRequest>& requests)
{
    if (!output.startsWith("VJD1"))
        return damaged(kMalformed);
    Frames frames(output.sliced(4));
    std::vector<Table> tables;
    qint64 lastRequest = -1;
    for (;;) {
        const auto tag = frames.tag();
        if (tag == 'T') {
            if (auto failure = parseTable(frames, requests, lastRequest, tables))
                return damaged(*failure);
        } else if (tag == 'Z') {
            const auto count = frames.number();
            if (!count || *count != tables.size() || !frames.atEnd())
                return damaged(kMalformed);
            return tables;
        } else {
            return damaged(kMalformed);
        }
    }
}

qint64 jetOutputLimit(qint64 fileSize, qint64 ceiling)
{
    // Each value comes with a 4-byte length, each record with a tag; a Jet record holds
    // its values in fewer bytes than that, and text grows at most threefold as UTF-8.
    constexpr qint64 kBase = qint64(1) << 20;
    constexpr qint64 kPerFileByte = 16;
    if (fileSize > (ceiling - kBase) / kPerFileByte)
        return ceiling;
    return std::min(ceiling, kBase + kPerFileByte * fileSize);
}

ReadResult readJetTables(const QString& path, qint64 fileSize,
                         const std::vector<TableRequest>& requests, const OpenOptions& options)
{
    const ReaderLocation reader = locateReader(options);
    if (reader.program.isEmpty())
        return reader.problem;

    QProcess process;
    process.setProgram(reader.program);
    process.setArguments(readerArguments(path, requests));
    process.setStandardInputFile(QProcess::nullDevice());
    // libmdb writes warnings there, and a looping libmdb floods it.
    process.setStandardErrorFile(QProcess::nullDevice());

    const qint64 memoryLimit = options.jetMemoryLimitBytes;
    const rlim_t cpuSeconds =
        options.jetTimeoutMs > 0 ? rlim_t(options.jetTimeoutMs / 1000 + 1) : 0;
    process.setChildProcessModifier([memoryLimit, cpuSeconds] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
#ifndef VORPELLA_SANITIZED
        // AddressSanitizer reserves terabytes of address space up front.
        if (memoryLimit > 0) {
            const rlimit memory{rlim_t(memoryLimit), rlim_t(memoryLimit)};
            setrlimit(RLIMIT_AS, &memory);
        }
#else
        Q_UNUSED(memoryLimit);
#endif
        if (cpuSeconds > 0) {
            const rlimit cpu{cpuSeconds, cpuSeconds + 1};
            setrlimit(RLIMIT_CPU, &cpu);
        }
    });

    const QDeadlineTimer deadline(options.jetTimeoutMs > 0 ? qint64(options.jetTimeoutMs) : -1);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 1000)))) {
        return QStringLiteral("the program that reads Access files, \"%1\", cannot be started "
                              "(%2)")
            .arg(process.program(), process.errorString());
    }

    QByteArray output;
    const qint64 outputLimit = jetOutputLimit(fileSize, options.jetOutputLimitBytes);
    const QString tooLarge = QStringLiteral("its reader gave more than %1 bytes").arg(outputLimit);
    std::optional<QString> stopped;
    for (;;) {
        // Only what the limit allows is taken in, however much the reader has written.
        output += process.read(outputLimit + 1 - output.size());
        if (output.size() > outputLimit) {
            stopped = tooLarge;
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
        if (deadline.hasExpired()) {
            stopped = QStringLiteral("reading it took longer than %1 s")
                          .arg(double(options.jetTimeoutMs) / 1000.0);
            break;
        }
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    if (stopped) {
        process.kill();
        process.waitForFinished(-1);
        return damaged(*stopped);
    }
    // What the reader wrote just before it ended.
    output += process.read(outputLimit + 1 - output.size());
    if (output.size() > outputLimit)
        return damaged(tooLarge);

    if (process.exitStatus() == QProcess::CrashExit)
        return damaged(QStringLiteral("its reader crashed"));
    const int status = process.exitCode();
    if (status != 0 && status != kReaderRefused)
        return damaged(QStringLiteral("its reader failed with status %1").arg(status));
    if (status == kReaderRefused)
        return refusal(output);
    return parseJetOutput(output, requests);
}

} // namespace pool
