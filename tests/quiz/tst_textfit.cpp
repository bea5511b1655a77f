// SPDX-License-Identifier: GPL-3.0-or-later
// The bound on a word-wrapped text's lines that lets a label decide most fits without laying
// the text out: on made-up widths, and against Qt's own layout of every text of the pools.
#include "pool/database.h"
#include "quiz/textfit.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTest>
#include <QtMath>

using quiz::linesAtMost;

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void fixedWidths_data();
    void fixedWidths();
    void neverFewerLinesThanQt_data();
    void neverFewerLinesThanQt();
};

void TestTextFit::fixedWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines"); // 0: no bound

    // Every character is 10 wide on a line of 100.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("short") << "a b c" << 1;
    QTest::newRow("two words over the line") << "hello world" << 2;
    QTest::newRow("kerning room counts") << "abcd efghi" << 2; // 40.8 + 10 + 51 > 100
    QTest::newRow("just inside") << "abc defgh" << 1;          // 30.6 + 10 + 40.8
    QTest::newRow("new lines") << "one\ntwo" << 2;
    QTest::newRow("empty line") << "a\n\nb" << 3;
    QTest::newRow("spaces after the break are dropped") << "abcdefgh   ijklmnop" << 2;
    QTest::newRow("a word wider than the line") << "abcdefghijk" << 0;
    QTest::newRow("no break before a bracket") << "word (next" << 0;
    QTest::newRow("no break after a bracket") << "abcdefgh( next" << 0;
    QTest::newRow("break after punctuation") << "abcdefg, next" << 2;
    QTest::newRow("Latin letters") << "\u00e9t\u00e9 \u00e0 \u03a9" << 1;
    QTest::newRow("combining mark") << "e\u0301" << 0;
    QTest::newRow("soft hyphen") << "ab\u00adcd" << 0;
    QTest::newRow("tab") << "a\tb" << 0;
    QTest::newRow("other script") << "\u05e9\u05dc\u05d5\u05dd" << 0;
}

void TestTextFit::fixedWidths()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    const std::optional<int> bound = linesAtMost(text, 100, [](char16_t) { return 10.0; });
    QCOMPARE(bound.value_or(0), lines);
}

void TestTextFit::neverFewerLinesThanQt_data()
{
    QTest::addColumn<qreal>("points");
    QTest::newRow("8.25 pt") << 8.25;
    QTest::newRow("7 pt") << 7.0;
}

void TestTextFit::neverFewerLinesThanQt()
{
    QFETCH(qreal, points);
    const QString path =
        QDir(QStringLiteral(VORPELLA_DEFAULT_POOL_DIR)).filePath(pool::kDatabaseFileName);
    auto opened = pool::Database::open(path);
    QVERIFY2(std::holds_alternative<std::shared_ptr<const pool::Database>>(opened),
             qPrintable(path));
    const pool::Table& questions = std::get<std::shared_ptr<const pool::Database>>(opened)->pool();
    QList<int> columns{questions.columnIndex(pool::schema::questionField)};
    for (const QString& answer : pool::schema::answerFields)
        columns.append(questions.columnIndex(answer));

    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPointSizeF(points);
    const QFontMetrics metrics(font);
    const QFontMetricsF characterMetrics(font);
    const auto advance = [&](char16_t c) { return characterMetrics.horizontalAdvance(QChar(c)); };
    int bounded = 0;
    int texts = 0;
    for (qsizetype row = 0; row < questions.rowCount(); ++row) {
        for (int column : columns) {
            const QString text = questions.value(row, column);
            // The widths of the answer labels and of the question label.
            for (int width : {230, 400, 505}) {
                ++texts;
                const std::optional<int> lines = linesAtMost(text, width, advance);
                if (!lines)
                    continue;
                ++bounded;
                const QRect laidOut =
                    metrics.boundingRect(QRect(0, 0, width, 0x7fff), Qt::TextWordWrap, text);
                QVERIFY2(laidOut.width() <= width, qPrintable(text));
                QVERIFY2(laidOut.height() <= *lines * qCeil(characterMetrics.lineSpacing()),
                         qPrintable(QStringLiteral("%1 lines at most (%4 high, %5 apart) at %2: %3")
                                        .arg(*lines)
                                        .arg(width)
                                        .arg(text)
                                        .arg(laidOut.height())
                                        .arg(characterMetrics.lineSpacing())));
            }
        }
    }
    // The bound decides most texts; the rest are laid out.
    QVERIFY2(bounded > texts * 9 / 10,
             qPrintable(QStringLiteral("%1 of %2").arg(bounded).arg(texts)));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
