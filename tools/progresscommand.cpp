// SPDX-License-Identifier: GPL-3.0-or-later
// vorpella-pool progress: export and import of the learner's progress, on the progress file
// of the user's data folder that the program records to.
#include "commandline.h"
#include "pool/datafolder.h"
#include "progress/transfer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace poolcommand {

int progressCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    const auto positional = parse(parser, arguments);
    if (!positional)
        return kUsage;
    const QString action = positional->value(0);
    if (positional->size() != 2 || (action != u"export" && action != u"import"))
        return usage(QStringLiteral("progress takes \"export FILE\" or \"import FILE\""));
    const QString file = positional->at(1);
    const QString folder = pool::userDataFolder();
    // An export of nothing would make a progress file where there was none.
    if (action == u"export" &&
        !QFileInfo::exists(QDir(folder).filePath(progress::kProgressFileName))) {
        printError(QStringLiteral("%1: no progress has been recorded yet")
                       .arg(QDir(folder).filePath(progress::kProgressFileName)));
        return kFailed;
    }
    progress::Store::OpenResult opened = progress::Store::open(folder);
    if (const auto* fault = std::get_if<progress::Fault>(&opened)) {
        printError(fault->brief());
        return kFailed;
    }
    progress::Store::Opened& store = std::get<progress::Store::Opened>(opened);
    if (store.notice)
        printError(store.notice->brief());
    const progress::TransferResult result =
        action == u"export"
            ? progress::exportProgress(*store.store, file)
            : progress::importProgress(
                  *store.store, file,
                  {progress::RecordLimits::at(QDateTime::currentMSecsSinceEpoch())});
    if (const auto* failure = std::get_if<QString>(&result)) {
        printError(*failure);
        return kFailed;
    }
    for (const QString& line : std::get<QStringList>(result))
        printLine(line);
    return kOk;
}

} // namespace poolcommand
