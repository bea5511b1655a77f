// SPDX-License-Identifier: GPL-3.0-or-later
#include "syncfolder.h"

#include "files/regularfile.h"
#include "files/stagedfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace progress {

namespace {

const QString kFilePrefix = QStringLiteral("vorpella-progress-");
const QString kFileSuffix = QStringLiteral(".jsonl");
// The bytes before the point a read reached, whose digest tells whether the file is still the
// one that was read, or was replaced meanwhile (then it is read again from its start).
constexpr qint64 kCheckedBytes = 64;

// The file's descriptor, closed when the object goes.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The bytes of the file from `offset` to `end`, or why they cannot be read.
std::variant<QByteArray, QString> readAt(int fd, qint64 offset, qint64 end)
{
    QByteArray bytes(end - offset, Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd, bytes.data() + done, std::size_t(bytes.size() - done),
                                    off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return files::readFailure(errno);
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// The digest of the bytes before `offset`; empty when they cannot be read.
QByteArray digestBefore(int fd, qint64 offset)
{
    const std::variant<QByteArray, QString> bytes =
        readAt(fd, std::max<qint64>(0, offset - kCheckedBytes), offset);
    if (!std::holds_alternative<QByteArray>(bytes))
        return {};
    return QCryptographicHash::hash(std::get<QByteArray>(bytes), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

// Where the last read of a file ended, as the store keeps it: "OFFSET DIGEST".
struct ReadPoint {
    qint64 offset = 0;
    QByteArray digest;
};

ReadPoint readPointOf(const QString& setting)
{
    const QStringList parts = setting.split(u' ');
    bool ok = false;
    const qint64 offset = parts.value(0).toLongLong(&ok);
    if (!ok || offset < 0 || parts.size() != 2)
        return {};
    return {offset, parts[1].toLatin1()};
}

QString folderFailure(const QString& folder, int error)
{
    if (error == ENOENT || !QFileInfo(folder).isDir())
        return QStringLiteral("it is not there");
    return files::openFailure(error);
}

} // namespace

SyncFolder::SyncFolder(QString folder, QString computer)
    : m_folder(std::move(folder))
    , m_computer(std::move(computer))
{
}

QString SyncFolder::ownFileName() const
{
    return kFilePrefix + m_computer + kFileSuffix;
}

bool SyncFolder::isOthersFile(const QString& name) const
{
    return name.startsWith(kFilePrefix) && name.endsWith(kFileSuffix) && name != ownFileName();
}

std::optional<QString> SyncFolder::share(Store& store)
{
    const QString path = QDir(m_folder).filePath(ownFileName());
    // Not blocking: a named pipe in the file's place would wait for a reader for ever.
    Descriptor file(::open(QFile::encodeName(path).constData(),
                           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                           0644));
    if (file.get() < 0)
        return folderFailure(m_folder, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return files::openFailure(errno);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("\"%1\" %2").arg(path, files::notRegularReason(info.st_mode));
    // Another copy of the program on this computer appends under the same lock.
    while (::flock(file.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return files::openFailure(errno);
    }
    if (::fstat(file.get(), &info) != 0)
        return files::openFailure(errno);
    // A file made anew (the folder was emptied or made again) is given everything this
    // computer holds: a computer that joins later finds it all there.
    if (info.st_size == 0) {
        if (const std::optional<Fault> fault = store.markNothingInSyncFolder())
            return fault->message();
    }
    const std::variant<Store::Unshared, Fault> unshared = store.unsharedRecords();
    if (const auto* fault = std::get_if<Fault>(&unshared))
        return fault->message();
    const Store::Unshared& records = std::get<Store::Unshared>(unshared);
    if (records.records.answers.empty() && records.records.exams.empty())
        return std::nullopt;

    QByteArray bytes;
    if (info.st_size == 0) {
        bytes = progressFileHeader(m_computer);
    } else {
        // A write cut short (a full disk) left a line without its end: end it, so that it
        // spoils no line after it.
        const std::variant<QByteArray, QString> last =
            readAt(file.get(), info.st_size - 1, info.st_size);
        if (!std::holds_alternative<QByteArray>(last) || std::get<QByteArray>(last) != "\n")
            bytes = "\n";
    }
    appendProgressLines(records.records, bytes);
    if (const std::optional<QString> failure = files::writeAll(file.get(), bytes))
        return failure;
    // The store marks the records as shared only once the folder has them for certain.
    if (::fdatasync(file.get()) != 0)
        return files::readFailure(errno);
    if (const std::optional<Fault> fault =
            store.markInSyncFolder(records.lastAnswerRow, records.lastExamRow))
        return fault->message();
    return std::nullopt;
}

std::variant<SyncFolder::Gathered, QString> SyncFolder::gather(Store& store)
{
    const QDir dir(m_folder);
    if (!QFileInfo(m_folder).isDir())
        return QStringLiteral("it is not there");
    Gathered gathered;
    const QStringList names = dir.entryList(QDir::Files | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (!isOthersFile(name))
            continue;
        const QString path = dir.filePath(name);
        std::variant<files::RegularFile, QString> opened = files::RegularFile::open(path);
        if (const auto* refusal = std::get_if<QString>(&opened)) {
            gathered.refused.append(QStringLiteral("%1: %2").arg(path, *refusal));
            continue;
        }
        const files::RegularFile& file = std::get<files::RegularFile>(opened);
        const QString settingName = QStringLiteral("sync.read:") + path;
        const std::variant<QString, Fault> setting = store.setting(settingName);
        if (const auto* fault = std::get_if<Fault>(&setting))
            return fault->message();
        ReadPoint point = readPointOf(std::get<QString>(setting));
        // A file shorter than the point, or other bytes before it: another file took its name.
        if (point.offset > file.size() ||
            (point.offset > 0 && digestBefore(file.descriptor(), point.offset) != point.digest))
            point = {};
        if (point.offset == file.size())
            continue;
        qint64 from = point.offset;
        if (from == 0) {
            // The header decides whether the rest is read at all.
            const std::variant<QByteArray, QString> head = readAt(
                file.descriptor(), 0, std::min(file.size(), qint64(kMaxProgressLineBytes) + 1));
            if (const auto* failure = std::get_if<QString>(&head)) {
                gathered.refused.append(QStringLiteral("%1: %2").arg(path, *failure));
                continue;
            }
            const QByteArray& headBytes = std::get<QByteArray>(head);
            const qsizetype headerEnd = headBytes.indexOf('\n');
            // The header is still being written: the next read takes it.
            if (headerEnd < 0 && headBytes.size() == file.size())
                continue;
            const std::variant<ProgressFileHeader, QString> header =
                readProgressFileHeader(headerEnd < 0 ? headBytes : headBytes.first(headerEnd));
            if (const auto* refusal = std::get_if<QString>(&header)) {
                gathered.refused.append(QStringLiteral("%1: %2").arg(path, *refusal));
                continue;
            }
            from = headerEnd + 1;
        }
        if (file.size() - from > kMaxProgressFileBytes) {
            gathered.refused.append(
                QStringLiteral("%1: %2").arg(path, files::tooLargeReason(kMaxProgressFileBytes)));
            continue;
        }
        const std::variant<QByteArray, QString> read = readAt(file.descriptor(), from, file.size());
        if (const auto* failure = std::get_if<QString>(&read)) {
            gathered.refused.append(QStringLiteral("%1: %2").arg(path, *failure));
            continue;
        }
        ProgressLines lines;
        readProgressLines(std::get<QByteArray>(read), lines);
        gathered.damagedLines += lines.damagedLines;
        if (!lines.records.answers.empty() || !lines.records.exams.empty()) {
            const std::variant<Store::MergeCounts, Fault> merged = store.merge(lines.records, true);
            if (const auto* fault = std::get_if<Fault>(&merged))
                return fault->message();
            gathered.counts += std::get<Store::MergeCounts>(merged);
        }
        // What follows the last whole line is left for the next read.
        const qint64 reached = from + lines.wholeBytes;
        const QString next = QStringLiteral("%1 %2").arg(reached).arg(
            QString::fromLatin1(digestBefore(file.descriptor(), reached)));
        if (const std::optional<Fault> fault = store.setSetting(settingName, next))
            return fault->message();
    }
    return gathered;
}

} // namespace progress
