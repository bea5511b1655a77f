// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/stat.h>
#include <variant>

class QFile;

// Files named by users or by untrusted data are read only when they are regular files: a
// named pipe or a device could block the program for ever or never end. The check and the
// read use one open descriptor, so the file cannot be swapped in between.
namespace files {

// An open regular file.
class RegularFile {
public:
    using OpenResult = std::variant<RegularFile, QString>;
    // The file, or why it cannot be read: a reason that completes "FILE: ...", such as
    // "it is not a regular file but a named pipe".
    static OpenResult open(const QString& path);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    ~RegularFile();

    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }

    // Whether `path` names this very file now (a program that opens the file by its name
    // checks so that it read the file that was checked).
    bool isAt(const QString& path) const;

    // At most `maxBytes` from the current position, or the reason the read failed.
    std::variant<QByteArray, QString> read(qint64 maxBytes);
    // The file as a QIODevice (for readers such as QImageReader); takes the descriptor over.
    std::unique_ptr<QFile> release();

private:
    RegularFile(int fd, qint64 size);
    int m_fd = -1;
    qint64 m_size = 0;
};

// The whole of a regular file, or why not. A file larger than `maxBytes` is refused: the
// limits lie far beyond any real file of its kind, and keep a wrong file from filling the
// memory.
std::variant<QByteArray, QString> readRegularFile(const QString& path, qint64 maxBytes);

// The reason, in words, for a failed open() or read() with this errno value.
QString openFailure(int error);
QString readFailure(int error);
// The reason a file that is there is no regular file, from its st_mode; empty for a
// regular file.
QString notRegularReason(unsigned mode);
// "larger than 64 MiB".
QString tooLargeReason(qint64 maxBytes);

// Whether two file states are of one file, whatever the paths that lead to it: through a
// symbolic link, another spelling of the path or another hard link.
bool sameFile(const struct stat& a, const struct stat& b);
// Whether two paths lead to one existing file.
bool sameFile(const QString& a, const QString& b);

} // namespace files
