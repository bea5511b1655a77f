// SPDX-License-Identifier: GPL-3.0-or-later
// A progress file from the fuzzer's bytes: read as an import reads it, and as another
// computer's file in a sync folder, merged into a store that lives for the whole run.
#include "progress/progressfile.h"

#include "progress/store.h"
#include "progress/syncfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

// In memory where there is a memory file system, as syncs to a disk would take most of a run.
QString workFolder(const char* name)
{
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/vorpella-fuzz-XXXXXX")
                                       : QDir::tempPath() +
                                             QStringLiteral("/vorpella-fuzz-XXXXXX"));
    const QString path = dir.filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    return path;
}

progress::Store& store()
{
    static std::unique_ptr<progress::Store> opened = [] {
        progress::Store::OpenResult result = progress::Store::open(workFolder("data"), 0);
        if (!std::holds_alternative<progress::Store::Opened>(result))
            std::abort();
        return std::move(std::get<progress::Store::Opened>(result).store);
    }();
    return *opened;
}

// The limits of a clock at a fixed time, so that an input reads the same on every run.
const progress::RecordLimits kLimits = progress::RecordLimits::at(1800000000000);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::variant<progress::ProgressFile, QString> read =
        progress::readProgressBytes(bytes, kLimits);
    if (const auto* file = std::get_if<progress::ProgressFile>(&read)) {
        // What was read writes out as lines that read back the same.
        QByteArray written;
        progress::appendProgressLines(file->lines.records, written);
        progress::ProgressLines again;
        progress::readProgressLines(written, kLimits, again);
        if (again.damagedLines != 0 ||
            again.records.answers.size() != file->lines.records.answers.size() ||
            again.records.exams.size() != file->lines.records.exams.size())
            std::abort();
    }

    const QString folder = workFolder("sync");
    QFile other(QDir(folder).filePath(QStringLiteral("vorpella-progress-other.jsonl")));
    if (!other.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        other.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
    other.close();
    progress::SyncFolder sync(folder, QStringLiteral("0123456789abcdef0123456789abcdef"));
    (void)sync.gather(store(), kLimits);
    return 0;
}
