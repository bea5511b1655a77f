// SPDX-License-Identifier: GPL-3.0-or-later
#include "pool/questionnumber.h"

#include <QTest>

using pool::FirstQuestionOfTopic;
using pool::TopicOfQuestion;

class TestQuestionNumber : public QObject {
    Q_OBJECT
private slots:
    void topicTableOrder()
    {
        const QStringList& table = pool::TopicTable();
        QCOMPARE(table.size(), 10);
        QCOMPARE(table.first(), QStringLiteral("RF Safety"));
        QCOMPARE(table.at(1), QStringLiteral("Commission's Rules"));
        QCOMPARE(table.at(6), QStringLiteral("Circuit Components"));
        QCOMPARE(table.last(), QStringLiteral("Antennas And Feed Lines"));
        QCOMPARE(pool::topicDigit(QStringLiteral("Signals And Emissions")), 8);
        QCOMPARE(pool::topicDigit(QStringLiteral("signals and emissions")), -1);
    }

    void topicOfQuestion_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("topic"); // empty: no topic
        QTest::addRow("T6A02") << "T6A02"
                               << "Circuit Components";
        QTest::addRow("G0A01") << "G0A01"
                               << "RF Safety";
        QTest::addRow("T0 prefix") << "T0C05"
                                   << "RF Safety";
        QTest::addRow("spaces around") << "  E9C14 "
                                       << "Antennas And Feed Lines";
        QTest::addRow("A0 no topic") << "A0A01"
                                     << "";
        QTest::addRow("E0 is RF Safety") << "E0A01"
                                         << "RF Safety";
        QTest::addRow("N0 no topic") << "N0A01"
                                     << "";
        QTest::addRow("N1") << "N1B03"
                            << "Commission's Rules";
        QTest::addRow("lower case") << "t6a02"
                                    << "";
        QTest::addRow("single char") << "T"
                                     << "";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("spaces only") << "   "
                                     << "";
        QTest::addRow("two chars") << "G3"
                                   << "Radio Wave Propagation";
        QTest::addRow("unknown element") << "X1A01"
                                         << "";
        QTest::addRow("letter for digit") << "TXA01"
                                          << "";
        QTest::addRow("tab is not a space") << "\tT6A02"
                                            << "";
    }
    void topicOfQuestion()
    {
        QFETCH(QString, number);
        QFETCH(QString, topic);
        const std::optional<QString> result = TopicOfQuestion(number);
        if (topic.isEmpty())
            QVERIFY2(!result, qPrintable(result.value_or(QString())));
        else
            QCOMPARE(result.value_or(QStringLiteral("<none>")), topic);
    }

    void firstQuestionOfTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("element"); // empty: no character
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("number");
        QTest::addRow("components T") << "Circuit Components"
                                      << "T" << false << "T6A01";
        QTest::addRow("rules A") << "Commission's Rules"
                                 << "A" << false << "A1A01";
        QTest::addRow("safety G") << "RF Safety"
                                  << "G" << false << "G0A01";
        QTest::addRow("safety T") << "RF Safety"
                                  << "T" << false << "T0A01";
        QTest::addRow("antennas N") << "Antennas And Feed Lines"
                                    << "N" << false << "N9A01";
        QTest::addRow("safety E") << "RF Safety"
                                  << "E" << false << "E0A01";
        QTest::addRow("safety A fails") << "RF Safety"
                                        << "A" << true << "";
        QTest::addRow("safety N fails") << "RF Safety"
                                        << "N" << true << "";
        QTest::addRow("lower case fails") << "circuit components"
                                          << "G" << true << "";
        QTest::addRow("trailing space fails") << "Circuit Components "
                                              << "G" << true << "";
        QTest::addRow("typed text fails") << "Missed"
                                          << "T" << true << "";
        QTest::addRow("element X") << "Circuit Components"
                                   << "X" << false << "";
        QTest::addRow("element space") << "Circuit Components"
                                       << " " << false << "";
        QTest::addRow("lower element") << "Circuit Components"
                                       << "t" << false << "";
        QTest::addRow("no element") << "Circuit Components"
                                    << "" << false << "";
        QTest::addRow("no element, bad topic") << "nonsense"
                                               << "" << false << "";
    }
    void firstQuestionOfTopic()
    {
        QFETCH(QString, topic);
        QFETCH(QString, element);
        QFETCH(bool, failed);
        QFETCH(QString, number);
        const std::optional<QChar> elementChar =
            element.isEmpty() ? std::nullopt : std::optional<QChar>(element.at(0));
        const pool::FirstQuestion result = FirstQuestionOfTopic(topic, elementChar);
        QCOMPARE(result.failed, failed);
        QCOMPARE(result.number, number);
    }

    // Both rules agree on which prefixes exist.
    void rulesAgreeOnPrefixes()
    {
        for (QChar element : QStringLiteral("GAENT")) {
            for (int digit = 0; digit <= 9; ++digit) {
                const QString number = QString(element) + QChar(u'0' + digit) + "A01";
                const bool hasTopic = TopicOfQuestion(number).has_value();
                const pool::FirstQuestion first =
                    FirstQuestionOfTopic(pool::TopicTable().at(digit), element);
                QCOMPARE(!first.failed, hasTopic);
                if (hasTopic)
                    QCOMPARE(first.number, number);
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestQuestionNumber)
#include "tst_questionnumber.moc"
