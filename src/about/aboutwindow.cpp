// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"

#include "aboutform.h"
#include "nightscene.h"
#include "window/events.h"
#include "window/labels.h"
#include "window/secondarywindow.h"
#include "window/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace about {

namespace {

QPointer<AboutWindow>& current()
{
    static QPointer<AboutWindow> window;
    return window;
}

} // namespace

AboutWindow::AboutWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_picture(window::plainLabel(this, "Picture1"))
    , m_ok(new QPushButton(QStringLiteral("OK"), m_picture))
{
    window::prepareSecondaryWindow(this, QStringLiteral("frmAbout"),
                                   QStringLiteral("About Vorpella"));
    window::setBackground(this, Qt::white);
    setGeometry(window::twipsRect(1530, 1545, 5910, 3690));
    setFixedSize(window::twipsSize(5910, 3690));

    // Larger than the window and the picture alike: both are cut off at the edges.
    m_picture->setGeometry(window::twipsRect(0, 0, 6735, 5295));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setPixmap(QPixmap::fromImage(drawNightScene()));
    m_picture->setFocusPolicy(Qt::StrongFocus);
    // The picture takes the keyboard first: a screen reader says what it shows.
    m_picture->setAccessibleName(QStringLiteral("Picture"));
    m_picture->setAccessibleDescription(
        QStringLiteral("A starry night sky over a dark horizon, with a lattice mast at the left, "
                       "a lit radio shack and a car in silhouette"));

    addLabel("Label6", QStringLiteral("Copyright \u00a9 2026 the Vorpella developers"),
             QRect(1560, 360, 4455, 255), Qt::AlignHCenter);
    addLabel("Label7", QStringLiteral("All rights reserved."), QRect(2400, 600, 2895, 255),
             Qt::AlignHCenter);
    addLabel("Label13", QStringLiteral("A Vorpella Radio Works"), QRect(1920, 840, 2175, 255),
             Qt::AlignLeft);
    QLabel* mark =
        addLabel("Label4", QStringLiteral("\u2122"), QRect(4080, 840, 255, 135), Qt::AlignLeft);
    QFont small(QStringLiteral("Small Fonts"), 6);
    mark->setFont(small);
    addLabel("Label8", QStringLiteral(" product"), QRect(4320, 840, 1455, 255), Qt::AlignLeft);
    QLabel* paragraph =
        addLabel("Label1",
                 QStringLiteral("Keep your question pool current: when a new official pool "
                                "comes out, load it with the pool maintenance program, "
                                "vorpella-pool import."),
                 QRect(1920, 1440, 3615, 975), Qt::AlignHCenter);
    paragraph->setWordWrap(true);

    m_ok->setObjectName(QStringLiteral("Command1"));
    m_ok->setGeometry(window::twipsRect(3480, 2880, 615, 255));
    // Neither default nor cancel button: only Enter on the focused button closes.
    m_ok->setDefault(false);
    m_ok->setAutoDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &AboutWindow::Command1_Click);
    setTabOrder(m_picture, m_ok);

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &AboutWindow::focusWindowChanged);
}

QLabel* AboutWindow::addLabel(const char* name, const QString& text, QRect twips,
                              Qt::Alignment alignment)
{
    QLabel* label = window::plainLabel(m_picture, name, text);
    label->setGeometry(window::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAlignment(alignment | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

void AboutWindow::Command1_Click()
{
    hide();
    // What was pending (a repaint of the window below, a show queued meanwhile) runs now,
    // and the box is hidden whatever it did.
    window::yieldToEvents();
    hide();
}

void AboutWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_picture->setFocus();
}

void AboutWindow::hideEvent(QHideEvent* event)
{
    m_wasActive = false;
    QWidget::hideEvent(event);
}

void AboutWindow::focusWindowChanged(QWindow* window)
{
    if (!window || !isVisible())
        return;
    if (window == windowHandle())
        m_wasActive = true;
    else if (m_wasActive)
        hide();
}

void showAboutWindow()
{
    QPointer<AboutWindow>& window = current();
    if (!window)
        window = new AboutWindow;
    if (window->isVisible())
        window->raise();
    else
        window->show();
    window->activateWindow();
}

QWidget* aboutWindow()
{
    return current().data();
}

} // namespace about
