// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a pool: from the committee's PDF, one class in place of its pool in use, and what
// was learned on the old edition that goes on.
#include "carryover.h"
#include "pdfsource.h"
#include "pool/database.h"
#include "pool/explanation.h"
#include "pool/lineage.h"
#include "pool/poolwriter.h"
#include "poolimporter.h"
#include "support/fixtures.h"
#include "text/text.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace poolimport;

namespace {

using fixtures::fileHash;
using fixtures::tableRows;
using fixtures::writeFile;

// The official PDF files and their text: VORPELLA_OFFICIAL_POOLS, else where CMake was told.
QString officialPools()
{
    const QString fromEnvironment = qEnvironmentVariable("VORPELLA_OFFICIAL_POOLS");
    return fromEnvironment.isEmpty() ? QStringLiteral(VORPELLA_OFFICIAL_POOLS_DIR)
                                     : fromEnvironment;
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Text for a PDF content stream: backslashes and parentheses escaped.
QByteArray pdfString(const QByteArray& text)
{
    QByteArray escaped = text;
    escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return escaped;
}

// The object of an RGB image for a PDF file, its pixels as they are.
QByteArray rgbImageObject(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) +
           " /Height " + QByteArray::number(rgb.height()) +
           " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
           QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
}

// The object of a white image of one bit a pixel, compressed: a huge picture in a small file.
QByteArray whiteBitmapObject(int width, int height)
{
    const QByteArray rows(qsizetype((width + 7) / 8) * height, '\xff');
    const QByteArray compressed = qCompress(rows, 9).mid(4); // a zlib stream without Qt's size
    return "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height " +
           QByteArray::number(height) +
           " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode /Length " +
           QByteArray::number(compressed.size()) + " >>\nstream\n" + compressed + "\nendstream";
}

// A PDF file of one page that shows `lines`, one under the other, and the images below them
// in their order, with a correct cross-reference table.
QByteArray pdfWithImages(const QList<QByteArray>& lines, const QList<QByteArray>& images)
{
    QByteArray stream = "BT /F1 10 Tf 72 740 Td";
    for (const QByteArray& line : lines)
        stream += " (" + pdfString(line) + ") Tj 0 -14 Td";
    stream += " ET";
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "", "",
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray resources = "/Font << /F1 5 0 R >>";
    if (!images.isEmpty()) {
        resources += " /XObject <<";
        for (qsizetype i = 0; i < images.size(); ++i) {
            const QByteArray name = "/Im" + QByteArray::number(i + 1);
            resources += " " + name + " " + QByteArray::number(objects.size() + 1) + " 0 R";
            objects << images.at(i);
            stream +=
                " q 200 0 0 200 72 " + QByteArray::number(300 - 210 * i) + " cm " + name + " Do Q";
        }
        resources += " >>";
    }
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                 "/Resources << " +
                 resources + " >> >>";
    objects[3] = "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                 "\nendstream";
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray pdfOf(const QList<QByteArray>& lines, const QImage& image = {})
{
    return pdfWithImages(lines, image.isNull() ? QList<QByteArray>{}
                                               : QList<QByteArray>{rgbImageObject(image)});
}

QByteArray onePagePdf(const QByteArray& text)
{
    return pdfOf({text});
}

// A PDF file protected by a password that is not the empty one (the standard security handler,
// revision 2, with a user key that no password gives).
QByteArray passwordProtectedPdf()
{
    const QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
                                       "<< /Filter /Standard /V 1 /R 2 /O <" + QByteArray(64, '1') +
                                           "> /U <" + QByteArray(64, '2') + "> /P -4 >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    const QByteArray id = "<00112233445566778899aabbccddeeff>";
    pdf += "trailer\n<< /Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [" + id + id + "] >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A white image with black boxes.
QImage boxes(QSize size, const QList<QRect>& black)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const QRect& box : black) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

// A pool text: its title and period, then the blocks.
QByteArray poolText(const QByteArray& title, const QByteArray& effective,
                    const QList<QByteArray>& blocks)
{
    QByteArray text = title + "\nEffective " + effective + "\n\n";
    for (const QByteArray& block : blocks)
        text += block + "\n~~\n\n";
    return text;
}

QByteArray block(const QByteArray& number, const QByteArray& question, const QByteArray& right)
{
    return number + " (A)\n" + question + "\nA. " + right + "\nB. other\nC. another\nD. none";
}

const QByteArray kTechnician =
    poolText("2026-2030 Technician Class", "7/01/2026 - 6/30/2030",
             {block("T1A01", "Which agency regulates the amateur service?", "The FCC"),
              block("T1A02", "What is a repeater?", "A station that retransmits signals")});

const QByteArray kGeneral2023 = poolText(
    "2023-2027 General Class", "7/01/2023 - 6/30/2027",
    {block("G1A01", "On which bands may a General licensee transmit?", "All HF bands"),
     block("G2A01", "Which sideband is used on 20 meters?", "Upper sideband"),
     block("G3A01", "What does the K-index indicate?", "Short-term geomagnetic stability")});

// The next edition: G1A01 unchanged, G2A01 reworded a little and moved, G3A01 gone, a new one.
const QByteArray kGeneral2027 =
    poolText("2027-2031 General Class", "7/01/2027 - 6/30/2031",
             {block("G1A01", "On which bands may a General licensee transmit?", "All HF bands"),
              block("G2B05", "Which sideband is commonly used on 20 meters?", "Upper sideband"),
              block("G4A01", "What is a dummy load?", "A non-radiating load")});

struct Folders {
    QTemporaryDir dir;
    QString inUse;  // the installed database
    QString output; // the user's database
};

// An installed database with the Technician and 2023-2027 General pools.
void makeInstalled(Folders& folders)
{
    QVERIFY(folders.dir.isValid());
    QVERIFY(QDir(folders.dir.path()).mkpath(QStringLiteral("installed")));
    QVERIFY(QDir(folders.dir.path()).mkpath(QStringLiteral("user")));
    const QString t = folders.dir.filePath(QStringLiteral("t.txt"));
    const QString g = folders.dir.filePath(QStringLiteral("g.txt"));
    writeFile(t, kTechnician);
    writeFile(g, kGeneral2023);
    folders.inUse = folders.dir.filePath(QStringLiteral("installed/Vask2.mdb"));
    folders.output = folders.dir.filePath(QStringLiteral("user/Vask2.mdb"));
    ImportRequest request;
    request.output = folders.inUse;
    request.sources = {t, g};
    const ImportOutcome made = importPool(request);
    QVERIFY2(made.written, qPrintable(made.problems()));
}

ImportOutcome importInPlace(const Folders& folders, const QByteArray& text, bool force = false)
{
    const QString source = folders.dir.filePath(QStringLiteral("new.txt"));
    QFile file(source);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
    file.close();
    ImportRequest request;
    request.output = folders.output;
    request.inUse = QFile::exists(folders.output) ? folders.output : folders.inUse;
    request.sources = {source};
    request.force = force;
    request.nowMs = 1'800'000'000'000;
    return importPool(request);
}

const pool::LineageRecord* findRecord(const std::vector<pool::LineageRecord>& records,
                                      const QString& number, const QString& fromNumber)
{
    for (const pool::LineageRecord& record : records) {
        if (record.number == number && record.fromNumber == fromNumber)
            return &record;
    }
    return nullptr;
}

} // namespace

class TestPoolImport : public QObject {
    Q_OBJECT
private slots:
    void pdfGivesWhatItsTextGives_data();
    void pdfGivesWhatItsTextGives();
    void pdfImageOfSeveralFiguresIsCut();
    void figuresAreCutAtTheirBoundaries_data();
    void figuresAreCutAtTheirBoundaries();
    void pdfFaults_data();
    void pdfFaults();
    void fullTemporaryFolderEndsTheRun();
    void figureThatCannotBeReadIsLeftOut_data();
    void figureThatCannotBeReadIsLeftOut();
    void eachNoteIsToldOnce();
    void replacesOnlyTheImportedClass();
    void reportSaysThePeriodAndWhatWasKept_data();
    void reportSaysThePeriodAndWhatWasKept();
    void figureDescriptionsOfBothClassesAreWritten();
    void groupTitlesGoWithTheirClasses();
    void figureOfTheDatabaseInUseIsKept_data();
    void figureOfTheDatabaseInUseIsKept();
    void figureOfAPdfKeepsTheDescriptionInUse();
    void laterPoolInUseIsReplacedOnlyWhenForced();
    void unknownElementIsRefused();
    void cancelledImportLeavesTheDatabaseInUse();
    void unwritableFolderIsTold();
    void newEditionCarriesLearningOver();
    void errataKeepsUnchangedQuestionsOnly();
    void errataMovingAQuestionLeavesNoOldNumber();
    void editionsImportedBackAndForthRouteEachAnswerOnce_data();
    void editionsImportedBackAndForthRouteEachAnswerOnce();
    void hamexamAndBackRoutesEachAnswerOnce();
    void valuesTheProgramWouldRefuseAreRefused_data();
    void valuesTheProgramWouldRefuseAreRefused();
    void writerRefusesAValueTheProgramWouldRefuse();
    void controlAndDirectionCharactersAreRefused_data();
    void controlAndDirectionCharactersAreRefused();
    void sameQuestion_data();
    void sameQuestion();
    void hamexamGeneralPairsWithTheNextEdition();
};

void TestPoolImport::pdfGivesWhatItsTextGives_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("technician") << QStringLiteral("technician-2026-2030");
    QTest::addRow("general") << QStringLiteral("general-2023-2027");
    QTest::addRow("extra") << QStringLiteral("extra-2024-2028");
}

// The questions, answers, keys, hints, period and figures of the PDF are those of its text,
// imported with the figures the project cut from the same PDF.
void TestPoolImport::pdfGivesWhatItsTextGives()
{
    QFETCH(QString, name);
    const QDir pools(officialPools());
    if (!pools.exists(name + QStringLiteral(".pdf")))
        QSKIP("the official PDF files are not here (VORPELLA_OFFICIAL_POOLS)");
    REQUIRE_INSTALLED(havePoppler(), "poppler-utils");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pdf")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("text")));

    ImportRequest fromPdf;
    fromPdf.output = dir.filePath(QStringLiteral("pdf/Vask2.mdb"));
    fromPdf.sources = {pools.filePath(name + QStringLiteral(".pdf"))};
    const ImportOutcome pdf = importPool(fromPdf);
    QVERIFY2(pdf.written, qPrintable(pdf.problems()));

    ImportRequest fromText;
    fromText.output = dir.filePath(QStringLiteral("text/Vask2.mdb"));
    fromText.sources = {pools.filePath(name + QStringLiteral(".txt"))};
    const QDir figures(QStringLiteral(VORPELLA_POOL_DATA_DIR "/figures"));
    for (const QFileInfo& image : figures.entryInfoList({QStringLiteral("*.png")}))
        fromText.images.insert(image.completeBaseName(), {image.filePath(), std::nullopt});
    const ImportOutcome text = importPool(fromText);
    QVERIFY2(text.written, qPrintable(text.problems()));

    const auto pdfDatabase = fixtures::openDatabase(fromPdf.output);
    const auto textDatabase = fixtures::openDatabase(fromText.output);
    QVERIFY(pdfDatabase && textDatabase);
    QVERIFY(pdfDatabase->pool().rowCount() > 400);
    QCOMPARE(tableRows(&pdfDatabase->pool()), tableRows(&textDatabase->pool()));
    QCOMPARE(tableRows(&pdfDatabase->hints()), tableRows(&textDatabase->hints()));
    QCOMPARE(tableRows(pdfDatabase->figures()), tableRows(textDatabase->figures()));
    QCOMPARE(pdfDatabase->pools().size(), std::size_t(1));
    QCOMPARE(pdfDatabase->pools().front().validFrom, textDatabase->pools().front().validFrom);
    QCOMPARE(pdfDatabase->pools().front().validTo, textDatabase->pools().front().validTo);
    QCOMPARE(pdfDatabase->pools().front().title, textDatabase->pools().front().title);

    // Each figure is cut from its own image: of the size of the project's, within a few
    // pixels.
    const QStringList images =
        QDir(dir.filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.png")});
    QVERIFY(!images.isEmpty());
    QCOMPARE(images,
             QDir(dir.filePath(QStringLiteral("text"))).entryList({QStringLiteral("*.png")}));
    for (const QString& image : images) {
        const QSize fromPdfSize = QImageReader(dir.filePath(QStringLiteral("pdf/") + image)).size();
        const QSize fromTextSize =
            QImageReader(dir.filePath(QStringLiteral("text/") + image)).size();
        QVERIFY2(qAbs(fromPdfSize.width() - fromTextSize.width()) <= 4 &&
                     qAbs(fromPdfSize.height() - fromTextSize.height()) <= 4,
                 qPrintable(image));
    }
    QCOMPARE(pdf.pools.size(), std::size_t(1));
    QCOMPARE(pdf.pools.front().figures, int(images.size()));
}

// One embedded image that holds T-1 and T-2 side by side gives each its own figure.
void TestPoolImport::pdfImageOfSeveralFiguresIsCut()
{
    REQUIRE_INSTALLED(havePoppler(), "poppler-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.pdf"));
    writeFile(path, pdfOf({"T1A01 (A)", "What is in figure T-1?", "A. a box", "B. b", "C. c",
                           "D. d", "~~", "T1A02 (B)", "What is in figure T-2?", "A. a",
                           "B. another box", "C. c", "D. d", "~~"},
                          boxes({120, 40}, {QRect(5, 5, 41, 31), QRect(75, 5, 41, 21)})));
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("Vask2.mdb"));
    request.sources = {path};
    const ImportOutcome outcome = importPool(request);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QCOMPARE(tableRows(database->figures()),
             (QStringList{"T1A01|T-1.png|corner", "T1A02|T-2.png|corner"}));
    // Each box with the importer's white border of 8 pixels around it.
    QCOMPARE(QImageReader(dir.filePath(QStringLiteral("T-1.png"))).size(), QSize(57, 47));
    QCOMPARE(QImageReader(dir.filePath(QStringLiteral("T-2.png"))).size(), QSize(57, 37));
}

void TestPoolImport::figuresAreCutAtTheirBoundaries_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QRect>>("black");
    QTest::addColumn<int>("figures");
    QTest::addColumn<QList<QRect>>("expected");
    QTest::addRow("side by side") << QSize(200, 60)
                                  << QList<QRect>{QRect(10, 10, 50, 40), QRect(120, 10, 60, 40)}
                                  << 2
                                  << QList<QRect>{QRect(10, 10, 50, 40), QRect(120, 10, 60, 40)};
    QTest::addRow("stacked, read top down")
        << QSize(80, 200) << QList<QRect>{QRect(10, 120, 50, 60), QRect(10, 10, 50, 40)} << 2
        << QList<QRect>{QRect(10, 10, 50, 40), QRect(10, 120, 50, 60)};
    // A figure of two pieces close together stays whole beside a figure far away.
    QTest::addRow("a figure in pieces")
        << QSize(300, 100)
        << QList<QRect>{QRect(10, 10, 40, 80), QRect(56, 10, 40, 80), QRect(200, 10, 80, 80)} << 2
        << QList<QRect>{QRect(10, 10, 86, 80), QRect(200, 10, 80, 80)};
    QTest::addRow("a grid of four")
        << QSize(200, 200)
        << QList<QRect>{QRect(10, 10, 60, 60), QRect(120, 10, 60, 60), QRect(10, 120, 60, 60),
                        QRect(120, 120, 60, 60)}
        << 4
        << QList<QRect>{QRect(10, 10, 60, 60), QRect(120, 10, 60, 60), QRect(10, 120, 60, 60),
                        QRect(120, 120, 60, 60)};
}

void TestPoolImport::figuresAreCutAtTheirBoundaries()
{
    QFETCH(QSize, size);
    QFETCH(QList<QRect>, black);
    QFETCH(int, figures);
    QFETCH(QList<QRect>, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("image.png"));
    QVERIFY(boxes(size, black).save(path));
    QStringList names;
    for (int i = 1; i <= figures; ++i)
        names << QStringLiteral("E9-%1").arg(i);
    const auto cut = cutFigures({path}, names);
    using Parts = QMap<QString, FigureImage>;
    QVERIFY(std::holds_alternative<Parts>(cut));
    const Parts& parts = std::get<Parts>(cut);
    QCOMPARE(parts.size(), qsizetype(figures));
    for (int i = 0; i < figures; ++i)
        QCOMPARE(parts.value(names.at(i)).crop, std::optional<QRect>(expected.at(i)));
    // More figures than the image has pieces is told.
    QStringList tooMany;
    for (qsizetype i = 0; i <= black.size(); ++i)
        tooMany << QStringLiteral("E8-%1").arg(i + 1);
    QVERIFY(std::holds_alternative<QString>(cutFigures({path}, tooMany)));
    // An image that says it is far larger than a page is refused before it is decoded.
    const QString huge = QStringLiteral(VORPELLA_TEST_DATA_DIR "/page-of-400-million-pixels.png");
    const auto refused = cutFigures({huge}, names);
    QVERIFY(std::holds_alternative<QString>(refused));
    QVERIFY2(std::get<QString>(refused).contains(QStringLiteral("larger than a page")),
             qPrintable(std::get<QString>(refused)));
}

void TestPoolImport::pdfFaults_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxPages");
    QTest::addColumn<bool>("withPrograms");
    // Without Poppler: a script that stands in for its pdfinfo, if any.
    QTest::addColumn<QByteArray>("pdfinfo");
    QTest::addColumn<QString>("message");
    QTest::addRow("damaged") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog >>\ngarbage")
                             << 1000 << true << QByteArray()
                             << QStringLiteral("the PDF file cannot be read");
    QTest::addRow("no pool") << onePagePdf("Minutes of the committee meeting") << 1000 << true
                             << QByteArray()
                             << QStringLiteral("no questions found in the PDF file");
    QTest::addRow("too many pages") << onePagePdf("T1A01 (A)") << 0 << true << QByteArray()
                                    << QStringLiteral("the PDF file has 1 pages");
    QTest::addRow("no poppler") << onePagePdf("T1A01 (A)") << 1000 << false << QByteArray()
                                << QStringLiteral("poppler-utils");
    QTest::addRow("endless output") << onePagePdf("T1A01 (A)") << 1000 << false
                                    << QByteArray("#!/bin/sh\nexec head -c 1000000000 /dev/zero\n")
                                    << QStringLiteral("pdfinfo gave more than");
    QTest::addRow("endless complaint")
        << onePagePdf("T1A01 (A)") << 1000 << false
        << QByteArray("#!/bin/sh\nhead -c 1000000000 /dev/zero >&2\nexit 1\n")
        << QStringLiteral("pdfinfo crashed or went beyond its limits");
    QTest::addRow("cancelled while it runs")
        << onePagePdf("T1A01 (A)") << 1000 << false << QByteArray("#!/bin/sh\nexec sleep 60\n")
        << QStringLiteral("the import was cancelled");
    QTest::addRow("protected by a password")
        << passwordProtectedPdf() << 1000 << true << QByteArray()
        << QStringLiteral("the PDF file is protected by a password");
    // The folder is full before a program starts, or fills while it runs (Poppler's programs
    // then fail, or go round until stopped): the message is about the folder, not the file.
    QTest::addRow("temporary folder full")
        << onePagePdf("T1A01 (A)") << 1000 << false << QByteArray("#!/bin/sh\nexec sleep 60\n")
        << QStringLiteral("is full (0 bytes free)");
    QTest::addRow("temporary folder filling while it runs")
        << onePagePdf("T1A01 (A)") << 1000 << false << QByteArray("#!/bin/sh\nexec sleep 60\n")
        << QStringLiteral("is full (512 bytes free)");
    QTest::addRow("complaint with a control character")
        << onePagePdf("T1A01 (A)") << 1000 << false
        << QByteArray("#!/bin/sh\nprintf 'Syntax Error: \\033[2J damaged\\n' >&2\nexit 1\n")
        << QStringLiteral("Syntax Error: \\x1b[2J damaged");
}

void TestPoolImport::pdfFaults()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxPages);
    QFETCH(bool, withPrograms);
    QFETCH(QByteArray, pdfinfo);
    QFETCH(QString, message);
    if (withPrograms)
        REQUIRE_INSTALLED(havePoppler(), "poppler-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.pdf"));
    writeFile(path, bytes);
    QCOMPARE(sourceKind(path), SourceKind::Pdf);
    PdfLimits limits;
    limits.maxPages = maxPages;
    // The learner cancels once the program has started.
    const QByteArray tag = QTest::currentDataTag();
    if (tag.startsWith("cancelled"))
        limits.cancelled = [started = QDeadlineTimer(300)] { return started.hasExpired(); };
    // The folder has room for the first look, and none after it.
    int looks = 0;
    if (tag.startsWith("temporary folder full"))
        limits.freeBytes = [](const QString&) { return qint64(0); };
    if (tag.startsWith("temporary folder filling"))
        limits.freeBytes = [&looks](const QString& folder) {
            return folder == QDir::tempPath() && looks++ == 0 ? qint64(1) << 30 : qint64(512);
        };
    if (!withPrograms) {
        limits.programFolder = dir.path();
        if (!pdfinfo.isEmpty()) {
            for (const char* name : {"pdfinfo", "pdftotext", "pdfimages"}) {
                const QString program = dir.filePath(QString::fromLatin1(name));
                writeFile(program,
                          qstrcmp(name, "pdfinfo") == 0 ? pdfinfo : QByteArray("#!/bin/sh\n"));
                QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
            }
        }
    }
    const SourceContents contents = readPdf(path, limits);
    QVERIFY(contents.questions.empty());
    QCOMPARE(contents.problems.size(), std::size_t(1));
    QVERIFY2(contents.problems.front().message().contains(message),
             qPrintable(contents.problems.front().message()));
    QVERIFY(contents.problems.front().message().startsWith(path));
    const bool full = tag.startsWith("temporary folder");
    QCOMPARE(contents.problems.front().reason == Reason::TemporaryFolderFull, full);
    if (full) {
        QVERIFY(contents.problems.front().message().contains(QDir::tempPath()));
        QVERIFY(!contents.problems.front().message().contains(QStringLiteral("cannot be read")));
    }
}

// A full temporary folder ends the import at once, also with --skip-bad and a good source
// beside the PDF, and says that the folder is full.
void TestPoolImport::fullTemporaryFolderEndsTheRun()
{
    QTemporaryDir dir;
    for (const char* name : {"pdfinfo", "pdftotext", "pdfimages"}) {
        const QString program = dir.filePath(QString::fromLatin1(name));
        writeFile(program, "#!/bin/sh\nexec sleep 60\n");
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString text = dir.filePath(QStringLiteral("technician.txt"));
    writeFile(text, kTechnician);
    const QString pdf = dir.filePath(QStringLiteral("general.pdf"));
    writeFile(pdf, onePagePdf("G1A01 (A)"));
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("Vask2.mdb"));
    request.sources = {text, pdf};
    request.skipBad = true;
    request.pdf.programFolder = dir.path();
    request.pdf.freeBytes = [](const QString&) { return qint64(4096); };
    const ImportOutcome outcome = importPool(request);
    QVERIFY(!outcome.written);
    QVERIFY(!QFile::exists(request.output));
    QCOMPARE(outcome.lines.size(), std::size_t(1));
    QCOMPARE(outcome.lines.front().onCommandLine(),
             QStringLiteral("vorpella-pool: the temporary folder %1 is full (4096 bytes free); "
                            "make room there, or name another folder with room in TMPDIR, and "
                            "import again; nothing written")
                 .arg(QDir::tempPath()));
}

void TestPoolImport::figureThatCannotBeReadIsLeftOut_data()
{
    QTest::addColumn<QByteArray>("image"); // the object of T-1's image in the PDF
    QTest::addColumn<int>("allocationLimitMiB");
    QTest::addColumn<QString>("note");
    QTest::addRow("larger than a page")
        << whiteBitmapObject(20000, 20000) << 256
        << QStringLiteral("note: figure T-1: image 0 on page 1 of pool.pdf is larger than a page "
                          "(20000 x 20000 pixels); it is left out, and its questions are "
                          "imported without it (--figure T-1=FILE gives it)");
    // Under the program's limit, over what Qt lets an image take (lowered here, so that the
    // fixture is small).
    QTest::addRow("more than Qt decodes")
        << rgbImageObject(boxes({1000, 1000}, {QRect(10, 10, 20, 20)})) << 1
        << QStringLiteral("note: figure T-1: image 0 on page 1 of pool.pdf is too large to decode "
                          "(1000 x 1000 pixels take 4 MiB, more than the 1 MiB an image may "
                          "take); it is left out");
}

// An image of a PDF that cannot be read costs its figure, with a note that names it by its
// place in the PDF (its temporary file is gone once the import ends), not the import: the
// questions and the other figures are written.
void TestPoolImport::figureThatCannotBeReadIsLeftOut()
{
    QFETCH(QByteArray, image);
    QFETCH(int, allocationLimitMiB);
    QFETCH(QString, note);
    REQUIRE_INSTALLED(havePoppler(), "poppler-utils");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.pdf"));
    writeFile(path, pdfWithImages({"T6C01 (A)", "What is component 1 in figure T-1?",
                                   "A. A resistor", "B. b", "C. c", "D. d", "~~", "T6C05 (A)",
                                   "What is component 2 in figure T-2?", "A. A lamp", "B. b",
                                   "C. c", "D. d", "~~"},
                                  {image, rgbImageObject(boxes({40, 30}, {QRect(5, 5, 10, 10)}))}));
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("Vask2.mdb"));
    request.sources = {path};
    const int before = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(allocationLimitMiB);
    const ImportOutcome outcome = importPool(request);
    QImageReader::setAllocationLimit(before);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    QVERIFY2(outcome.problems().contains(note), qPrintable(outcome.problems()));
    QVERIFY2(!outcome.problems().contains(QStringLiteral("image-000.png")),
             qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QCOMPARE(database->pool().rowCount(), 2);
    QCOMPARE(tableRows(database->figures()), QStringList{"T6C05|T-2.png|corner"});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("T-1.png"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("T-2.png"))));
    QCOMPARE(outcome.pools.front().figures, 1);
}

// A note about a source (here a period that cannot be read) is told once, with "note:".
void TestPoolImport::eachNoteIsToldOnce()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pool.txt"));
    writeFile(source, poolText("2026-2030 Technician Class", "sometime in 2026",
                               {block("T1A01", "What is a repeater?", "A station")}));
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("Vask2.mdb"));
    request.sources = {source};
    const ImportOutcome outcome = importPool(request);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    QStringList told;
    for (const ImportLine& line : outcome.lines) {
        if (line.text.contains(QStringLiteral("cannot be read; the period is unknown")))
            told << line.onCommandLine();
    }
    QCOMPARE(told, QStringList{QStringLiteral("note: %1:2: the dates of \"Effective sometime in "
                                              "2026\" cannot be read; the period is unknown")
                                   .arg(source)});
}

void TestPoolImport::replacesOnlyTheImportedClass()
{
    Folders folders;
    makeInstalled(folders);
    const ImportOutcome outcome = importInPlace(folders, kGeneral2027);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(folders.output);
    QVERIFY(database);
    QCOMPARE(tableRows(&database->pool()).size(), 5);
    QStringList numbers;
    for (qsizetype row = 0; row < database->pool().rowCount(); ++row)
        numbers << database->pool().value(row, 0);
    QCOMPARE(numbers,
             (QStringList{QStringLiteral("T1A01"), QStringLiteral("T1A02"), QStringLiteral("G1A01"),
                          QStringLiteral("G2B05"), QStringLiteral("G4A01")}));
    QCOMPARE(database->pools().size(), std::size_t(2));
    QCOMPARE(database->poolOf(u'T')->validFrom, QDate(2026, 7, 1));
    QCOMPARE(database->poolOf(u'G')->validFrom, QDate(2027, 7, 1));
    // The installed database is as it was.
    const auto installed = fixtures::openDatabase(folders.inUse);
    QVERIFY(installed);
    QCOMPARE(installed->poolOf(u'G')->validFrom, QDate(2023, 7, 1));
    QCOMPARE(outcome.pools.size(), std::size_t(1));
    QCOMPARE(describeImport(outcome.pools.front()).front(),
             QStringLiteral("General 2027-2031, 3 questions, 0 figures, valid 2027-07-01 to "
                            "2031-06-30"));
}

void TestPoolImport::reportSaysThePeriodAndWhatWasKept_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("kept"); // the elements of the pools kept, in their order
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("keptLine");
    const QString general = QStringLiteral("General 2023-2027, 423 questions, 1 figure");
    QTest::addRow("a period, the others kept")
        << QDate(2023, 7, 1) << QDate(2027, 6, 30) << true << "TE"
        << general + ", valid 2023-07-01 to 2027-06-30"
        << "The Technician 2026-2030 and Extra 2024-2028 pools in use are kept as they were, and "
           "so is your progress: every answer recorded stays, those given to the pool replaced "
           "included.";
    QTest::addRow("one other kept")
        << QDate(2023, 7, 1) << QDate(2027, 6, 30) << true << "T"
        << general + ", valid 2023-07-01 to 2027-06-30"
        << "The Technician 2026-2030 pool in use is kept as it was, and so is your progress: "
           "every answer recorded stays, those given to the pool replaced included.";
    QTest::addRow("a class that was not there")
        << QDate(2023, 7, 1) << QDate(2027, 6, 30) << false << "TE"
        << general + ", valid 2023-07-01 to 2027-06-30"
        << "The Technician 2026-2030 and Extra 2024-2028 pools in use are kept as they were, and "
           "so is your progress: every answer recorded stays.";
    QTest::addRow("no other class")
        << QDate(2023, 7, 1) << QDate(2027, 6, 30) << true << ""
        << general + ", valid 2023-07-01 to 2027-06-30"
        << "Your progress is kept: every answer recorded stays, those given to the pool "
           "replaced included.";
    QTest::addRow("no end") << QDate(2023, 7, 1) << QDate() << true << "T"
                            << "General, 423 questions, 1 figure, valid from 2023-07-01 (its end "
                               "not given)"
                            << "The Technician 2026-2030 pool in use is kept as it was, and so is "
                               "your progress: every answer recorded stays, those given to the "
                               "pool replaced included.";
    QTest::addRow("no period, as hamexam's")
        << QDate() << QDate() << true << "T"
        << "General, 423 questions, 1 figure, its period not given"
        << "The Technician 2026-2030 pool in use is kept as it was, and so is your progress: "
           "every answer recorded stays, those given to the pool replaced included.";
}

// What the import says of a pool it wrote in place of another: the period with its end, and
// that the other classes and the learner's progress were kept.
void TestPoolImport::reportSaysThePeriodAndWhatWasKept()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, replaced);
    QFETCH(QString, kept);
    QFETCH(QString, first);
    QFETCH(QString, keptLine);
    ImportedPool imported;
    imported.period = {u'G', QStringLiteral("2023-2027 General Class Question Pool"), from, to};
    imported.questions = 423;
    imported.figures = 1;
    imported.replaced = replaced;
    imported.sameEdition = true;
    imported.carriedOver = 423;
    QCOMPARE(describeImport(imported).front(), first);
    ImportOutcome outcome;
    outcome.written = true;
    outcome.inPlaceOfPools = true;
    outcome.pools = {imported};
    for (QChar element : kept)
        outcome.keptPools.push_back(
            element == u'T' ? pool::PoolPeriod{u'T', {}, QDate(2026, 7, 1), QDate(2030, 6, 30)}
                            : pool::PoolPeriod{u'E', {}, QDate(2024, 7, 1), QDate(2028, 6, 30)});
    QCOMPARE(describeKept(outcome), keptLine);
    // An import that wrote a database of its own kept nothing in use.
    outcome.inPlaceOfPools = false;
    QCOMPARE(describeKept(outcome), QString());
}

void TestPoolImport::figureDescriptionsOfBothClassesAreWritten()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("installed")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("user")));
    const QString image = dir.filePath(QStringLiteral("figure.png"));
    QVERIFY(boxes(QSize(40, 30), {QRect(5, 5, 10, 10)}).save(image));
    const QString t = dir.filePath(QStringLiteral("t.txt"));
    writeFile(t, poolText("2026-2030 Technician Class", "7/01/2026 - 6/30/2030",
                          {block("T1A01", "What is component 1 in figure T-1?", "A resistor")}));
    ImportRequest install;
    install.output = dir.filePath(QStringLiteral("installed/Vask2.mdb"));
    install.sources = {t};
    install.images.insert(QStringLiteral("T-1"), {image, std::nullopt, QStringLiteral("A lamp.")});
    const ImportOutcome installed = importPool(install);
    QVERIFY2(installed.written, qPrintable(installed.problems()));

    const QString g = dir.filePath(QStringLiteral("g.txt"));
    writeFile(g, poolText("2027-2031 General Class", "7/01/2027 - 6/30/2031",
                          {block("G7A01", "What is component 2 in figure G7-1?", "A diode")}));
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("user/Vask2.mdb"));
    request.inUse = install.output;
    request.sources = {g};
    request.images.insert(QStringLiteral("G7-1"),
                          {image, std::nullopt, QStringLiteral("A power supply.")});
    const ImportOutcome outcome = importPool(request);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    // The kept class's description comes from the database in use, the new one's from its image.
    QStringList described = tableRows(database->figureTexts());
    described.sort();
    QCOMPARE(described, (QStringList{QStringLiteral("G7-1.png|A power supply."),
                                     QStringLiteral("T-1.png|A lamp.")}));
}

// The groups' titles come from the text before each group; an import in place of a pool
// takes the new class's titles from its source and keeps the others', and a database given as
// a source brings its own.
void TestPoolImport::groupTitlesGoWithTheirClasses()
{
    Folders folders;
    QVERIFY(folders.dir.isValid());
    QVERIFY(QDir(folders.dir.path()).mkpath(QStringLiteral("installed")));
    QVERIFY(QDir(folders.dir.path()).mkpath(QStringLiteral("user")));
    folders.inUse = folders.dir.filePath(QStringLiteral("installed/Vask2.mdb"));
    folders.output = folders.dir.filePath(QStringLiteral("user/Vask2.mdb"));
    const QString t = folders.dir.filePath(QStringLiteral("t.txt"));
    writeFile(t, poolText("2026-2030 Technician Class", "7/01/2026 - 6/30/2030",
                          {"T1A Purpose and permissible use of the Amateur Radio Service;\n"
                           "Phonetics\n\n" +
                           block("T1A01", "Which agency regulates the service?", "The FCC")}));
    const QString g = folders.dir.filePath(QStringLiteral("g.txt"));
    writeFile(g, poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                          {"G1A \xe2\x80\x93 Frequency privileges\n\n" +
                           block("G1A01", "On which bands may a General licensee transmit?",
                                 "All HF bands")}));
    ImportRequest install;
    install.output = folders.inUse;
    install.sources = {t, g};
    QVERIFY2(importPool(install).written, "installed");
    const auto installed = fixtures::openDatabase(folders.inUse);
    QVERIFY(installed);
    QCOMPARE(tableRows(installed->groups()),
             (QStringList{"T1A|Purpose and permissible use of the Amateur Radio Service; "
                          "Phonetics",
                          "G1A|Frequency privileges"}));

    const ImportOutcome outcome = importInPlace(
        folders, poolText("2027-2031 General Class", "7/01/2027 - 6/30/2031",
                          {"G1A \xe2\x80\x93 Frequency privileges and allocations\n" +
                               block("G1A01", "On which bands may a General licensee transmit?",
                                     "All HF bands"),
                           block("G2B05", "Which sideband is used on 20 meters?", "Upper")}));
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const auto replaced = fixtures::openDatabase(folders.output);
    QVERIFY(replaced);
    QCOMPARE(replaced->groupTitle(u"T1A"), installed->groupTitle(u"T1A"));
    QCOMPARE(replaced->groupTitle(u"G1A"), QStringLiteral("Frequency privileges and allocations"));
    QCOMPARE(replaced->groupTitle(u"G2B"), QString());

    ImportRequest copy;
    copy.output = folders.dir.filePath(QStringLiteral("copy.mdb"));
    copy.sources = {folders.output};
    QVERIFY(importPool(copy).written);
    QCOMPARE(tableRows(fixtures::openDatabase(copy.output)->groups()),
             tableRows(replaced->groups()));
}

// An installed database whose General questions G7A09 and G7A10 show figure G7-1, described.
struct WithFigure {
    QTemporaryDir dir;
    QString installed;
    QString user;

    void make()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("installed")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("user")));
        const QString image = dir.filePath(QStringLiteral("figure.png"));
        QVERIFY(boxes(QSize(40, 30), {QRect(5, 5, 10, 10)}).save(image));
        const QString g = dir.filePath(QStringLiteral("g.txt"));
        writeFile(g, poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                              {block("G7A09", "Which symbol in figure G7-1 is a diode?", "5"),
                               block("G7A10", "Which symbol in figure G7-1 is a fuse?", "6"),
                               block("G7A11", "What is a rectifier?", "A diode")}));
        ImportRequest install;
        install.output = installed = dir.filePath(QStringLiteral("installed/Vask2.mdb"));
        install.sources = {g};
        install.images.insert(QStringLiteral("G7-1"),
                              {image, std::nullopt, QStringLiteral("A power supply.")});
        const ImportOutcome made = importPool(install);
        QVERIFY2(made.written, qPrintable(made.problems()));
        user = dir.filePath(QStringLiteral("user/Vask2.mdb"));
    }
};

void TestPoolImport::figureOfTheDatabaseInUseIsKept_data()
{
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<QStringList>("figures");
    QTest::addColumn<QString>("note");
    // The pool's text, as the committee publishes it, holds no image.
    QTest::addRow("the same questions")
        << QList<QByteArray>{block("G7A09", "Which symbol in figure G7-1 is a diode?", "5"),
                             block("G7A10", "Which symbol in figure G7-1 is a fuse?", "6")}
        << QStringList{"G7A09|G7-1.png|corner", "G7A10|G7-1.png|corner"}
        << "note: G7A09 G7A10: no source brings an image of figure G7-1; the one of the "
           "database in use is kept, with its description";
    // A question that did not show it has no figure of its own to keep.
    QTest::addRow("another question names it")
        << QList<QByteArray>{block("G7A09", "Which symbol in figure G7-1 is a diode?", "5"),
                             block("G7A11", "Which symbol in figure G7-1 is a lamp?", "2")}
        << QStringList{"G7A09|G7-1.png|corner"}
        << "note: no image for figure G7-1 (G7A11) (--figure G7-1=FILE gives it)";
    QTest::addRow("another figure")
        << QList<QByteArray>{block("G7A09", "Which symbol in figure G7-2 is a diode?", "5"),
                             block("G7A10", "Which symbol in figure G7-1 is a fuse?", "6")}
        << QStringList{"G7A10|G7-1.png|corner"}
        << "note: no image for figure G7-2 (G7A09) (--figure G7-2=FILE gives it)";
}

// A question whose figure no source brings keeps the one it has in the database in use, the
// same figure of the same question, with its description; the note says so.
void TestPoolImport::figureOfTheDatabaseInUseIsKept()
{
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(QStringList, figures);
    QFETCH(QString, note);
    WithFigure folders;
    folders.make();
    const QString source = folders.dir.filePath(QStringLiteral("errata.txt"));
    writeFile(source, poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027", blocks));
    ImportRequest request;
    request.output = folders.user;
    request.inUse = folders.installed;
    request.sources = {source};
    const ImportOutcome outcome = importPool(request);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    QVERIFY2(outcome.problems().split(u'\n').contains(note), qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QCOMPARE(tableRows(database->figures()), figures);
    QCOMPARE(tableRows(database->figureTexts()), QStringList{"G7-1.png|A power supply."});
    QCOMPARE(fileHash(folders.dir.filePath(QStringLiteral("user/G7-1.png"))),
             fileHash(folders.dir.filePath(QStringLiteral("installed/G7-1.png"))));
    QCOMPARE(outcome.pools.front().figures, 1);
}

// A figure cut from a PDF keeps the description of the figure of its name in the database in
// use; one that has none there is said to have none.
void TestPoolImport::figureOfAPdfKeepsTheDescriptionInUse()
{
    REQUIRE_INSTALLED(havePoppler(), "poppler-utils");
    WithFigure folders;
    folders.make();
    const QString path = folders.dir.filePath(QStringLiteral("general.pdf"));
    writeFile(path, pdfWithImages({"2023-2027 General Class", "Effective 7/01/2023 - 6/30/2027",
                                   "G7A09 (A)", "Which symbol in figure G7-1 is a diode?", "A. 5",
                                   "B. b", "C. c", "D. d", "~~", "G7A12 (A)",
                                   "Which symbol in figure G7-2 is a lamp?", "A. 2", "B. b", "C. c",
                                   "D. d", "~~"},
                                  {rgbImageObject(boxes({40, 30}, {QRect(5, 5, 10, 10)})),
                                   rgbImageObject(boxes({40, 30}, {QRect(20, 5, 10, 10)}))}));
    ImportRequest request;
    request.output = folders.user;
    request.inUse = folders.installed;
    request.sources = {path};
    const ImportOutcome outcome = importPool(request);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QCOMPARE(tableRows(database->figures()),
             (QStringList{"G7A09|G7-1.png|corner", "G7A12|G7-2.png|corner"}));
    QCOMPARE(tableRows(database->figureTexts()), QStringList{"G7-1.png|A power supply."});
    QVERIFY2(outcome.problems().split(u'\n').contains(
                 QStringLiteral("note: the figure \"G7-2.png\" has no description (give one as "
                                "G7-2.txt beside its image)")),
             qPrintable(outcome.problems()));
    QVERIFY2(!outcome.problems().contains(QStringLiteral("\"G7-1.png\" has no description")),
             qPrintable(outcome.problems()));
}

void TestPoolImport::laterPoolInUseIsReplacedOnlyWhenForced()
{
    Folders folders;
    makeInstalled(folders);
    QVERIFY(importInPlace(folders, kGeneral2027).written);
    const QByteArray before = fileHash(folders.output);
    ImportOutcome outcome = importInPlace(folders, kGeneral2023);
    QVERIFY(!outcome.written);
    QVERIFY(outcome.laterInUse);
    QVERIFY2(outcome.problems().contains(QStringLiteral("the General pool in use, 2027-2031, is "
                                                        "later than the imported 2023-2027 one")),
             qPrintable(outcome.problems()));
    QCOMPARE(fileHash(folders.output), before);
    outcome = importInPlace(folders, kGeneral2023, true);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    QCOMPARE(fixtures::openDatabase(folders.output)->poolOf(u'G')->validFrom, QDate(2023, 7, 1));
}

void TestPoolImport::unknownElementIsRefused()
{
    Folders folders;
    makeInstalled(folders);
    const ImportOutcome outcome =
        importInPlace(folders, poolText("2027-2031 Novice Class", "7/01/2027 - 6/30/2031",
                                        {block("N1A01", "What is a novice?", "A beginner")}));
    QVERIFY(!outcome.written);
    QVERIFY2(outcome.problems().contains(QStringLiteral("element N")),
             qPrintable(outcome.problems()));
    QVERIFY(!QFile::exists(folders.output));
}

void TestPoolImport::cancelledImportLeavesTheDatabaseInUse()
{
    Folders folders;
    makeInstalled(folders);
    QVERIFY(importInPlace(folders, kGeneral2023).written);
    const QByteArray before = fileHash(folders.output);
    const QString source = folders.dir.filePath(QStringLiteral("next.txt"));
    writeFile(source, kGeneral2027);
    // Each step asks; cancelled at the last, after the database is written aside.
    for (int askedBeforeCancel : {0, 1, 2}) {
        int asked = 0;
        ImportRequest request;
        request.output = folders.output;
        request.inUse = folders.output;
        request.sources = {source};
        request.cancelled = [&] { return asked++ >= askedBeforeCancel; };
        const ImportOutcome outcome = importPool(request);
        QVERIFY(!outcome.written);
        QVERIFY(outcome.problems().contains(QStringLiteral("cancelled")));
        QCOMPARE(fileHash(folders.output), before);
        const QStringList left = QDir(QFileInfo(folders.output).path())
                                     .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{QStringLiteral("Vask2.mdb")});
    }
}

void TestPoolImport::unwritableFolderIsTold()
{
    Folders folders;
    makeInstalled(folders);
    // A data folder that is a file cannot take the database: the same message as a folder
    // without write permission, which the superuser that runs CI would write anyway.
    const QString blocked = folders.dir.filePath(QStringLiteral("blocked"));
    writeFile(blocked, "not a folder");
    const QString source = folders.dir.filePath(QStringLiteral("next.txt"));
    writeFile(source, kGeneral2027);
    ImportRequest request;
    request.output = blocked + QStringLiteral("/Vask2.mdb");
    request.inUse = folders.inUse;
    request.sources = {source};
    const ImportOutcome outcome = importPool(request);
    QVERIFY(!outcome.written);
    QVERIFY2(outcome.problems().contains(request.output), qPrintable(outcome.problems()));
    QVERIFY(fixtures::openDatabase(folders.inUse));
}

// The new edition's questions learn from the old questions they are: G1A01 as it is, G2B05
// from G2A01; G4A01 is new.
void TestPoolImport::newEditionCarriesLearningOver()
{
    Folders folders;
    makeInstalled(folders);
    const ImportOutcome outcome = importInPlace(folders, kGeneral2027);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const ImportedPool& report = outcome.pools.front();
    QVERIFY(report.replaced);
    QVERIFY(!report.sameEdition);
    QCOMPARE(report.carriedOver, 2);
    QCOMPARE(report.reworded, 1);
    QCOMPARE(describeImport(report).value(1),
             QStringLiteral("2 of 3 questions carried over from the 2023-2027 pool (1 reworded a "
                            "little); the others start afresh"));
    const auto lineage = pool::lineageOf(*fixtures::openDatabase(folders.output));
    const pool::LineageRecord* moved =
        findRecord(lineage, QStringLiteral("G2B05"), QStringLiteral("G2A01"));
    QVERIFY(moved);
    QCOMPARE(moved->from.validFrom, QDate(2023, 7, 1));
    QVERIFY(findRecord(lineage, QStringLiteral("G2B05"), QStringLiteral("G2B05")));
    QVERIFY(findRecord(lineage, QStringLiteral("G1A01"), QStringLiteral("G1A01")));
    for (const pool::LineageRecord& record : lineage)
        QVERIFY(record.number != u"G4A01");

    // A later edition still learns from the first: the records go on.
    const QByteArray next = poolText(
        "2031-2035 General Class", "7/01/2031 - 6/30/2035",
        {block("G9A01", "Which sideband is commonly used on 20 meters?", "Upper sideband")});
    QVERIFY(importInPlace(folders, next).written);
    const auto later = pool::lineageOf(*fixtures::openDatabase(folders.output));
    const pool::LineageRecord* first =
        findRecord(later, QStringLiteral("G9A01"), QStringLiteral("G2A01"));
    QVERIFY(first);
    QCOMPARE(first->from.validFrom, QDate(2023, 7, 1));
    QVERIFY(findRecord(later, QStringLiteral("G9A01"), QStringLiteral("G2B05")));
}

void TestPoolImport::errataKeepsUnchangedQuestionsOnly()
{
    Folders folders;
    makeInstalled(folders);
    QVERIFY(importInPlace(folders, kGeneral2023).written);
    // The same edition: G2A01 reworded a little, G3A01 withdrawn.
    const QByteArray errata = poolText(
        "2023-2027 General Class", "7/01/2023 - 6/30/2027",
        {block("G1A01", "On which bands may a General licensee transmit?", "All HF bands"),
         block("G2A01", "Which sideband is most often used on 20 meters?", "Upper sideband")});
    const ImportOutcome outcome = importInPlace(folders, errata);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    const ImportedPool& report = outcome.pools.front();
    QVERIFY(report.sameEdition);
    QCOMPARE(report.carriedOver, 1);
    QCOMPARE(report.startFresh, QStringList{QStringLiteral("G2A01")});
    QCOMPARE(report.withdrawn, QStringList{QStringLiteral("G3A01")});
    const QStringList lines = describeImport(report);
    QVERIFY(lines.contains(QStringLiteral("reworded, starting afresh: G2A01")));
    QVERIFY(lines.contains(QStringLiteral("withdrawn: G3A01")));

    const auto lineage = pool::lineageOf(*fixtures::openDatabase(folders.output));
    const pool::LineageRecord* fresh =
        findRecord(lineage, QStringLiteral("G2A01"), QStringLiteral("G2A01"));
    QVERIFY(fresh);
    QCOMPARE(fresh->sinceMs, qint64(1'800'000'000'000));
    const pool::LineageRecord* gone = findRecord(lineage, QStringLiteral("G3A01"), QString());
    QVERIFY(gone);
    // The unchanged question keeps all its answers: no record limits it.
    for (const pool::LineageRecord& record : lineage)
        QVERIFY(record.number != u"G1A01");
}

// An errata that moves a question: its answers count under its new number from the old one,
// and none counts under the old number, which is no question any more.
void TestPoolImport::errataMovingAQuestionLeavesNoOldNumber()
{
    Folders folders;
    makeInstalled(folders);
    QVERIFY(importInPlace(folders, kGeneral2023).written);
    const QByteArray errata = poolText(
        "2023-2027 General Class", "7/01/2023 - 6/30/2027",
        {block("G1A01", "On which bands may a General licensee transmit?", "All HF bands"),
         block("G2A05", "Which sideband is used on 20 meters?", "Upper sideband"),
         block("G3A01", "What does the K-index indicate?", "Short-term geomagnetic stability")});
    const ImportOutcome outcome = importInPlace(folders, errata);
    QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    QCOMPARE(outcome.pools.front().carriedOver, 3);
    QVERIFY(outcome.pools.front().withdrawn.isEmpty());
    const auto lineage = pool::lineageOf(*fixtures::openDatabase(folders.output));
    const pool::LineageRecord* before =
        findRecord(lineage, QStringLiteral("G2A05"), QStringLiteral("G2A01"));
    QVERIFY(before);
    QCOMPARE(before->untilMs, qint64(1'800'000'000'000));
    const pool::LineageRecord* since =
        findRecord(lineage, QStringLiteral("G2A05"), QStringLiteral("G2A05"));
    QVERIFY(since);
    QCOMPARE(since->sinceMs, qint64(1'800'000'000'000));
    QVERIFY(findRecord(lineage, QStringLiteral("G2A01"), QString()));
    QVERIFY(findRecord(lineage, QStringLiteral("G3A01"), QString()) == nullptr);

    // The same errata imported again keeps the old numbers away.
    QVERIFY2(importInPlace(folders, errata).written, qPrintable(outcome.problems()));
    const auto again = pool::lineageOf(*fixtures::openDatabase(folders.output));
    QVERIFY(findRecord(again, QStringLiteral("G2A01"), QString()));
    QVERIFY(findRecord(again, QStringLiteral("G2A05"), QStringLiteral("G2A01")));
}

void TestPoolImport::editionsImportedBackAndForthRouteEachAnswerOnce_data()
{
    QTest::addColumn<QList<QByteArray>>("imports"); // in turn, each forced
    QTest::addColumn<int>("routesFromG1A01");       // of 2023-2027, for G1A01
    // The same questions as Debian's hamexam gives them: no title, no period.
    const QByteArray unknown =
        block("G1A01", "On which bands may a General licensee transmit?", "All HF bands") +
        "\n~~\n\n" + block("G2A01", "Which sideband is used on 20 meters?", "Upper sideband") +
        "\n~~\n";
    const QByteArray older = poolText(
        "2019-2023 General Class", "7/01/2019 - 6/30/2023",
        {block("G1A01", "On which bands may a General licensee transmit?", "All HF bands")});
    QTest::addRow("an edition of unknown period, then the current one again")
        << QList<QByteArray>{unknown, kGeneral2023} << 1;
    QTest::addRow("an older edition, then the current one again")
        << QList<QByteArray>{older, kGeneral2023} << 1;
    QTest::addRow("back and forth twice")
        << QList<QByteArray>{unknown, kGeneral2023, unknown, kGeneral2023} << 1;
    QTest::addRow("the next edition, back, and the next again")
        << QList<QByteArray>{kGeneral2027, kGeneral2023, kGeneral2027} << 1;
    // An errata over itself changes nothing of an unchanged question.
    QTest::addRow("the current edition twice")
        << QList<QByteArray>{kGeneral2023, kGeneral2023} << 0;
}

// However often editions take each other's place, a question learns from each (pool, number)
// through one route whose span overlaps no other: no answer counts twice.
void TestPoolImport::editionsImportedBackAndForthRouteEachAnswerOnce()
{
    QFETCH(QList<QByteArray>, imports);
    QFETCH(int, routesFromG1A01);
    Folders folders;
    makeInstalled(folders);
    for (const QByteArray& text : imports) {
        const ImportOutcome outcome = importInPlace(folders, text, true);
        QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    }
    const auto database = fixtures::openDatabase(folders.output);
    QVERIFY(database);
    for (const pool::OverlappingRoutes& overlap : pool::overlappingRoutes(*database))
        QFAIL(qPrintable(QStringLiteral("records %1 and %2 overlap (%3 from %4)")
                             .arg(overlap.earlier)
                             .arg(overlap.row)
                             .arg(overlap.record.number, overlap.record.fromNumber)));
    int routes = 0;
    for (const pool::LineageRecord& record : pool::lineageOf(*database)) {
        if (record.number != u"G1A01" || record.fromNumber != u"G1A01" ||
            record.from.validFrom != QDate(2023, 7, 1))
            continue;
        ++routes;
        QCOMPARE(record.sinceMs, qint64(0));
        QCOMPARE(record.untilMs, qint64(0));
    }
    QCOMPARE(routes, routesFromG1A01);
}

// As the issue has it: Debian's hamexam General 2019-2023 over the 2023-2027 pool, then the
// 2023-2027 pool again.
void TestPoolImport::hamexamAndBackRoutesEachAnswerOnce()
{
    const QString hamexam = QStringLiteral("/usr/share/hamexam/G");
    REQUIRE_INSTALLED(QFileInfo(hamexam).isDir(), "hamexam");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("installed")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("user")));
    const QString current = QStringLiteral(VORPELLA_POOL_DATA_DIR "/general-2023-2027.txt");
    ImportRequest install;
    install.output = dir.filePath(QStringLiteral("installed/Vask2.mdb"));
    install.sources = {current};
    QVERIFY(importPool(install).written);
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("user/Vask2.mdb"));
    request.force = true;
    request.nowMs = 1'800'000'000'000;
    for (const QString& source : {hamexam, current}) {
        request.inUse = QFile::exists(request.output) ? request.output : install.output;
        request.sources = {source};
        const ImportOutcome outcome = importPool(request);
        QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    }
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QCOMPARE(pool::overlappingRoutes(*database).size(), std::size_t(0));
    std::vector<pool::LineageRecord> routes;
    for (const pool::LineageRecord& record : pool::lineageOf(*database)) {
        if (record.number == u"G1A02" && record.from.validFrom == QDate(2023, 7, 1))
            routes.push_back(record);
    }
    QCOMPARE(routes.size(), std::size_t(1));
    QCOMPARE(routes.front().fromNumber, QStringLiteral("G1A02"));
}

void TestPoolImport::valuesTheProgramWouldRefuseAreRefused_data()
{
    QTest::addColumn<QByteArray>("pool");
    QTest::addColumn<QByteArray>("explanations");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("writtenWithSkipBad"); // the General questions then
    const QByteArray huge(pool::kMaxValueBytes + 1, 'x');
    const QString tooLong = QString::number(pool::kMaxValueBytes + 1);
    const QStringList all{"G1A01", "G2A01", "G3A01"};
    // A megabyte of explanation, as a pasted fingerprint file would give.
    QTest::addRow("an explanation")
        << kGeneral2023
        << "G2A01 " +
               pool::explanationFingerprint(QStringLiteral("Which sideband is used on 20 "
                                                           "meters?"),
                                            QStringLiteral("Upper sideband"))
                   .toLatin1() +
               "\n" + huge + "\n"
        << "explanations.txt:1: G2A01: the explanation cannot be kept: it has " + tooLong +
               " bytes, more than the 1048576"
        << all;
    // A PDF's text without its line breaks gives such a question.
    QTest::addRow("a question") << poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                                            {block("G1A01", "On which bands?", "All HF bands"),
                                             block("G2A01", huge, "Upper sideband")})
                                << QByteArray()
                                << "new.txt:12: G2A01: the question cannot be kept: it has " +
                                       tooLong
                                << QStringList{"G1A01"};
    QTest::addRow("an answer") << poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                                           {block("G1A01", "On which bands?", huge)})
                               << QByteArray()
                               << "new.txt:4: G1A01: answer A cannot be kept: it has"
                               << QStringList{};
    QTest::addRow("a rule reference")
        << poolText("2023-2027 General Class", "7/01/2023 - 6/30/2027",
                    {"G1A01 (A) [97." + huge + "]\nOn which bands?\nA. All\nB. b\nC. c\nD. d"})
        << QByteArray() << "new.txt:4: G1A01: the hint cannot be kept: it has" << all.mid(0, 1);
}

// What the program would refuse to read (a value over a megabyte) is refused before anything
// is replaced, so that the next start does not find a database it cannot use; with --skip-bad
// the rest is written, and the program reads it.
void TestPoolImport::valuesTheProgramWouldRefuseAreRefused()
{
    QFETCH(QByteArray, pool);
    QFETCH(QByteArray, explanations);
    QFETCH(QString, problem);
    QFETCH(QStringList, writtenWithSkipBad);
    Folders folders;
    makeInstalled(folders);
    QVERIFY(importInPlace(folders, kGeneral2023).written);
    const QByteArray before = fileHash(folders.output);
    const QString source = folders.dir.filePath(QStringLiteral("new.txt"));
    writeFile(source, pool);
    ImportRequest request;
    request.output = folders.output;
    request.inUse = folders.output;
    request.sources = {source};
    if (!explanations.isEmpty()) {
        const QString file = folders.dir.filePath(QStringLiteral("explanations.txt"));
        writeFile(file, explanations);
        request.explanationFiles = {file};
    }
    const ImportOutcome refused = importPool(request);
    QVERIFY(!refused.written);
    QVERIFY2(refused.problems().contains(folders.dir.filePath(problem)),
             qPrintable(refused.problems().left(2000)));
    QCOMPARE(fileHash(folders.output), before);

    request.skipBad = true;
    const ImportOutcome skipped = importPool(request);
    if (writtenWithSkipBad.isEmpty()) {
        QVERIFY(!skipped.written);
        return;
    }
    QVERIFY2(skipped.written, qPrintable(skipped.problems().left(2000)));
    const auto database = fixtures::openDatabase(folders.output);
    QVERIFY(database);
    QStringList general;
    for (qsizetype row = 0; row < database->pool().rowCount(); ++row) {
        if (database->pool().value(row, 0).startsWith(u'G'))
            general << database->pool().value(row, 0);
    }
    QCOMPARE(general, writtenWithSkipBad);
    for (const QString& number : general) {
        QVERIFY(pool::explanationOf(*database, number).text.size() < pool::kMaxValueBytes);
        const qsizetype hint = database->hints().findFirst(0, number);
        QVERIFY(hint < 0 || database->hints().value(hint, 1).size() < pool::kMaxValueBytes);
    }
}

// The writer itself refuses such a value, and makes no file.
void TestPoolImport::writerRefusesAValueTheProgramWouldRefuse()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vask2.mdb"));
    pool::PoolContents contents;
    contents.questions.push_back(
        {QStringLiteral("T1A01"), QStringLiteral("Q"), {"a", "b", "c", "d"}, 1, {}, {}, {}});
    contents.figureTexts.push_back(
        {QStringLiteral("T-1.png"), QString(pool::kMaxValueBytes / 2 + 1, QChar(0xe9))});
    const std::optional<QString> error = pool::writePoolDatabase(path, contents);
    QVERIFY(error);
    QVERIFY2(error->contains(QStringLiteral("the description of \"T-1.png\": it has 1048578 "
                                            "bytes")),
             qPrintable(*error));
    QVERIFY(!QFile::exists(path));
    contents.figureTexts.front().description.chop(1);
    QCOMPARE(pool::writePoolDatabase(path, contents), std::nullopt);
    QVERIFY(fixtures::openDatabase(path));
}

void TestPoolImport::controlAndDirectionCharactersAreRefused_data()
{
    QTest::addColumn<QString>("field"); // "question", "B" or "hint"
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QStringList>("writtenWithSkipBad");
    const QStringList both{"T1A01", "T1A02"};
    QTest::addRow("BEL in a question") << "question"
                                       << "Ring\x07?"
                                       << "T1A02: the question cannot be kept: it holds the "
                                          "control character \\x07"
                                       << QStringList{"T1A01"};
    QTest::addRow("ESC in an answer") << "B"
                                      << "\x1b[2Jb"
                                      << "T1A02: answer B cannot be kept: it holds the control "
                                         "character \\x1b"
                                      << QStringList{"T1A01"};
    QTest::addRow("NUL in a question") << "question" << QStringLiteral("a") + QChar(0) + "b"
                                       << "T1A02: the question cannot be kept: it holds the "
                                          "control character \\x00"
                                       << QStringList{"T1A01"};
    QTest::addRow("right-to-left override in a question")
        << "question"
        << "Which is \u202eright?"
        << "T1A02: the question cannot be kept: it holds the direction-formatting character "
           "\\u202e"
        << QStringList{"T1A01"};
    // Only the hint goes; the question stays.
    QTest::addRow("DEL in a hint") << "hint"
                                   << "See\x7f rule."
                                   << "T1A02: the hint cannot be kept: it holds the control "
                                      "character \\x7f; it is left out"
                                   << both;
    // Line breaks of an Access memo field are text.
    QTest::addRow("line breaks") << "question"
                                 << "Two\r\nlines?" << QString() << both;
}

// Texts from a source database that a window cannot show as plain text are refused as a bad
// block is.
void TestPoolImport::controlAndDirectionCharactersAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    QFETCH(QStringList, writtenWithSkipBad);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    fixtures::PoolRow second = fixtures::poolRow(QStringLiteral("T1A02"), 2);
    if (field == u"question")
        second.question = value;
    else if (field == u"B")
        second.b = value;
    fixtures::writeSqlitePool(
        source, {fixtures::poolRow(QStringLiteral("T1A01"), 1), second},
        {{QStringLiteral("T1A02"), field == u"hint" ? value : QStringLiteral("See rule.")}});
    ImportRequest request;
    request.output = dir.filePath(QStringLiteral("Vask2.mdb"));
    request.sources = {source};
    const ImportOutcome outcome = importPool(request);
    if (problem.isEmpty()) {
        QVERIFY2(outcome.written, qPrintable(outcome.problems()));
    } else {
        QVERIFY(!outcome.written);
        QVERIFY2(outcome.problems().contains(source + QStringLiteral(":2: ") + problem),
                 qPrintable(outcome.problems()));
        QVERIFY(!QFile::exists(request.output));
        request.skipBad = true;
        QVERIFY(importPool(request).written);
    }
    const auto database = fixtures::openDatabase(request.output);
    QVERIFY(database);
    QStringList numbers;
    for (qsizetype row = 0; row < database->pool().rowCount(); ++row) {
        numbers << database->pool().value(row, 0);
        for (int column = 0; column < database->pool().columns().size(); ++column)
            QVERIFY(!text::firstUnsafeCharacter(database->pool().value(row, column)));
    }
    QCOMPARE(numbers, writtenWithSkipBad);
    for (qsizetype row = 0; row < database->hints().rowCount(); ++row)
        QVERIFY(!text::firstUnsafeCharacter(database->hints().value(row, 1)));
}

void TestPoolImport::sameQuestion_data()
{
    QTest::addColumn<QString>("newQuestion");
    QTest::addColumn<QString>("newAnswer");
    QTest::addColumn<QString>("oldQuestion");
    QTest::addColumn<QString>("oldAnswer");
    QTest::addColumn<int>("expected"); // -1 not the same, 0 exact, 1 near
    // From General 2019-2023 and 2023-2027.
    QTest::addRow("quotes, case and spaces")
        << QStringLiteral("What does the Q signal \u201cQRV\u201d  mean?")
        << QStringLiteral("I am ready to receive")
        << QStringLiteral("What does the q signal \"QRV\" mean?")
        << QStringLiteral("I am ready to receive ") << 0;
    QTest::addRow("dashes and thousands")
        << QStringLiteral("How many watts flow through a 1,250\u2013ohm resistance?")
        << QStringLiteral("About 61 milliwatts")
        << QStringLiteral("How many watts flow through a 1250-ohm resistance?")
        << QStringLiteral("About 61 milliwatts") << 0;
    QTest::addRow("moved and reworded")
        << QStringLiteral("What is the total resistance of a 10-, a 20-, and a 50-ohm resistor "
                          "connected in parallel?")
        << QStringLiteral("5.9 ohms")
        << QStringLiteral("What is the total resistance of a 10 ohm, a 20 ohm, and a 50 ohm "
                          "resistor connected in parallel?")
        << QStringLiteral("5.9 ohms") << 1;
    QTest::addRow("a word changed")
        << QStringLiteral("What is the approximate length for a 1/4 wave monopole antenna cut "
                          "for 28.5 MHz?")
        << QStringLiteral("8 feet")
        << QStringLiteral("What is the approximate length for a 1/4 wave vertical antenna cut "
                          "for 28.5 MHz?")
        << QStringLiteral("8 feet") << 1;
    QTest::addRow("answer shortened")
        << QStringLiteral("What makes HF scatter signals often sound distorted?")
        << QStringLiteral("Energy is scattered into the skip zone through several different paths")
        << QStringLiteral("What makes HF scatter signals often sound distorted?")
        << QStringLiteral("Energy is scattered into the skip zone through several different radio "
                          "wave paths")
        << 1;
    QTest::addRow("another load, another ratio")
        << QStringLiteral("What standing wave ratio results from connecting a 50-ohm feed line "
                          "to a 200-ohm resistive load?")
        << QStringLiteral("4:1")
        << QStringLiteral("What standing wave ratio will result when connecting a 50 ohm feed "
                          "line to a non-reactive load having 50 ohm impedance?")
        << QStringLiteral("1:1") << -1;
    QTest::addRow("another diode")
        << QStringLiteral("What is the approximate forward threshold voltage of a germanium "
                          "diode?")
        << QStringLiteral("0.3 volts")
        << QStringLiteral("What is the approximate forward threshold voltage of a silicon "
                          "junction diode?")
        << QStringLiteral("0.7 volts") << -1;
    QTest::addRow("another right answer")
        << QStringLiteral("Which of the following is a common use of the dual-VFO feature on a "
                          "transceiver?")
        << QStringLiteral("To transmit on one frequency and listen on another")
        << QStringLiteral("Which of the following is a common use for the dual-VFO feature on a "
                          "transceiver?")
        << QStringLiteral("To permit monitoring of two different frequencies") << -1;
    QTest::addRow("same answer, other question")
        << QStringLiteral("Which of the following is used to determine RF exposure from a "
                          "transmitted signal?")
        << QStringLiteral("All these choices are correct")
        << QStringLiteral("Which of the following frequencies is available to a control "
                          "operator holding a General class license?")
        << QStringLiteral("All these choices are correct") << -1;
    QTest::addRow("what it means, rewritten")
        << QStringLiteral("What usually happens to radio waves with frequencies below the LUF?")
        << QStringLiteral("They are attenuated before reaching the destination")
        << QStringLiteral("What usually happens to radio waves with frequencies below the LUF?")
        << QStringLiteral("They are completely absorbed by the ionosphere") << -1;
}

void TestPoolImport::sameQuestion()
{
    QFETCH(QString, newQuestion);
    QFETCH(QString, newAnswer);
    QFETCH(QString, oldQuestion);
    QFETCH(QString, oldAnswer);
    QFETCH(int, expected);
    Question newer;
    newer.number = QStringLiteral("G1A01");
    newer.question = newQuestion;
    newer.answers = {QStringLiteral("x"), newAnswer, QStringLiteral("y"), QStringLiteral("z")};
    newer.answer = 2;
    Question older;
    older.number = QStringLiteral("G2B03");
    older.question = oldQuestion;
    older.answers = {oldAnswer, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    older.answer = 1;
    const std::optional<QuestionPair> pair = compareQuestions(newer, older);
    QCOMPARE(pair.has_value(), expected >= 0);
    if (pair)
        QCOMPARE(pair->kind, expected == 0 ? PairKind::Exact : PairKind::Near);
}

// Debian's hamexam holds General 2019-2023: paired with 2023-2027, moved questions find their
// new numbers, and near neighbours with another right answer are left alone.
void TestPoolImport::hamexamGeneralPairsWithTheNextEdition()
{
    const QString hamexam = QStringLiteral("/usr/share/hamexam/G");
    REQUIRE_INSTALLED(QFileInfo(hamexam).isDir(), "hamexam");
    const SourceContents older = readQuestionFolder(hamexam);
    const SourceContents newer =
        readTextFile(QStringLiteral(VORPELLA_POOL_DATA_DIR "/general-2023-2027.txt"));
    QVERIFY(older.questions.size() > 400);
    QVERIFY(newer.questions.size() > 400);
    const Pairing pairing = pairQuestions(newer.questions, older.questions);
    QHash<QString, QuestionPair> byNew;
    int exact = 0;
    for (const QuestionPair& pair : pairing.pairs) {
        byNew.insert(pair.newNumber, pair);
        exact += pair.kind == PairKind::Exact ? 1 : 0;
    }
    QCOMPARE(pairing.pairs.size() + std::size_t(pairing.unmatchedNew.size()),
             newer.questions.size());
    // Most questions of a new pool are old ones.
    QVERIFY(exact > 100);
    QVERIFY(pairing.pairs.size() - std::size_t(exact) > 100);
    QVERIFY(pairing.unmatchedNew.size() > 50);
    const auto paired = [&](const char* newNumber, const char* oldNumber) {
        const auto found = byNew.constFind(QString::fromLatin1(newNumber));
        return found != byNew.cend() && found->oldNumber == QLatin1String(oldNumber);
    };
    QVERIFY(paired("G5C03", "G5C15"));
    QVERIFY(paired("G4B08", "G4B15"));
    QVERIFY(!paired("G9A09", "G9A11"));
    QVERIFY(paired("G2C11", "G2C11"));
    QVERIFY(!byNew.contains(QStringLiteral("G4A12")));
    QVERIFY(!byNew.contains(QStringLiteral("G3B06")));
}

QTEST_GUILESS_MAIN(TestPoolImport)
#include "tst_poolimport.moc"
