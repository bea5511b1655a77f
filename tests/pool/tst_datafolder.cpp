// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program looks for its question database: the folders, their order, and the
// first that holds one.
#include "pool/datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDataFolder : public QObject {
    Q_OBJECT
private slots:
    void searchFolders();
    void findsTheFirstFolder_data();
    void findsTheFirstFolder();
};

void TestDataFolder::searchFolders()
{
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home/data")).toLocal8Bit());
    // A relative entry is no valid XDG folder; the installation's own folder is named once.
    qputenv("XDG_DATA_DIRS",
            (root.filePath(QStringLiteral("local")) + u':' + QStringLiteral("relative") + u':' +
             root.filePath(QStringLiteral("prefix/share")))
                .toLocal8Bit());
    QCOMPARE(pool::databaseSearchFolders(root.filePath(QStringLiteral("prefix/bin"))),
             QStringList({root.filePath(QStringLiteral("home/data/vorpella")),
                          root.filePath(QStringLiteral("local/vorpella")),
                          root.filePath(QStringLiteral("prefix/share/vorpella"))}));
    QCOMPARE(pool::userDataFolder(), root.filePath(QStringLiteral("home/data/vorpella")));

    qunsetenv("XDG_DATA_DIRS");
    const QStringList defaults =
        pool::databaseSearchFolders(root.filePath(QStringLiteral("opt/bin")));
    QCOMPARE(defaults, QStringList({root.filePath(QStringLiteral("home/data/vorpella")),
                                    QStringLiteral("/usr/local/share/vorpella"),
                                    QStringLiteral("/usr/share/vorpella"),
                                    root.filePath(QStringLiteral("opt/share/vorpella"))}));
}

// Cases: which of the working folder and the three search folders hold Vask2.mdb, then the
// index of the folder found (-1 for none).
void TestDataFolder::findsTheFirstFolder_data()
{
    QTest::addColumn<QList<bool>>("holds");
    QTest::addColumn<int>("found");
    QTest::addRow("working folder first") << QList<bool>{true, true, true, true} << 0;
    QTest::addRow("user's folder next") << QList<bool>{false, true, false, true} << 1;
    QTest::addRow("a system folder") << QList<bool>{false, false, true, true} << 2;
    QTest::addRow("the installation last") << QList<bool>{false, false, false, true} << 3;
    QTest::addRow("none") << QList<bool>{false, false, false, false} << -1;
}

void TestDataFolder::findsTheFirstFolder()
{
    QFETCH(QList<bool>, holds);
    QFETCH(int, found);
    QTemporaryDir scratch;
    const QDir root(scratch.path());
    QStringList folders;
    for (qsizetype i = 0; i < holds.size(); ++i) {
        const QString folder = root.filePath(QStringLiteral("f%1").arg(i));
        QVERIFY(root.mkpath(folder));
        folders << folder;
        if (holds[i]) {
            QFile file(QDir(folder).filePath(QStringLiteral("Vask2.mdb")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // Another name is no question database, not even in another letter case.
    QFile other(root.filePath(QStringLiteral("f1/vask2.mdb")));
    QVERIFY(other.open(QIODevice::WriteOnly));

    const auto result = pool::findDatabaseFolder(folders.front(), folders.mid(1));
    if (found >= 0) {
        QCOMPARE(std::get<QString>(result), folders.at(found));
        return;
    }
    const pool::StoreError error = std::get<pool::StoreError>(result);
    QCOMPARE(error.path, QStringLiteral("Vask2.mdb"));
    for (const QString& folder : folders)
        QVERIFY2(error.reason.contains(folder), qPrintable(error.reason));
    QVERIFY(error.reason.indexOf(folders[1]) < error.reason.indexOf(folders[2]));
    QVERIFY(error.reason.contains(QStringLiteral("working folder")));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
