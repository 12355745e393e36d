// The keyboard alone: Tab and Shift+Tab go round every window from the
// right, through the top bar and back, a grid one stop; a window opens with
// the focus on the same control each time; Enter edits the chosen row and
// Delete asks about the entry by name.

#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/codes/CodeEditor.h"
#include "windows/exchange/ImportPreview.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// A null widget gives "(none)", so failure messages can always print a name.
QString nameOf(const QWidget *widget)
{
    return widget ? widget->objectName() : QStringLiteral("(none)");
}

// The controls the key reaches from the focus, until it comes back or after limit presses.
QList<QWidget *> walkFocus(Qt::Key key, int limit)
{
    // Each press goes to whatever has focus now. The walk stops when focus is lost or returns to
    // where it started. The start itself is never added to the list, and limit ends a walk that
    // never comes back.
    QWidget *start = QApplication::focusWidget();
    QList<QWidget *> reached;
    for (int i = 0; i < limit; ++i) {
        // Shift+Tab as a keyboard sends it.
        if (key == Qt::Key_Backtab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), key);
        // A null focus or the start ends the walk, so callers check the final focus to tell a full
        // round from a lost or unending one.
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        reached << now;
    }
    return reached;
}

} // namespace

class tst_Focus : public GuiTestBase {
    Q_OBJECT

private:
    GuideWindow *startWithGuide()
    {
        startMainWindow();
        // The wait's result is ignored. guide() may then be null or hidden, and callers that need
        // it check the pointer.
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [this] { return mainWindow()->guide() && mainWindow()->guide()->isVisible(); }, 5000);
        return mainWindow()->guide();
    }

    bool inTopBar(const QWidget *widget) const
    {
        // Any widget inside Picture1, at any depth, counts as part of the top bar.
        return widget && mainWindow()->Picture1->isAncestorOf(widget);
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        // Two register entries and one phone book entry. rowKeys relies on these counts (2 and 1)
        // and on which name ends each list.
        folder().sql(QStringLiteral("INSERT INTO stations VALUES ('301', 'רונית כהן', 'מכירות');"
                                    "INSERT INTO stations VALUES ('302', 'דנה לוי', 'כספים');"
                                    "INSERT INTO my_phone VALUES ('רונית כהן', '1', '2', 'c', 'd', 'e');"));
    }
    void cleanup() { GuiTestBase::cleanup(); }

    // The top bar from the right: exit, the guide, the codes, the register,
    // the phone book, the search; each stop left of the one before.
    void topBarFromTheRight()
    {
        startWithGuide();
        // The walk starts from the exit button. Positions are compared in global coordinates, so
        // each Tab must land strictly left of the previous stop's right edge.
        mainWindow()->cmdExit->setFocus(Qt::TabFocusReason);
        QStringList names{nameOf(QApplication::focusWidget())};
        int right = mainWindow()->cmdExit->mapToGlobal(QPoint(mainWindow()->cmdExit->width(), 0)).x();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            names << nameOf(now);
            const int nowRight = now->mapToGlobal(QPoint(now->width(), 0)).x();
            QVERIFY2(nowRight < right, qPrintable(names.join(' ')));
            right = nowRight;
        }
        // Five Tab presses give six names, the start included.
        QCOMPARE(names, (QStringList{"cmdExit", "cmdTDA", "cmdCodes", "cmdList", "cmdPhoneB", "txtFind"}));
    }

    // The guide from the right: the family buttons down, the topics, the page.
    void guideFromTheRight()
    {
        GuideWindow *guide = startWithGuide();
        QVERIFY(guide);
        // The walk starts on the first family button; five Tabs must reach the page through the
        // listed controls.
        control<QWidget>(guide, "cmdNT")->setFocus(Qt::TabFocusReason);
        QStringList names{"cmdNT"};
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << nameOf(QApplication::focusWidget());
        }
        QCOMPARE(names, (QStringList{"cmdNT", "cmdDT", "cmdT7600", "cmdSimple", "TVW1", "picText"}));
        // Along the row, each stop left of the one before.
        int right = INT_MAX;
        for (const char *name : {"cmdSimple", "TVW1", "picText"}) {
            auto *widget = control<QWidget>(guide, name);
            const int edge = widget->mapToGlobal(QPoint(widget->width(), 0)).x();
            QVERIFY2(edge < right, name);
            right = edge;
        }
    }

    // From each focus point the key goes round: through the top bar and back
    // to the start, never twice through a control, only through controls
    // that are seen, a grid or a tree one stop.
    void focusGoesRound_data()
    {
        // window is the main-window button that opens the window, or "key table", which is opened
        // from the guide tree instead. Every case is added once for Tab and once for Shift+Tab,
        // giving ten rows.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        for (const auto &[key, name] :
             {std::pair{int(Qt::Key_Tab), "Tab"}, std::pair{int(Qt::Key_Backtab), "Shift+Tab"}}) {
            QTest::addRow("guide tree, %s", name) << "cmdTDA"
                                                  << "TVW1" << key;
            QTest::addRow("guide key table, %s", name) << "key table"
                                                       << "GridButtons" << key;
            QTest::addRow("register grid, %s", name) << "cmdList"
                                                     << "GridData" << key;
            QTest::addRow("phone book list, %s", name) << "cmdPhoneB"
                                                       << "List1" << key;
            QTest::addRow("code editor, %s", name) << "cmdCodes"
                                                   << "Text1_0" << key;
        }
    }
    void focusGoesRound()
    {
        QFETCH(QString, window);
        QFETCH(QString, start);
        QFETCH(int, key);
        GuideWindow *guide = startWithGuide();
        QVERIFY(guide);
        if (window == QLatin1String("key table"))
            clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("תאור הכפתורים"));
        else
            clickButton(mainWindow(), window);
        auto *first = mainWindow()->findChild<QWidget *>(start);
        QVERIFY(first);
        QTRY_VERIFY(first->isVisible());
        // TabFocusReason gives focus the way the keyboard would, and the check below makes sure it
        // really landed.
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), first);

        // Up to 150 presses; a round that has not come back by then fails the next check.
        const QList<QWidget *> reached = walkFocus(Qt::Key(key), 150);
        QStringList names;
        for (QWidget *widget : reached)
            names << nameOf(widget);
        // Back on the start means the walk ended by going round, not by losing focus or reaching
        // the limit.
        QCOMPARE(QApplication::focusWidget(), first);
        QVERIFY2(std::any_of(reached.begin(), reached.end(), [this](QWidget *w) { return inTopBar(w); }),
                 qPrintable(names.join(' ')));
        // Equal sizes of set and list mean no control was reached twice; a grid taking several
        // stops would show up here or fail the round.
        QCOMPARE(QSet<QWidget *>(reached.begin(), reached.end()).size(), reached.size());
        for (QWidget *widget : reached)
            QVERIFY2(widget->isVisible(), qPrintable(nameOf(widget)));
    }

    // The import's mapping grid is one stop; Enter on a row opens its field's choice.
    void mappingGridIsOneStop()
    {
        openStore();
        // The preview is built directly from an in-memory CSV of three columns, without the file
        // dialog.
        ImportPreview preview(*session().store, Exchange::ImportTarget::Extensions,
                              QByteArray("מספר,שם,מחלקה\n302,דנה לוי,כספים\n"), QStringLiteral("list.csv"));
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        // The window must be active, or key clicks would not move the application's focus.
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTableWidget *grid = preview.tblColumns;
        grid->setFocus(Qt::TabFocusReason);
        const QList<QWidget *> reached = walkFocus(Qt::Key_Tab, 60);
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY(!reached.isEmpty());
        QCOMPARE(QSet<QWidget *>(reached.begin(), reached.end()).size(), reached.size());
        // No stop may be a child of the mapping grid, such as a field's combo box, so the whole
        // grid is one stop.
        for (QWidget *widget : reached)
            QVERIFY2(!grid->isAncestorOf(widget), qPrintable(nameOf(widget)));

        // The arrows move inside; Enter opens the row's choice.
        grid->setCurrentCell(0, 0);
        // With three file columns the grid has rows 0 to 2, and Down from row 0 must move to row
        // 1.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentRow(), 1);
        QTest::keyClick(grid, Qt::Key_Return);
        // Return opens the combo box in column 2 of the current row; the popup is hidden before
        // the dialog is rejected.
        auto *choice = qobject_cast<QComboBox *>(grid->cellWidget(1, 2));
        QVERIFY(choice);
        QTRY_VERIFY(choice->view()->isVisible());
        choice->hidePopup();
        preview.reject();
    }

    // The same control each time a window opens.
    void focusOnOpening_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("focus");
        QTest::newRow("register") << "cmdList"
                                  << "GridData";
        QTest::newRow("phone book") << "cmdPhoneB"
                                    << "List1";
        QTest::newRow("code editor") << "cmdCodes"
                                     << "Text1_0";
        QTest::newRow("guide") << "cmdTDA"
                               << "TVW1";
    }
    void focusOnOpening()
    {
        QFETCH(QString, button);
        QFETCH(QString, focus);
        startWithGuide();
        for (int round = 0; round < 2; ++round) {
            // Each round first opens a different window (the register when the phone book is
            // tested), so the tested window opens anew. Focus must land on the same control both
            // times.
            clickButton(mainWindow(), button == QLatin1String("cmdPhoneB") ? "cmdList" : "cmdPhoneB");
            clickButton(mainWindow(), button);
            QTRY_COMPARE(nameOf(QApplication::focusWidget()), focus);
        }
    }

    // Escape closes the window from any of its controls; the guide comes back
    // behind and the keyboard is on the button that opened the window.
    void escapeCloses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::newRow("register grid") << "cmdList"
                                       << "GridData";
        QTest::newRow("register search") << "cmdList"
                                         << "Text1";
        QTest::newRow("phone book list") << "cmdPhoneB"
                                         << "List1";
        QTest::newRow("phone book search") << "cmdPhoneB"
                                           << "txtSerch";
        QTest::newRow("code editor box") << "cmdCodes"
                                         << "Text1_20";
        QTest::newRow("code editor button") << "cmdCodes"
                                            << "CmdUpdate";
    }
    void escapeCloses()
    {
        QFETCH(QString, button);
        QFETCH(QString, control);
        startWithGuide();
        clickButton(mainWindow(), button);
        QVERIFY(mainWindow()->openGroupWindow());
        auto *target = mainWindow()->openGroupWindow()->findChild<QWidget *>(control);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Escape);
        // Escape must close without asking, so no message may have been shown.
        QVERIFY(MessageDialog::takeShownMessages().isEmpty());
        QTRY_VERIFY(!mainWindow()->openGroupWindow());
        QVERIFY(mainWindow()->guide()->isVisible());
        // Focus returns to the button that opened the window, and Space on it must open the window
        // again.
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), button);
        // And it opens again as before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(mainWindow()->openGroupWindow());
    }

    // Typed codes not saved go only after a question; Cancel keeps them.
    void escapeAsksForTypedCodes()
    {
        startWithGuide();
        clickButton(mainWindow(), "cmdCodes");
        CodeEditor *editor = mainWindow()->codeEditor();
        QVERIFY(editor);
        // Box 5 is overwritten with "*7", which leaves typed codes not saved.
        QLineEdit *box = editor->Text1[5];
        box->setFocus(Qt::TabFocusReason);
        box->selectAll();
        QTest::keyClicks(box, "*7");
        // With Cancel queued, Escape asks once and then keeps the editor and the typed text.
        MessageDialog::setNextAnswers({MessageButton::Cancel});
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(MessageDialog::takeShownMessages().size(), 1);
        QCOMPARE(mainWindow()->codeEditor(), editor);
        QCOMPARE(box->text(), QStringLiteral("*7"));
        // With OK queued, Escape asks once more, the editor closes, and focus goes back to the
        // codes button.
        MessageDialog::setNextAnswers({MessageButton::OK});
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(MessageDialog::takeShownMessages().size(), 1);
        QTRY_VERIFY(!mainWindow()->codeEditor());
        QTRY_COMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("cmdCodes"));
    }

    // Enter on a row edits it, Delete asks about it by name.
    void rowKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("editDialog");
        QTest::addColumn<QString>("name");
        QTest::newRow("register") << "cmdList"
                                  << "GridData"
                                  << "frm11EditData"
                                  << "דנה לוי";
        QTest::newRow("phone book") << "cmdPhoneB"
                                    << "List1"
                                    << "frm14AddP"
                                    << "רונית כהן";
    }
    void rowKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, view);
        QFETCH(QString, editDialog);
        QFETCH(QString, name);
        startWithGuide();
        clickButton(mainWindow(), button);
        auto *list = mainWindow()->findChild<QAbstractItemView *>(view);
        QVERIFY(list);
        list->setFocus(Qt::TabFocusReason);
        // The last row, chosen from the keyboard.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Down);
        {
            QString shownName;
            DialogAnswer answer(
                [&](QWidget *dialog) {
                    // The name box is Text1_0 in the phone book's dialog and txtName in the
                    // register's. The dialog is rejected, so nothing is changed.
                    if (auto *box = dialog->findChild<QLineEdit *>(
                            view == QLatin1String("List1") ? "Text1_0" : "txtName"))
                        shownName = box->text();
                    static_cast<QDialog *>(dialog)->reject();
                },
                editDialog);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_VERIFY(answer.seen());
            QCOMPARE(shownName, name);
        }
        // Delete asks exactly one question, which must contain the row's name. Cancel leaves the
        // list at 1 phone book row or 2 register rows, as init stored.
        MessageDialog::setNextAnswers({MessageButton::Cancel});
        QTest::keyClick(list, Qt::Key_Delete);
        const QStringList asked = MessageDialog::takeShownMessages();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(name), qPrintable(asked.first()));
        // Cancelled: still there.
        QCOMPARE(list->model()->rowCount(), view == QLatin1String("List1") ? 1 : 2);
    }

    // With a modifier, Delete and Enter belong to someone else: the row is
    // neither asked about nor opened.
    void rowKeysWithAModifierLeftAlone_data() { rowKeys_data(); }
    void rowKeysWithAModifierLeftAlone()
    {
        QFETCH(QString, button);
        QFETCH(QString, view);
        QFETCH(QString, editDialog);
        startWithGuide();
        clickButton(mainWindow(), button);
        auto *list = mainWindow()->findChild<QAbstractItemView *>(view);
        QVERIFY(list);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        const int rows = list->model()->rowCount();
        // Two Cancels are queued, so any question asked by mistake is answered instead of
        // blocking. None may be shown, and the queue is then cleared.
        MessageDialog::setNextAnswers({MessageButton::Cancel, MessageButton::Cancel});
        QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(MessageDialog::takeShownMessages(), QStringList());
        MessageDialog::setNextAnswers({});
        // Ctrl+Return must not open the edit dialog. The answer would reject it if it appeared,
        // and seen() must stay false with the row count unchanged.
        DialogAnswer answer([](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); }, editDialog);
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!answer.seen());
        QCOMPARE(list->model()->rowCount(), rows);
    }
};

QTEST_MAIN(tst_Focus)
#include "tst_focus.moc"
