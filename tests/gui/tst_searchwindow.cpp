#include "domain/DialText.h"
#include "domain/guide/FamilyTrees.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/Typing.h"
#include "widgets/FoundList.h"
#include "widgets/Grid.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// The search field of the main window, driven by keyboard and mouse.
class tst_SearchWindow : public GuiTestBase {
    Q_OBJECT

    MainWindow *window = nullptr;
    EntryId extension = NoEntry;
    EntryId line = NoEntry;
    EntryId person = NoEntry;

    QLineEdit *field() const { return window->findChild<QLineEdit *>(QStringLiteral("txtFind")); }
    FoundList *list() const { return window->findChild<FoundList *>(QStringLiteral("lstFound")); }

    // The shown items' titles, in order.
    QStringList items() const
    {
        QStringList titles;
        for (const FoundList::Row &row : list()->rows()) {
            if (row.kind == FoundList::Row::Item)
                titles << row.title;
        }
        return titles;
    }
    QString current() const
    {
        const int row = list()->currentRowIndex();
        return row < 0 ? QString() : list()->rows().at(row).title;
    }

    // Clears the field and types text into it, as the keys do; with settled,
    // waits until the entries read on their thread are in the list.
    void search(const QString &text, bool settled = true)
    {
        // A dialog that closed may leave no window active.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field()->hasFocus());
        field()->clear();
        typeText(field(), text);
        if (settled)
            QTRY_VERIFY(!window->searchBar()->entries().reading());
    }
    // Moves down the list to the item with this title, by the arrow key.
    void arrowTo(const QString &title)
    {
        for (int i = 0; i < 200 && current() != title; ++i)
            QTest::keyClick(field(), Qt::Key_Down);
        QCOMPARE(current(), title);
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        {
            const std::unique_ptr<DataFile> store = folder().openStore();
            QList<RegisterEntry> filler;
            // Enough rows that the chosen one must be scrolled to.
            for (int i = 0; i < 60; ++i)
                store->registers().add(
                    RegisterKind::Extensions,
                    {NoEntry, QString::number(200 + i), QStringLiteral("עובד %1").arg(i), {}});
            store->registers().add(RegisterKind::Extensions,
                                   {NoEntry, "299", QStringLiteral("משה כהן"), QStringLiteral("הנהלה")},
                                   &extension);
            store->registers().add(RegisterKind::Lines,
                                   {NoEntry, "031234567", QStringLiteral("קו ראשי"), QStringLiteral("כללי")},
                                   &line);
            PhoneBookEntry entry;
            entry.fields = {QStringLiteral("דוד לוי"), QStringLiteral("03-7654321"), {}, {}, {}, {}};
            store->phoneBook().add(entry, &person);
        }
        window = startMainWindow();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The guide comes up by itself.
        QTRY_VERIFY(window->guide() && window->guide()->isVisible());
    }

    // Type, move with the arrows, Enter: the guide shows the topic with its
    // node selected and the words marked until the next topic.
    void enterShowsTheTopic()
    {
        GuideWindow *guide = window->guide();
        const QString topic = QStringLiteral("חניה על קו או שלוחה");
        search(QStringLiteral("חניה"));
        QVERIFY(list()->isVisible());
        QCOMPARE(current(), topic);
        // Down, then back up: the first item again; up at the top stays there.
        QTest::keyClick(field(), Qt::Key_Down);
        QVERIFY(current() != topic);
        QTest::keyClick(field(), Qt::Key_Up);
        QTest::keyClick(field(), Qt::Key_Up);
        QCOMPARE(current(), topic);
        QTest::keyClick(field(), Qt::Key_Return);

        QVERIFY(!list()->isVisible());
        QCOMPARE(guide->frontPanel(), control<PageSurface>(guide, "picText"));
        QTreeWidgetItem *node = control<QTreeWidget>(guide, "TVW1")->currentItem();
        QVERIFY(node);
        QCOMPARE(node->text(0), topic);
        QVERIFY(node->parent()->isExpanded());
        QVERIFY(control<QLabel>(guide, "lblKot")->text().contains(QStringLiteral("חניה")));
        const QList<PageSurface::PrintedLine> &lines = control<PageSurface>(guide, "picText")->printedLines();
        const QList<QList<PageSurface::Stretch>> &marks = control<PageSurface>(guide, "picText")->marks();
        QStringList marked;
        for (qsizetype i = 0; i < marks.size(); ++i) {
            for (const auto &[start, length] : marks[i])
                marked << lines[i].text.mid(start, length);
        }
        QVERIFY(!marked.isEmpty());
        for (const QString &word : marked)
            QCOMPARE(word, QStringLiteral("חניה"));

        // The next topic is shown without marks.
        clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("החזק שיחה"));
        QVERIFY(!control<PageSurface>(guide, "picText")->printedLines().isEmpty());
        QVERIFY(control<PageSurface>(guide, "picText")->marks().isEmpty());
    }

    // A topic of another family shows that family's guide.
    void otherFamily()
    {
        GuideWindow *guide = window->guide();
        search(QStringLiteral("חנית שיחה"));
        arrowTo(QStringLiteral("SIMPLE - חנית שיחה"));
        QTest::keyClick(field(), Qt::Key_Enter);
        QCOMPARE(&guide->shownFamily(), Search::familyByName(u"SIMPLE"));
        QCOMPARE(window->session().CurrentFamily, PhoneFamily::Simple);
        QCOMPARE(control<QTreeWidget>(guide, "TVW1")->currentItem()->text(0), QStringLiteral("חנית שיחה"));
        // Now the simple telephone is the family on show, and its topics come first.
        search(QStringLiteral("חנית שיחה"));
        QCOMPARE(current(), QStringLiteral("חנית שיחה"));
        QVERIFY(list()->rows().front().title.contains(QStringLiteral("טלפון פשוט")));
    }

    // Enter on an entry opens its window with the entry chosen.
    void enterShowsTheEntry_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind"); // 0, 1: register list; 2: phone book
        QTest::newRow("extension by name") << QStringLiteral("משה") << QStringLiteral("משה כהן") << 0;
        QTest::newRow("extension by number") << QStringLiteral("299") << QStringLiteral("משה כהן") << 0;
        QTest::newRow("outside line by number") << QStringLiteral("03-123") << QStringLiteral("קו ראשי") << 1;
        QTest::newRow("phone book by number")
            << QStringLiteral("+972 3 765") << QStringLiteral("דוד לוי") << 2;
    }
    void enterShowsTheEntry()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(int, kind);
        search(query);
        arrowTo(title);
        QTest::keyClick(field(), Qt::Key_Return);
        if (kind == 2) {
            PhoneBookWindow *book = window->phoneBook();
            QVERIFY(book);
            QCOMPARE(book->List1->currentIndex().data().toString(), title);
            QVERIFY(book->List1->selectionModel()->isSelected(book->List1->currentIndex()));
            QCOMPARE(book->lblLeft[0]->text(), QStringLiteral("03-7654321"));
            return;
        }
        RegisterWindow *registers = window->registerWindow();
        QVERIFY(registers);
        QCOMPARE(int(window->session().RegisterList), kind);
        Grid *grid = registers->GridData;
        QCOMPARE(grid->textMatrix(grid->row(), RegisterWindow::NameColumn), title);
        QCOMPARE(registers->entries()->id(grid->row() - 1), EntryId(kind == 0 ? extension : line));
        // In view.
        const QRect row = grid->visualRect(grid->model()->index(grid->row() - 1, 0));
        QVERIFY(grid->viewport()->rect().contains(row));
    }

    // More found than the list shows: it opens at its first group's heading.
    // Choosing a result, or opening another window, empties the field; codes
    // are drawn in the order they are dialled, as on the page.
    void dropDownOpensAtTopAndEmptiesWhenDone()
    {
        // Made ready for its first showing when the field first takes the
        // focus, the list is still hidden and empty, and the only one.
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field()->hasFocus());
        QVERIFY(list()->isHidden());
        QCOMPARE(list()->count(), 0);
        QCOMPARE(window->findChildren<FoundList *>().size(), 1);
        search(QStringLiteral("עובד"));
        QVERIFY(list()->verticalScrollBar()->maximum() > 0);
        QCOMPARE(list()->verticalScrollBar()->value(), 0);
        QVERIFY(list()->viewport()->rect().contains(list()->visualItemRect(list()->item(0))));
        QCOMPARE(list()->rows().front().kind, FoundList::Row::Heading);
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(window->registerWindow());
        QVERIFY(field()->text().isEmpty());

        search(QStringLiteral("*7"));
        QVERIFY(list()->drawnForm());
        int codes = 0;
        for (const FoundList::Row &row : list()->rows()) {
            for (const QString &text : {row.title, row.detail}) {
                codes += text.contains(u'*');
                QCOMPARE(list()->drawnForm()(text), isolateCodes(text));
            }
        }
        QVERIFY(codes > 0);
        window->cmdPhoneB_Click();
        QVERIFY(window->phoneBook());
        QVERIFY(field()->text().isEmpty());
        QVERIFY(!list()->isVisible());
    }

    // A click on an item opens it; headings and notes take no click.
    void mouse()
    {
        search(QStringLiteral("דוד"));
        QListWidgetItem *heading = list()->item(0);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(heading).center());
        QVERIFY(list()->isVisible());
        QVERIFY(!window->phoneBook());
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->rows().at(row).title == QStringLiteral("דוד לוי")) {
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                                  list()->visualItemRect(list()->item(row)).center());
                break;
            }
        }
        QVERIFY(window->phoneBook());
        QCOMPARE(window->phoneBook()->List1->currentIndex().data().toString(), QStringLiteral("דוד לוי"));
    }

    // "/" reaches the field where no text field takes it; in a text field it
    // is a letter. Escape puts the list away, then empties the field. Nothing
    // found says so and offers nothing.
    void keys()
    {
        control<QTreeWidget>(window->guide(), "TVW1")->setFocus();
        QTest::keyClick(control<QTreeWidget>(window->guide(), "TVW1"), Qt::Key_Slash);
        QTRY_VERIFY(field()->hasFocus());

        window->cmdList_Click();
        RegisterWindow *registers = window->registerWindow();
        registers->Text1->setFocus();
        QTest::keyClick(registers->Text1, Qt::Key_Slash);
        QCOMPARE(registers->Text1->text(), QStringLiteral("/"));
        QVERIFY(!field()->hasFocus());

        search(QStringLiteral("xyzzy"));
        QVERIFY(list()->isVisible());
        QCOMPARE(list()->count(), 1);
        QCOMPARE(list()->rows().front().title, QStringLiteral("לא נמצאו תוצאות"));
        QCOMPARE(list()->currentRowIndex(), -1);
        QTest::keyClick(field(), Qt::Key_Return);
        QVERIFY(window->registerWindow()); // nothing opened, nothing closed

        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(!list()->isVisible());
        QCOMPARE(field()->text(), QStringLiteral("xyzzy"));
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(field()->text().isEmpty());
    }

    // The field's clear button shows while there is text; a click on it
    // empties the field and takes the list away.
    void clearButton()
    {
        auto *clear = field()->findChild<QAction *>(QStringLiteral("actClearFind"));
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        search(QStringLiteral("שיחה"));
        QVERIFY(list()->isVisible());
        QVERIFY(clear->isVisible());
        QToolButton *button = nullptr;
        for (QToolButton *child : field()->findChildren<QToolButton *>()) {
            if (child->defaultAction() == clear)
                button = child;
        }
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), QStringLiteral("ניקוי החיפוש"));
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(field()->text().isEmpty());
        QVERIFY(!list()->isVisible());
        QVERIFY(!clear->isVisible());
    }

    // What the windows add, delete and save is what the next keystroke finds.
    void followsChanges()
    {
        search(QStringLiteral("יעל"));
        QVERIFY(!items().contains(QStringLiteral("יעל ברק")));

        window->cmdList_Click();
        RegisterWindow *registers = window->registerWindow();
        {
            DialogAnswer fill([](QWidget *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("txtInput"))->setText(QStringLiteral("777"));
                dialog->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(QStringLiteral("יעל ברק"));
                press(QStringLiteral("cmdOK"))(dialog);
            });
            registers->cmdAddData->click();
            QVERIFY(fill.seen());
        }
        search(QStringLiteral("יעל"));
        QCOMPARE(items(), QStringList{QStringLiteral("יעל ברק")});
        QTest::keyClick(field(), Qt::Key_Return);
        {
            MessageAnswers yes({MessageButton::OK});
            window->registerWindow()->cmdDelData->click();
        }
        search(QStringLiteral("יעל"));
        QVERIFY(items().isEmpty());

        window->cmdCodes_Click();
        CodeEditor *editor = window->codeEditor();
        editor->Text1[3]->setText(QStringLiteral("*999"));
        editor->Text1[8]->setText(QStringLiteral("*999"));
        editor->CmdUpdate->click();
        search(QStringLiteral("*999"));
        QVERIFY(items().contains(QStringLiteral("הודעת העדרות")));
        search(QStringLiteral("*751"));
        QVERIFY(!items().contains(QStringLiteral("הודעת העדרות")));
    }

    // Another program (another connection to the file) adds and removes:
    // the next search reads the entries again.
    void followsOtherPrograms()
    {
        search(QStringLiteral("כהן"));
        QCOMPARE(items(), QStringList{QStringLiteral("משה כהן")});
        const std::unique_ptr<DataFile> other = folder().openStore();
        EntryId added = NoEntry;
        QCOMPARE(other->registers().add(RegisterKind::Lines, {NoEntry, "088", QStringLiteral("רינה כהן"), {}},
                                        &added),
                 RegisterStore::AddResult::Added);
        search(QStringLiteral("כהן"));
        QCOMPARE(items(), (QStringList{QStringLiteral("משה כהן"), QStringLiteral("רינה כהן")}));
        const std::optional<RegisterEntry> moshe =
            other->registers().entry(RegisterKind::Extensions, extension);
        QVERIFY(moshe);
        QCOMPARE(other->registers().remove(RegisterKind::Extensions, *moshe), ChangeResult::Done);
        // At once, before the entries are read again: none of them, so not the deleted one.
        search(QStringLiteral("כהן"), false);
        QVERIFY(!items().contains(QStringLiteral("משה כהן")));
        QTRY_COMPARE(items(), QStringList{QStringLiteral("רינה כהן")});
    }

    // With a register long enough that its reading takes a while: a write
    // made while the thread reads is found once the reading is over, and the
    // window closes at once while the thread reads.
    void longRegisterRead_data()
    {
        QTest::addColumn<bool>("closeWhileReading");
        QTest::newRow("written while read") << false;
        QTest::newRow("closed while read") << true;
    }
    void longRegisterRead()
    {
        QFETCH(bool, closeWhileReading);
        closeMainWindow();
        folder().sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                           "INSERT INTO stations (data_number, data_name, data_group) "
                           "SELECT 10000 + i, 'עובד ' || i, 'מחלקה' FROM n;"));
        window = startMainWindow();
        SearchEntries &entries = window->searchBar()->entries();
        QTRY_VERIFY(entries.reading());
        if (closeWhileReading) {
            closeMainWindow();
            return;
        }
        EntryId added = NoEntry;
        QCOMPARE(window->session().store->registers().add(
                     RegisterKind::Extensions, {NoEntry, "9999", QStringLiteral("יעל ברק"), {}}, &added),
                 RegisterStore::AddResult::Added);
        QVERIFY(entries.reading());
        QTRY_VERIFY_WITH_TIMEOUT(!entries.reading(), 30000);
        search(QStringLiteral("יעל"));
        QCOMPARE(items(), QStringList{QStringLiteral("יעל ברק")});
    }
};

QTEST_MAIN(tst_SearchWindow)
#include "tst_searchwindow.moc"
