// SPDX-License-Identifier: GPL-3.0-or-later
#include "learnerfits.h"

#include "recorder.h"

#include <QCoreApplication>
#include <QPointer>
#include <ctime>

namespace progress {

namespace {
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
} // namespace

LearnerFits::LearnerFits(QObject* parent)
    : QObject(parent)
{
}

LearnerFits::~LearnerFits() = default;

memory::Fit LearnerFits::fitOf(QChar element) const
{
    const auto found = m_fits.find(element);
    return found == m_fits.end() ? memory::Fit{} : found->second.fit;
}

void LearnerFits::request(QChar element, const memory::Learner& learner)
{
    if (!m_recorder)
        return;
    Kept& kept = m_fits[element];
    const int answers = learner.answerCount();
    const int grown = answers - kept.answers;
    if (kept.running || answers < memory::kAnswersToFit ||
        (kept.answers > 0 && grown < 50 && grown * 10 < kept.answers))
        return;
    kept.running = true;
    auto copy = std::make_shared<memory::Learner>(learner);
    const QPointer<LearnerFits> self(this);
    const memory::Parameters start = kept.fit.parameters;
    m_recorder->runInBackground([copy, self, element, answers, start] {
        const double began = threadCpuMs();
        const memory::Fit fit = memory::fitLearner(
            *copy, start, [began] { return threadCpuMs() - began < kFitTimeMs; });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, element, fit, answers] {
                if (self)
                    self->take(element, fit, answers);
            },
            Qt::QueuedConnection);
    });
}

void LearnerFits::take(QChar element, const memory::Fit& fit, int answers)
{
    Kept& kept = m_fits[element];
    kept.running = false;
    if (!fit.fitted)
        return;
    kept.fit = fit;
    kept.answers = answers;
    emit fitted(element);
}

} // namespace progress
