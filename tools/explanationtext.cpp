// SPDX-License-Identifier: GPL-3.0-or-later
#include "explanationtext.h"

#include "files/regularfile.h"
#include "pool/explanation.h"
#include "pool/poolwriter.h"
#include "text/text.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace poolimport {

namespace {

// Far beyond the explanations of every pool there is (a few hundred kilobytes).
constexpr qint64 kMaxExplanationBytes = qint64(16) << 20;

Problem problemAt(const QString& file, int line, const QString& number, const QString& detail)
{
    return {file, line, Reason::BadExplanation, detail, number};
}

bool isQuestionNumber(const QString& word)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][0-9][A-Z][0-9]{2}$"));
    return pattern.match(word).hasMatch();
}

bool isFingerprint(const QString& word)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(word).hasMatch();
}

// The word answer, choice or option followed by a single letter A to D of either case (the
// article after it is taken as one too), or a capital A to D alone in brackets: a letter
// that means nothing once the answers are shuffled. A small letter in brackets is a rule's
// paragraph.
std::optional<QString> letterReference(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:\b(?:[Aa]nswers?|[Cc]hoices?|[Oo]ptions?)\s+\(?[A-Da-d]\)?(?![\w-]))|)"
                       R"((?:\([A-D]\)))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

class BlockReader {
public:
    BlockReader(const QString& file, ExplanationFile& result)
        : m_file(file)
        , m_result(result)
    {
    }

    void line(const QString& raw, int lineNumber)
    {
        const QString text = raw.trimmed();
        if (!m_open) {
            if (text.isEmpty() || text.startsWith(u'#'))
                return;
            header(text, lineNumber);
            return;
        }
        if (text.isEmpty()) {
            finish();
            return;
        }
        m_lines << text;
    }

    void finish()
    {
        if (!m_open)
            return;
        m_open = false;
        m_block.text = m_lines.join(u' ');
        m_lines.clear();
        if (!m_valid)
            return;
        const auto problem = [&](const QString& detail) {
            m_result.problems.push_back(problemAt(m_file, m_block.line, m_block.number, detail));
        };
        if (m_block.text.isEmpty())
            return problem(QStringLiteral("the block has no text"));
        // Refused as a question's text is: the windows show it as it is.
        if (const auto unusable = textProblem(m_block.text))
            return problem(QStringLiteral("the explanation cannot be kept: ") + *unusable);
        if (const std::optional<QString> letter = letterReference(m_block.text))
            return problem(QStringLiteral("\"%1\" names an answer by its letter; name it by what "
                                          "it says, since the windows shuffle the letters")
                               .arg(*letter));
        if (m_seen.contains(m_block.number))
            return problem(QStringLiteral("a second block for this question (the first is on "
                                          "line %1)")
                               .arg(m_seen.value(m_block.number)));
        m_seen.insert(m_block.number, m_block.line);
        m_result.blocks.push_back(m_block);
    }

private:
    void header(const QString& text, int lineNumber)
    {
        m_open = true;
        m_valid = false;
        m_block = {};
        m_block.line = lineNumber;
        const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        m_block.number = words.value(0);
        if (!isQuestionNumber(m_block.number)) {
            m_result.problems.push_back(
                problemAt(m_file, lineNumber, {},
                          QStringLiteral("a block starts with a question number and a fingerprint, "
                                         "such as \"T1A01 0123456789abcdef\"")));
            return;
        }
        if (words.size() < 2) {
            m_result.problems.push_back(
                problemAt(m_file, lineNumber, m_block.number,
                          QStringLiteral("no fingerprint after the number (vorpella-pool check "
                                         "names the question's fingerprint)")));
            return;
        }
        if (words.size() > 2 || !isFingerprint(words.at(1))) {
            m_result.problems.push_back(
                problemAt(m_file, lineNumber, m_block.number,
                          QStringLiteral("\"%1\" is not a fingerprint of 16 hex digits")
                              .arg(words.mid(1).join(u' '))));
            return;
        }
        m_block.fingerprint = words.at(1);
        m_valid = true;
    }

    const QString& m_file;
    ExplanationFile& m_result;
    bool m_open = false;
    bool m_valid = false;
    ExplanationBlock m_block;
    QStringList m_lines;
    QHash<QString, int> m_seen;
};

} // namespace

ExplanationFile parseExplanations(const QString& text, const QString& file)
{
    ExplanationFile result;
    result.file = file;
    BlockReader reader(file, result);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        reader.line(lines.at(i), int(i) + 1);
    reader.finish();
    return result;
}

ExplanationFile readExplanationFile(const QString& path)
{
    auto read = files::readRegularFile(path, kMaxExplanationBytes);
    if (auto* reason = std::get_if<QString>(&read)) {
        ExplanationFile result;
        result.file = path;
        result.problems.push_back({path, 0, Reason::Unreadable, *reason, {}});
        return result;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(std::get<QByteArray>(read));
    if (utf8.hasError()) {
        ExplanationFile result;
        result.file = path;
        result.problems.push_back(
            {path, 0, Reason::Unreadable, QStringLiteral("it is not UTF-8 text"), {}});
        return result;
    }
    return parseExplanations(text, path);
}

ExplanationMatch matchExplanations(const ExplanationFile& file, std::vector<Question>& questions)
{
    ExplanationMatch match;
    QHash<QString, Question*> byNumber;
    for (Question& question : questions)
        byNumber.insert(question.number, &question);
    for (const ExplanationBlock& block : file.blocks) {
        Question* question = byNumber.value(block.number);
        const QString where = QStringLiteral("%1:%2").arg(file.file).arg(block.line);
        if (!question) {
            match.problems.push_back(problemAt(file.file, block.line, block.number,
                                               QStringLiteral("no question has this number")));
            continue;
        }
        question->explanation = block.text;
        question->explanationFingerprint = block.fingerprint;
        const QString fingerprint =
            question->answer >= 1 && question->answer <= 4
                ? pool::explanationFingerprint(question->question,
                                               question->answers[std::size_t(question->answer - 1)])
                : QString();
        if (fingerprint == block.fingerprint) {
            ++match.current;
        } else {
            match.stale << QStringLiteral("%1: %2: the explanation was written for another "
                                          "wording of the question or its right answer (now "
                                          "%3); it is kept, stale, until it is rewritten")
                               .arg(where, block.number, fingerprint);
        }
    }
    return match;
}

} // namespace poolimport
