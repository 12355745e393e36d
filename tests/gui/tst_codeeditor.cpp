/*
 * GUI tests for the feature-code editor window: it shows each stored feature code in its own box,
 * marks codes that clash, and writes the boxes back to the store and session on save. Each test
 * first sets up the test folder's data through SQL, extensions or a code file, then calls
 * openEditor, which opens the store and shows the window. It then drives the boxes and buttons by
 * typing or clicking, and checks the boxes, marks, tooltips, dialogs, the stored codes table and
 * the session's codes. Boxes are found by object name, so the slot number in `Text1_<slot>` is the
 * link between a box and its feature.
 */
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"

#include "domain/CodeFile.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolTip>

namespace {

// Flattens a code list into a QStringList so QCOMPARE can report element-level differences between
// stored, session and expected codes.
QStringList toList(const FeatureCodeList &codes)
{
    return QStringList(codes.begin(), codes.end());
}

using Typing = QMap<int, QString>;

// Strips Unicode left-to-right marks (U+200E) that the editor embeds in tooltips and labels, so
// plain substrings such as "(9)" or "(*7)" can be matched.
QString withoutMarks(QString text)
{
    return text.remove(QChar(0x200E));
}

} // namespace

// The test slots below run in declaration order, and each one rebuilds the editor through
// openEditor.
class tst_CodeEditor : public GuiTestBase {
    Q_OBJECT

private:
    // Set by openEditor; every helper that touches boxes dereferences it, so they may only be used
    // after openEditor has run.
    CodeEditor *editor = nullptr;

    // The editor reads the codes when it is built, so any data changes a test makes must come
    // before this call. QVERIFY returns early from this helper on failure, and the calling test
    // goes on only until its next check.
    void openEditor()
    {
        openStore();
        QVERIFY(session().store);
        editor = make<CodeEditor>(session());
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
    }

    // Returns null for a slot with no box, and the helpers below dereference the result without
    // checking.
    QLineEdit *box(int slot) { return editor->findChild<QLineEdit *>(QStringLiteral("Text1_%1").arg(slot)); }

    // Replaces a box's code by typing, as a user does.
    void type(int slot, const QString &code)
    {
        // Select-all before typing makes keyClicks replace the whole code rather than append to
        // it.
        box(slot)->setFocus();
        box(slot)->selectAll();
        if (code.isEmpty())
            QTest::keyClick(box(slot), Qt::Key_Delete);
        else
            QTest::keyClicks(box(slot), code);
        // Catches typing that the box refused or trimmed, such as a seventh character, before the
        // test relies on the value.
        QCOMPARE(box(slot)->text(), code);
    }

    // A slot counts as marked only when its base colour exactly equals the editor's mark colour;
    // italic or changed text colour for non-default codes does not count.
    bool marked(int slot) { return box(slot)->palette().color(QPalette::Base) == CodeEditor::MarkedColour; }

    // Scans slots in ascending order, so expected lists in the tests must be sorted too: typing
    // slots 35 then 4 yields {4, 35}.
    QList<int> markedSlots()
    {
        QList<int> slotList;
        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
            if (marked(slot))
                slotList << slot;
        }
        return slotList;
    }

    QString countLine() { return editor->findChild<QLabel *>(QStringLiteral("lblMarks"))->text(); }

    // Uses a separate store connection, so it must run before openEditor for the editor to see the
    // extensions when it builds its marks.
    void addExtensions(const QStringList &numbers)
    {
        std::unique_ptr<DataFile> store = folder().openStore();
        for (const QString &number : numbers) {
            QCOMPARE(
                store->registers().add(RegisterKind::Extensions, {NoEntry, number, QStringLiteral("שם"), {}}),
                RegisterStore::AddResult::Added);
        }
    }

private slots:

    void showsStoredCodesBesideTheirNames()
    {
        // Codes-table rows are numbered from 1, so rowid 12 holds slot 11; the same mapping sends
        // rowid 18 to slot 17 and rowids 2, 11 and 30 to slots 1, 10 and 29 below.
        folder().sql(QStringLiteral("UPDATE codes SET code = '*123' WHERE rowid = 12"));
        // A different value in the session shows that the box is filled from the store, not from
        // the session's copy.
        session().FeatureCodes[11] = QStringLiteral("not shown");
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
        folder().sql(QStringLiteral("UPDATE codes SET code = 'X3' WHERE rowid = 18"));
        openEditor();
        box(1)->setFocus();
        // Selection on focus can arrive after setFocus returns, so the test waits for it before
        // typing "77" over the old code.
        QTRY_COMPARE(box(1)->selectedText(), box(1)->text());
        QTest::keyClicks(box(1), QStringLiteral("77")); // replaces the selected code
        box(2)->clear();
        box(3)->setText(box(4)->text());
        // Slot 17 cannot be edited, yet its stored "X3" must still be saved unchanged, as
        // expected[17] checks.
        QVERIFY(!box(17)->isEnabled());

        // An empty code and a letter are marked: the user saves anyway.
        MessageAnswer saveAnyway;
        // Slot 2 is now empty and slot 17 holds a letter, so save asks first; the MessageAnswer
        // accepts, and its text must name slot 2's feature.
        editor->CmdUpdate->click();
        QVERIFY(saveAnyway.message().contains(featureCodeSlots()[2].name.toString()));

        FeatureCodeList expected = defaultFeatureCodes();
        expected[1] = QStringLiteral("77");
        expected[2] = QString();
        expected[3] = expected[4];
        expected[17] = QStringLiteral("X3");
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(expected));
        QCOMPARE(toList(session().FeatureCodes), toList(expected));
        // A successful save leaves the window open.
        QVERIFY(editor->isVisible());
    }

    void seventhCharacterIsRefused()
    {
        openEditor();
        box(5)->setFocus();
        QTRY_COMPARE(box(5)->selectedText(), box(5)->text());
        QTest::keyClicks(box(5), QStringLiteral("*12345678"));
        // The box takes at most six characters: of "*12345678" only "*12345" is kept.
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
        // Boxes run in columns of twelve (0–11, 12–23, 24–35), so Tab moves down a column and from
        // slot 11 to slot 12.
        QTest::newRow("within a column") << 0 << "Text1_1";
        QTest::newRow("to the next column") << 11 << "Text1_12";
        // The disabled slot 17 is skipped by Tab, so focus goes from 16 straight to 18.
        QTest::newRow("past the fixed slot") << 16 << "Text1_18";
        // Slot 35 is the last box, so Tab leaves the grid for the save button.
        QTest::newRow("to the save button") << 35 << "CmdUpdate";
    }
    void tabRunsDownTheColumnsThenToSave()
    {
        QFETCH(int, from);
        QFETCH(QString, to);
        openEditor();
        // Focus changes and Tab handling need the window to be active.
        editor->activateWindow();
        box(from)->setFocus();
        QTest::keyClick(box(from), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
    }

    void shortTableIsCompletedBySave()
    {
        // A table with only two rows: the remaining slots are shown with their default codes and
        // written out in full on save.
        folder().setCodeRows({QStringLiteral("a"), QStringLiteral("b")});
        openEditor();
        QCOMPARE(box(0)->text(), QStringLiteral("a"));
        QCOMPARE(box(2)->text(), defaultFeatureCodes()[2]);
        MessageAnswer saveAnyway;
        editor->CmdUpdate->click();
        // Save still asks for confirmation here, and the answer lets it go ahead.
        QVERIFY(saveAnyway.seen());
        QStringList expected = toList(defaultFeatureCodes());
        expected[0] = QStringLiteral("a");
        expected[1] = QStringLiteral("b");
        QCOMPARE(folder().column0(QStringLiteral("codes")), expected);
    }

    // A save that cannot be written says so and keeps what was typed.
    void failedSaveIsReportedAndWritesNothing()
    {
        openEditor();
        // Puts the session in a known state, so the checks after the failed save can show it was
        // left untouched.
        session().FeatureCodes = defaultFeatureCodes();
        box(0)->setText(QStringLiteral("*000"));
        {
            // Holding the write lock makes the save fail; the lock is released at the end of this
            // block, so the second click below succeeds.
            WriteLock lock(folder().dataFile());
            DialogAnswer reply(press("cmdOK"));
            editor->CmdUpdate->click();
            QVERIFY(reply.seen());
            QCOMPARE(reply.message(), QStringLiteral("שמירת הנתונים נכשלה"));
        }
        // After the failure the typed code stays in its box, and neither the table nor the session
        // changes.
        QCOMPARE(box(0)->text(), QStringLiteral("*000"));
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
        QCOMPARE(session().FeatureCodes[0], defaultFeatureCodes()[0]);

        // No dialog is answered here: with the lock gone, save writes slot 0 without asking.
        editor->CmdUpdate->click();
        QCOMPARE(folder().column0(QStringLiteral("codes")).first(), QStringLiteral("*000"));
        QCOMPARE(session().FeatureCodes[0], QStringLiteral("*000"));
    }

    // Another copy saved codes after this editor opened: nothing is written
    // over them, the typed codes stay, and a second press writes them over
    // what is stored now, keeping the other copy's codes the user left alone.
    void codesSavedByAnotherCopyAreNotOverwritten()
    {
        openEditor();
        session().FeatureCodes = defaultFeatureCodes();
        // A second connection stands for another copy; saveCodes takes the list it was based on
        // and the new list, and succeeds because nothing changed in between.
        const std::unique_ptr<DataFile> other = folder().openStore();
        FeatureCodeList theirs = other->codes().codesForEditor();
        theirs[5] = QStringLiteral("*55");
        QCOMPARE(other->codes().saveCodes(other->codes().codesForEditor(), theirs), ChangeResult::Done);

        box(0)->setText(QStringLiteral("*000"));
        MessageAnswer told;
        editor->CmdUpdate->click();
        // The message's first line reports that nothing was changed; its second line lists the
        // features the other copy altered.
        QCOMPARE(told.message().section(u'\n', 0, 0), QStringLiteral("הקודים שונו בינתיים. לא בוצע שינוי"));
        // Which codes the other copy changed is said.
        QCOMPARE(told.message().section(u'\n', 1, 1).count(featureCodeSlots()[5].name.toString()), 1);
        // The typed code survives, the table holds the other copy's codes, and the session still
        // has the defaults it had before.
        QCOMPARE(box(0)->text(), QStringLiteral("*000"));
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(theirs));
        QCOMPARE(session().FeatureCodes, defaultFeatureCodes());

        // The slot the other copy changed and this user left alone shows theirs, and keeps it.
        QCOMPARE(box(5)->text(), theirs[5]);
        // The second press writes the typed slot 0 over the current table and keeps the other
        // copy's slot 5.
        editor->CmdUpdate->click();
        QCOMPARE(folder().column0(QStringLiteral("codes")).first(), QStringLiteral("*000"));
        QCOMPARE(folder().column0(QStringLiteral("codes")).at(5), theirs[5]);
    }

    void factoryTableHasNoMark()
    {
        // Extensions 100, 101 and 500 do not clash with any default code, so the default table has
        // no marks.
        addExtensions({QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("500")});
        openEditor();
        QCOMPARE(markedSlots(), QList<int>{});
        QCOMPARE(countLine(), QStringLiteral("לא נמצאו התנגשויות בקודים"));
        QVERIFY(!box(0)->font().italic());
        // An empty list of answers expects no dialog at all: save writes without asking.
        MessageAnswers none({});
        editor->CmdUpdate->click();
        QCOMPARE(none.messages(), QStringList{});
    }

    void typedClashIsMarkedWithItsTip_data()
    {
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QString>("tip");
        // Typing order is QMap key order, so slot 4 gets "*82" before slot 35 gets "*8"; each code
        // is marked because "*8" begins "*82".
        QTest::newRow("a code begins another") << Typing{{35, "*8"}, {4, "*82"}} << QStringList{}
                                               << QList<int>{4, 35} << QStringLiteral("הוא תחילת הקוד של");
        // "*41" in slot 4 equals slot 13's default code, so both slots are marked.
        QTest::newRow("one code, two features")
            << Typing{{4, "*41"}} << QStringList{} << QList<int>{4, 13} << QStringLiteral("לשתי תכונות");
        // Seven extensions begin with "1": the tip names the first five and counts the remaining
        // two.
        QTest::newRow("extension numbers")
            << Typing{{0, "1"}} << QStringList{"100", "101", "102", "103", "104", "105", "199"}
            << QList<int>{0} << QStringLiteral("100, 101, 102, 103, 104 ועוד 2");
        QTest::newRow("no keypad has it")
            << Typing{{5, "*a"}} << QStringList{} << QList<int>{5} << QStringLiteral("אין במקלדת הטלפון");
        QTest::newRow("empty") << Typing{{2, ""}} << QStringList{} << QList<int>{2}
                               << QStringLiteral("בלי קוד");
    }
    void typedClashIsMarkedWithItsTip()
    {
        QFETCH(Typing, typing);
        QFETCH(QStringList, extensions);
        QFETCH(QList<int>, expected);
        QFETCH(QString, tip);
        // Extensions have to be in the store before openEditor reads them.
        addExtensions(extensions);
        openEditor();
        for (auto it = typing.begin(); it != typing.end(); ++it)
            type(it.key(), it.value());
        QCOMPARE(markedSlots(), expected);
        for (int slot : expected) {
            const QString shown = withoutMarks(box(slot)->toolTip());
            QVERIFY2(shown.contains(tip), qPrintable(shown));
        }
        // The summary label shows a fixed phrase for exactly one mark, and otherwise the number of
        // marks.
        const qsizetype count = editor->marks().size();
        QVERIFY(countLine().contains(count == 1 ? QStringLiteral("סימון אחד") : QString::number(count)));
        // Typing the factory codes back takes the marks away.
        for (auto it = typing.begin(); it != typing.end(); ++it)
            type(it.key(), defaultFeatureCodes()[it.key()]);
        QCOMPARE(markedSlots(), QList<int>{});
    }

    // A code that begins a dozen others says so in a few lines, no wider
    // than most of the window, leaving the window's buttons in view.
    void longClashTipStaysShort()
    {
        openEditor();
        // "*7" begins many default codes, so the tip shortens that list and also says the code
        // differs from its default.
        type(1, QStringLiteral("*7"));
        const QString tip = withoutMarks(box(1)->toolTip());
        const QStringList lines = tip.split(u'\n');
        QVERIFY2(lines.size() <= 6, qPrintable(tip));
        QVERIFY2(lines.first().contains(QStringLiteral(" ועוד ")), qPrintable(tip));
        QVERIFY(tip.contains(QStringLiteral("(*7)")));
        QVERIFY(tip.contains(QStringLiteral("שונה מברירת המחדל")));
        // The tip's font sets the limits: every line must be narrower than three quarters of the
        // window, and all lines together less than half its height.
        const QFontMetrics metrics(QToolTip::font());
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) < editor->width() * 3 / 4,
                     qPrintable(QStringLiteral("%1 of %2: %3")
                                    .arg(metrics.horizontalAdvance(line))
                                    .arg(editor->width())
                                    .arg(line)));
        QVERIFY(metrics.lineSpacing() * lines.size() < editor->height() / 2);
    }

    void saveWithMarksAsksOnceAndCancelWritesNothing()
    {
        openEditor();
        session().FeatureCodes = defaultFeatureCodes();
        // Two marks: "*41" clashes with slot 13, and slot 2 is left empty.
        type(4, QStringLiteral("*41"));
        type(2, QString());
        {
            MessageAnswers cancel({MessageButton::Cancel});
            // One question is asked, naming slot 13's and slot 2's features; cancelling leaves the
            // table, the session and the typed boxes as they were.
            editor->CmdUpdate->click();
            const QStringList asked = cancel.messages();
            QCOMPARE(asked.size(), 1);
            QVERIFY(asked[0].contains(u"נמצאו 2 סימונים"));
            QVERIFY(asked[0].contains(featureCodeSlots()[13].name.toString()));
            QVERIFY(asked[0].contains(featureCodeSlots()[2].name.toString()));
        }
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
        QCOMPARE(session().FeatureCodes, defaultFeatureCodes());
        QCOMPARE(box(4)->text(), QStringLiteral("*41"));

        // Confirming writes, and no second question is asked.
        MessageAnswers confirm({MessageButton::OK});
        editor->CmdUpdate->click();
        QCOMPARE(confirm.messages().size(), 1);
        QCOMPARE(folder().column0(QStringLiteral("codes")).at(4), QStringLiteral("*41"));
        QCOMPARE(session().FeatureCodes[2], QString());
    }

    // The long list of a table full of marks is shown whole in a grown dialog.
    void longMarkListFitsTheMessage()
    {
        openEditor();
        // Emptying twelve slots gives more marks than the message lists one by one; it counts the
        // rest instead.
        for (int slot : {0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12, 13})
            type(slot, QString());
        bool wholeTextShown = false;
        // Runs while the dialog is open: the message label is fully shown when the height it needs
        // for its width fits its height and it lies inside the dialog. Cancel is then pressed, so
        // nothing is written.
        DialogAnswer reply([&wholeTextShown](QWidget *dialog) {
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblMSG"));
            wholeTextShown = label->heightForWidth(label->width()) <= label->height()
                             && dialog->rect().contains(label->geometry());
            press(QStringLiteral("cmdCancel"))(dialog);
        });
        editor->CmdUpdate->click();
        QVERIFY(reply.seen());
        QVERIFY(wholeTextShown);
        QVERIFY(reply.message().contains(u"ועוד 2 סימונים"));
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
    }

    void changedCodeIsShownInAnotherFace()
    {
        openEditor();
        // Slot 1's default is "9", so "7" is a change: the box turns italic with a different text
        // colour, and its tip shows the default in brackets.
        type(1, QStringLiteral("7"));
        QVERIFY(box(1)->font().italic());
        QVERIFY(!box(0)->font().italic());
        QVERIFY(withoutMarks(box(1)->toolTip()).contains(u"שונה מברירת המחדל (9)"));
        QVERIFY(box(1)->palette().color(QPalette::Text) != box(0)->palette().color(QPalette::Text));
        // Typing the default back clears the italic face.
        type(1, QStringLiteral("9"));
        QVERIFY(!box(1)->font().italic());
    }

    void resetOneFromItsMenu()
    {
        openEditor();
        type(1, QStringLiteral("77"));
        // The context menu event is sent directly to the box. The menu it opens is a child of the
        // box, so the test waits until it appears and is visible.
        QContextMenuEvent event(QContextMenuEvent::Mouse, box(1)->rect().center(),
                                box(1)->mapToGlobal(box(1)->rect().center()));
        QApplication::sendEvent(box(1), &event);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = box(1)->findChild<QMenu *>()) && menu->isVisible());
        auto *reset = menu->findChild<QAction *>(QStringLiteral("actDefault"));
        QVERIFY(reset && reset->isEnabled());
        // The reset action names the slot's default, here "(9)".
        QVERIFY(withoutMarks(reset->text()).contains(u"(9)"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(reset).center());
        // Only slot 1 is reset: slot 2 keeps "8", and nothing reaches the table until a save.
        QCOMPARE(box(1)->text(), QStringLiteral("9"));
        QCOMPARE(box(2)->text(), QStringLiteral("8"));
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
    }

    void resetAllAfterConfirmation()
    {
        // Rowids 2, 11 and 30 set slots 1, 10 and 29 to "*99".
        folder().sql(QStringLiteral("UPDATE codes SET code = '*99' WHERE rowid IN (2, 11, 30)"));
        openEditor();
        QCOMPARE(box(1)->text(), QStringLiteral("*99"));
        {
            MessageAnswers cancel({MessageButton::Cancel});
            // Resetting all asks first; cancelling keeps "*99" in the boxes.
            editor->cmdDefaults->click();
            QCOMPARE(cancel.messages().size(), 1);
        }
        QCOMPARE(box(10)->text(), QStringLiteral("*99"));
        MessageAnswers confirm({MessageButton::OK});
        editor->cmdDefaults->click();
        // After confirming, every box holds its default and no slot is marked.
        QCOMPARE(toList(editor->typedCodes()), toList(defaultFeatureCodes()));
        QCOMPARE(markedSlots(), QList<int>{});
        // Nothing is written until the save.
        QCOMPARE(folder().column0(QStringLiteral("codes")).at(29), QStringLiteral("*99"));
        editor->CmdUpdate->click();
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
    }

    void exportWritesTheBoxes()
    {
        openEditor();
        type(1, QStringLiteral("71"));
        const QString path = folder().path() + QStringLiteral("/desk.json");
        // choosePath answers the file dialog with this path.
        DialogAnswer chosen(choosePath(path));
        editor->cmdExport->click();
        QVERIFY(chosen.seen());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FeatureCodeList read;
        QString reason;
        // Reading the exported file back with CodeFile::read must give exactly the codes now in
        // the boxes, including the typed "71".
        QVERIFY(CodeFile::read(file.readAll(), &read, &reason));
        QCOMPARE(read, editor->typedCodes());
    }

    void importListsChangesThenFillsTheBoxes_data()
    {
        QTest::addColumn<MessageButton>("answer");
        QTest::newRow("cancel") << MessageButton::Cancel;
        QTest::newRow("fill") << MessageButton::OK;
    }
    void importListsChangesThenFillsTheBoxes()
    {
        QFETCH(MessageButton, answer);
        FeatureCodeList incoming = defaultFeatureCodes();
        incoming[1] = QStringLiteral("71");
        incoming[4] = QStringLiteral("*41");
        const QString path = folder().path() + QStringLiteral("/other desk.json");
        QFile file(path);
        // The incoming file changes slot 1 to "71" and slot 4 to "*41", which clashes with slot
        // 13.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(CodeFile::write(incoming)) > 0);
        file.close();
        openEditor();

        MessageAnswers asked({answer});
        DialogAnswer chosen(choosePath(path));
        editor->cmdImport->click();
        QVERIFY(chosen.seen());
        const QString question = withoutMarks(asked.messages().value(0));
        // The question lists each change as name, old code, arrow, new code, and counts the single
        // mark the import would bring.
        QVERIFY2(question.contains(featureCodeSlots()[1].name.toString() + QStringLiteral(": 9 ← 71")),
                 qPrintable(question));
        QVERIFY(question.contains(u"סימון אחד"));
        const bool filled = answer == MessageButton::OK;
        // Only the OK answer fills the boxes; after a cancel, slot 1 still shows "9" and slot 4 is
        // unmarked.
        QCOMPARE(box(1)->text(), filled ? QStringLiteral("71") : QStringLiteral("9"));
        QCOMPARE(marked(4), filled);
        // Nothing is written before the save.
        QCOMPARE(folder().column0(QStringLiteral("codes")), toList(defaultFeatureCodes()));
    }

    void damagedImportChangesNothing()
    {
        const QString path = folder().path() + QStringLiteral("/damaged.json");
        QFile file(path);
        // Keeping only the first 200 bytes of a valid code file gives input that CodeFile reading
        // rejects.
        QVERIFY(file.open(QIODevice::WriteOnly)
                && file.write(CodeFile::write(defaultFeatureCodes()).left(200)) > 0);
        file.close();
        openEditor();
        MessageAnswer said;
        DialogAnswer chosen(choosePath(path));
        editor->cmdImport->click();
        // The import reports the file as damaged and leaves the boxes at their defaults.
        QVERIFY(said.message().contains(u"פגום"));
        QCOMPARE(toList(editor->typedCodes()), toList(defaultFeatureCodes()));
    }
};

// Creates the application and runs every private slot, repeating each data-driven test once per
// row of its _data function.
QTEST_MAIN(tst_CodeEditor)
#include "tst_codeeditor.moc"
