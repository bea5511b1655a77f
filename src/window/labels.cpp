// SPDX-License-Identifier: GPL-3.0-or-later
#include "labels.h"

namespace window {

QLabel* wrappedLabel(QWidget* parent, const char* name)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace window
