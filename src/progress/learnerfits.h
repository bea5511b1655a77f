// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/fit.h"

#include <QObject>
#include <map>
#include <memory>

namespace progress {

class Recorder;

// The learner's own parameters of the memory model, per class, fitted to their answers on the
// recorder's thread (no window waits for it) and kept for the run. Windows take the latest
// fit when they build their model, ask for a new one when the answers have grown, and follow
// `fitted`.
class LearnerFits : public QObject {
    Q_OBJECT
public:
    explicit LearnerFits(QObject* parent = nullptr);
    ~LearnerFits() override;

    // Fits run on this recorder's thread; without one, none is made.
    void setRecorder(Recorder* recorder) { m_recorder = recorder; }

    // The latest fit for the class, or the usual parameters while none is made.
    memory::Fit fitOf(QChar element) const;
    // Fits the class anew to the learner's answers when they have grown by a tenth (or 50)
    // since the last fit; at most one fit of a class runs at a time.
    void request(QChar element, const memory::Learner& learner);

    // Processor time a fit may take before it stops with what it found.
    static constexpr int kFitTimeMs = 3000;

signals:
    void fitted(QChar element);

private:
    struct Kept {
        memory::Fit fit;
        int answers = 0;
        bool running = false;
    };
    void take(QChar element, const memory::Fit& fit, int answers);

    Recorder* m_recorder = nullptr;
    std::map<QChar, Kept> m_fits;
};

} // namespace progress
