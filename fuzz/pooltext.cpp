// SPDX-License-Identifier: GPL-3.0-or-later
// The pool-text scanner. What it reads, export writes as text that reads back as the same
// questions: the export never writes what the import refuses.
#include "pooltext.h"

#include "pool/grouptitles.h"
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
    // The groups' titles go with the questions, as the import keeps them.
    QMap<QString, QString> titles;
    for (const GroupHeading& group : scan.groups) {
        if (!pool::groupTitleProblem(group.title))
            titles.insert(group.group, group.title);
    }
    const ExportResult exported = exportText(scan.questions, {}, titles);
    const ScanResult again = scanPoolText(exported.text, QStringLiteral("again.txt"));
    if (!again.problems.empty())
        std::abort();
    // Each title written reads back as the group's.
    std::size_t headingsLeftOut = 0;
    for (const Problem& problem : exported.skipped)
        headingsLeftOut += problem.reason == Reason::BadPool ? 1 : 0;
    for (const GroupHeading& group : again.groups) {
        if (titles.value(group.group) != group.title)
            std::abort();
    }
    // The questions export left out are reported; the others come back the same.
    std::size_t next = 0;
    std::size_t left = 0;
    for (const Question& q : scan.questions) {
        if (next < again.questions.size() && same(q, again.questions[next]))
            ++next;
        else
            ++left;
    }
    if (next != again.questions.size() || left + headingsLeftOut != exported.skipped.size())
        std::abort();
    return 0;
}
