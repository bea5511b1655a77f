// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// Reading question pools as the question pool committee publishes them: plain text with
// one block per question ("T1A01 (C) [97.1]", the question, "A. " to "D. ", "~~").
namespace poolimport {

// One question as read from a source, with where it was found.
struct Question {
    QString number;
    QString question;
    std::array<QString, 4> answers;
    int answer = 0;    // 1 to 4 for A to D
    QString reference; // the text between the header's brackets, empty when there is none
    QString hint;      // the hint record's text, empty for none
    // Why the right answer is right, and the fingerprint of the wording it was written for;
    // empty for none.
    QString explanation;
    QString explanationFingerprint;
    QString file;
    int line = 0; // of the header; for a database source, the record number
};

enum class Reason {
    NoAnswerLetter,
    AnswerLetterOutOfRange,
    MissingQuestion,
    MissingAnswerLine,
    RepeatedAnswerLine,
    EmptyAnswer,
    MissingEnd,
    DuplicateNumber,
    BadRecord,
    NoQuestions,
    Unreadable,
    BadExplanation,
    BadPool, // a pool's title or period
    // The temporary folder has no room left: the run ends, whatever else it could do.
    TemporaryFolderFull,
};

// A block that cannot become a record.
struct Problem {
    QString file;
    int line = 0; // 0 when the problem concerns the whole source
    Reason reason;
    QString detail; // the reason in words
    QString number; // of the question, when known

    // "FILE:LINE: NUMBER: DETAIL", the form editors jump to.
    QString message() const;
};

// The title and period of an official pool, from the lines that precede its questions: the
// title ("2026-2030 Technician Class", "... Class Question Pool") and the "Effective" line,
// either "Effective 7/01/2026 – 6/30/2030" or "Effective July 1, 2024"; in the second form
// the pool ends on June 30 of the title's last year.
struct PoolHeading {
    QString title;   // "2026-2030 Technician Class Question Pool"; empty when none was given
    QDate validFrom; // invalid when unknown
    QDate validTo;
    int line = 0;             // of the line that the note below is about
    QString note;             // why the period is unknown, when it is
    size_t firstQuestion = 0; // index of the first question it heads, in ScanResult::questions
};

// The title of a group of questions, from the line that the pools print before the group
// and in the syllabus ("T5D Ohm’s Law; Series and parallel circuits", "G1A – General class
// control operator frequency privileges; …"), with the lines it wraps onto.
struct GroupHeading {
    QString group; // "T5D"
    QString title; // the lines joined as a question's are
    int line = 0;
};

struct ScanResult {
    std::vector<Question> questions;
    std::vector<Problem> problems;
    // In text order; each heads the questions up to the next one.
    std::vector<PoolHeading> headings;
    // In text order; a group may have several (the syllabus lists them too).
    std::vector<GroupHeading> groups;
};

// The text of a pool file: UTF-16 when it starts with its byte order mark, UTF-8 (with or
// without a byte order mark) when the bytes are valid UTF-8, otherwise Windows-1252, as
// older word processors save it.
QString decodePoolText(const QByteArray& bytes);

// Cuts pool text into questions, and reads the pools' headings and the groups' titles.
// Ignored: the errata notes that precede the syllabus, the rest of the syllabus, subelement
// headings, form feeds, "Question Deleted" entries and everything after the end marker.
// `file` is only used in what is reported.
ScanResult scanPoolText(const QString& text, const QString& file);

// The title and "Effective" lines that make `heading` again; empty when it has neither title
// nor start date.
QString headingLines(const QString& title, QDate validFrom, QDate validTo);

// The line that heads a group in the text: "T5D Ohm’s Law; Series and parallel circuits".
QString groupHeadingLine(const QString& group, const QString& title);

// The header line of a block as the official text writes it.
QString headerLine(const Question& question);

// The hint for a bracketed rule reference: "97.1" -> "See FCC rule §97.1.", "97.9(a),
// 97.17(a)" -> "See FCC rules §97.9(a), §97.17(a)."; empty for an empty reference.
QString hintFromReference(const QString& reference);
// The reference that gives `hint`, or nothing when the hint is not of that form.
std::optional<QString> referenceFromHint(const QString& hint);

// Figure names as "T-1", "E7-1": from "T-1", "T1", "E7-1" (case of the letter kept as
// upper). Nothing when the text is no figure name.
std::optional<QString> normalizeFigureName(const QString& name);
// The figures a text refers to ("figure T-1", "Figure E7-1", "figure T1"), in order,
// normalized, each once.
QStringList figureReferences(const QString& text);

// Why a text from a source cannot go into the question database as it is, if it cannot: it
// holds a character that a window cannot show as plain text (text::unsafeCharacterProblem), or
// it is longer than the program reads from a database (pool::valueTooLong).
std::optional<QString> textProblem(const QString& text);

// Sort key for question numbers in the official order: within an element, subelement 0
// (safety) comes after 9.
QString officialOrderKey(const QString& number);

} // namespace poolimport
