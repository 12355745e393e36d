#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/codes/frm12code.h"

#include <QLineEdit>
#include <QTest>

namespace {

QStringList toList(const FeatureCodeList &codes)
{
    return QStringList(codes.begin(), codes.end());
}

} // namespace

class tst_CodeEditor : public QObject {
    Q_OBJECT

    Session session;

private:
    std::unique_ptr<TestFolder> folder;
    std::unique_ptr<frm12code> editor;

    void openEditor()
    {
        session.store = folder->openStore();
        QVERIFY(session.store);
        editor = std::make_unique<frm12code>(session);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    }

    QLineEdit *box(int slot) { return editor->findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(slot)); }

private slots:
    void init()
    {
        session = {};
        folder = std::make_unique<TestFolder>();
    }
    void cleanup()
    {
        editor.reset();
        session = {};
        folder.reset();
    }

    void showsStoredCodesBesideTheirNames()
    {
        folder->sql(QStringLiteral("UPDATE codes SET code = '*123' WHERE rowid = 12"));
        session.FeatureCodes[11] = QStringLiteral("not shown");
        openEditor();
        QCOMPARE(box(11)->text(), QStringLiteral("*123"));
        QCOMPARE(box(0)->text(), QStringLiteral("0"));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("Label1_11"))->text(),
                 featureCodeSlots()[11].name.toString());
        // Three right-to-left columns: the first slots at the right.
        QVERIFY(box(0)->x() > box(12)->x());
        QVERIFY(box(12)->x() > box(24)->x());
        QCOMPARE(box(0)->x(), box(11)->x());
        QVERIFY(box(11)->y() > box(0)->y());
        QCOMPARE(box(12)->y(), box(0)->y());
    }

    void saveWritesTableAndFeatureCodes()
    {
        folder->sql(QStringLiteral("UPDATE codes SET code = 'X3' WHERE rowid = 18"));
        openEditor();
        box(1)->setFocus();
        QTRY_COMPARE(box(1)->selectedText(), box(1)->text());
        QTest::keyClicks(box(1), QStringLiteral("77")); // replaces the selected code
        box(2)->clear();
        box(3)->setText(box(4)->text());
        QVERIFY(!box(17)->isEnabled());

        editor->CmdUpdate->click();

        FeatureCodeList expected = defaultFeatureCodes();
        expected[1] = QStringLiteral("77");
        expected[2] = QString();
        expected[3] = expected[4];
        expected[17] = QStringLiteral("X3");
        QCOMPARE(folder->column0(QStringLiteral("codes")), toList(expected));
        QCOMPARE(toList(session.FeatureCodes), toList(expected));
        QVERIFY(editor->isVisible());
    }

    void seventhCharacterIsRefused()
    {
        openEditor();
        box(5)->setFocus();
        QTRY_COMPARE(box(5)->selectedText(), box(5)->text());
        QTest::keyClicks(box(5), QStringLiteral("*12345678"));
        QCOMPARE(box(5)->text(), QStringLiteral("*12345"));
    }

    void focusSelectsTheWholeCode()
    {
        openEditor();
        box(3)->setFocus();
        QTRY_COMPARE(box(3)->selectedText(), QStringLiteral("*751"));
    }

    void tabRunsDownTheColumnsThenToSave_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("within a column") << 0 << "Text1_1";
        QTest::newRow("to the next column") << 11 << "Text1_12";
        QTest::newRow("past the fixed slot") << 16 << "Text1_18";
        QTest::newRow("to the save button") << 35 << "CmdUpdate";
    }
    void tabRunsDownTheColumnsThenToSave()
    {
        QFETCH(int, from);
        QFETCH(QString, to);
        openEditor();
        editor->activateWindow();
        box(from)->setFocus();
        QTest::keyClick(box(from), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
    }

    void shortTableIsCompletedBySave()
    {
        folder->setCodeRows({QStringLiteral("a"), QStringLiteral("b")});
        openEditor();
        QCOMPARE(box(0)->text(), QStringLiteral("a"));
        QCOMPARE(box(2)->text(), defaultFeatureCodes()[2]);
        editor->CmdUpdate->click();
        QStringList expected = toList(defaultFeatureCodes());
        expected[0] = QStringLiteral("a");
        expected[1] = QStringLiteral("b");
        QCOMPARE(folder->column0(QStringLiteral("codes")), expected);
    }

    // A save that cannot be written says so and keeps what was typed.
    void failedSaveIsReportedAndWritesNothing()
    {
        openEditor();
        session.FeatureCodes = defaultFeatureCodes();
        box(0)->setText(QStringLiteral("*000"));
        {
            WriteLock lock(folder->dataFile());
            DialogAnswer reply(press("cmdOK"));
            editor->CmdUpdate->click();
            QVERIFY(reply.seen());
            QCOMPARE(reply.message(), QStringLiteral("שמירת הנתונים נכשלה"));
        }
        QCOMPARE(box(0)->text(), QStringLiteral("*000"));
        QCOMPARE(folder->column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
        QCOMPARE(session.FeatureCodes[0], defaultFeatureCodes()[0]);

        editor->CmdUpdate->click();
        QCOMPARE(folder->column0(QStringLiteral("codes")).first(), QStringLiteral("*000"));
        QCOMPARE(session.FeatureCodes[0], QStringLiteral("*000"));
    }
};

QTEST_MAIN(tst_CodeEditor)
#include "tst_codeeditor.moc"
