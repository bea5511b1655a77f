// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/text.h"

#include <QTest>

// Table-driven Qt tests for the text helpers. Each `_data` slot adds named rows of input and
// expected result, and the slot of the same name without the suffix fetches one row at a time and
// compares the helper's output with it. Together they pin down the helpers' behaviour: trimming
// that removes only spaces, strict number parsing, escaping of control and direction characters,
// the check that names the first unsafe character, invisible break points in long words, singular
// or plural counts, and shortening with an ellipsis.
class TestText : public QObject {
    Q_OBJECT
private slots:
    void trimSpaces_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("none") << "T6A02"
                              << "T6A02";
        QTest::addRow("both sides") << "  T6A02 "
                                    << "T6A02";
        QTest::addRow("inner kept") << " a b "
                                    << "a b";
        // A text of nothing but spaces trims down to an empty one.
        QTest::addRow("only spaces") << "    "
                                     << "";
        QTest::addRow("empty") << ""
                               << "";
        // Only the space character is trimmed: the tabs at both ends survive, where
        // QString::trimmed would drop them.
        QTest::addRow("tab kept") << "\tT6A02\t"
                                  << "\tT6A02\t";
        // The leading space goes, but trimming from the right stops at once because the last
        // character is a newline, not a space.
        QTest::addRow("newline kept") << " x\n"
                                      << "x\n";
    }
    void trimSpaces()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::trimSpaces(input), expected);
    }

    void toDouble_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::addRow("3") << "3" << true << 3.0;
        QTest::addRow("leading zero") << "03" << true << 3.0;
        QTest::addRow("decimal") << "3.0" << true << 3.0;
        // Spaces around the number are allowed, so the parse sees " 2 " as 2.
        QTest::addRow("spaces") << " 2 " << true << 2.0;
        QTest::addRow("plus") << "+4" << true << 4.0;
        QTest::addRow("negative") << "-1" << true << -1.0;
        QTest::addRow("half") << "2.5" << true << 2.5;
        QTest::addRow("empty") << "" << false << 0.0;
        QTest::addRow("spaces only") << "  " << false << 0.0;
        QTest::addRow("letter") << "C" << false << 0.0;
        // The whole text must be a number: a valid prefix followed by other characters is
        // rejected, not read as 3.
        QTest::addRow("trailing junk") << "3x" << false << 0.0;
        // The words for infinity and not-a-number are refused even though the C library's number
        // parser accepts them.
        QTest::addRow("infinity") << "inf" << false << 0.0;
        QTest::addRow("not a number") << "nan" << false << 0.0;
        // Only a point marks the fraction, so a comma gives no number, whatever the locale.
        QTest::addRow("comma") << "3,0" << false << 0.0;
    }
    void toDouble()
    {
        QFETCH(QString, input);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> result = text::toDouble(input);
        QCOMPARE(result.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*result, value);
    }

    // Text from a file must not act on the terminal it is shown on.
    void escapeControlCharacters_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Printable text, including non-ASCII punctuation and symbols, passes through unchanged.
        QTest::addRow("plain text stays") << "2026-2030 Technician Class Question Pool, § “ok” ±"
                                          << "2026-2030 Technician Class Question Pool, § “ok” ±";
        // A control character becomes a backslash, an x and two lowercase hex digits, so ESC is
        // written as the four characters \x1b.
        QTest::addRow("clear screen") << "\x1b[2JT"
                                      << "\\x1b[2JT";
        QTest::addRow("window title") << "\x1b]0;owned\x07Pool"
                                      << "\\x1b]0;owned\\x07Pool";
        // The newline is escaped as \x0a, so a file's text cannot start a line of its own that
        // looks like the program's own output.
        QTest::addRow("forged line") << "T\nVask2.mdb: no problems found"
                                     << "T\\x0aVask2.mdb: no problems found";
        // Carriage return and tab are escaped too, unlike in unsafeCharacterProblem, which lets
        // them through.
        QTest::addRow("carriage return and tab") << "a\rb\tc"
                                                 << "a\\x0db\\x09c";
        QTest::addRow("NUL") << QString(QChar(0)) + "x"
                             << "\\x00x";
        QTest::addRow("DEL") << "a\x7f"
                             << "a\\x7f";
        // A control character from the C1 range still fits in two hex digits and uses the \x form.
        QTest::addRow("C1 control sequence introducer") << "a\u009b2J"
                                                        << "a\\x9b2J";
        QTest::addRow("right-to-left override") << "abc\u202Edef"
                                                << "abc\\u202edef";
        QTest::addRow("line separator") << "a\u2028b"
                                        << "a\\u2028b";
        // A backslash is not rewritten: only the characters themselves are replaced by their
        // escaped form.
        QTest::addRow("backslash stays") << "a\\x1b"
                                         << "a\\x1b";
        QTest::addRow("empty") << ""
                               << "";
    }
    void escapeControlCharacters()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text::escapeControlCharacters(input), expected);
    }

    // What text from a file may not hold: what a window would act on or reorder.
    void unsafeCharacterProblem_data()
    {
        QTest::addColumn<QString>("input");
        // A null QString marks a row whose text has no problem; the test maps an empty optional to
        // the same null value.
        QTest::addColumn<QString>("problem"); // null for none
        QTest::addRow("plain text") << "Ohm’s law: E = I × R; 1/4 λ, «quoted» §97.1" << QString();
        // CR, LF and tab are ordinary in a file's text and are not reported.
        QTest::addRow("line breaks and tabs") << "a\r\nb\tc\n" << QString();
        // Letters written right to left are allowed; only the direction-formatting characters are
        // reported.
        QTest::addRow("right-to-left letters") << "\u05E9\u05DC\u05D5\u05DD" << QString();
        QTest::addRow("BEL") << "ring\x07"
                             << "it holds the control character \\x07";
        QTest::addRow("ESC") << "\x1b[2Jx"
                             << "it holds the control character \\x1b";
        QTest::addRow("NUL") << QString(QChar(0)) + "x"
                             << "it holds the control character \\x00";
        QTest::addRow("DEL") << "a\x7f"
                             << "it holds the control character \\x7f";
        // A C1 control character is reported with the same \x form as the ASCII ones.
        QTest::addRow("C1") << "a\u0085b"
                            << "it holds the control character \\x85";
        QTest::addRow("right-to-left override")
            << "abc\u202Edef"
            << "it holds the direction-formatting character \\u202e";
        QTest::addRow("isolate") << "a\u2067b"
                                 << "it holds the direction-formatting character \\u2067";
        QTest::addRow("mark") << "a\u200Fb"
                              << "it holds the direction-formatting character \\u200f";
        // When the text holds more than one unsafe character, the earliest one is named: U+202E
        // comes before the BEL here.
        QTest::addRow("the first one is named")
            << "a\u202E\x07"
            << "it holds the direction-formatting character \\u202e";
    }
    void unsafeCharacterProblem()
    {
        QFETCH(QString, input);
        QFETCH(QString, problem);
        QCOMPARE(text::unsafeCharacterProblem(input).value_or(QString()), problem);
        // firstUnsafeCharacter must find something exactly when a problem text is given, so the
        // two functions agree on every row.
        QCOMPARE(text::firstUnsafeCharacter(input).has_value(), !problem.isNull());
    }

    void withBreakOpportunities_data()
    {
        // Ten code units, used to build words whose breaks are expected after every tenth
        // character.
        const QString ten = QStringLiteral("abcdefghij");
        const QChar zwsp(0x200B);
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("short words") << "a plain question?"
                                     << "a plain question?";
        // A word of up to 40 characters is left alone.
        QTest::addRow("40 characters") << ten.repeated(4) << ten.repeated(4);
        // From 41 characters on, a zero-width space follows every tenth character: 10, 20, 30 and
        // 40, with the final k after the last break.
        QTest::addRow("41 characters") << ten.repeated(4) + "k" << (ten + zwsp).repeated(4) + "k";
        // No break after the last character of a word.
        QTest::addRow("50 characters") << ten.repeated(5) << (ten + zwsp).repeated(4) + ten;
        // A space or a tab ends a word, so only the 50-character word in the middle is broken and
        // its neighbours stay as they are.
        QTest::addRow("between spaces") << "Is " + ten.repeated(5) + "\tright?"
                                        << "Is " + (ten + zwsp).repeated(4) + ten + "\tright?";
        // An e with a combining acute is two code units but one character; 45 of them get breaks
        // after every 10, never between the letter and its mark.
        const QString accented = QStringLiteral("e\u0301");
        QTest::addRow("combining marks kept whole")
            << accented.repeated(45)
            << (accented.repeated(10) + zwsp).repeated(4) + accented.repeated(5);
        // Each face is a surrogate pair, so 41 of them are 82 code units; the breaks still fall
        // after every 10 faces and never split a pair.
        const QString face = QStringLiteral("\U0001F600");
        QTest::addRow("surrogate pairs kept whole")
            << face.repeated(41) << (face.repeated(10) + zwsp).repeated(4) + face;
        // Markup is not escaped or altered: both words are short, so nothing changes.
        QTest::addRow("markup") << "<img src=\"/dev/zero\">"
                                << "<img src=\"/dev/zero\">";
        QTest::addRow("empty") << ""
                               << "";
    }
    void withBreakOpportunities()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString broken = text::withBreakOpportunities(input);
        QCOMPARE(broken, expected);
        // Nothing but the breaks is added.
        QCOMPARE(QString(broken).remove(QChar(0x200B)), input);
    }

    void elided_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::addRow("short enough") << "abcdef" << 6 << "abcdef";
        // maxLength counts the ellipsis: 5 letters plus the ellipsis make 6.
        QTest::addRow("cut short") << "abcdefg" << 6 << "abcde…";
        // Cutting at 5 code units would split the face's surrogate pair, so the whole pair is
        // dropped and the result is only 5 long.
        QTest::addRow("surrogate pair kept whole") << "abcd\U0001F600xyz" << 6 << "abcd…";
        QTest::addRow("empty") << "" << 3 << "";
        QTest::addRow("short") << "2026-2030 Technician" << 20 << "2026-2030 Technician";
        // With a limit of 10, the first 9 characters are kept; the ninth is the last digit of
        // 2030, and the ellipsis follows.
        QTest::addRow("cut") << "2026-2030 Technician" << 10 << "2026-2030\u2026";
        QTest::addRow("surrogate pair whole") << "ab\U0001F600cd" << 4 << "ab\u2026";
        // Keeping 3 units would part the e from its combining mark, so the e goes too and only ab
        // is kept.
        QTest::addRow("combining mark whole") << "abe\u0301cd" << 4 << "ab\u2026";
    }
    void counted_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // Only a count of exactly 1 takes the singular; zero, negative counts and 11 all take the
        // plural.
        QTest::addRow("none") << qint64(0) << "0 weak questions";
        QTest::addRow("one") << qint64(1) << "1 weak question";
        QTest::addRow("two") << qint64(2) << "2 weak questions";
        QTest::addRow("minus one") << qint64(-1) << "-1 weak questions";
        QTest::addRow("eleven") << qint64(11) << "11 weak questions";
    }
    void counted()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        QCOMPARE(text::counted(count, u"weak question", u"weak questions"), expected);
    }
    void elided()
    {
        QFETCH(QString, input);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(text::elided(input, maxLength), expected);
    }
};

// No QApplication is created, since these helpers work on strings alone.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
