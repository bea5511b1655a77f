// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a table document into the table window's box and laying it out: a real RTF file,
// and files whose rows claim very many cells, at 10 KB and 100 KB. Time and memory must grow
// no faster than the file.
#include "figures/rtfreader.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Narrow rows, each adding a row to a table that one wide row makes 64 columns wide.
QByteArray manyCells(qsizetype size)
{
    QByteArray rtf = "{\\rtf1 " + QByteArray("\\intbl x\\cell ").repeated(64) + "\\row ";
    while (rtf.size() < size)
        rtf += "\\intbl\\cell\\row ";
    return rtf + "}";
}

QByteArray aftDocument()
{
    QFile file(QStringLiteral("/usr/share/doc/aft/aft2rtf-doc.rtf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void readAndLayOut(benchmark::State& state, const QByteArray& rtf)
{
    if (rtf.isEmpty()) {
        state.SkipWithError("the input is missing (package aft)");
        return;
    }
    for (auto _ : state) {
        QTextDocument document;
        figures::rtf::read(rtf, document);
        // The table window's box is about 577 pixels wide.
        document.setTextWidth(577);
        benchmark::DoNotOptimize(document.size());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_AftDocument(benchmark::State& state)
{
    readAndLayOut(state, aftDocument());
}
BENCHMARK(BM_AftDocument)->Unit(benchmark::kMillisecond);

void BM_ManyCells(benchmark::State& state)
{
    readAndLayOut(state, manyCells(state.range(0)));
}
BENCHMARK(BM_ManyCells)->Arg(10 * 1024)->Arg(100 * 1024)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
