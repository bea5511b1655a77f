// SPDX-License-Identifier: GPL-3.0-or-later
#include "fault.h"

namespace progress {

QString Fault::message() const
{
    switch (kind) {
    case Kind::Unwritable:
        return QStringLiteral(
                   "Vorpella cannot keep your progress: \"%1\" cannot be written (%2).\n\n"
                   "The program goes on without recording this time.")
            .arg(path, detail);
    case Kind::MovedAside:
        if (!cause.isEmpty()) {
            return QStringLiteral("Your progress file \"%1\" could not be used: %2. It has been "
                                  "moved aside as \"%3\", and a new progress file has been "
                                  "started.")
                .arg(path, cause, detail);
        }
        return QStringLiteral("Your progress file \"%1\" was damaged. It has been moved aside as "
                              "\"%2\", and a new progress file has been started.")
            .arg(path, detail);
    case Kind::NewerVersion:
        return QStringLiteral("Your progress file \"%1\" was written by a newer version of "
                              "Vorpella (%2). This version leaves it untouched and does not "
                              "record your progress.")
            .arg(path, detail);
    case Kind::Delayed:
        return QStringLiteral("Vorpella cannot write your progress file \"%1\" just now (%2). "
                              "Your answers are kept and written as soon as the file takes them.")
            .arg(path, detail);
    case Kind::Failed:
        break;
    }
    return QStringLiteral("Vorpella could not use your progress file \"%1\": %2.")
        .arg(path, detail);
}

QString Fault::brief() const
{
    switch (kind) {
    case Kind::MovedAside:
        return QStringLiteral("%1: moved aside as %2 (%3); a new progress file was started")
            .arg(path, detail, cause.isEmpty() ? QStringLiteral("it was damaged") : cause);
    case Kind::NewerVersion:
        return QStringLiteral("%1: written by a newer version of Vorpella (%2); left as it is")
            .arg(path, detail);
    case Kind::Delayed:
        return QStringLiteral("%1: cannot be written just now (%2)").arg(path, detail);
    case Kind::Unwritable:
    case Kind::Failed:
        break;
    }
    return QStringLiteral("%1: %2").arg(path, detail);
}

} // namespace progress
