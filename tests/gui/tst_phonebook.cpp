/*
 * Drives PhoneBookWindow against a test folder's store. Rows are inserted into my_phone by SQL,
 * then the window is shown at a fixed twip size and driven through its list, search field and
 * buttons. The add and edit buttons open PhoneBookEntryDialog. throughDialog arms a DialogAnswer
 * that fills the dialog and presses OK while a MessageAnswer catches any message, then quits if
 * the dialog stayed open. Conflict tests open a second DataFile on the same folder, change entries
 * behind the window, and check both what it said and what the store holds.
 */
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/Typing.h"
#include "widgets/FittedItemDelegate.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/TypingLimit.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolTip>

class tst_PhoneBook : public GuiTestBase {
    Q_OBJECT

private:
    // Set by open() and null until a test calls it. Tests insert their rows before calling open().
    PhoneBookWindow *book = nullptr;

    // Entries as name and first phone; the other details follow from the phone.
    void addEntries(const QList<std::pair<QString, QString>> &entries)
    {
        // Each entry becomes one six-value row: the name, the phone, an empty value, "addr "
        // followed by the phone, and two empty values. The address therefore tells which stored
        // row is shown. All rows go in a single INSERT.
        QStringList values;
        for (const auto &[name, phone] : entries)
            values << QStringLiteral("('%1','%2','','addr %2','','')").arg(name, phone);
        folder().sql(QStringLiteral("INSERT INTO my_phone VALUES %1").arg(values.join(u',')));
    }

    void open()
    {
        openStore();
        book = make<PhoneBookWindow>(session());
        book->resize(tw(15105), tw(7875));
        book->show();
        QVERIFY(QTest::qWaitForWindowExposed(book));
    }

    QStringList names() const
    {
        QStringList list;
        // Reads column 0 of every model row, in the list's display order.
        for (int i = 0; i < book->List1->model()->rowCount(); ++i)
            list << book->List1->model()->index(i, 0).data().toString();
        return list;
    }

    void clickItem(int row)
    {
        const QRect rect = book->List1->visualRect(book->List1->model()->index(row, 0));
        // Clicks the centre of the row's visual rectangle, in viewport coordinates.
        QTest::mouseClick(book->List1->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QString selectedName() const
    {
        const QModelIndexList selected = book->List1->selectionModel()->selectedIndexes();
        // Returns an empty string when nothing is selected.
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }

    // Opens the entry dialog with button, lets fill act on it, and returns the
    // message shown on OK, if any.
    QString throughDialog(PictureButton *button, const std::function<void(PhoneBookEntryDialog *)> &fill)
    {
        QString said;
        // The DialogAnswer is given the entry dialog's object name, and its callback receives that
        // dialog.
        DialogAnswer answer(
            [&](QWidget *widget) {
                auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                fill(dialog);
                // Made before OK is clicked, so any message that OK raises is answered and its
                // text kept.
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                // If OK left the dialog open, as on a conflict or a failed save, Quit closes it so
                // the add or edit click can return.
                if (dialog->isVisible())
                    dialog->cmdQuit->click();
            },
            QStringLiteral("frm14AddP"));
        button->click();
        // This warns instead of using QVERIFY, because QVERIFY returns from the function and this
        // helper returns a QString.
        if (!answer.seen())
            qWarning("the entry dialog did not open");
        return said;
    }

private slots:

    void namesInOrderEachWithItsOwnDetails()
    {
        // The two entries with the same name differ by phones 1 and 5.
        addEntries({{"דנה", "1"}, {"bob", "2"}, {"אבי", "3"}, {"Avi", "4"}, {"דנה", "5"}, {"carol", "6"}});
        open();
        // Avi sorts before bob, so case does not split the Latin names. All Latin names come
        // before the Hebrew ones.
        QCOMPARE(names(), (QStringList{"Avi", "bob", "carol", "אבי", "דנה", "דנה"}));
        // Opening selects the first entry.
        QCOMPARE(selectedName(), QStringLiteral("Avi"));
        // lblLeft[0] shows the selected entry's phone.
        QCOMPARE(book->lblLeft[0]->text(), QStringLiteral("4"));
        // Both entries of the same name keep their own details.
        QStringList phones;
        // Rows 4 and 5 hold the equal names. Clicking each must show phones 1 and 5 in stored
        // order, each with its own address.
        for (int row : {4, 5}) {
            clickItem(row);
            phones << book->lblLeft[0]->text();
            QCOMPARE(book->lblLeft[2]->text(), QStringLiteral("addr ") + phones.last());
        }
        QCOMPARE(phones, (QStringList{"1", "5"}));
        QCOMPARE(book->LblPr[3]->text(), QStringLiteral("דואר אלקטרוני"));
    }

    // The list's order is the phone book's order by name, for letters of any
    // case, script and plane, equal names kept as stored.
    void listInTheOrderOfSortByName()
    {
        // The names exercise case mapping across scripts: sigma forms, sharp s against SS, dotted
        // capital I, titlecase digraphs, a ligature, letters beyond the basic plane, digits, and
        // names equal but for case.
        const QStringList stored{"ΣΟΦΙΑ", "σοφια", "Straße", "STRASSE", "𐐨𐐯",  "𐐀𐐇",   "Ωmega", "ωmega",
                                 "İlker", "ilker", "z",      "Z",       "דנה", "Dana", "DANA",  "123",
                                 "12",    "ǅemal", "ǆemal",  "ǄEMAL",   "σ",   "ς",    "Σ",     "ﬀ"};
        QList<std::pair<QString, QString>> entries;
        QList<PhoneBookEntry> expected;
        // Each name gets its index as its phone, so names that compare equal can still be told
        // apart.
        for (qsizetype i = 0; i < stored.size(); ++i) {
            entries.append({stored[i], QString::number(i)});
            PhoneBookEntry entry;
            entry.fields[PhoneBookEntry::Name] = stored[i];
            entry.fields[PhoneBookEntry::Phone1] = QString::number(i);
            expected.append(entry);
        }
        addEntries(entries);
        open();
        // The expected order comes from PhoneBookRules::sortByName itself, so the list must match
        // the rules' order exactly, including for ties.
        PhoneBookRules::sortByName(&expected);
        QStringList order;
        for (const PhoneBookEntry &entry : expected)
            order << entry.name();
        QCOMPARE(names(), order);
        // Equal names keep their stored order: their phones tell them apart.
        for (int row = 0; row < order.size(); ++row) {
            clickItem(row);
            QCOMPARE(book->lblLeft[0]->text(), expected[row].fields[PhoneBookEntry::Phone1]);
        }
    }

    // A long name shows whole in the list, in a smaller font when it must,
    // never cut at the list's edge and with no sideways scroll bar; one too
    // long even for the smallest font is elided in the middle, whole in its
    // tooltip.
    void longNamesShowWholeInTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        // The first two names are 30 characters and must show whole. The third is cut to LineLimit
        // and is expected to be elided.
        QTest::newRow("30 hebrew") << QStringLiteral("שמשון שטרנשוס-משמרת שמשששששששש") << true;
        QTest::newRow("30 latin") << QStringLiteral("Bartholomew Featherstonehaugh-") << true;
        QTest::newRow("at the limit") << QStringLiteral("Bartholomew Featherstonehaugh-Wolfeschlegelstein")
                                             .left(PhoneBookRules::LineLimit)
                                      << false;
    }
    void longNamesShowWholeInTheList()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        addEntries({{name, "1"}, {"אבי", "2"}});
        open();
        QListView *list = book->List1;
        const auto *delegate = qobject_cast<FittedItemDelegate *>(list->itemDelegate());
        QVERIFY(delegate);
        // The row is found by looking the name up in the list's order.
        const QModelIndex index = list->model()->index(int(names().indexOf(name)), 0);
        QVERIFY(index.isValid());
        const QString shown = delegate->shownText(index);
        QCOMPARE(shown == name, whole);
        // Shrinking the font must stop at 8 points.
        QVERIFY(delegate->shownFont(index).pointSizeF() >= 8);
        // The margin is the focus frame's horizontal margin plus one, on each side. The shown text
        // must fit within the viewport width less this margin.
        const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        QVERIFY(QFontMetricsF(delegate->shownFont(index)).horizontalAdvance(shown)
                <= list->viewport()->width() - margin);
        const QRect item = list->visualRect(index);
        QVERIFY2(item.left() >= 0 && item.right() < list->viewport()->width(),
                 qPrintable(QStringLiteral("%1..%2").arg(item.left()).arg(item.right())));
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        // Every row keeps the height of a line in the list's own font.
        QCOMPARE(item.height(), list->visualRect(list->model()->index(0, 0)).height());
        // A tooltip event is sent at the item's centre. A whole name must raise no tooltip, and an
        // elided one must show the full name, which QTRY_COMPARE polls for.
        QHelpEvent help(QEvent::ToolTip, item.center(), list->viewport()->mapToGlobal(item.center()));
        QApplication::sendEvent(list->viewport(), &help);
        if (whole) {
            QVERIFY(QToolTip::text().isEmpty());
        } else {
            QTRY_COMPARE(QToolTip::text(), name);
            // Hidden so the tooltip does not carry over into the next row's run.
            QToolTip::hideText();
        }
    }

    void searchSelectsTheFirstMatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        // Typing selects the first name with the typed prefix. "דנx" matches nothing, so the
        // selection stays on the match reached by "דנ". "b" finds bob rather than Bill, since
        // Latin matching is case-sensitive.
        QTest::newRow("hebrew letter") << "ד"
                                       << "דוד";
        QTest::newRow("longer prefix") << "דנ"
                                       << "דנה";
        QTest::newRow("no match keeps the selection") << "דנx"
                                                      << "דנה";
        QTest::newRow("latin is case-sensitive") << "b"
                                                 << "bob";
        QTest::newRow("capital") << "B"
                                 << "Bill";
    }
    void searchSelectsTheFirstMatch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        addEntries({{"דנה", "1"}, {"דוד", "2"}, {"bob", "3"}, {"Bill", "4"}, {"אבי", "5"}});
        open();
        typeText(book->txtSerch, typed);
        QCOMPARE(selectedName(), selected);
        // A selected entry must also show its details.
        QCOMPARE(book->lblLeft[0]->text().isEmpty(), false);
    }

    void emptyBook()
    {
        open();
        QCOMPARE(book->List1->model()->rowCount(), 0);
        // On an empty book, edit, delete and typing a search must show no dialog. This
        // DialogAnswer closes any dialog that does appear, so the test cannot hang, and seen()
        // reports it.
        DialogAnswer unexpected([](QWidget *dialog) { dialog->close(); });
        book->cmdEditData->click();
        book->cmdDelData->click();
        QTest::keyClicks(book->txtSerch, QStringLiteral("x"));
        // The wait lets queued events run before seen() is checked.
        QTest::qWait(50);
        QVERIFY(!unexpected.seen());
    }

    void addAnEntryWithARemarkOfSeveralLines()
    {
        open();
        // The remark mixes line breaks, quotes and SQL text, and must come back from the store
        // exactly as typed.
        const QString remark =
            QStringLiteral("שורה ראשונה\nשורה שנייה\n\"ציטוט\" ו-'; DROP TABLE my_phone; --");
        const QString said = throughDialog(book->cmdAddData, [&](PhoneBookEntryDialog *dialog) {
            QCOMPARE(dialog->Label1->text(), QStringLiteral("הוספת שם חדש"));
            QCOMPARE(dialog->Label2[4]->text(), QStringLiteral("דוא\"ל"));
            dialog->Text1[0]->setText(QStringLiteral("רות"));
            dialog->Text1[1]->setText(QStringLiteral("03-1234567"));
            dialog->remark->setFocus();
            // Typing a line and pressing Return checks that the remark takes a line break.
            // setPlainText then sets the whole remark.
            typeText(dialog->remark, QStringLiteral("שורה ראשונה"));
            QTest::keyClick(dialog->remark, Qt::Key_Return);
            dialog->remark->setPlainText(remark);
        });
        // No message on OK means the entry was saved.
        QCOMPARE(said, QString());
        QCOMPARE(names(), QStringList{QStringLiteral("רות")});
        // After an add, nothing is selected.
        QVERIFY(selectedName().isEmpty());
        clickItem(0);
        QCOMPARE(book->lblLeft[0]->text(), QStringLiteral("03-1234567"));
        QCOMPARE(book->lblLeft[4]->text(), remark);
    }

    void remarkStopsAt140Characters()
    {
        open();
        throughDialog(book->cmdAddData, [&](PhoneBookEntryDialog *dialog) {
            dialog->Text1[0]->setText(QStringLiteral("x"));
            // 150 characters are set but only 140 are kept. The name field's typing limit is 40.
            dialog->remark->setPlainText(QString(150, u'א'));
            QCOMPARE(dialog->remark->toPlainText().size(), 140);
            QCOMPARE(TypingLimit::of(dialog->Text1[0]), 40);
        });
        clickItem(0);
        QCOMPARE(book->lblLeft[4]->text().size(), 140);
    }

    void editChangesTheChosenEntry()
    {
        addEntries({{"b", "1"}, {"a", "2"}});
        open();
        clickItem(1);
        throughDialog(book->cmdEditData, [&](PhoneBookEntryDialog *dialog) {
            QCOMPARE(dialog->Label1->text(), QStringLiteral("עריכת שם קיים"));
            QCOMPARE(dialog->Text1[0]->text(), QStringLiteral("b"));
            QCOMPARE(dialog->Text1[3]->text(), QStringLiteral("addr 1"));
            dialog->Text1[0]->setText(QStringLiteral("B2"));
        });
        QCOMPARE(book->BookRecordIndex(), 1); // the first entry stored
        // The list re-sorts, putting a before B2, while the store keeps the edited row in its
        // place as the first row.
        QCOMPARE(names(), (QStringList{"a", "B2"}));
        QCOMPARE(folder().column0(QStringLiteral("my_phone")), (QStringList{"B2", "a"}));
    }

    void emptyNameClosesWithoutSaving_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }
    void emptyNameClosesWithoutSaving()
    {
        QFETCH(bool, editing);
        addEntries({{"a", "1"}});
        open();
        const QString said =
            throughDialog(editing ? book->cmdEditData : book->cmdAddData, [](PhoneBookEntryDialog *dialog) {
                dialog->Text1[0]->clear();
                dialog->Text1[1]->setText(QStringLiteral("999"));
            });
        QCOMPARE(said, QString());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(folder().column0(QStringLiteral("my_phone")), QStringList{"a"});
        QVERIFY(selectedName().isEmpty());
    }

    // Another copy of the program changes or deletes the chosen entry after
    // this one showed it: nothing is written over it, the user is told which,
    // and the list refills; an edit keeps the typed input.
    void anotherCopyChangedTheEntry_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("deletedMeanwhile");
        QTest::newRow("edit after change") << true << false;
        QTest::newRow("edit after delete") << true << true;
        QTest::newRow("delete after change") << false << false;
        QTest::newRow("delete after delete") << false << true;
    }
    void anotherCopyChangedTheEntry()
    {
        QFETCH(bool, editing);
        QFETCH(bool, deletedMeanwhile);
        addEntries({{"a", "1"}, {"b", "2"}});
        open();
        clickItem(1);
        // A second DataFile over the same folder, with its own read of the entries.
        const std::unique_ptr<DataFile> other = folder().openStore();
        QList<PhoneBookEntry> read;
        QVERIFY(other->phoneBook().entries(&read));
        const auto otherCopyActs = [&] {
            if (deletedMeanwhile) {
                // The removed entry is re-added with the same values as a new entry, so the window
                // cannot detect the deletion by comparing values alone.
                QCOMPARE(other->phoneBook().remove(read[1]), ChangeResult::Done);
                QVERIFY(other->phoneBook().add(read[1])); // the same values, a new entry
            } else {
                PhoneBookEntry changed = read[1];
                // fields[1] holds the phone, which is 2 for b.
                changed.fields[1] = QStringLiteral("99");
                QCOMPARE(other->phoneBook().update(read[1], changed), ChangeResult::Done);
            }
        };
        const QString expected = deletedMeanwhile ? QStringLiteral("נתון זה נמחק בינתיים. לא בוצע שינוי")
                                                  : QStringLiteral("נתון זה שונה בינתיים. לא בוצע שינוי");
        if (editing) {
            QString kept;
            // otherCopyActs runs inside the dialog, after the window has read the entry and before
            // OK is pressed.
            const QString said = throughDialog(book->cmdEditData, [&](PhoneBookEntryDialog *dialog) {
                otherCopyActs();
                dialog->Text1[1]->setText(QStringLiteral("mine"));
                kept = dialog->Text1[1]->text();
            });
            // Only the message's first line is compared.
            QCOMPARE(said.section(u'\n', 0, 0), expected);
            QCOMPARE(kept, QStringLiteral("mine"));
        } else {
            otherCopyActs();
            // The first answer confirms the delete prompt and the second acknowledges the notice
            // that follows.
            MessageAnswers answers({MessageButton::OK, MessageButton::OK});
            book->cmdDelData->click();
            QCOMPARE(answers.messages(),
                     (QStringList{QStringLiteral("b\nנתון זה ימחק. האם להמשיך?"), expected}));
        }
        // The refilled list still shows both entries.
        QCOMPARE(names(), (QStringList{"a", "b"}));
        QList<PhoneBookEntry> now;
        QVERIFY(other->phoneBook().entries(&now));
        QCOMPARE(now.size(), 2);
        // The other copy's write survives: phone 2 from the re-add, or 99 from the change.
        QCOMPARE(now[1].fields[1], deletedMeanwhile ? QStringLiteral("2") : QStringLiteral("99"));
    }

    // After a conflict the dialog names the fields the other copy changed and
    // shows their stored values where the user typed nothing; the second OK
    // writes the user's field and keeps the other copy's.
    void conflictNamesAndKeepsTheOtherCopysFields()
    {
        addEntries({{"a", "1"}, {"b", "2"}});
        open();
        clickItem(1);
        const std::unique_ptr<DataFile> other = folder().openStore();
        QList<PhoneBookEntry> read;
        QVERIFY(other->phoneBook().entries(&read));
        QString said, named, shown;
        DialogAnswer answer(
            [&](QWidget *widget) {
                auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                PhoneBookEntry changed = read[1];
                // fields[3] is changed behind the window while the dialog is open.
                changed.fields[3] = QStringLiteral("elsewhere");
                QCOMPARE(other->phoneBook().update(read[1], changed), ChangeResult::Done);
                dialog->Text1[1]->setText(QStringLiteral("mine"));
                {
                    // The first OK meets the conflict and its message is kept. The scope ends this
                    // catcher before the second OK.
                    MessageAnswer message;
                    dialog->cmdOK->click();
                    said = message.message();
                }
                named = dialog->Label2[3]->text();
                shown = dialog->Text1[3]->text();
                dialog->cmdOK->click();
            },
            QStringLiteral("frm14AddP"));
        book->cmdEditData->click();
        QVERIFY(answer.seen());
        // The message's second line names the changed fields by the label shown for field 3.
        QCOMPARE(said.section(u'\n', 1, 1), QStringLiteral("שונו בתוכנה אחרת: ") + named);
        QCOMPARE(shown, QStringLiteral("elsewhere"));
        QList<PhoneBookEntry> now;
        QVERIFY(other->phoneBook().entries(&now));
        // The stored entry has the user's phone and the other copy's field 3.
        QCOMPARE(now[1].fields[1], QStringLiteral("mine"));
        QCOMPARE(now[1].fields[3], QStringLiteral("elsewhere"));
    }

    void deleteAsksFirst()
    {
        addEntries({{"a", "1"}, {"b", "2"}});
        open();
        clickItem(1);
        // Cancelling must delete nothing and leave the selection and details as they were.
        MessageAnswers cancel({MessageButton::Cancel});
        book->cmdDelData->click();
        QCOMPARE(cancel.messages().value(0), QStringLiteral("b\nנתון זה ימחק. האם להמשיך?"));
        QCOMPARE(names(), (QStringList{"a", "b"}));
        QCOMPARE(selectedName(), QStringLiteral("b"));
        QCOMPARE(book->lblLeft[0]->text(), QStringLiteral("2"));

        // This time the confirmation is answered by MessageAnswer, and the entry goes from both
        // the list and the store.
        MessageAnswer ok;
        book->cmdDelData->click();
        QCOMPARE(names(), QStringList{"a"});
        QCOMPARE(folder().column0(QStringLiteral("my_phone")), QStringList{"a"});
        // With the entry gone, its details are cleared.
        QVERIFY(book->lblLeft[0]->text().isEmpty());
    }

    void failedSaveIsReportedAndKeepsTheInput()
    {
        addEntries({{"a", "1"}});
        open();
        // The lock is held on the data file for the rest of the test, so the save fails.
        WriteLock lock(folder().dataFile());
        // What the dialog shows once OK has done its work: still open, the name still typed.
        QString kept;
        bool stayedOpen = false;
        const QString said = throughDialog(book->cmdAddData, [&](PhoneBookEntryDialog *dialog) {
            dialog->Text1[0]->setText(QStringLiteral("חדש"));
            // Qt calls slots in connection order, so this one runs after the dialog's own OK
            // handler and sees the state that handler left.
            QObject::connect(dialog->cmdOK, &QAbstractButton::clicked, dialog, [dialog, &kept, &stayedOpen] {
                kept = dialog->Text1[0]->text();
                stayedOpen = dialog->isVisible();
            });
        });
        QCOMPARE(said, QStringLiteral("שמירת הנתונים נכשלה"));
        QVERIFY(stayedOpen);
        QCOMPARE(kept, QStringLiteral("חדש"));
        QCOMPARE(names(), QStringList{"a"});
    }
};

QTEST_MAIN(tst_PhoneBook)
#include "tst_phonebook.moc"
