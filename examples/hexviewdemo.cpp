// SPDX-License-Identifier: MIT
// A hex view with a datagram in it, a few bytes typed over, a row marker, a selection and the
// caret, for looking at. `hexviewdemo FILE.png` saves a picture of the window and quits;
// without an argument the window stays until it is closed.
#include "hexview/hexeditor.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

namespace {

// An IPv4/TCP datagram from 10.0.0.1:1025 to 10.0.0.2:80 carrying the start of a request.
QByteArray Datagram()
{
    const QByteArray payload = "GET /index.html HTTP/1.1\r\nHost: www.vantrel.example\r\n"
                               "User-Agent: Vantrel Quilvane\r\nAccept: */*\r\n\r\n";
    QByteArray bytes = QByteArray::fromHex("4500000000004000400600000a0000010a000002"
                                           "04010050000003e8000000005018200000000000");
    bytes += payload;
    bytes[2] = char(bytes.size() >> 8);
    bytes[3] = char(bytes.size());
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a steady caret for the picture

    THexEditor editor;
    editor.setWindowTitle(QStringLiteral("THexEditor"));
    editor.Loaded();
    const QByteArray bytes = Datagram();
    editor.InsertBuffer(bytes.constData(), int(bytes.size()), 0);
    editor.SetSelStart(0);

    int width = 2 * editor.frameWidth() + 4;
    for (int c = 0; c < editor.ColCount(); ++c)
        width += editor.ColWidths(c);
    editor.resize(width, editor.RowHeight() * editor.RowCount() + 2 * editor.frameWidth() + 4);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        return 1;
    editor.activateWindow();
    editor.setFocus();
    QTest::qWait(100);

    // The checksum field typed over (changed bytes), a marker on row 2 and a selection in the
    // character area made by dragging; the caret stays at the drag's end.
    editor.SetSelStart(10);
    QTest::keyClicks(&editor, QStringLiteral("beef"));
    QTest::keyClick(&editor, Qt::Key_Down);
    QTest::keyClick(&editor, Qt::Key_Down);
    QTest::keyClick(&editor, Qt::Key_2, Qt::ShiftModifier | Qt::ControlModifier);
    QWidget *viewport = editor.viewport();
    const QPoint from = editor.CellRect(35 + 1, 3).center();
    const QPoint to = editor.CellRect(35 + 9, 4).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(100);

    if (argc > 1) {
        QTimer::singleShot(200, &app, [&] {
            editor.grab().save(QString::fromLocal8Bit(argv[1]));
            app.quit();
        });
    }
    return app.exec();
}
