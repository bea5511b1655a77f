// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner that cuts pool text into questions, on small snippets and on the three
// official pools.
#include "explanationtext.h"
#include "pool/explanation.h"
#include "poolcheck.h"
#include "poolsource.h"
#include "pooltext.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <tuple>

using namespace poolimport;

namespace {
// A well-formed block that many tests reuse. The header holds the number, the right answer's
// letter in parentheses and the rule reference in brackets. Then come one question line, the
// answer lines A to D and the "~~" that ends the block. Letter C reads as answer 3, and the
// reference 97.1 becomes the hint "See FCC rule §97.1.". The question text is shorter than the one
// the official Technician pool prints, so it cannot stand in for that question.
const QString kT1A01 = QStringLiteral("T1A01 (C) [97.1]\n"
                                      "Which of the following is part of the Basis and Purpose?\n"
                                      "A. Providing personal radio communications\n"
                                      "B. Providing communications for international contesting\n"
                                      "C. Advancing skills in the radio art\n"
                                      "D. All these choices are correct\n"
                                      "~~\n");

// The official pools as the project keeps them.
QString poolText(const QString& name)
{
    // The path is joined at compile time from the pool data folder that the build defines. Nothing
    // checks here that the file exists. officialPools checks with QFile::exists, and the other
    // callers pass the path straight to readTextFile.
    return QStringLiteral(VORPELLA_POOL_DATA_DIR "/") + name;
}

// A linear search that returns the first question with that number. The pointer points into the
// caller's vector, so it stays valid only while that vector is unchanged. Callers QVERIFY the
// result before they dereference it, because an absent number gives nullptr.
const Question* find(const std::vector<Question>& questions, const QString& number)
{
    for (const Question& q : questions) {
        if (q.number == number)
            return &q;
    }
    return nullptr;
}
} // namespace

// A Qt Test class. Each slot with a matching _data slot runs once per row that the _data slot
// adds, and it reads that row's columns by name through QFETCH and QTEST. The tests cover the pool
// scanner, export and reading back, the hint and figure helpers, pool periods, group titles, the
// explanation files, and the pool and explanation files the project ships.
class TestPoolText : public QObject {
    Q_OBJECT
private slots:
    void scansBlocks_data();
    void scansBlocks();
    void reportsBadBlocks_data();
    void reportsBadBlocks();
    void goesOnAfterABadBlock();
    void decodesEncodings_data();
    void decodesEncodings();
    void hintsFromReferences_data();
    void hintsFromReferences();
    void hintsThatAreNoReference();
    void figureReferences_data();
    void figureReferences();
    void exportReadsBackTheSame();
    void readsPeriods_data();
    void readsPeriods();
    void headingsBelongToTheQuestionsAfterThem();
    void titlesTooLongAreProblems_data();
    void titlesTooLongAreProblems();
    void exportWritesOnlyHeadingsThatReadBack_data();
    void exportWritesOnlyHeadingsThatReadBack();
    void readsGroupTitles_data();
    void readsGroupTitles();
    void exportWritesGroupTitlesThatReadBack_data();
    void exportWritesGroupTitlesThatReadBack();
    void periodWarnings_data();
    void periodWarnings();
    // officialPools, officialPoolKnownQuestions and shippedExplanations read the real files from
    // the pool data folder, so they need that folder at run time.
    void officialPools_data();
    void officialPools();
    void officialPoolKnownQuestions();
    void explanationBlocks_data();
    void explanationBlocks();
    void explanationsMeetTheirQuestions();
    void shippedExplanations();
};

// Cases: the text, then the number, question, answers A to D joined by "|", the answer and
// the hint of the one question it must give.
void TestPoolText::scansBlocks_data()
{
    // The answer column is 1-based, running from A = 1 to D = 4, so the header letter (C) is
    // expected as 3.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("hint");

    const QString q = QStringLiteral("Which of the following is part of the Basis and Purpose?");
    const QString answers = QStringLiteral(
        "Providing personal radio communications|Providing communications for international "
        "contesting|Advancing skills in the radio art|All these choices are correct");
    QTest::addRow("plain") << kT1A01 << "T1A01" << q << answers << 3 << "See FCC rule §97.1.";
    QString crlf = kT1A01;
    // Every line feed becomes CR LF. The expected question and answers stay the same as in the
    // plain row, so the scanner must drop the carriage returns.
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    QTest::addRow("CRLF") << crlf << "T1A01" << q << answers << 3 << "See FCC rule §97.1.";
    // With no bracketed reference the hint stays empty, and the header letter (A) gives answer 1.
    QTest::addRow("no reference")
        << "T5C05 (A)\nWhat is the unit of frequency?\nA. Hertz\nB. Henry\nC. Farad\nD. Tesla\n~~\n"
        << "T5C05"
        << "What is the unit of frequency?"
        << "Hertz|Henry|Farad|Tesla" << 1 << "";
    // The reference follows ")" with no space and must still be read as the hint source.
    QTest::addRow("no space before the reference")
        << "T1D12 (A)[97.119(a)]\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << "T1D12"
        << "Q?"
        << "a|b|c|d" << 1 << "See FCC rule §97.119(a).";
    // Lines that carry on the question are joined with single spaces into one line.
    QTest::addRow("question over three lines")
        << "T1C11 (D) [97.21(b)]\nIf your license has expired\nand is still within the grace "
           "period,\nmay you transmit?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << "T1C11"
        << "If your license has expired and is still within the grace period, may you "
           "transmit?"
        << "a|b|c|d" << 4 << "See FCC rule §97.21(b).";
    // A line that is not a new answer line carries on the answer before it, and the last answer
    // may wrap right up to "~~".
    QTest::addRow("answers over two lines")
        << "E1C02 (C)\nQ?\nA. limited to government and\nrelief agencies\nB. b\nC. c\nD. the "
           "last\nanswer\n~~\n"
        << "E1C02"
        << "Q?"
        << "limited to government and relief agencies|b|c|the last answer" << 3 << "";
    // A line that ends in a hyphen right after a letter ("non-") joins the next line with no
    // space, giving "non-Government". A spaced dash as in "a - b" still gets a space before the
    // next line, giving "a - b c".
    QTest::addRow("compound broken at its hyphen")
        << "E1C02 (C)\nQ?\nA. use of government and non-\nGovernment Organizations\nB. a - b\nc\n"
           "C. c\nD. d\n~~\n"
        << "E1C02"
        << "Q?"
        << "use of government and non-Government Organizations|a - b c|c|d" << 3 << "";
    // Form feeds vanish wherever they stand, even inside a line. In "symptoms\f may" only the form
    // feed goes, so the text reads "symptoms may", and an answer line that starts with one is
    // still an answer line.
    QTest::addRow("form feeds of page breaks")
        << "\fG2E03 (D)\nWhat symptoms\f may result?\nA. Frequent retries\n\fB. Long pauses\nC. "
           "c\nD. d\n\f~~\n"
        << "G2E03"
        << "What symptoms may result?"
        << "Frequent retries|Long pauses|c|d" << 4 << "";
    // "D.A DX" must still be read as answer line D, with text "A DX spotting system", even though
    // no space follows the period.
    QTest::addRow("missing space after the answer letter")
        << "G2E02 (B)\nWhat is VARA?\nA. a\nB. b\nC. c\nD.A DX spotting system\n~~\n"
        << "G2E02"
        << "What is VARA?"
        << "a|b|c|A DX spotting system" << 2 << "";
    // "D.C. power" carries on answer A. The scanner must not take it for answer line D, because
    // the answer keeps it and B, C and D follow as their own lines.
    QTest::addRow("abbreviation at the start of a wrapped line")
        << "T5A01 (B)\nQ?\nA. an answer about\nD.C. power\nB. b\nC. c\nD. d\n~~\n"
        << "T5A01"
        << "Q?"
        << "an answer about D.C. power|b|c|d" << 2 << "";
    // Subelement lines, group lines and blank lines before and after the block must give no
    // problem and must not end up in the question.
    QTest::addRow("headings, syllabus and blank lines around")
        << "SUBELEMENT T1 - COMMISSION'S RULES [6 Exam Questions - 6 Groups] 68 Questions\n\n"
           "T1A Purpose and permissible use of the Amateur Radio Service\n\n" +
               kT1A01 + "\n\nT1B Frequency allocations; Emission modes\n"
        << "T1A01" << q << answers << 3 << "See FCC rule §97.1.";
    // A deleted question's header has no letter. Together with its "~~" it gives neither a
    // question nor a problem. After the end marker nothing is read: the T9Z99 header with letter E
    // would otherwise count as a letter out of range.
    QTest::addRow("deleted question and end marker")
        << "E2A13 Question Deleted (section not renumbered)\n~~\n\n" + kT1A01 +
               "~~~end of question pool text~~~\nT9Z99 (E)\nafter the end\n"
        << "T1A01" << q << answers << 3 << "See FCC rule §97.1.";
    // Errata notes before the syllabus quote a full header ("E1E10 (C) [97.509(m)]") with no body
    // under it. The scanner must skip them rather than report an unfinished block.
    QTest::addRow("errata notes before the syllabus")
        << "2024-2028 Extra Class Pool Errata\nE1E10 - update the rule citation to read:\n"
           "E1E10 (C) [97.509(m)]\n\nE4D05 - removed from use\nE1D07 - change to read:\n"
           "Which HF bands?\n\f   FCC Element 4 Question Pool Syllabus\n" +
               kT1A01
        << "T1A01" << q << answers << 3 << "See FCC rule §97.1.";
    // A block that runs to the end of the text needs no "~~". A space after "]" is allowed. Two
    // rules in the reference give the plural "rules", with "§" before each.
    QTest::addRow("one question per file, no ~~")
        << "E1A04 (C) [97.301, 97.305] \nQ?\nA. a\nB. b\nC. c\nD. d\n"
        << "E1A04"
        << "Q?"
        << "a|b|c|d" << 3 << "See FCC rules §97.301, §97.305.";
    // Spaces and tabs around every line are trimmed, and a tab after "A." works as the separator
    // between the letter and the text.
    QTest::addRow("tabs and surrounding spaces")
        << "  T1A01 (C) [97.1]  \n\tQ?\t\nA.\ta\nB. b  \nC. c\nD. d\n ~~ \n"
        << "T1A01"
        << "Q?"
        << "a|b|c|d" << 3 << "See FCC rule §97.1.";
}

// Problems are printed before the check, so a failing row shows what the scanner objected to.
void TestPoolText::scansBlocks()
{
    QFETCH(QString, text);
    const ScanResult result = scanPoolText(text, QStringLiteral("pool.txt"));
    for (const Problem& problem : result.problems)
        qWarning() << problem.message();
    QVERIFY(result.problems.empty());
    QCOMPARE(result.questions.size(), size_t(1));
    const Question& q = result.questions.front();
    QTEST(q.number, "number");
    QTEST(q.question, "question");
    // The answers are copied into a QStringList, in order A to D, so that one join can be compared
    // with the column string.
    QStringList answers(q.answers.begin(), q.answers.end());
    QTEST(answers.join(u'|'), "answers");
    QTEST(q.answer, "answer");
    QTEST(q.hint, "hint");
    // The file name given to scanPoolText is carried into each question unchanged.
    QCOMPARE(q.file, QStringLiteral("pool.txt"));
}

void TestPoolText::reportsBadBlocks_data()
{
    QTest::addColumn<QString>("text");
    // The Reason enum is stored in the column as an int and compared after the same cast in the
    // test.
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("detail");

    QTest::addRow("no answer letter") << "\nT1A01 [97.1]\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                                      << int(Reason::NoAnswerLetter) << 2 << "no answer letter";
    // Any letter outside A to D counts as out of range. So does a digit, as the next row shows,
    // and the detail quotes what was found.
    QTest::addRow("letter outside A to D")
        << "T1A01 (E)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << int(Reason::AnswerLetterOutOfRange) << 1 << "\"E\" is not one of A to D";
    QTest::addRow("a number for a letter")
        << "T1A01 (3)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << int(Reason::AnswerLetterOutOfRange) << 1 << "\"3\" is not one of A to D";
    QTest::addRow("answer line missing in the middle")
        << "T1A01 (C)\nQ?\nA. a\nB. b\nD. d\n~~\n"
        << int(Reason::MissingAnswerLine) << 5 << "answer line \"C.\" is missing";
    QTest::addRow("last answer line missing")
        << "T1A01 (C)\nQ?\nA. a\nB. b\nC. c\n~~\n"
        << int(Reason::MissingAnswerLine) << 6 << "answer line \"D.\" is missing";
    QTest::addRow("answer lines missing at the end of the text")
        << "T1A01 (C)\nQ?\nA. a\n"
        << int(Reason::MissingAnswerLine) << 1 << "answer line \"B.\" is missing";
    QTest::addRow("answer line twice")
        << "T1A01 (C)\nQ?\nA. a\nB. b\nB. b\nC. c\nD. d\n~~\n"
        << int(Reason::RepeatedAnswerLine) << 5 << "answer line \"B.\" appears twice";
    QTest::addRow("no question text")
        << "T1A01 (C)\nA. a\nB. b\nC. c\nD. d\n~~\n"
        << int(Reason::MissingQuestion) << 1 << "question text is missing";
    QTest::addRow("empty answer") << "T1A01 (C)\nQ?\nA. a\nB.\nC. c\nD. d\n~~\n"
                                  << int(Reason::EmptyAnswer) << 1 << "answer \"B.\" is empty";
    QTest::addRow("block without ~~ before the next one")
        << "T1A01 (C)\nQ?\nA. a\nB. b\nC. c\nD. d\nT1A Heading\nT1A02 (C)\nQ?\nA. a\nB. b\nC. "
           "c\nD. d\n~~\n"
        << int(Reason::MissingEnd) << 1 << "does not end with \"~~\" before line 8";
}

// Each bad row must give exactly one problem, numbered T1A01 and placed at the expected line. Its
// message must start "file:line: number: ". The bad block must not also come out as a question.
void TestPoolText::reportsBadBlocks()
{
    QFETCH(QString, text);
    QFETCH(int, reason);
    QFETCH(int, line);
    QFETCH(QString, detail);
    const ScanResult result = scanPoolText(text, QStringLiteral("bad.txt"));
    QCOMPARE(result.problems.size(), size_t(1));
    const Problem& problem = result.problems.front();
    QCOMPARE(int(problem.reason), reason);
    QCOMPARE(problem.line, line);
    QCOMPARE(problem.number, QStringLiteral("T1A01"));
    QVERIFY2(problem.detail.contains(detail), qPrintable(problem.detail));
    QVERIFY(problem.message().startsWith(QStringLiteral("bad.txt:%1: T1A01: ").arg(line)));
    for (const Question& q : result.questions)
        QVERIFY(q.number != u"T1A01");
}

// T1A01 lacks its B line and also has stray text, yet it yields only one problem, and scanning
// starts again after its "~~". T1A03's X gives the second problem. T1A02 and T1A04 are read, and a
// question's line is the 1-based line of its header, which is 8 for T1A02.
void TestPoolText::goesOnAfterABadBlock()
{
    const QString text = QStringLiteral("T1A01 (C)\nQ?\nA. a\nC. c\nD. d\nstray text\n~~\n"
                                        "T1A02 (B)\nQ2?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                                        "T1A03 (X)\nQ3?\nA. a\nB. b\nC. c\nD. d\n~~\n"
                                        "T1A04 (D)\nQ4?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    const ScanResult result = scanPoolText(text, QStringLiteral("p.txt"));
    QCOMPARE(result.problems.size(), size_t(2));
    QCOMPARE(result.problems[0].number, QStringLiteral("T1A01"));
    QCOMPARE(result.problems[1].number, QStringLiteral("T1A03"));
    QCOMPARE(result.questions.size(), size_t(2));
    QCOMPARE(result.questions[0].number, QStringLiteral("T1A02"));
    QCOMPARE(result.questions[0].question, QStringLiteral("Q2?"));
    QCOMPARE(result.questions[0].line, 8);
    QCOMPARE(result.questions[1].number, QStringLiteral("T1A04"));
    QCOMPARE(result.questions[1].answer, 4);
}

void TestPoolText::decodesEncodings_data()
{
    // Each row pairs raw file bytes with the text that decodePoolText must give for them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The literal is split after the escape, because a C++ hex escape takes every hex digit that
    // follows, and "9" would otherwise join it.
    QTest::addRow("UTF-8") << QByteArray("\xe2\x80\x9creverse\xe2\x80\x9d \xc2\xa7"
                                         "97.1")
                           << QStringLiteral("“reverse” §97.1");
    // The byte order mark must not show up in the decoded text.
    QTest::addRow("UTF-8 with byte order mark")
        << QByteArray("\xef\xbb\xbfT1A01 \xe2\x80\x93 x") << QStringLiteral("T1A01 – x");
    QTest::addRow("Windows-1252") << QByteArray("\x93reverse\x94 \xa7"
                                                "97.1 \x96 10\xb0")
                                  << QStringLiteral("“reverse” §97.1 – 10°");
    // The explicit length is needed because the bytes hold NULs, which would end a plain C string.
    // Two bytes of mark plus six characters of two bytes each make 14.
    QTest::addRow("UTF-16 with byte order mark") << QByteArray("\xff\xfe"
                                                               "T\0"
                                                               "1\0"
                                                               " \0"
                                                               "\x1c\x20"
                                                               "x\0"
                                                               "\x1d\x20",
                                                               14)
                                                 << QStringLiteral("T1 “x”");
    // ASCII comes back as it is, CR LF included. Line ends are left for the scanner to handle.
    QTest::addRow("plain ASCII") << QByteArray("T1A01 (C)\r\n") << QStringLiteral("T1A01 (C)\r\n");
}

void TestPoolText::decodesEncodings()
{
    QFETCH(QByteArray, bytes);
    QTEST(decodePoolText(bytes), "text");
}

void TestPoolText::hintsFromReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("hint");
    // A single rule gives "rule". Several give "rules", with "§" before each rule number but not
    // before a bare paragraph like "(c)". A leading "FCC Part" is dropped, and items that are not
    // rule numbers are copied after the rules as they stand. An empty or blank reference gives no
    // hint.
    QTest::addRow("one rule") << "97.1"
                              << "See FCC rule §97.1.";
    QTest::addRow("paragraphs") << "97.3(a)(22)"
                                << "See FCC rule §97.3(a)(22).";
    QTest::addRow("two rules") << "97.9(a), 97.17(a)"
                               << "See FCC rules §97.9(a), §97.17(a).";
    QTest::addRow("part 1 rule") << "1.931"
                                 << "See FCC rule §1.931.";
    QTest::addRow("written with its part") << "FCC Part 97.113(a)(4)"
                                           << "See FCC rule §97.113(a)(4).";
    QTest::addRow("paragraph of the same rule") << "97.305(a), (c)"
                                                << "See FCC rules §97.305(a), (c).";
    QTest::addRow("other documents") << "97.15(b), PRB-1, 101 FCC 2d 952 (1985)"
                                     << "See FCC rules §97.15(b), PRB-1, 101 FCC 2d 952 (1985).";
    QTest::addRow("none") << ""
                          << "";
    QTest::addRow("spaces only") << "  "
                                 << "";
}

void TestPoolText::hintsFromReferences()
{
    QFETCH(QString, reference);
    QFETCH(QString, hint);
    // Rows with no hint stop here, since there is nothing to read back.
    QCOMPARE(hintFromReference(reference), hint);
    if (hint.isEmpty())
        return;
    // The reference read back from the hint gives the same hint again.
    const std::optional<QString> back = referenceFromHint(hint);
    QVERIFY(back);
    QCOMPARE(hintFromReference(*back), hint);
}

void TestPoolText::hintsThatAreNoReference()
{
    // referenceFromHint accepts only the exact form that hintFromReference writes. Any of these
    // texts yields std::nullopt: free text, a missing final period, "rules" with a single rule, a
    // stray "]" or an empty string.
    QVERIFY(!referenceFromHint(QStringLiteral("Ohm's law: E = I x R")));
    QVERIFY(!referenceFromHint(QStringLiteral("See FCC rule §97.1")));
    QVERIFY(!referenceFromHint(QStringLiteral("See FCC rules §97.1.")));
    QVERIFY(!referenceFromHint(QStringLiteral("See FCC rule §97.1].")));
    QVERIFY(!referenceFromHint(QString()));
}

void TestPoolText::figureReferences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    // The word "figure" matches in either case. The older name "T1" is given as "T-1", a figure
    // named twice is listed once in the order first seen, and neither "noise figure", "figure of
    // merit" nor a name followed by letters ("T-1a") counts.
    QTest::addRow("technician") << "In figure T-1, what is component 2?" << QStringList{"T-1"};
    QTest::addRow("extra") << "What is the value of R1 in Figure E7-1?" << QStringList{"E7-1"};
    QTest::addRow("older form") << "In figure T1, what is component 4?" << QStringList{"T-1"};
    QTest::addRow("two, once each")
        << "Which of the symbols in Figure E6-2 and figure E6-3, unlike Figure E6-2?"
        << QStringList{"E6-2", "E6-3"};
    QTest::addRow("general") << "What is the function of component 1 in figure G7-1?"
                             << QStringList{"G7-1"};
    QTest::addRow("no figure name") << "What is the noise figure of a receiver?" << QStringList{};
    QTest::addRow("figure of merit") << "Which figure of merit is used?" << QStringList{};
    QTest::addRow("word after the name") << "see figure T-1a" << QStringList{};
}

void TestPoolText::figureReferences()
{
    QFETCH(QString, text);
    QTEST(poolimport::figureReferences(text), "names");
}

// The first and third questions hint from a reference. The second has two rules and a question
// that wraps. The third has no reference, so its hint is empty.
void TestPoolText::exportReadsBackTheSame()
{
    const QString text =
        kT1A01 +
        QStringLiteral("T1A02 (A) [97.9(a), 97.17(a)]\nQuestion\nover two lines?\nA. one\nB. "
                       "two\nC. three\nD. four\n~~\nT5C05 (D)\nNo reference?\nA. a\nB. b\nC. "
                       "c\nD. d\n~~\n");
    const ScanResult first = scanPoolText(text, QStringLiteral("a.txt"));
    QCOMPARE(first.questions.size(), size_t(3));
    // The copy leaves first untouched as the baseline, while the third question gets a hint that
    // no reference can produce.
    std::vector<Question> withForeignHint = first.questions;
    withForeignHint[2].hint = QStringLiteral("Think of Hertz.");
    const ExportResult exported = exportText(withForeignHint);
    // That hint cannot be written into the bracketed reference, so export gives one warning, which
    // starts with the question's number.
    QCOMPARE(exported.warnings.size(), 1);
    QVERIFY(exported.warnings.front().startsWith(u"T5C05"));

    // The exported text must scan again without problems and give the same questions as the first
    // scan. So the foreign hint is not written: the third question's hint reads back empty, as it
    // was in first.
    const ScanResult second = scanPoolText(exported.text, QStringLiteral("b.txt"));
    QVERIFY(second.problems.empty());
    QCOMPARE(second.questions.size(), first.questions.size());
    for (size_t i = 0; i < first.questions.size(); ++i) {
        const Question& a = first.questions[i];
        const Question& b = second.questions[i];
        QCOMPARE(b.number, a.number);
        QCOMPARE(b.question, a.question);
        QCOMPARE(b.answers, a.answers);
        QCOMPARE(b.answer, a.answer);
        QCOMPARE(b.hint, a.hint);
    }
    // Export writes the header as number, letter in parentheses and reference in brackets, with
    // the question starting on the next line.
    QVERIFY(exported.text.startsWith(QStringLiteral("T1A01 (C) [97.1]\nWhich of")));
}

// Cases: the lines before a question, then the title and period read from them and a word
// of the note that says why the period is unknown (empty when it is known).
void TestPoolText::readsPeriods_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("note");
    const QString technician = QStringLiteral("2026-2030 Technician Class Question Pool");
    // The pool prints "Class" and "Question Pool" on separate lines, and the title read joins them
    // into one. Dates are month/day/year, and an en dash separates them.
    QTest::addRow("technician: dates with an en dash")
        << "\f    2026-2030 Technician Class\n     FCC Element 2 Question Pool\n"
           "      Effective 7/01/2026 – 6/30/2030\n\nSUBELEMENT T1 - COMMISSION'S RULES\n"
        << technician << QDate(2026, 7, 1) << QDate(2030, 6, 30) << "";
    // The same heading appears over the syllabus and again over the questions, and it must yield a
    // single heading. readsPeriods checks that exactly one is read.
    QTest::addRow("general: the syllabus and the questions both give it")
        << "2023-2027 General Class\nFCC Element 3 Question Pool Syllabus\nEffective "
           "7/01/2023 – 6/30/2027\nG1A – General class control operator frequency "
           "privileges\n2023-2027 General Class\nFCC Element 3 Question Pool\nEffective "
           "7/01/2023 – 6/30/2027\n"
        << "2023-2027 General Class Question Pool" << QDate(2023, 7, 1) << QDate(2027, 6, 30) << "";
    // With only a start date, the end is taken from the title's second year as 30 June: 2028 gives
    // 2028-06-30.
    QTest::addRow("extra: the start only, the end from the title")
        << "2024-2028 Extra Class\nFCC Element 4 Question Pool\nEffective July 1, 2024\n"
        << "2024-2028 Extra Class Question Pool" << QDate(2024, 7, 1) << QDate(2028, 6, 30) << "";
    QTest::addRow("as exported, with a hyphen between the dates")
        << "2026-2030 Technician Class Question Pool\nEffective 7/1/2026 - 6/30/2030\n"
        << technician << QDate(2026, 7, 1) << QDate(2030, 6, 30) << "";
    QTest::addRow("no Effective line")
        << "2026-2030 Technician Class\nFCC Element 2 Question Pool\n"
        << technician << QDate() << QDate() << "no \"Effective\" line";
    // A date that cannot be read leaves both dates unset, not just the bad one.
    QTest::addRow("a day that no month has")
        << "2026-2030 Technician Class\nEffective 7/41/2026 – 6/30/2030\n"
        << technician << QDate() << QDate() << "cannot be read";
    QTest::addRow("a month that does not exist")
        << "2024-2028 Extra Class\nEffective Jully 1, 2024\n"
        << "2024-2028 Extra Class Question Pool" << QDate() << QDate() << "cannot be read";
    // A period that ends before it begins is dropped whole, with a note saying why.
    QTest::addRow("ends before it begins")
        << "2026-2030 Technician Class\nEffective 7/01/2030 – 6/30/2026\n"
        << technician << QDate() << QDate() << "ends before it begins";
    // Without a title there are no years to give the end, so only the start is kept and the note
    // says there is no end.
    QTest::addRow("a start without title and years")
        << "Effective July 1, 2024\n"
        << "" << QDate(2024, 7, 1) << QDate() << "no end";
}

void TestPoolText::readsPeriods()
{
    QFETCH(QString, heading);
    QFETCH(QString, note);
    // The heading lines go before kT1A01, so the one heading must cover question index 0.
    const ScanResult result = scanPoolText(heading + kT1A01, QStringLiteral("pool.txt"));
    QVERIFY(result.problems.empty());
    QCOMPARE(result.questions.size(), size_t(1));
    QCOMPARE(result.headings.size(), size_t(1));
    const PoolHeading& read = result.headings.front();
    QTEST(read.title, "title");
    QTEST(read.validFrom, "from");
    QTEST(read.validTo, "to");
    // firstQuestion is an index into result.questions, marking where the questions under this
    // heading begin.
    QCOMPARE(read.firstQuestion, size_t(0));
    if (note.isEmpty())
        QVERIFY2(read.note.isEmpty(), qPrintable(read.note));
    else
        QVERIFY2(read.note.contains(note), qPrintable(read.note));
}

// Several pools in one text, as export writes them; a text without heading has none.
void TestPoolText::headingsBelongToTheQuestionsAfterThem()
{
    const QString general = QStringLiteral("G1A01 (C)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    // Each PoolPeriod holds the element letter that starts its question numbers, the title and the
    // first and last valid days.
    const std::vector<pool::PoolPeriod> pools = {
        {u'T', QStringLiteral("2026-2030 Technician Class Question Pool"), QDate(2026, 7, 1),
         QDate(2030, 6, 30)},
        {u'G', QStringLiteral("2023-2027 General Class Question Pool"), QDate(2023, 7, 1),
         QDate(2027, 6, 30)}};
    // The copy is edited to make a second Technician question. kT1A01 itself stays as it is,
    // because replace runs on the temporary QString.
    const ScanResult first = scanPoolText(
        kT1A01 + QString(kT1A01).replace(QStringLiteral("T1A01"), QStringLiteral("T1A02")) +
            general,
        QStringLiteral("a.txt"));
    QVERIFY(first.headings.empty());
    QCOMPARE(first.questions.size(), size_t(3));

    // Export writes each pool's heading before its first question. The title comes first, then
    // "Effective" with the day padded to two digits, then a blank line and the block.
    const QString text = exportText(first.questions, pools).text;
    QVERIFY2(text.startsWith(QStringLiteral("2026-2030 Technician Class Question Pool\n"
                                            "Effective 7/01/2026 – 6/30/2030\n\nT1A01 (C)")),
             qPrintable(text));
    const ScanResult second = scanPoolText(text, QStringLiteral("b.txt"));
    QCOMPARE(second.questions.size(), size_t(3));
    QCOMPARE(second.headings.size(), size_t(2));
    QCOMPARE(second.headings[0].firstQuestion, size_t(0));
    // The General heading must attach at index 2, the first G question, after the two Technician
    // questions.
    QCOMPARE(second.headings[1].firstQuestion, size_t(2));
    QCOMPARE(second.headings[1].title, pools[1].title);
    QCOMPARE(second.headings[1].validFrom, pools[1].validFrom);
    QCOMPARE(second.headings[1].validTo, pools[1].validTo);
}

// Cases: the length of the title line, then whether it is a problem. The period beside it
// is read either way.
void TestPoolText::titlesTooLongAreProblems_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("problem");
    QTest::addRow("200 characters") << 200 << false;
    QTest::addRow("201 characters") << 201 << true;
    QTest::addRow("a megabyte") << (1 << 20) << true;
}

void TestPoolText::titlesTooLongAreProblems()
{
    QFETCH(int, length);
    QFETCH(bool, problem);
    // The fixed parts are 10 characters ("2026-2030 ") and 20 (" Class Question Pool"), so the
    // filler is length − 30. For 200, that makes 170 A's.
    const QString title = QStringLiteral("2026-2030 ") + QString(length - 30, u'A') +
                          QStringLiteral(" Class Question Pool");
    QCOMPARE(title.size(), length);
    const ScanResult result =
        scanPoolText(title + QStringLiteral("\nEffective 7/01/2026 – 6/30/2030\n") + kT1A01,
                     QStringLiteral("pool.txt"));
    QCOMPARE(result.questions.size(), size_t(1));
    QCOMPARE(result.headings.size(), size_t(1));
    QCOMPARE(result.headings.front().validFrom, QDate(2026, 7, 1));
    QCOMPARE(result.headings.front().validTo, QDate(2030, 6, 30));
    if (!problem) {
        QVERIFY(result.problems.empty());
        QCOMPARE(result.headings.front().title, title);
        return;
    }
    QCOMPARE(result.problems.size(), size_t(1));
    QCOMPARE(result.problems.front().message(),
             QStringLiteral("pool.txt:1: the title has %1 characters, more than the 200 a pool's "
                            "title may have")
                 .arg(length));
    // A title that is too long is dropped from the heading, not cut short.
    QVERIFY(result.headings.front().title.isEmpty());
}

// Cases: a pool of T1A01, then the lines export writes before it and why it leaves out
// what it does (empty when it writes all).
void TestPoolText::exportWritesOnlyHeadingsThatReadBack_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("problem");
    const QString technician = QStringLiteral("2026-2030 Technician Class Question Pool");
    const QDate from(2026, 7, 1);
    const QDate to(2030, 6, 30);
    const QString effective = QStringLiteral("Effective 7/01/2026 – 6/30/2030\n");
    // A complete pool gives the title line and then the Effective line. The test adds the blank
    // line that separates them from the block.
    QTest::addRow("whole") << technician << from << to << technician + u'\n' + effective << "";
    QTest::addRow("title in its short form") << "2026-2030 Technician Class" << from << to
                                             << "2026-2030 Technician Class\n" + effective << "";
    // With no title and no dates, nothing goes before the block and nothing is skipped.
    QTest::addRow("nothing known") << "" << QDate() << QDate() << ""
                                   << "";
    // A line break inside the title would add heading lines of its own when read back. So the
    // title is left out, and the period is still written.
    QTest::addRow("a line break in the title")
        << technician + "\nEffective 7/01/2020 – 6/30/2024" << from << to << effective
        << "pool T: the title holds control characters; the title is left out";
    QTest::addRow("a title of another form")
        << "Technician" << from << to << effective
        << "pool T: the title \"Technician\" is not of the form \"2026-2030 Technician Class "
           "Question Pool\"; the title is left out";
    // The title is 10 + 300 + 6 = 316 characters. Without a period there is nothing left to write,
    // and the message says both are left out.
    QTest::addRow("a title too long, and no period")
        << "2026-2030 " + QString(300, u'A') + " Class" << QDate() << QDate() << ""
        << "pool T: the title has 316 characters, more than the 200 a pool's title may have; the "
           "title and period are left out";
    // From and to are swapped here. The title is kept, and the reversed period is left out.
    QTest::addRow("a period that ends before it begins")
        << technician << to << from << technician + u'\n'
        << "pool T: the period ends on 2026-07-01, before it begins on 2030-06-30; the period is "
           "left out";
    // The text form can give a start alone, but not an end alone, so an end without a start is
    // left out.
    QTest::addRow("an end without a beginning")
        << technician << QDate() << to << technician + u'\n'
        << "pool T: the text cannot give the end of the period (2030-06-30) without its "
           "beginning; the period is left out";
}

void TestPoolText::exportWritesOnlyHeadingsThatReadBack()
{
    QFETCH(QString, title);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, heading);
    QFETCH(QString, problem);
    // The name given to the scan reaches the skipped message through the question's file, as its
    // prefix.
    const ScanResult read = scanPoolText(kT1A01, QStringLiteral("Vask2.mdb"));
    QCOMPARE(read.questions.size(), size_t(1));
    const ExportResult exported = exportText(read.questions, {{u'T', title, from, to}});
    // Export follows every block with a blank line. The heading, when there is one, gets its own
    // newline before the block.
    const QString expected =
        (heading.isEmpty() ? QString() : heading + u'\n') + kT1A01 + QStringLiteral("\n");
    QCOMPARE(exported.text, expected);
    if (problem.isEmpty()) {
        QVERIFY(exported.skipped.empty());
        return;
    }
    QCOMPARE(exported.skipped.size(), size_t(1));
    QCOMPARE(exported.skipped.front().message(), QStringLiteral("Vask2.mdb: ") + problem);
}

// Cases: text before a question of the group, and the titles read, as "GROUP|title".
void TestPoolText::readsGroupTitles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("groups");
    // A group line is a three-character code (letter, digit, letter) followed by its title, and
    // the curly apostrophe is kept.
    QTest::addRow("as the Technician pool prints it")
        << QStringLiteral("T5D Ohm\u2019s Law; Series and parallel circuits\n")
        << QStringList{"T5D|Ohm\u2019s Law; Series and parallel circuits"};
    // An en dash between the code and the title is dropped as a separator.
    QTest::addRow("with a dash, as the General pool prints it")
        << QStringLiteral("G1A \u2013 General class control operator frequency privileges\n\n")
        << QStringList{"G1A|General class control operator frequency privileges"};
    // Lines that carry on a title are joined with spaces until the next group line or a blank
    // line.
    QTest::addRow("wrapped onto a second and a third line")
        << QStringLiteral("E3A Electromagnetic Waves: Earth-Moon-Earth (EME) communications;\n"
                          "meteor scatter; auroral propagation; daily variation of\n"
                          "ionospheric propagation; circular polarization\n"
                          "E3B Transequatorial propagation\n\n")
        << QStringList{"E3A|Electromagnetic Waves: Earth-Moon-Earth (EME) communications; meteor "
                       "scatter; auroral propagation; daily variation of ionospheric propagation; "
                       "circular polarization",
                       "E3B|Transequatorial propagation"};
    // A title that breaks after a hyphen joins with no space, the same way answers do.
    QTest::addRow("a word broken at its hyphen")
        << QStringLiteral("E4C Receiver performance; SDR non-\nlinearity; attenuators\n")
        << QStringList{"E4C|Receiver performance; SDR non-linearity; attenuators"};
    // A page's header is no part of the title before it.
    QTest::addRow("ended by a page header")
        << QStringLiteral("G0B \u2013 Station safety: electrical shock\n"
                          "      2023-2027 General Class\nFCC Element 3 Question Pool\n"
                          "Effective 7/01/2023 \u2013 6/30/2027\n\n")
        << QStringList{"G0B|Station safety: electrical shock"};
    // A SUBELEMENT line ends the title before it.
    QTest::addRow("ended by a subelement")
        << QStringLiteral("T1F Station identification\nSUBELEMENT T2 - OPERATING PROCEDURES\n")
        << QStringList{"T1F|Station identification"};
    // The same code twice gives two entries, in text order. Both are kept here.
    QTest::addRow("the syllabus, then the group's own heading")
        << QStringLiteral("T1F Station identification; Third-party communications\n\n"
                          "T1F Station identification; Third party communications\n")
        << QStringList{"T1F|Station identification; Third-party communications",
                       "T1F|Station identification; Third party communications"};
    // A code alone, or a code followed by only a dash, gives no group.
    QTest::addRow("a group without a title")
        << QStringLiteral("T1A\nT1A \u2013\n") << QStringList{};
    // A two-character code, a lowercase code or a four-character code is not a group.
    QTest::addRow("no group") << QStringLiteral("T1 Rules\nt1a rules\nT1AB rules\n")
                              << QStringList{};
}

// The text is scanned once before the first block and once between two blocks. Two blocks with the
// same number give no problem, and the expected count of questions depends on which layout is
// used.
void TestPoolText::readsGroupTitles()
{
    QFETCH(QString, text);
    QFETCH(QStringList, groups);
    const QString block = QStringLiteral("T1A01 (A)\nQ?\nA. a\nB. b\nC. c\nD. d\n~~\n");
    // Before the first question, and after one.
    for (const QString& whole : {text + block, block + text + block}) {
        const ScanResult scan = scanPoolText(whole, QStringLiteral("pool.txt"));
        QVERIFY(scan.problems.empty());
        QCOMPARE(scan.questions.size(), whole.startsWith(block) ? size_t(2) : size_t(1));
        QStringList read;
        for (const GroupHeading& group : scan.groups)
            read << group.group + u'|' + group.title;
        QCOMPARE(read, groups);
    }
    // The source keeps the last, which stands before the group's questions.
    SourceContents contents;
    // addHeadings fills the source's groupTitles map keyed by code. For a code given twice, the
    // value must be the last title read.
    addHeadings(contents, scanPoolText(text + block, QStringLiteral("pool.txt")),
                QStringLiteral("pool.txt"));
    // section(u'|', 1) takes everything after the first "|", so the whole title is compared even
    // if it holds a "|" itself.
    if (!groups.isEmpty())
        QCOMPARE(contents.groupTitles.value(groups.back().section(u'|', 0, 0)),
                 groups.back().section(u'|', 1));
}

void TestPoolText::exportWritesGroupTitlesThatReadBack_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading"); // before the block; empty for none
    QTest::addColumn<QString>("problem");
    // The title is written on one line after the group code, before the block.
    QTest::addRow("plain") << QStringLiteral("Commission\u2019s rules; Interference")
                           << QStringLiteral("T1A Commission\u2019s rules; Interference\n")
                           << QString();
    // The reader takes a dash after the group as the pools' separator.
    QTest::addRow("a dash first") << QStringLiteral("- Rules") << QString()
                                  << QStringLiteral("group T1A: its title would not read back; it "
                                                    "is left out");
}

// The pool list is empty and the group list maps "T1A" to one title, so only a group line can come
// before the block.
void TestPoolText::exportWritesGroupTitlesThatReadBack()
{
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(QString, problem);
    const ScanResult read = scanPoolText(kT1A01, QStringLiteral("Vask2.mdb"));
    QCOMPARE(read.questions.size(), size_t(1));
    const ExportResult exported = exportText(read.questions, {}, {{QStringLiteral("T1A"), title}});
    QCOMPARE(exported.text, heading + kT1A01 + QStringLiteral("\n"));
    QCOMPARE(exported.skipped.size(), size_t(problem.isEmpty() ? 0 : 1));
    if (!problem.isEmpty())
        QCOMPARE(exported.skipped.front().message(), QStringLiteral("Vask2.mdb: ") + problem);
    // Scanning the export again must give one group when a line was written and none when it was
    // skipped.
    const ScanResult again = scanPoolText(exported.text, {});
    QCOMPARE(again.groups.size(), size_t(heading.isEmpty() ? 0 : 1));
}

// Cases: a pool's period and the day of the check, then the warning (empty for none).
void TestPoolText::periodWarnings_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("warning");
    const QDate from(2023, 7, 1);
    const QDate to(2027, 6, 30);
    // Both ends are inclusive, so the first and last days give no warning.
    QTest::addRow("within") << from << to << QDate(2026, 12, 13) << "";
    QTest::addRow("first day") << from << to << from << "";
    QTest::addRow("last day") << from << to << to << "";
    // After the last day the warning names the title, the end and today, with dates written as
    // ISO.
    QTest::addRow("the day after the last")
        << from << to << QDate(2027, 7, 1)
        << "warning: the 2023-2027 General Class Question Pool ended on 2027-06-30; today is "
           "2027-07-01";
    QTest::addRow("the day before the first")
        << from << to << QDate(2023, 6, 30)
        << "warning: the 2023-2027 General Class Question Pool begins on 2023-07-01 and ends on "
           "2027-06-30; today is 2023-06-30";
    // An unknown period, or a start with no end, never gives a warning, even years later.
    QTest::addRow("period unknown") << QDate() << QDate() << QDate(2040, 1, 1) << "";
    QTest::addRow("end unknown, long after the start")
        << from << QDate() << QDate(2040, 1, 1) << "";
}

void TestPoolText::periodWarnings()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, today);
    QFETCH(QString, warning);
    const std::vector<pool::PoolPeriod> pools = {
        {u'G', QStringLiteral("2023-2027 General Class Question Pool"), from, to}};
    // Each pool gives at most one warning, and an empty list means there are none.
    const QStringList warnings = poolimport::periodWarnings(pools, today);
    QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
}

// Counts checked by hand: the sum of each syllabus' question counts, less the questions
// that errata withdrew after that syllabus was written (General: G1A04 and G1C09; Extra:
// E2A13, E4D05 and E9E10). `withdrawn` lists every question a pool marks deleted (9 in
// General, 4 in Extra), those its syllabus already leaves out too: none may be read.
void TestPoolText::officialPools_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QChar>("element");
    QTest::addColumn<QStringList>("withdrawn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // The columns are the file under the pool folder, the expected number of questions, the
    // element letter, the numbers that must not be read, and the heading the file must give.
    QTest::addRow("technician") << "technician-2026-2030.txt" << 409 << QChar(u'T') << QStringList{}
                                << "2026-2030 Technician Class Question Pool" << QDate(2026, 7, 1)
                                << QDate(2030, 6, 30);
    QTest::addRow("general") << "general-2023-2027.txt" << 423 << QChar(u'G')
                             << QStringList{"G1A04", "G1C08", "G1C09", "G1C10", "G1E09",
                                            "G6B09", "G8C01", "G9C06", "G9D13"}
                             << "2023-2027 General Class Question Pool" << QDate(2023, 7, 1)
                             << QDate(2027, 6, 30);
    QTest::addRow("extra") << "extra-2024-2028.txt" << 599 << QChar(u'E')
                           << QStringList{"E2A13", "E4D05", "E6D07", "E9E10"}
                           << "2024-2028 Extra Class Question Pool" << QDate(2024, 7, 1)
                           << QDate(2028, 6, 30);
}

void TestPoolText::officialPools()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    QFETCH(QChar, element);
    QFETCH(QStringList, withdrawn);
    const QString path = poolText(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));

    // readTextFile reads, decodes and scans the file into SourceContents. The pool must give no
    // problems and no notes, and exactly one pool of the right element.
    const SourceContents contents = readTextFile(path);
    for (const Problem& problem : contents.problems)
        qWarning() << problem.message();
    QVERIFY(contents.problems.empty());
    QCOMPARE(int(contents.questions.size()), count);
    QVERIFY2(contents.notes.isEmpty(), qPrintable(contents.notes.join(u'\n')));
    QCOMPARE(contents.pools.size(), size_t(1));
    QCOMPARE(contents.pools.front().element, element);
    QTEST(contents.pools.front().title, "title");
    QTEST(contents.pools.front().validFrom, "from");
    QTEST(contents.pools.front().validTo, "to");

    // Every header of the question part appears once, with its letter as the answer.
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // The headers are plain ASCII, so they read the same under UTF-8 whatever the rest of the text
    // holds.
    const QStringList lines = QString::fromUtf8(raw.readAll()).split(u'\n');
    QHash<QString, int> expected;
    bool inQuestions = false;
    // The line is copied so that its form feeds can be removed before matching, which lets headers
    // that start a page count too.
    for (QString line : lines) {
        line.remove(u'\f');
        // Counting starts only at the syllabus, so errata notes before it that quote a header are
        // not counted.
        if (line.contains(QStringLiteral("Pool Syllabus")))
            inQuestions = true;
        // A header looks like "T1A01 (C)": the element at 0, a five-character number, "(" at 6,
        // the letter at 7 and ")" at 8. "E2A13 Question Deleted" has 'Q' at 6 and does not match.
        // The letter becomes 1 to 4: C − A + 1 = 3.
        if (inQuestions && line.size() > 8 && line[0] == element && line[6] == u'(' &&
            line[8] == u')')
            expected.insert(line.left(5), line[7].unicode() - u'A' + 1);
    }
    // QHash insert overwrites, so a number printed twice counts once. That count must equal the
    // expected total.
    QCOMPARE(expected.size(), count);
    QSet<QString> seen;
    // Each question read must be unique, must match a counted header and its letter, and must be a
    // single line. Its answers must be non-empty and free of form feeds, "~~" and headings.
    for (const Question& q : contents.questions) {
        QVERIFY2(!seen.contains(q.number), qPrintable(q.number));
        seen.insert(q.number);
        QVERIFY2(expected.contains(q.number), qPrintable(q.number));
        QCOMPARE(q.answer, expected.value(q.number));
        QVERIFY(!q.question.contains(u'\f') && !q.question.contains(u'\n'));
        for (const QString& answer : q.answers) {
            QVERIFY(!answer.isEmpty());
            QVERIFY2(!answer.contains(u'\f') && !answer.contains(u"~~"), qPrintable(q.number));
            // Nothing from headings: no subelement or group title joined into an answer.
            QVERIFY2(!answer.contains(QStringLiteral("SUBELEMENT")), qPrintable(q.number));
        }
    }
    // Withdrawn and deleted questions must not be read at all.
    for (const QString& number : withdrawn)
        QVERIFY2(!seen.contains(number), qPrintable(number));
}

void TestPoolText::officialPoolKnownQuestions()
{
    const SourceContents technician =
        readTextFile(poolText(QStringLiteral("technician-2026-2030.txt")));
    const SourceContents general = readTextFile(poolText(QStringLiteral("general-2023-2027.txt")));
    const SourceContents extra = readTextFile(poolText(QStringLiteral("extra-2024-2028.txt")));

    const Question* q = find(technician.questions, QStringLiteral("T1A01"));
    QVERIFY(q);
    QCOMPARE(q->question, QStringLiteral("Which of the following is part of the Basis and "
                                         "Purpose of the Amateur Radio Service?"));
    QCOMPARE(q->answer, 3);
    QCOMPARE(q->hint, QStringLiteral("See FCC rule §97.1."));
    // Questions come in file order: T1A01 first and a T0 question last, since that subelement
    // comes last in the file.
    QCOMPARE(technician.questions.front().number, QStringLiteral("T1A01"));
    QCOMPARE(technician.questions.back().number.left(2), QStringLiteral("T0"));

    // A question wrapped over two lines.
    q = find(technician.questions, QStringLiteral("T1C11"));
    QVERIFY(q);
    QCOMPARE(q->question, QStringLiteral("If your license has expired and is still within the "
                                         "allowable grace period, may you continue to transmit "
                                         "on the amateur radio bands?"));
    // answers is 0-based, so index 3 holds answer D.
    QCOMPARE(q->answers[3], QStringLiteral("No, you must wait until the license has been renewed"));
    QCOMPARE(q->answer, 4);

    // The question as the body has it; the errata note before it quotes another text.
    q = find(technician.questions, QStringLiteral("T1C01"));
    QVERIFY(q);
    QCOMPARE(q->hint, QStringLiteral("See FCC rules §97.9(a), §97.17(a)."));
    QCOMPARE(q->answers[3], QStringLiteral("Technician, General, Amateur Extra"));

    // An answer line after a page break, and "D.A" without a space.
    q = find(general.questions, QStringLiteral("G2E03"));
    QVERIFY(q);
    QCOMPARE(q->answers[1], QStringLiteral("Long pauses in message transmission"));
    q = find(general.questions, QStringLiteral("G2E02"));
    QVERIFY(q);
    QCOMPARE(q->answers[3],
             QStringLiteral("A DX spotting system using a network of software defined radios"));
    QCOMPARE(q->answer, 2);

    // An answer wrapped inside a hyphenated word; E1E10's header is quoted in the errata
    // notes (line 83), the question itself comes from the pool body.
    q = find(extra.questions, QStringLiteral("E1C02"));
    QVERIFY(q);
    QVERIFY(q->answers[0].endsWith(QStringLiteral("government and non-Government Organization "
                                                  "(NGOs) involved in emergency relief "
                                                  "activities")));
    QCOMPARE(q->answer, 3);
    q = find(extra.questions, QStringLiteral("E1E10"));
    QVERIFY(q);
    // The line must be that of the header in the pool body, not of the errata note that quotes the
    // same header earlier.
    QCOMPARE(q->line, 739);
    QCOMPARE(extra.questions.back().number.left(2), QStringLiteral("E0"));
}

// Cases: an explanation file, the numbers of the blocks it gives with their text joined by
// "|", and the problems it gets, each as the start of its message.
void TestPoolText::explanationBlocks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("blocks");
    QTest::addColumn<QStringList>("problems");

    // A "#" line is a comment, and blank lines separate blocks. A block starts with the number and
    // a 16-character fingerprint, and its lines are trimmed and joined with single spaces.
    QTest::addRow("well formed, comments and wrapped lines")
        << QStringLiteral("# A comment.\n\nT1A01 0123456789abcdef\nFirst line,\n  second line.\n\n"
                          "T1A02 fedcba9876543210\nSection 97.113(a) forbids it.\n")
        << QStringList{"T1A01|First line, second line.", "T1A02|Section 97.113(a) forbids it."}
        << QStringList{};
    // A block without a fingerprint gives nothing but a problem, and the next block is still read.
    QTest::addRow("missing fingerprint")
        << QStringLiteral("T1A01\nText.\n\nT1A02 fedcba9876543210\nText.\n")
        << QStringList{"T1A02|Text."}
        << QStringList{"x.txt:1: T1A01: no fingerprint after the number"};
    // These 16 characters are not accepted as a fingerprint, so the block gives nothing.
    QTest::addRow("fingerprint not hex")
        << QStringLiteral("T1A01 0123456789ABCDEX\nText.\n") << QStringList{}
        << QStringList{"x.txt:1: T1A01: \"0123456789ABCDEX\" is not a fingerprint"};
    // A block that starts without a question number is reported without a number in the message.
    QTest::addRow("no question number")
        << QStringLiteral("Resistance 0123456789abcdef\nText.\n") << QStringList{}
        << QStringList{"x.txt:1: a block starts with a question number and a fingerprint"};
    QTest::addRow("duplicate number")
        << QStringLiteral("T1A01 0123456789abcdef\nOne.\n\nT1A01 0123456789abcdef\nTwo.\n")
        << QStringList{"T1A01|One."}
        << QStringList{"x.txt:4: T1A01: a second block for this question (the first is on line 1)"};
    QTest::addRow("no text") << QStringLiteral("T1A01 0123456789abcdef\n\n") << QStringList{}
                             << QStringList{"x.txt:1: T1A01: the block has no text"};
    // Text that seems to point at an answer letter is refused, including the lowercase "a" in the
    // last two texts. Each message starts with the quoted text. addRow takes a printf-style format
    // for the row name.
    for (const char* letter :
         {"the answer B is right", "Choice (C) is a trap", "option D", "so (A) wins",
          "Answers A and B", "that answer a trap", "the pitch choices a trap"}) {
        QTest::addRow("letter reference: %s", letter)
            << QStringLiteral("T1A01 0123456789abcdef\nIt is so: %1.\n").arg(QLatin1String(letter))
            << QStringList{} << QStringList{"x.txt:1: T1A01: \""};
    }
    // What the question import refuses, an explanation may not hold either: the windows show
    // it as it is.
    for (const auto& [name, character, shown] :
         {std::tuple{"BEL", QChar(0x07), "control character \\x07"},
          std::tuple{"ESC", QChar(0x1b), "control character \\x1b"},
          std::tuple{"NUL", QChar(0x00), "control character \\x00"},
          std::tuple{"DEL", QChar(0x7f), "control character \\x7f"},
          std::tuple{"right-to-left override", QChar(0x202e),
                     "direction-formatting character \\u202e"}}) {
        QTest::addRow("%s", name)
            << QStringLiteral("T1A01 0123456789abcdef\nIt is so%1 here.\n\n"
                              "T1A02 fedcba9876543210\nFine.\n")
                   .arg(character)
            << QStringList{"T1A02|Fine."}
            << QStringList{QStringLiteral("x.txt:1: T1A01: the explanation cannot be kept: it "
                                          "holds the %1")
                               .arg(QLatin1String(shown))};
    }
    // A tab inside a line is allowed and kept as it is.
    QTest::addRow("a tab inside a line") << QStringLiteral("T1A01 0123456789abcdef\nOne\ttwo.\n")
                                         << QStringList{"T1A01|One\ttwo."} << QStringList{};
    // A capital in "Allows", a rule number and "A-1" do not count as pointing at an answer.
    QTest::addRow("words that only look like a letter reference")
        << QStringLiteral("T1A01 0123456789abcdef\nAn option Allows it; 97.5(a) and a choice "
                          "A-1 rating.\n")
        << QStringList{"T1A01|An option Allows it; 97.5(a) and a choice A-1 rating."}
        << QStringList{};
}

// The blocks are compared as "number|text" in order, and each problem only by the start of its
// message.
void TestPoolText::explanationBlocks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, blocks);
    QFETCH(QStringList, problems);
    const ExplanationFile file = parseExplanations(text, QStringLiteral("x.txt"));
    QStringList read;
    for (const ExplanationBlock& block : file.blocks)
        read << block.number + u'|' + block.text;
    QCOMPARE(read, blocks);
    QCOMPARE(qsizetype(file.problems.size()), problems.size());
    for (qsizetype i = 0; i < problems.size(); ++i) {
        const QString message = file.problems[std::size_t(i)].message();
        QVERIFY2(message.startsWith(problems.at(i)), qPrintable(message));
    }
}

// Three questions: one whose block fits its present wording, one whose block was written for other
// wording, and one with no block.
void TestPoolText::explanationsMeetTheirQuestions()
{
    // Fingerprints worked out apart from the program, from the two texts with their spaces
    // made single and a line feed between them.
    std::vector<Question> questions(3);
    questions[0].number = QStringLiteral("T1A01");
    questions[0].question = QStringLiteral(
        "Which of the following is part of the Basis and Purpose of the\n  Amateur Radio Service?");
    questions[0].answers = {"Providing personal radio communications", "For contesting",
                            "Advancing skills in the radio art", "All these choices are correct"};
    questions[0].answer = 3;
    questions[1].number = QStringLiteral("T6C02");
    questions[1].question = QStringLiteral("What is component 1 in figure T-1?");
    questions[1].answers = {"Resistor", "Transistor", "Battery", "Connector"};
    questions[1].answer = 1;
    questions[2].number = QStringLiteral("T6C03");
    // The fingerprint covers the question and the right answer's text. Answer 3 is answers[2]
    // because answer is 1-based.
    QCOMPARE(pool::explanationFingerprint(questions[0].question, questions[0].answers[2]),
             QStringLiteral("05040d7b9d8d27fa"));

    const ExplanationFile file =
        parseExplanations(QStringLiteral("T1A01 05040d7b9d8d27fa\nCurrent.\n\n"
                                         // Written when the right answer was another one: stale.
                                         "T6C02 ebb62d6b015dae04\nStale.\n\n"
                                         "T9Z99 0123456789abcdef\nNo such question.\n"),
                          QStringLiteral("x.txt"));
    QVERIFY(file.problems.empty());
    // matchExplanations writes into the questions it is given, which is why questions is not
    // const.
    const ExplanationMatch match = matchExplanations(file, questions);
    // One block fits its question, and one was written for other wording and is listed as stale.
    QCOMPARE(match.current, 1);
    QCOMPARE(match.stale.size(), 1);
    // The stale entry gives the block's file and line, then a fingerprint other than the one
    // written in the file.
    QVERIFY2(match.stale.front().startsWith(QStringLiteral("x.txt:4: T6C02: ")) &&
                 match.stale.front().contains(QStringLiteral("ebb62d6b015dae03")),
             qPrintable(match.stale.front()));
    QCOMPARE(match.problems.size(), std::size_t(1));
    QCOMPARE(match.problems.front().message(),
             QStringLiteral("x.txt:7: T9Z99: no question has this number"));
    // Both are kept with the fingerprint they were written for; the third has none.
    QCOMPARE(questions[0].explanation, QStringLiteral("Current."));
    QCOMPARE(questions[1].explanationFingerprint, QStringLiteral("ebb62d6b015dae04"));
    QVERIFY(questions[2].explanation.isEmpty());
}

void TestPoolText::shippedExplanations()
{
    // Every pool shipped has its file; every file reads without a problem, and each live
    // question of its pool has one block written for its present wording.
    const QDir folder(QStringLiteral(VORPELLA_POOL_DATA_DIR "/../explanations"));
    const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files);
    const QStringList pools = QDir(QStringLiteral(VORPELLA_POOL_DATA_DIR))
                                  .entryList({QStringLiteral("*.txt")}, QDir::Files);
    // The two lists must be equal, so each pool has an explanation file of the same name and none
    // is extra.
    QCOMPARE(files, pools);
    for (const QString& name : files) {
        const ExplanationFile file = readExplanationFile(folder.filePath(name));
        for (const Problem& problem : file.problems)
            qWarning().noquote() << problem.message();
        QVERIFY(file.problems.empty());
        // The pool is read from the file of the same name in the pool folder.
        const SourceContents pool = readTextFile(QStringLiteral(VORPELLA_POOL_DATA_DIR "/") + name);
        QVERIFY2(pool.problems.empty(), qPrintable(name));
        std::vector<Question> questions = pool.questions;
        const ExplanationMatch match = matchExplanations(file, questions);
        QVERIFY2(match.problems.empty() && match.stale.isEmpty(),
                 qPrintable(match.stale.join(u'\n')));
        // Every question of the pool must have a current block: with no stale blocks and no
        // problems, the current count equals the number of questions.
        QCOMPARE(std::size_t(match.current), questions.size());
    }
}

// This expands to a main that creates a QCoreApplication and runs every slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPoolText)
#include "tst_pooltext.moc"
