// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the question database and finding a number, on pools of 1,600, 100,000 and
// 1,000,000 records. The pools are written by a child process, so the peak memory that
// the benchmark reports is that of opening alone.
#include "pool/criteria.h"
#include "pool/database.h"
#include "pool/recordset.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kSizes[] = {1600, 100000, 1000000};

QString numberOf(int i)
{
    // Five-character numbers as long as they last, then longer ones.
    static const char elements[] = "TGE";
    return QStringLiteral("%1%2%3%4")
        .arg(QChar(elements[i % 3]))
        .arg(i / 3 % 10)
        .arg(QChar('A' + i / 30 % 26))
        .arg(i / 780, 2, 10, QChar('0'));
}

QString poolPath(int size)
{
    return QDir::tempPath() + QStringLiteral("/vorpella-bench-%1.mdb").arg(size);
}

void writePool(const QString& path, int size)
{
    const QString tmp = path + ".tmp";
    QFile::remove(tmp);
    sqlite3* db = nullptr;
    sqlite3_open(tmp.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; BEGIN;"
                 "CREATE TABLE pool (GNumber TEXT, Question TEXT, A TEXT, B TEXT, C TEXT, "
                 "D TEXT, answer INTEGER); CREATE TABLE Hints (GN TEXT, hints TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_stmt* h = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO pool VALUES (?,?,?,?,?,?,?)", -1, &q, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Hints VALUES (?,?)", -1, &h, nullptr);
    // Question and answers of 90 and 4 x 40 characters: 250 bytes, about the average of
    // the three official pools (219, 237 and 261 bytes).
    const std::string question(90, 'q');
    const std::string answer(40, 'a');
    for (int i = 0; i < size; ++i) {
        const std::string number = numberOf(i).toStdString();
        sqlite3_bind_text(q, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, question.c_str(), -1, SQLITE_STATIC);
        for (int k = 3; k <= 6; ++k)
            sqlite3_bind_text(q, k, answer.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(q, 7, i % 4 + 1);
        sqlite3_step(q);
        sqlite3_reset(q);
        sqlite3_bind_text(h, 1, number.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(h, 2, "See FCC rule 97.1.", -1, SQLITE_STATIC);
        sqlite3_step(h);
        sqlite3_reset(h);
    }
    sqlite3_finalize(q);
    sqlite3_finalize(h);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::rename(tmp, path);
}

void makePoolsInChild()
{
    const pid_t child = fork();
    if (child == 0) {
        for (int size : kSizes) {
            if (!QFile::exists(poolPath(size)))
                writePool(poolPath(size), size);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

double peakResidentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

std::shared_ptr<const pool::Database> open(int size)
{
    auto result = pool::Database::open(poolPath(size));
    if (auto* error = std::get_if<pool::StoreError>(&result)) {
        std::fprintf(stderr, "%s\n", qPrintable(error->message()));
        std::abort();
    }
    return std::get<std::shared_ptr<const pool::Database>>(result);
}

void BM_Open(benchmark::State& state)
{
    const int size = int(state.range(0));
    for (auto _ : state) {
        auto db = open(size);
        benchmark::DoNotOptimize(db->pool().rowCount());
    }
    state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_Open)->Arg(1600)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A find on the question cursor, as a search or topic jump makes it: the criteria text is
// parsed, the number looked up, and the found record made current.
void BM_FindFirst(benchmark::State& state)
{
    const int size = int(state.range(0));
    auto db = open(size);
    pool::Recordset cursor;
    cursor.open(db, &db->pool());
    std::vector<QString> criteria;
    for (int i = 0; i < 1024; ++i)
        criteria.push_back(pool::makeCriteria("GNumber", numberOf(int((i * 7919LL) % size))));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cursor.FindFirst(criteria[next++ & 1023]));
    }
    if (cursor.NoMatch())
        state.SkipWithError("a find failed");
}
BENCHMARK(BM_FindFirst)->Arg(1600)->Arg(100000)->Arg(1000000)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    makePoolsInChild();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
