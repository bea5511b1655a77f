// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer.h"

#include "files/regularfile.h"
#include "files/stagedfile.h"
#include "text/text.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace progress {

namespace {
QString countOf(qint64 count, const char* one, const char* many)
{
    return text::counted(count, QString::fromLatin1(one), QString::fromLatin1(many));
}
} // namespace

QStringList mergeReport(const Store::MergeCounts& counts)
{
    return {QStringLiteral("%1 read, %2 new")
                .arg(countOf(counts.answersRead, "answer", "answers"))
                .arg(counts.answersNew),
            QStringLiteral("%1 read, %2 new")
                .arg(countOf(counts.examsRead, "finished exam", "finished exams"))
                .arg(counts.examsNew)};
}

QString damagedLinesReport(qint64 lines)
{
    if (lines == 0)
        return {};
    return QStringLiteral("%1 skipped")
        .arg(countOf(lines, "damaged line was", "damaged lines were"));
}

namespace {
// Why the export may not write to `path`, or nothing.
std::optional<QString> exportRefusal(const Store& store, const QString& path)
{
    // Replacing the store, or a log SQLite keeps beside it, with the export would lose it.
    if (files::sameFile(path, store.filePath()))
        return QStringLiteral("it is the progress file itself");
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString log = store.filePath() + QLatin1String(suffix);
        if (files::sameFile(path, log) ||
            (!target.isEmpty() && target == QFileInfo(log).absoluteFilePath()) ||
            QFileInfo(path).absoluteFilePath() == QFileInfo(log).absoluteFilePath())
            return QStringLiteral("it is a log that belongs to the progress file");
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return files::notRegularReason(info.st_mode);
    return std::nullopt;
}
} // namespace

TransferResult exportProgress(Store& store, const QString& path)
{
    if (const std::optional<QString> refusal = exportRefusal(store, path))
        return QStringLiteral("Your progress cannot be written to \"%1\": %2.").arg(path, *refusal);
    const std::variant<QString, Fault> computer = store.computer();
    if (const auto* fault = std::get_if<Fault>(&computer))
        return fault->message();
    const std::variant<SharedRecords, Fault> read = store.sharedRecords();
    if (const auto* fault = std::get_if<Fault>(&read))
        return fault->message();
    const SharedRecords& records = std::get<SharedRecords>(read);
    QByteArray bytes = progressFileHeader(std::get<QString>(computer));
    appendProgressLines(records, bytes);
    if (const std::optional<QString> failure = files::writeOutputFile(path, bytes))
        return QStringLiteral("Your progress could not be written to \"%1\": %2.")
            .arg(path, *failure);
    return QStringList{
        QStringLiteral("%1 written")
            .arg(countOf(qint64(records.answers.size()), "answer", "answers")),
        QStringLiteral("%1 written")
            .arg(countOf(qint64(records.exams.size()), "finished exam", "finished exams"))};
}

TransferResult importProgress(Store& store, const QString& path, const ImportControl& control)
{
    const QString stopped = QStringLiteral("The import was stopped; nothing was added.");
    // Reading the file takes about half the time of an import, adding its records the rest.
    constexpr double kReadingShare = 0.5;
    const std::variant<ProgressFile, QString> file =
        readProgressFile(path, control.limits, [&](double share) {
            return !control.goOn || control.goOn(share * kReadingShare);
        });
    if (const auto* refusal = std::get_if<QString>(&file))
        return QStringLiteral("\"%1\" cannot be imported: %2.").arg(path, *refusal);
    if (std::get<ProgressFile>(file).stopped)
        return stopped;
    const ProgressLines& lines = std::get<ProgressFile>(file).lines;
    Store::MergeOptions options;
    if (control.goOn) {
        options.goOn = [&](double share) {
            return control.goOn(kReadingShare + share * (1 - kReadingShare));
        };
    }
    const std::variant<Store::MergeCounts, Fault> merged = store.merge(lines.records, options);
    if (const auto* fault = std::get_if<Fault>(&merged))
        return fault->message();
    if (std::get<Store::MergeCounts>(merged).stopped)
        return stopped;
    QStringList report = mergeReport(std::get<Store::MergeCounts>(merged));
    if (const QString damaged = damagedLinesReport(lines.damagedLines); !damaged.isEmpty())
        report.append(damaged);
    return report;
}

} // namespace progress
