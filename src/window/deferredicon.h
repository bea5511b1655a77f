// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QProxyStyle>
#include <functional>

namespace window {

// An icon whose images are made the first time one is asked for. Building a window often
// makes icons that are never drawn (a menu bar's overflow button, a window icon that the
// window system does not show); this keeps reading and painting them off the start-up.
class DeferredIconEngine : public QIconEngine {
public:
    using Maker = std::function<QIcon()>;
    // With `neverNull`, whether the icon is null is answered without making it.
    explicit DeferredIconEngine(Maker make, bool neverNull = false);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode,
                 QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

    // Whether the icon has been made yet.
    bool isMade() const { return !m_make; }

private:
    QIcon& icon();

    Maker m_make; // empty once the icon is made
    QIcon m_icon;
    bool m_neverNull;
};

// An icon that is made by `make` when first drawn or asked about; see DeferredIconEngine.
QIcon deferredIcon(DeferredIconEngine::Maker make, bool neverNull = false);

// The application's style with its standard icons made when first drawn.
class DeferredIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style, as Qt chose it (a -style option still holds), a
// DeferredIconStyle. Called before the first window is built.
void deferStandardIcons();

} // namespace window
