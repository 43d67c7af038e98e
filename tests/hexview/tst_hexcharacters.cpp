// SPDX-License-Identifier: MIT
// The character area of a shown hex view in the five character sets: the characters it draws
// (compared with the expected text rendered the way a cell is drawn), the mask settings, and
// the Translation setter's repaint.
#include "hexeditorprobe.h"

#include "hexview/hexeditor.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTest>

namespace {

// Counts the paint events of a widget and collects the region they painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};

QImage Shot(THexEditor &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture of a character cell showing text: the plain text colour on the window colour,
// the text at the cell's top-left corner.
QImage CellPicture(const THexEditor &view, const QString &text, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(view.palette().color(QPalette::Active, QPalette::Base));
    QPainter painter(&image);
    painter.setFont(view.font());
    painter.setPen(view.palette().color(QPalette::Active, QPalette::Text));
    painter.drawText(QPoint(0, QFontMetrics(view.font()).ascent()), text);
    painter.end();
    return image;
}

} // namespace

class TestHexCharacters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void characterShown_data();
    void characterShown();
    void translationSetterRepaints();

private:
    std::unique_ptr<THexEditor> view_;
};

void TestHexCharacters::initTestCase()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TestHexCharacters::init()
{
    view_ = std::make_unique<THexEditor>();
    view_->resize(800, 200);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void TestHexCharacters::cleanup()
{
    view_.reset();
}

void TestHexCharacters::characterShown_data()
{
    QTest::addColumn<int>("translation");
    QTest::addColumn<bool>("maskWhiteSpaces");
    QTest::addColumn<char>("maskChar");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");

    const QString eAcute(QChar(0xE9));
    QTest::newRow("ansi letter") << int(ttAnsi) << true << '.' << 0x41 << "A";
    QTest::newRow("ansi tab masked") << int(ttAnsi) << true << '.' << 0x09 << ".";
    QTest::newRow("ansi tab, other mask") << int(ttAnsi) << true << '*' << 0x09 << "*";
    QTest::newRow("ansi tab unmasked") << int(ttAnsi) << false << '.' << 0x09 << QString(QChar(9));
    QTest::newRow("ansi e acute") << int(ttAnsi) << true << '.' << 0xE9 << eAcute;
    QTest::newRow("ansi euro") << int(ttAnsi) << true << '.' << 0x80 << QString(QChar(0x20AC));
    QTest::newRow("dos e acute") << int(ttDos8) << true << '.' << 0x82 << eAcute;
    QTest::newRow("dos letter") << int(ttDos8) << true << '.' << 0x41 << "A";
    QTest::newRow("dos shade, not in 1252") << int(ttDos8) << false << '.' << 0xB0 << ".";
    QTest::newRow("ascii high byte") << int(ttASCII) << true << '.' << 0xE9 << ".";
    QTest::newRow("ascii high byte, other mask") << int(ttASCII) << true << '#' << 0xE9 << "#";
    QTest::newRow("ascii letter") << int(ttASCII) << true << '.' << 0x41 << "A";
    QTest::newRow("mac e acute") << int(ttMac) << true << '.' << 0x8E << eAcute;
    // The Mac bullet lands on ANSI 0x80, which Windows-1252 draws as the euro sign.
    QTest::newRow("mac bullet") << int(ttMac) << true << '.' << 0xA5 << QString(QChar(0x20AC));
    QTest::newRow("mac currency") << int(ttMac) << true << '.' << 0xDB << QString(QChar(0xA4));
    QTest::newRow("mac letter") << int(ttMac) << true << '.' << 0x41 << "A";
    QTest::newRow("ebcdic letter") << int(ttEBCDIC) << true << '.' << 0xC1 << "A";
    QTest::newRow("ebcdic space") << int(ttEBCDIC) << true << '.' << 0x40 << " ";
    QTest::newRow("ebcdic digit") << int(ttEBCDIC) << true << '.' << 0xF0 << "0";
    QTest::newRow("ebcdic unmapped") << int(ttEBCDIC) << true << '.' << 0x4A << ".";
    QTest::newRow("ebcdic zero, unmasked") << int(ttEBCDIC) << false << '.' << 0x00 << ".";
    QTest::newRow("ebcdic ampersand") << int(ttEBCDIC) << true << '.' << 0x51 << "&";
}

// Byte 5 of the row holds the byte under test; its character cell must look like the
// expected text drawn in the view's font, and unlike the mask character where it differs.
void TestHexCharacters::characterShown()
{
    QFETCH(int, translation);
    QFETCH(bool, maskWhiteSpaces);
    QFETCH(char, maskChar);
    QFETCH(int, byte);
    QFETCH(QString, shown);

    QByteArray bytes(16, 'x');
    bytes[5] = char(byte);
    HexEditorProbe probe(*view_);
    probe.AppendRaw(bytes);
    view_->SetTranslation(TTranslationType(translation));
    view_->SetMaskWhiteSpaces(maskWhiteSpaces);
    view_->SetMaskChar(maskChar);

    const QRect cell = view_->CellRect(probe.PositionToCell(5, true).x(), 0);
    QVERIFY(!cell.isEmpty());
    const QImage picture = Shot(*view_).copy(cell);
    QCOMPARE(picture, CellPicture(*view_, shown, cell.size()));
    if (shown != QString(QChar(maskChar)))
        QVERIFY(picture != CellPicture(*view_, QString(QChar(maskChar)), cell.size()));
}

// An equal value paints nothing; a new one repaints the character area with the new mapping.
void TestHexCharacters::translationSetterRepaints()
{
    HexEditorProbe probe(*view_);
    probe.AppendRaw(QByteArray("\x41\x8E\xC1", 3));
    const QRect cell = view_->CellRect(probe.PositionToCell(2, true).x(), 0);
    QCOMPARE(Shot(*view_).copy(cell), CellPicture(*view_, QString(QChar(0xC1)), cell.size()));
    QTest::qWait(50);
    PaintCounter counter;
    view_->viewport()->installEventFilter(&counter);

    view_->SetTranslation(ttAnsi);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    view_->SetTranslation(ttEBCDIC);
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(counter.region.contains(cell));
    QCOMPARE(view_->Translation(), ttEBCDIC);
    QCOMPARE(Shot(*view_).copy(cell), CellPicture(*view_, QStringLiteral("A"), cell.size()));

    counter.paints = 0;
    view_->SetTranslation(ttEBCDIC);
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);
    view_->viewport()->removeEventFilter(&counter);
}

QTEST_MAIN(TestHexCharacters)
#include "tst_hexcharacters.moc"
