// SPDX-License-Identifier: GPL-3.0-or-later
#include "deferredicon.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace window {

DeferredIconEngine::DeferredIconEngine(Maker make, bool neverNull)
    : m_make(std::move(make))
    , m_neverNull(neverNull)
{
}

QIcon& DeferredIconEngine::icon()
{
    if (m_make) {
        m_icon = m_make();
        m_make = nullptr;
    }
    return m_icon;
}

void DeferredIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                               QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize DeferredIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap DeferredIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    // An engine's pixmap is in device pixels; QIcon scales for the screen before asking.
    return icon().pixmap(size, 1.0, mode, state);
}

void DeferredIconEngine::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state)
{
    icon().addPixmap(pixmap, mode, state);
}

void DeferredIconEngine::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                                 QIcon::State state)
{
    icon().addFile(fileName, size, mode, state);
}

QList<QSize> DeferredIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return icon().availableSizes(mode, state);
}

QString DeferredIconEngine::iconName()
{
    return icon().name();
}

bool DeferredIconEngine::isNull()
{
    if (m_neverNull && !isMade())
        return false;
    return icon().isNull();
}

QString DeferredIconEngine::key() const
{
    return QStringLiteral("vorpella.deferred");
}

QIconEngine* DeferredIconEngine::clone() const
{
    auto* copy = new DeferredIconEngine(m_make, m_neverNull);
    copy->m_icon = m_icon;
    return copy;
}

QIcon deferredIcon(DeferredIconEngine::Maker make, bool neverNull)
{
    return QIcon(new DeferredIconEngine(std::move(make), neverNull));
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    // An option lives only for the call: an icon asked for with one is made at once.
    if (option)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return deferredIcon([base = QPointer<QStyle>(baseStyle()), standardIcon,
                         widget = QPointer<const QWidget>(widget)] {
        return base ? base->standardIcon(standardIcon, nullptr, widget.data()) : QIcon();
    });
}

void deferStandardIcons()
{
    if (dynamic_cast<DeferredIconStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}

} // namespace window
