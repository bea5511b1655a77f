// SPDX-License-Identifier: GPL-3.0-or-later
#include "scheduler.h"

#include "text/text.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <tuple>

namespace study {

namespace {

constexpr qint64 kDayMs = memory::kDayMs;
// A question answered wrongly comes back after this many other questions at least, and at
// most kLastAgain.
constexpr int kFirstAgain = 3;
constexpr int kLastAgain = 5;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

qint64 localDay(qint64 ms, int utcOffsetSeconds)
{
    return floorDiv(ms + qint64(utcOffsetSeconds) * 1000, kDayMs);
}

qint64 startOfLocalDay(qint64 day, int utcOffsetSeconds)
{
    return day * kDayMs - qint64(utcOffsetSeconds) * 1000;
}

QStringList uniqueNumbers(const QStringList& numbers)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString& number : numbers) {
        if (!seen.contains(number)) {
            seen.insert(number);
            unique << number;
        }
    }
    return unique;
}

} // namespace

Scheduler::Scheduler(QStringList numbers, Clock clock, RandomDraw random)
    : m_clock(std::move(clock))
    , m_random(std::move(random))
    , m_learner(uniqueNumbers(numbers))
{
    for (const QString& number : m_learner.numbers()) {
        m_questions.push_back({number, number.left(3), number.left(2)});
        if (!m_subelements.contains(m_questions.back().subelement))
            m_subelements << m_questions.back().subelement;
    }
    nowMs(&m_utcOffset);
    startSession();
}

qint64 Scheduler::nowMs(int* utcOffsetSeconds) const
{
    const QDateTime now = m_clock();
    *utcOffsetSeconds = now.offsetFromUtc();
    return now.toMSecsSinceEpoch();
}

void Scheduler::setParameters(const memory::Parameters& parameters)
{
    m_learner.setParameters(parameters);
}

int Scheduler::box(int index) const
{
    int offset = 0;
    return m_learner.box(index, nowMs(&offset), m_retention);
}

qint64 Scheduler::dueAtMs(int index) const
{
    const memory::QuestionMemory& memory = m_learner.question(index);
    if (memory.isNew())
        return 0;
    if (!memory.lastCorrect)
        return memory.lastAnswerMs;
    // From the start of the day on which recall falls to the retention, and never on the day
    // of the right answer: spacing is what makes a memory last.
    const qint64 answerDay = localDay(memory.lastAnswerMs, m_utcOffset);
    const qint64 fadeDay = localDay(m_learner.dueAtMs(index, m_retention), m_utcOffset);
    return startOfLocalDay(std::max(fadeDay, answerDay + 1), m_utcOffset);
}

bool Scheduler::isDue(int index, qint64 nowMs) const
{
    return !isNew(index) && nowMs >= dueAtMs(index);
}

int Scheduler::daysUntilDue(int index) const
{
    int offset = 0;
    const qint64 now = nowMs(&offset);
    return int(std::max<qint64>(localDay(dueAtMs(index), offset) - localDay(now, offset), 0));
}

int Scheduler::newToday() const
{
    int offset = 0;
    const qint64 today = localDay(nowMs(&offset), offset);
    int count = 0;
    std::vector<bool> counted(std::size_t(questionCount()), false);
    // A question's first answer is the first of its answers in the history.
    for (const memory::Learner::Answer& answer : m_learner.history()) {
        if (counted[std::size_t(answer.question)])
            continue;
        counted[std::size_t(answer.question)] = true;
        count += localDay(answer.atMs, offset) == today ? 1 : 0;
    }
    return count;
}

bool Scheduler::newAllowed() const
{
    return m_newPerDay <= 0 || newToday() < m_newPerDay;
}

void Scheduler::applyAnswer(const QString& number, bool correct, qint64 atMs)
{
    const int index = indexOf(number);
    if (index < 0)
        return;
    m_learner.apply(index, correct, atMs);
    if (correct)
        dropAgain(index);
}

void Scheduler::startSession(const QStringList& subelements)
{
    resetSession();
    chooseSubelements(subelements);
}

void Scheduler::startSessionOf(const QStringList& numbers)
{
    resetSession();
    m_sessionSubelements.clear();
    m_sessionNumbers.clear();
    for (const QString& number : numbers) {
        const int index = indexOf(number);
        if (index >= 0 && !m_sessionNumbers.contains(number)) {
            m_sessionNumbers << number;
            const QString& subelement = m_questions[std::size_t(index)].subelement;
            if (!m_sessionSubelements.contains(subelement))
                m_sessionSubelements << subelement;
        }
    }
    // Every question of the list is asked, due or not.
    m_includeNotDue = true;
    dealQuestions(
        [this](const Question& question) { return m_sessionNumbers.contains(question.number); });
}

void Scheduler::chooseSubelements(const QStringList& subelements)
{
    m_sessionNumbers.clear();
    m_sessionSubelements = subelements.isEmpty() ? m_subelements : subelements;
    m_includeNotDue = false;
    dealQuestions([this](const Question& question) {
        return m_sessionSubelements.contains(question.subelement);
    });
    // The question on screen stays until it is answered; then the new choice takes over.
    if (m_current && !m_currentAnswered && !m_inSession[std::size_t(*m_current)])
        m_current.reset();
}

void Scheduler::resetSession()
{
    nowMs(&m_utcOffset);
    const std::size_t count = m_questions.size();
    m_asked.assign(count, false);
    m_again.clear();
    m_includeNotDue = false;
    m_answered = 0;
    m_right = 0;
    m_current.reset();
    m_currentAnswered = false;
}

void Scheduler::dealQuestions(const std::function<bool(const Question&)>& inSession)
{
    const std::size_t count = m_questions.size();
    m_inSession.assign(count, false);
    // The groups in the order of their first question, each holding its questions.
    std::vector<std::vector<int>> groups;
    QHash<QString, std::size_t> groupSlot;
    for (std::size_t i = 0; i < count; ++i) {
        const Question& question = m_questions[i];
        if (!inSession(question))
            continue;
        m_inSession[i] = true;
        auto slot = groupSlot.find(question.group);
        if (slot == groupSlot.end()) {
            slot = groupSlot.insert(question.group, groups.size());
            groups.emplace_back();
        }
        groups[*slot].push_back(int(i));
    }
    // Each group shuffled, the groups in a drawn order, then dealt one from each group in
    // turn: consecutive new questions come from different groups while several have some.
    std::vector<int> groupOrder(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groupOrder[g] = int(g);
        shuffle(groups[g]);
    }
    shuffle(groupOrder);
    m_newOrder.clear();
    m_newOrder.reserve(count);
    for (std::size_t round = 0;; ++round) {
        bool dealt = false;
        for (int g : groupOrder) {
            const std::vector<int>& members = groups[std::size_t(g)];
            if (round < members.size()) {
                m_newOrder.push_back(members[round]);
                dealt = true;
            }
        }
        if (!dealt)
            break;
    }
    m_newCursor = 0;
}

void Scheduler::shuffle(std::vector<int>& items)
{
    for (std::size_t i = items.size(); i > 1; --i) {
        const float r = std::clamp(m_random(), 0.0f, 1.0f);
        const std::size_t j = std::min(std::size_t(double(r) * double(i)), i - 1);
        std::swap(items[i - 1], items[j]);
    }
}

bool Scheduler::isOpen(int index) const
{
    const auto at = std::size_t(index);
    return m_inSession[at] && !m_asked[at];
}

std::optional<int> Scheduler::pickDue(qint64 now) const
{
    // The question whose recall has fallen lowest comes first.
    std::optional<int> best;
    double bestRecall = 2.0;
    for (int i = 0; i < questionCount(); ++i) {
        if (!isOpen(i) || !isDue(i, now))
            continue;
        const double recall = m_learner.recall(i, now);
        if (!best || recall < bestRecall) {
            best = i;
            bestRecall = recall;
        }
    }
    return best;
}

std::optional<int> Scheduler::pickNew()
{
    if (!m_sessionNumbers.isEmpty() ? false : !newAllowed())
        return std::nullopt;
    for (; m_newCursor < m_newOrder.size(); ++m_newCursor) {
        const int index = m_newOrder[m_newCursor];
        if (isOpen(index) && isNew(index))
            return index;
    }
    return std::nullopt;
}

std::optional<int> Scheduler::pickNotDue() const
{
    std::optional<int> best;
    qint64 bestDue = 0;
    for (int i = 0; i < questionCount(); ++i) {
        if (!isOpen(i) || isNew(i))
            continue;
        const qint64 due = dueAtMs(i);
        if (!best || due < bestDue) {
            best = i;
            bestDue = due;
        }
    }
    return best;
}

std::optional<int> Scheduler::next()
{
    if (m_current && !m_currentAnswered)
        return m_current;
    int offset = 0;
    const qint64 now = nowMs(&offset);
    m_utcOffset = offset;

    const auto firstAgain =
        std::min_element(m_again.begin(), m_again.end(),
                         [](const Again& a, const Again& b) { return a.askAt < b.askAt; });
    std::optional<int> pick;
    if (firstAgain != m_again.end() && firstAgain->askAt <= m_answered) {
        pick = firstAgain->index;
        m_currentReason = Reason::Again;
    } else if ((pick = pickDue(now))) {
        m_currentReason = Reason::Due;
    } else if ((pick = pickNew())) {
        m_currentReason = Reason::New;
    } else if (m_includeNotDue && (pick = pickNotDue())) {
        m_currentReason = Reason::Early;
    } else if (firstAgain != m_again.end()) {
        // Nothing else is left to put between: it comes back now.
        pick = firstAgain->index;
        m_currentReason = Reason::Again;
    }
    m_current = pick;
    m_currentAnswered = false;
    return m_current;
}

bool Scheduler::answer(bool correct)
{
    if (!m_current || m_currentAnswered)
        return false;
    const int index = *m_current;
    int offset = 0;
    const qint64 now = nowMs(&offset);
    m_utcOffset = offset;
    m_learner.apply(index, correct, now);
    m_asked[std::size_t(index)] = true;
    m_currentAnswered = true;
    ++m_answered;
    m_right += correct ? 1 : 0;
    dropAgain(index);
    if (!correct)
        askAgain(index);
    return true;
}

void Scheduler::askAgain(int index)
{
    // Each waiting question has a turn of its own, so that none is pushed past the fifth
    // question by another. Earlier ones wait at most until m_answered + 4: the fifth turn
    // from now is always free.
    const int drawn = std::min(int(std::clamp(m_random(), 0.0f, 1.0f) * 3.0f), 2);
    for (int k = 0; k <= kLastAgain - kFirstAgain; ++k) {
        const int askAt = m_answered + kFirstAgain + (drawn + k) % (kLastAgain - kFirstAgain + 1);
        const bool taken = std::any_of(m_again.begin(), m_again.end(),
                                       [askAt](const Again& a) { return a.askAt == askAt; });
        if (!taken) {
            m_again.push_back({index, askAt});
            return;
        }
    }
    m_again.push_back({index, m_answered + kLastAgain});
}

void Scheduler::dropAgain(int index)
{
    std::erase_if(m_again, [index](const Again& a) { return a.index == index; });
}

bool Scheduler::hasNotDue() const
{
    int offset = 0;
    const qint64 now = nowMs(&offset);
    for (int i = 0; i < questionCount(); ++i) {
        if (isOpen(i) && !isNew(i) && !isDue(i, now))
            return true;
    }
    // New questions held back by the day's pace are there too.
    if (m_sessionNumbers.isEmpty() && !newAllowed()) {
        for (int i = 0; i < questionCount(); ++i) {
            if (isOpen(i) && isNew(i))
                return true;
        }
    }
    return false;
}

Scheduler::SessionCounts Scheduler::sessionCounts() const
{
    int offset = 0;
    const qint64 now = nowMs(&offset);
    SessionCounts counts{m_answered, m_right, int(m_again.size()), 0};
    for (int i = 0; i < questionCount(); ++i) {
        if (!isOpen(i))
            continue;
        if (isNew(i))
            ++counts.newLeft;
        else if (isDue(i, now))
            ++counts.dueLeft;
    }
    if (m_sessionNumbers.isEmpty() && m_newPerDay > 0)
        counts.newLeft = std::min(counts.newLeft, std::max(m_newPerDay - newToday(), 0));
    return counts;
}

Scheduler::Totals Scheduler::totals(bool sessionOnly) const
{
    int offset = 0;
    const qint64 now = nowMs(&offset);
    Totals totals;
    for (int i = 0; i < questionCount(); ++i) {
        if (sessionOnly && !m_inSession[std::size_t(i)])
            continue;
        ++totals.questions;
        totals.seen += isNew(i) ? 0 : 1;
        totals.wellKnown += m_learner.isLearned(i, now, m_retention) ? 1 : 0;
    }
    return totals;
}

QString Scheduler::emptyQueueText() const
{
    const Totals t = sessionTotals();
    const QString figures =
        QStringLiteral("%1 of %2 seen, %3 learned").arg(t.seen).arg(t.questions).arg(t.wellKnown);
    if (m_includeNotDue)
        return QStringLiteral("Nothing left to ask in this session; %1").arg(figures);
    if (m_sessionNumbers.isEmpty() && !newAllowed() && t.seen < t.questions)
        return QStringLiteral("Nothing due, and you have seen the %1 for today; %2")
            .arg(text::counted(m_newPerDay, u"new question", u"new questions"), figures);
    return QStringLiteral("Nothing due; %1").arg(figures);
}

} // namespace study
