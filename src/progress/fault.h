// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

namespace progress {

// Something the learner should hear about the progress file. The store never shows it;
// the window that owns the store decides how.
struct Fault {
    enum class Kind {
        // The data folder or the file cannot be written: nothing is recorded this run.
        Unwritable,
        // The file could not be used (it was damaged, or was a symbolic link); it was moved
        // aside (`detail` names the new name, `cause` says why) and a new one started.
        // Recording goes on.
        MovedAside,
        // A newer version of the program wrote the file: it is left as it is and nothing is
        // recorded.
        NewerVersion,
        // The file cannot be written just now: another program holds its lock, or the disk
        // is full (`detail` has SQLite's words). What was to be written waits and is written
        // once the file takes it.
        Delayed,
        // The file opened, but a write or read failed (`detail` says why).
        Failed,
    };
    Kind kind = Kind::Failed;
    QString path;
    QString detail;
    // Why a file was moved aside, completing "the file could not be used: …"; empty for a
    // file that SQLite found damaged.
    QString cause = {};

    // Whether recording goes on after it.
    bool stopsRecording() const { return kind == Kind::Unwritable || kind == Kind::NewerVersion; }
    // In a window's words, as sentences.
    QString message() const;
    // On one line, as a command prints it: "FILE: what is wrong".
    QString brief() const;
};

} // namespace progress

Q_DECLARE_METATYPE(progress::Fault)
