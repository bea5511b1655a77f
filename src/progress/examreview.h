// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exam/exammodel.h"

#include <QWidget>

// frmExamReview: the review of an exam taken earlier, read only: its score against the pass
// mark, and each question answered wrongly or left open with the learner's answer and the
// right one. Nothing in it can be changed.
class frmExamReview : public QWidget {
    Q_OBJECT
public:
    frmExamReview(const exam::Exam& finished, qint64 finishedAtMs, QWidget* parent = nullptr);
};
