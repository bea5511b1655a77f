// SPDX-License-Identifier: GPL-3.0-or-later
#include "carryover.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace poolimport {

QString comparableText(const QString& text)
{
    QString s = text.toLower();
    for (QChar& c : s) {
        switch (c.unicode()) {
        case 0x2018:
        case 0x2019:
        case 0x201c:
        case 0x201d:
        case u'"':
            c = u'\'';
            break;
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
            c = u'-';
            break;
        default:
            break;
        }
    }
    static const QRegularExpression thousands(QStringLiteral(R"((?<=\d),(?=\d{3}))"));
    s.remove(thousands);
    return s.simplified();
}

double textSimilarity(const QString& a, const QString& b)
{
    const qsizetype longer = std::max(a.size(), b.size());
    if (longer == 0)
        return 1;
    // One row of the edit distance table at a time.
    std::vector<qsizetype> row(std::size_t(b.size() + 1));
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[std::size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[std::size_t(j)];
            const qsizetype change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[std::size_t(j)] = std::min({above + 1, row[std::size_t(j - 1)] + 1, change});
            diagonal = above;
        }
    }
    return 1.0 - double(row[std::size_t(b.size())]) / double(longer);
}

namespace {

struct Compared {
    QString text;   // question and right answer
    QString answer; // the right answer alone
    QStringList numbers;
    QSet<QString> words;
};

QString rightAnswer(const Question& q)
{
    return q.answer >= 1 && q.answer <= 4 ? q.answers[std::size_t(q.answer - 1)] : QString();
}

Compared comparedOf(const Question& q)
{
    Compared c;
    c.answer = comparableText(rightAnswer(q));
    c.text = comparableText(q.question) + QStringLiteral(" | ") + c.answer;
    static const QRegularExpression number(QStringLiteral(R"(\d+(?:\.\d+)?)"));
    for (auto it = number.globalMatch(c.answer); it.hasNext();)
        c.numbers << it.next().captured();
    c.numbers.sort();
    static const QRegularExpression word(QStringLiteral(R"(\w+)"));
    for (auto it = word.globalMatch(c.text); it.hasNext();)
        c.words.insert(it.next().captured());
    return c;
}

std::optional<QuestionPair> compare(const Compared& newer, const QString& newNumber,
                                    const Compared& older, const QString& oldNumber)
{
    if (newer.text == older.text)
        return QuestionPair{newNumber, oldNumber, PairKind::Exact, 1};
    if (newer.numbers != older.numbers)
        return std::nullopt;
    // The edit distance is at least the difference in length, and texts with few words in
    // common are far apart: both spare the distance of most pairs.
    const double lengths = double(std::min(newer.text.size(), older.text.size())) /
                           double(std::max(newer.text.size(), older.text.size()));
    if (lengths < kNearSimilarity)
        return std::nullopt;
    const qsizetype common = (newer.words & older.words).size();
    const qsizetype all = (newer.words | older.words).size();
    if (all > 0 && double(common) / double(all) < 0.3)
        return std::nullopt;
    const double similarity = textSimilarity(newer.text, older.text);
    if (similarity < kNearSimilarity)
        return std::nullopt;
    return QuestionPair{newNumber, oldNumber, PairKind::Near, similarity};
}

} // namespace

std::optional<QuestionPair> compareQuestions(const Question& newer, const Question& older)
{
    return compare(comparedOf(newer), newer.number, comparedOf(older), older.number);
}

Pairing pairQuestions(const std::vector<Question>& newer, const std::vector<Question>& older)
{
    std::vector<Compared> newCompared;
    std::vector<Compared> oldCompared;
    for (const Question& q : newer)
        newCompared.push_back(comparedOf(q));
    for (const Question& q : older)
        oldCompared.push_back(comparedOf(q));

    std::vector<int> partner(newer.size(), -1);
    std::vector<bool> taken(older.size(), false);
    std::vector<QuestionPair> found(newer.size());
    // Exact first: an unchanged question keeps its own history whatever else resembles it.
    QHash<QString, QList<int>> oldByText;
    for (std::size_t j = 0; j < older.size(); ++j)
        oldByText[oldCompared[j].text] << int(j);
    for (std::size_t i = 0; i < newer.size(); ++i) {
        for (int j : oldByText.value(newCompared[i].text)) {
            if (taken[std::size_t(j)])
                continue;
            taken[std::size_t(j)] = true;
            partner[i] = j;
            found[i] = {newer[i].number, older[std::size_t(j)].number, PairKind::Exact, 1};
            break;
        }
    }
    std::vector<QuestionPair> near;
    std::vector<std::pair<std::size_t, std::size_t>> indices;
    for (std::size_t i = 0; i < newer.size(); ++i) {
        if (partner[i] >= 0)
            continue;
        for (std::size_t j = 0; j < older.size(); ++j) {
            if (taken[j])
                continue;
            if (auto pair =
                    compare(newCompared[i], newer[i].number, oldCompared[j], older[j].number)) {
                near.push_back(*pair);
                indices.emplace_back(i, j);
            }
        }
    }
    std::vector<std::size_t> order(near.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return near[a].similarity > near[b].similarity;
    });
    for (std::size_t k : order) {
        const auto [i, j] = indices[k];
        if (partner[i] >= 0 || taken[j])
            continue;
        partner[i] = int(j);
        taken[j] = true;
        found[i] = near[k];
    }
    Pairing pairing;
    for (std::size_t i = 0; i < newer.size(); ++i) {
        if (partner[i] >= 0)
            pairing.pairs.push_back(found[i]);
        else
            pairing.unmatchedNew << newer[i].number;
    }
    for (std::size_t j = 0; j < older.size(); ++j) {
        if (!taken[j])
            pairing.unmatchedOld << older[j].number;
    }
    return pairing;
}

} // namespace poolimport
