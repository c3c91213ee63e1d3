// The seven-segment display: which bars each character lights, right-aligned text with points
// and colons, the digit layout, colours, dimming and the click, and pictures at two sizes.

#include "core/VeltanoSharedData.h"
#include "kit/SevenSegmentPanel.h"
#include "kit/Theme.h"
#include "platform/MediaClock.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QtTest>

using namespace veltano;

// Most tests size the panel and call setUpDigits first, because without digits the panel shows
// nothing.
class SevenSegmentTest : public QObject {
    Q_OBJECT
private:
    // Given to the installed environment, so it has to live as long as the test object.
    ManualClock clock;

    // Turns a panel into the bars each of its digits lights, left to right, so a test can check
    // shapes without reading pixels.
    static QStringList segmentsOf(const SevenSegmentPanel& panel) {
        QStringList out;
        for (const SevenSegmentDigit* d : panel.digits()) {
            out << SevenSegmentDigit::litSegments(d->character());
        }
        return out;
    }

private Q_SLOTS:
    // The environment is installed once so that Theme::apply can get the palette from the
    // process's shared object.
    void initTestCase() {
        VeltanoSharedData::installEnvironment(
            SharedDataEnvironment::offline(VELTANO_TABLES_DIR, clock));
        Theme::apply(*qApp);
    }

    // Bars carry the usual seven-segment letters: a top, b upper right, c lower right, d bottom, e
    // lower left, f upper left, g middle; so 7 as "abc" has no f.
    void charactersLightTheirBars_data() {
        QTest::addColumn<QChar>("character");
        QTest::addColumn<QString>("bars");
        QTest::newRow("0") << QChar('0') << "abcdef";
        QTest::newRow("1") << QChar('1') << "bc";
        QTest::newRow("2") << QChar('2') << "abdeg";
        QTest::newRow("4") << QChar('4') << "bcfg";
        QTest::newRow("7 has no upper left") << QChar('7') << "abc";
        QTest::newRow("8") << QChar('8') << "abcdefg";
        QTest::newRow("9") << QChar('9') << "abcdfg";
        QTest::newRow("minus") << QChar('-') << "g";
        QTest::newRow("A") << QChar('A') << "abcefg";
        // Upper-case B and D light lower-case shapes, so cdefg and bcdeg differ from 8 and 0.
        QTest::newRow("b lower-case shape") << QChar('B') << "cdefg";
        QTest::newRow("d lower-case shape") << QChar('D') << "bcdeg";
        QTest::newRow("E") << QChar('E') << "adefg";
        QTest::newRow("blank") << QChar(' ') << "";
        // Unknown characters and lower-case letters light nothing, just as a blank does.
        QTest::newRow("unknown letter") << QChar('X') << "";
        QTest::newRow("lower-case is not drawn") << QChar('b') << "";
    }
    void charactersLightTheirBars() {
        QFETCH(QChar, character);
        QFETCH(QString, bars);
        QCOMPARE(SevenSegmentDigit::litSegments(character), bars);
    }

    // Text fills the digits from the right; a point or colon takes no digit of its own, and a
    // point lights the dot of the digit written before it.
    void textIsRightAlignedWithPointsAndColons_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("dotDigit"); // -1: none
        QTest::newRow("120") << 3 << "120"
                             << "120" << -1;
        QTest::newRow("85 leaves the first blank") << 3 << "85"
                                                   << " 85" << -1;
        // The digits 1, 2 and 5 right-aligned on four give " 125", which puts the 1 at index 1, so
        // its dot is lit.
        QTest::newRow("1.25 lights the point after 1") << 4 << "1.25"
                                                       << " 125" << 1;
        // Too long text keeps its last digits: 123 on two shows 23.
        QTest::newRow("123 on two digits") << 2 << "123"
                                           << "23" << -1;
        // 440.5 becomes 4405, with the point after the second 4, at index 2.
        QTest::newRow("frequency") << 4 << "440.5"
                                   << "4405" << 2;
        QTest::newRow("empty text blanks all") << 2 << ""
                                               << "  " << -1;
        // With no digit before the point, the point is dropped.
        QTest::newRow("a leading point has no digit to light") << 3 << ".5"
                                                               << "  5" << -1;
        // Only the first point lights anything, the dot on the 4 at index 1.
        QTest::newRow("a second point neither") << 3 << "4..5"
                                                << " 45" << 1;
        // A colon in the text lights no colon; the loop below checks this for every row.
        QTest::newRow("a leading colon neither") << 3 << ":5"
                                                 << "  5" << -1;
    }
    void textIsRightAlignedWithPointsAndColons() {
        QFETCH(int, digits);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, dotDigit);
        SevenSegmentPanel panel;
        // 40 pixels of width for each digit.
        panel.resize(40 * digits, 44);
        panel.setUpDigits(digits);
        panel.setDisplayValue(text);
        QCOMPARE(panel.shownCharacters(), shown);
        for (int i = 0; i < digits; ++i) {
            QCOMPARE(panel.digits()[i]->dotIsOn(), i == dotDigit);
            QVERIFY(!panel.digits()[i]->colonIsOn());
        }
        if (text == "120") {
            // 1 is bc, 2 abdeg, 0 abcdef.
            QCOMPARE(segmentsOf(panel), QStringList({"bc", "abdeg", "abcdef"}));
        }
    }

    void coloursStayAndTextBeforeDigitsIsIgnored() {
        SevenSegmentPanel panel;
        // Before setUpDigits there are no digits, so this text is dropped and not kept for later.
        panel.setDisplayValue("12");
        QVERIFY(!panel.initialised());
        QCOMPARE(panel.displaySegments(), 0);
        panel.dimDisplay(true); // no digits: nothing to do, no crash
        panel.resize(80, 40);
        panel.setUpDigits(3);
        // After building, the three digits are blank; the "12" set earlier does not show.
        QCOMPARE(panel.shownCharacters(), QString("   "));
        panel.setColonForDigit(1);
        // Index 7 is past the three digits, so no dot lights.
        panel.setDotForDigit(7); // past the digits: ignored
        panel.setDisplayValue("1:05");
        panel.setDisplayValue("245");
        // A colon set by setColonForDigit stays through new text, unlike characters.
        QVERIFY(panel.digits()[1]->colonIsOn()); // a colon once lit stays lit
        QCOMPARE(panel.shownCharacters(), QString("245"));

        const auto red = SevenSegmentPanel::red();
        panel.setDisplayColours(red);
        // Dimming sets alpha to 0.5 on every digit and keeps the colours just set.
        panel.dimDisplay(true);
        for (const SevenSegmentDigit* d : panel.digits()) {
            QCOMPARE(d->fillColour(), red.fill);
            QCOMPARE(d->strokeColour(), red.stroke);
            QCOMPARE(d->shadowColour(), red.shadow);
            QCOMPARE(d->alpha(), 0.5);
        }
        panel.dimDisplay(false);
        QCOMPARE(panel.digits()[0]->alpha(), 1.0);
    }

    void digitsAreLaidOutAcrossThePanel_data() {
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("width");
        QTest::newRow("one digit sits at the inset") << 1 << 60;
        QTest::newRow("two") << 2 << 80;
        QTest::newRow("four") << 4 << 160;
    }
    void digitsAreLaidOutAcrossThePanel() {
        QFETCH(int, digits);
        QFETCH(int, width);
        SevenSegmentPanel panel;
        panel.resize(width, 44);
        // The second argument matches the 2-pixel margin the geometry below expects.
        panel.setUpDigits(digits, 2);
        panel.show();
        // The height 44 less 2 at top and bottom gives digits 40 high and two thirds as wide:
        // qRound(26.67) = 27.
        const int d = qRound(40 * 2.0 / 3.0);
        QCOMPARE(panel.digits().first()->geometry(), QRect(2, 2, d, 40));
        if (digits > 1) {
            // QRect::right is the last pixel inside, so width − 2 − 1 puts the last digit's edge
            // at the right margin.
            QCOMPARE(panel.digits().last()->geometry().right(), width - 2 - 1);
        }
        // The digits follow the panel when it grows.
        panel.resize(width * 2, 88);
        // At 88 high the digits are 84, the 2-pixel margin taken off top and bottom.
        QCOMPARE(panel.digits().first()->height(), 84);
    }

    void buildingTheDigitsAgainReplacesThem() {
        SevenSegmentPanel panel;
        panel.resize(120, 44);
        panel.setUpDigits(3);
        panel.setColonForDigit(1);
        // Building again leaves exactly 2 digit children, not 5, and drops the colon that was lit
        // on digit 1.
        panel.setUpDigits(2);
        QCOMPARE(panel.findChildren<SevenSegmentDigit*>().size(), 2);
        QCOMPARE(panel.displaySegments(), 2);
        QVERIFY(!panel.digits()[1]->colonIsOn());
        panel.setDisplayValue("7");
        QCOMPARE(panel.shownCharacters(), QString(" 7"));
    }

    void aClickIsReported() {
        SevenSegmentPanel panel;
        panel.resize(120, 44);
        panel.setUpDigits(4);
        panel.show();
        QSignalSpy clicked(&panel, &SevenSegmentPanel::clicked);
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(60, 20));
        QCOMPARE(clicked.count(), 1);
        // A right click leaves the count at 1; only the left button reports a click.
        QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(60, 20));
        QCOMPARE(clicked.count(), 1);
    }

    void pictures() {
        QWidget strip;
        strip.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&strip);
        auto* frequency = new SevenSegmentPanel;
        frequency->setFixedSize(130, 48);
        frequency->setUpDigits(4);
        frequency->setDisplayValue("440.0");
        auto* channel = new SevenSegmentPanel;
        channel->setFixedSize(62, 48);
        channel->setUpDigits(2);
        channel->setDisplayColours(SevenSegmentPanel::red());
        channel->setDisplayValue("16");
        auto* clockPanel = new SevenSegmentPanel;
        clockPanel->setFixedSize(130, 48);
        clockPanel->setUpDigits(4);
        clockPanel->setColonForDigit(1);
        clockPanel->setDisplayValue("0145");
        clockPanel->dimDisplay(true);
        auto* big = new SevenSegmentPanel;
        big->setFixedSize(330, 140);
        // The big panel uses a 6-pixel margin; "-AB" shows the minus, the A and the b shape.
        big->setUpDigits(3, 6);
        big->setDisplayValue("-AB");
        // The casts give the initializer list a single element type.
        for (QWidget* w : {static_cast<QWidget*>(frequency), static_cast<QWidget*>(channel),
                           static_cast<QWidget*>(clockPanel), static_cast<QWidget*>(big)}) {
            row->addWidget(w);
        }
        strip.show();
        QDir().mkpath(VELTANO_SCREENSHOT_DIR);
        QVERIFY(strip.grab().save(QString(VELTANO_SCREENSHOT_DIR) + "/seven_segment.png"));
        // Rendering into a double-size image with a pixel ratio of 2 draws the same strip at twice
        // the detail for the @2x picture.
        QImage hidpi(strip.size() * 2, QImage::Format_ARGB32_Premultiplied);
        hidpi.setDevicePixelRatio(2);
        strip.render(&hidpi);
        QVERIFY(hidpi.save(QString(VELTANO_SCREENSHOT_DIR) + "/seven_segment@2x.png"));
    }
};

QTEST_MAIN(SevenSegmentTest)
#include "SevenSegmentTest.moc"
