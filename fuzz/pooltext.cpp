// SPDX-License-Identifier: GPL-3.0-or-later
// The pool-text scanner. What it reads, export writes as text that reads back as the same
// questions: the export never writes what the import refuses.
#include "pooltext.h"

#include "poolsource.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The hint travels only in the form of a rule reference.
bool same(const poolimport::Question& a, const poolimport::Question& b)
{
    const QString hint = poolimport::referenceFromHint(a.hint) ? a.hint : QString();
    return a.number == b.number && a.question == b.question && a.answers == b.answers &&
           a.answer == b.answer && b.hint == hint;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace poolimport;
    const QString text =
        decodePoolText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const ScanResult scan = scanPoolText(text, QStringLiteral("fuzz.txt"));
    for (const Question& q : scan.questions) {
        if (q.answer < 1 || q.answer > 4 || q.question.isEmpty())
            std::abort();
        for (const QString& answer : q.answers) {
            if (answer.isEmpty())
                std::abort();
        }
    }
    const ExportResult exported = exportText(scan.questions);
    const ScanResult again = scanPoolText(exported.text, QStringLiteral("again.txt"));
    if (!again.problems.empty())
        std::abort();
    // The questions export left out are reported; the others come back the same.
    std::size_t next = 0;
    std::size_t left = 0;
    for (const Question& q : scan.questions) {
        if (next < again.questions.size() && same(q, again.questions[next]))
            ++next;
        else
            ++left;
    }
    if (next != again.questions.size() || left != exported.skipped.size())
        std::abort();
    return 0;
}
