// SPDX-License-Identifier: GPL-3.0-or-later
#include "nightscene.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdint>

namespace about {

namespace {

// The stars come from a fixed sequence so that the picture is the same on every run.
class StarField {
public:
    int next(int bound)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % std::uint32_t(bound));
    }

private:
    std::uint32_t m_state = 0x5eed1e55u;
};

const QColor kSilhouette(0, 0, 0);

void paintSky(QPainter& p)
{
    // Few bands keep the palette small enough for 256 colours without dithering.
    constexpr int bands = 32;
    for (int band = 0; band < bands; ++band) {
        const int top = kHorizonY * band / bands;
        const int bottom = kHorizonY * (band + 1) / bands;
        p.fillRect(0, top, kSceneWidth, bottom - top,
                   QColor(4 + band / 2, 6 + band, 34 + 2 * band));
    }
    StarField stars;
    for (int i = 0; i < 170; ++i) {
        const int x = stars.next(kSceneWidth);
        const int y = stars.next(kHorizonY - 12);
        const int shade = 170 + stars.next(86);
        p.setPen(QColor(shade, shade, std::min(255, shade + 20)));
        p.drawPoint(x, y);
        if (i % 9 == 0) { // a few brighter stars with a small cross
            p.setPen(QColor(255, 255, 235));
            p.drawLine(x - 1, y, x + 1, y);
            p.drawLine(x, y - 1, x, y + 1);
        }
    }
}

void paintGround(QPainter& p)
{
    QPainterPath hills;
    hills.moveTo(0, kHorizonY + 2);
    hills.lineTo(90, kHorizonY - 3);
    hills.lineTo(170, kHorizonY + 1);
    hills.lineTo(240, kHorizonY - 1);
    hills.lineTo(kSceneWidth, kHorizonY + 3);
    hills.lineTo(kSceneWidth, kSceneHeight);
    hills.lineTo(0, kSceneHeight);
    hills.closeSubpath();
    p.fillPath(hills, kSilhouette);
}

void paintMast(QPainter& p)
{
    const int base = kHorizonY - 2;
    const int top = 22;
    const int leftFoot = 22, rightFoot = 52, leftHead = 33, rightHead = 41;
    p.setPen(QPen(kSilhouette, 2));
    p.drawLine(leftFoot, base, leftHead, top);
    p.drawLine(rightFoot, base, rightHead, top);
    // Lattice: zig-zag bracing between the two legs.
    p.setPen(QPen(kSilhouette, 1));
    const int sections = 12;
    for (int s = 0; s < sections; ++s) {
        const auto legX = [&](int foot, int head, int y) {
            return foot + (head - foot) * (base - y) / (base - top);
        };
        const int y0 = base - (base - top) * s / sections;
        const int y1 = base - (base - top) * (s + 1) / sections;
        p.drawLine(legX(leftFoot, leftHead, y0), y0, legX(rightFoot, rightHead, y1), y1);
        p.drawLine(legX(rightFoot, rightHead, y0), y0, legX(leftFoot, leftHead, y1), y1);
        p.drawLine(legX(leftFoot, leftHead, y1), y1, legX(rightFoot, rightHead, y1), y1);
    }
    // A small beam antenna on a short pole above the top.
    p.setPen(QPen(kSilhouette, 2));
    p.drawLine(37, top, 37, top - 12);
    p.drawLine(18, top - 10, 56, top - 10);
    for (int x = 20; x <= 54; x += 8)
        p.drawLine(x, top - 16, x, top - 4);
    p.setPen(QColor(255, 40, 30)); // warning light
    p.drawPoint(37, top - 13);
    p.drawPoint(38, top - 13);
}

void paintShack(QPainter& p)
{
    const int left = 282, width = 46, wallTop = kHorizonY - 22;
    p.fillRect(left, wallTop, width, kHorizonY - wallTop + 2, kSilhouette);
    QPainterPath roof;
    roof.moveTo(left - 4, wallTop + 1);
    roof.lineTo(left + width / 2, wallTop - 12);
    roof.lineTo(left + width + 4, wallTop + 1);
    roof.closeSubpath();
    p.fillPath(roof, kSilhouette);
    // The lit window of the radio room and a glow on the sill.
    p.fillRect(left + 8, wallTop + 6, 11, 8, QColor(255, 214, 90));
    p.fillRect(left + 9, wallTop + 7, 4, 3, QColor(255, 240, 170));
    p.fillRect(left + 27, wallTop + 6, 9, 8, QColor(230, 170, 60));
    // The feed line from the mast runs low to the roof, below the window's texts.
    p.setPen(QPen(kSilhouette, 1));
    p.drawLine(48, 172, left + width / 2, wallTop - 12);
}

void paintCar(QPainter& p)
{
    const int left = 340, ground = kHorizonY + 1;
    QPainterPath body;
    body.moveTo(left, ground - 3);
    body.lineTo(left, ground - 10);
    body.lineTo(left + 9, ground - 11);
    body.lineTo(left + 15, ground - 18);
    body.lineTo(left + 33, ground - 18);
    body.lineTo(left + 39, ground - 11);
    body.lineTo(left + 46, ground - 10);
    body.lineTo(left + 46, ground - 3);
    body.closeSubpath();
    p.fillPath(body, kSilhouette);
    p.setBrush(kSilhouette);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(left + 10, ground - 3), 4, 4);
    p.drawEllipse(QPoint(left + 36, ground - 3), 4, 4);
    // A mobile whip on the roof.
    p.setPen(QPen(kSilhouette, 1));
    p.drawLine(left + 30, ground - 18, left + 34, ground - 40);
}

} // namespace

QImage drawNightScene()
{
    QImage scene(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing, false);
    paintSky(p);
    paintGround(p);
    paintMast(p);
    paintShack(p);
    paintCar(p);
    p.end();
    return scene.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

} // namespace about
