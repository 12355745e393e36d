// Hostile text pasted into the register and phone book: direction overrides
// and isolates, combining marks, NUL and control characters, quotes,
// backslashes and SQL. It is stored and shown back exactly as it stands in the
// box (cut at the box's limit), is never executed, and never disturbs the grid
// or the list around it.

#include "domain/Graphemes.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "widgets/Grid.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/TypingLimit.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Pastes text over whatever the box holds, as Ctrl+V does.
void paste(QWidget *box, const QString &text)
{
    // The text goes through the system clipboard and the widget's own paste(), so the box's length
    // limit and filters apply just as they do for Ctrl+V. Selecting everything first makes the
    // paste replace the content. Widgets other than QLineEdit and QPlainTextEdit only receive
    // focus.
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->selectAll();
        line->paste();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        plain->selectAll();
        plain->paste();
    }
}

// The first `limit` characters of text, never half of a surrogate pair.
QString cut(const QString &text, int limit)
{
    // Gives the content a box should show after a paste. It keeps at most `limit` UTF-16 units and
    // drops a high surrogate left alone at the end. Example: "ab😀" with limit 3 has a high
    // surrogate at index 2, so the result is "ab". Unlike Graphemes::cut, it keeps combining marks
    // apart from their letter.
    if (text.size() <= limit)
        return text;
    int end = limit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString repeated(const QString &unit, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += unit;
    return text;
}

} // namespace

// Pastes hostile text into the register and phone book windows and checks what is shown, stored,
// listed and edited. It also checks the whole-character cutting of boxes.
class tst_FaultInput : public QObject {
    Q_OBJECT

    Session session;

private:
    // A new data folder for each data row, created in init.
    std::unique_ptr<TestFolder> folder;

    // Returns the first row of the table whose first column equals `where`, read straight from the
    // folder rather than through the windows, or an empty list if there is none.
    QStringList storedRow(const QString &table, const QString &where) const
    {
        for (const QStringList &row : folder->rows(table)) {
            if (row.value(0) == where)
                return row;
        }
        return {};
    }

    int count(const QString &table) const { return int(folder->rows(table).size()); }

    // Paints a widget into an image: drawing hostile text must not fail.
    static void paintOnce(QWidget *widget)
    {
        // Drawing the text must complete. The check confirms only that an image was produced.
        QImage image(widget->size(), QImage::Format_ARGB32);
        widget->render(&image);
        QVERIFY(!image.isNull());
    }

    // The shared data for three tests. 30 × "א" fills a 30-unit box exactly, and 100 × "שם" (200
    // units) goes past every box limit. The other rows mix direction controls, marks, control
    // characters, quoting and SQL with ordinary text.
    static void hostileText()
    {
        QTest::addColumn<QString>("text");
        const QString hebrew = QStringLiteral("שלוחה");
        QTest::newRow("at the limits") << repeated(QStringLiteral("א"), 30);
        QTest::newRow("beyond the limits") << repeated(QStringLiteral("שם"), 100);
        QTest::newRow("overrides") << QStringLiteral("\u202Eabc\u202D") + hebrew
                                          + QStringLiteral("\u202B123\u202A");
        QTest::newRow("isolates unclosed")
            << QStringLiteral("\u2067") + hebrew + QStringLiteral("\u2066x\u2068y");
        QTest::newRow("marks") << QStringLiteral("\u200F\u200E\u061C") + hebrew;
        QTest::newRow("combining marks")
            << QStringLiteral("ש\u05B8\u05C1לוחה e\u0301\u0301\u0301\u0301 \u0489\u0489");
        // The explicit length of 8 keeps everything after the embedded NUL.
        QTest::newRow("NUL and control characters") << QString::fromUtf16(u"a\0b\x01\x1b\x7f\u0085c", 8);
        QTest::newRow("tab and line breaks") << QStringLiteral("a\tb\rc\nd\r\ne\u2028f\u2029g");
        QTest::newRow("quotes and backslashes") << QStringLiteral("'\"\\ \\\\' \"\" %s %n %1 ?");
        QTest::newRow("SQL") << QStringLiteral("'; DROP TABLE stations; --");
        QTest::newRow("SQL in a string") << QStringLiteral("\"); DELETE FROM my_phone; SELECT (\"");
        // 25 emoji are 50 UTF-16 units, more than both the 30-unit and the 40-unit boxes hold.
        QTest::newRow("surrogate pairs across the limit") << repeated(QStringLiteral("\U0001F600"), 25);
        QTest::newRow("HTML") << QStringLiteral("<b>bold</b><img src=x>&amp;");
    }

private slots:
    void init()
    {
        session = {};
        folder = std::make_unique<TestFolder>();
        folder->sql(QStringLiteral("INSERT INTO stations VALUES ('5', 'before', 'x');"
                                   "INSERT INTO my_phone VALUES ('before', '1', '', '', '', '');"));
        // The windows in each test read and write through this store.
        session.store = folder->openStore();
    }
    void cleanup()
    {
        session = {};
        folder.reset();
    }

    void registerKeepsItVerbatim_data() { hostileText(); }

    void registerKeepsItVerbatim()
    {
        // The recursive query adds stations 50 to 89, which is 40 rows. Together with station 5
        // from init, that makes 41 rows before the add.
        QFETCH(QString, text);
        // Rows enough below for the search to have somewhere to scroll.
        folder->sql(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 50 UNION ALL SELECT i + 1 FROM n WHERE i < 89) "
                           "INSERT INTO stations SELECT i, 'filler', 'x' FROM n"));
        RegisterWindow window(session);
        window.resize(tw(15105), tw(7875));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QString shownName;
        QString shownGroup;
        QString said;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                paste(dialog->txtInput, QStringLiteral("12"));
                paste(dialog->txtName, text);
                paste(dialog->txtGroup, text);
                shownName = dialog->txtName->text();
                shownGroup = dialog->txtGroup->text();
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                if (dialog->isVisible())
                    dialog->cmdQuit->click();
            },
            QStringLiteral("frm10AddData"));
        window.cmdAddData->click();
        // Fails if the add dialog never opened.
        QVERIFY(fill.seen());

        // The box holds what was pasted, cut at its limit.
        QCOMPARE(shownName, cut(text, 30));
        QCOMPARE(shownGroup, cut(text, 30));
        // Nothing further is checked when the box ended up empty.
        if (shownName.isEmpty())
            return;
        QCOMPARE(said, QString());
        QCOMPARE(storedRow(QStringLiteral("stations"), QStringLiteral("12")),
                 (QStringList{QStringLiteral("12"), shownName, shownGroup}));
        // 41 rows already stored plus the new entry. The phone book still holds only its one row,
        // so the SQL text ran nowhere.
        QCOMPARE(count(QStringLiteral("stations")), 42);
        QCOMPARE(count(QStringLiteral("my_phone")), 1);

        // The grid: the new row second by number, each cell where it belongs.
        Grid *grid = window.GridData;
        // The heading row plus 42 entries.
        QCOMPARE(grid->rows(), 43);
        // Sorted by number: 5, then the new 12, then 50 onward.
        QCOMPARE(grid->textMatrix(1, RegisterWindow::NumberColumn), QStringLiteral("5"));
        QCOMPARE(grid->textMatrix(1, RegisterWindow::NameColumn), QStringLiteral("before"));
        QCOMPARE(grid->textMatrix(2, RegisterWindow::NumberColumn), QStringLiteral("12"));
        QCOMPARE(grid->textMatrix(2, RegisterWindow::NameColumn), shownName);
        QCOMPARE(grid->textMatrix(2, RegisterWindow::GroupColumn), shownGroup);
        // Model row 1 is grid row 2, because the heading is not a model row.
        QCOMPARE(grid->model()->index(1, 0).data(RegisterModel::IdRole).toLongLong(), 42);
        paintOnce(&window);

        // The search finds it by its own beginning, and nothing else.
        window.Text1->setText(shownName.left(3));
        QCOMPARE(grid->topRow(), 2);
        window.Text1->clear();
        QCOMPARE(grid->topRow(), 1);

        // The edit dialog shows it back as stored, and saves it unchanged.
        grid->setCurrentCell(2, 1);
        QString editName;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                editName = dialog->txtName->text();
                // The same text is pasted into the group again, so saving must leave the stored
                // row exactly as it was.
                paste(dialog->txtGroup, text);
                dialog->cmdOK->click();
            },
            QStringLiteral("frm11EditData"));
        window.cmdEditData->click();
        QVERIFY(edit.seen());
        QCOMPARE(editName, shownName);
        QCOMPARE(storedRow(QStringLiteral("stations"), QStringLiteral("12")),
                 (QStringList{QStringLiteral("12"), shownName, shownGroup}));
    }

    void numberTakesDigitsOnly_data() { hostileText(); }
    // Every hostile text contains a character that is not a digit. The add dialog must show its
    // digits-only message, and the stations must stay at the one row from init.
    void numberTakesDigitsOnly()
    {
        QFETCH(QString, text);
        RegisterWindow window(session);
        QString said;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<AddRegisterEntryDialog *>(widget);
                paste(dialog->txtInput, text);
                paste(dialog->txtName, QStringLiteral("n"));
                MessageAnswer message;
                dialog->cmdOK->click();
                said = message.message();
                // Quit is clicked unconditionally, because the save is expected to be refused.
                dialog->cmdQuit->click();
            },
            QStringLiteral("frm10AddData"));
        window.cmdAddData->click();
        QCOMPARE(said, QStringLiteral("יש לכתוב ספרות בלבד"));
        QCOMPARE(count(QStringLiteral("stations")), 1);
    }

    // The edit dialog's name box holds 20 units. Pasting 50 letters leaves the first 20, and that
    // is what is saved.
    void editNameStopsAtItsTypingLimit()
    {
        RegisterWindow window(session);
        // Row 1 is the only entry, station 5.
        window.GridData->setCurrentCell(1, 1);
        QString shown;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<EditRegisterEntryDialog *>(widget);
                paste(dialog->txtName, repeated(QStringLiteral("ב"), 50));
                shown = dialog->txtName->text();
                dialog->cmdOK->click();
            },
            QStringLiteral("frm11EditData"));
        window.cmdEditData->click();
        QCOMPARE(shown, repeated(QStringLiteral("ב"), 20));
        QCOMPARE(storedRow(QStringLiteral("stations"), QStringLiteral("5")).value(1), shown);
    }

    void phoneBookKeepsItVerbatim_data() { hostileText(); }
    void phoneBookKeepsItVerbatim()
    {
        QFETCH(QString, text);
        PhoneBookWindow book(session);
        book.resize(tw(15360), tw(7890));
        book.show();
        QVERIFY(QTest::qWaitForWindowExposed(&book));

        QStringList typed;
        DialogAnswer fill(
            [&](QWidget *widget) {
                auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                // typed collects six values in order: the five line boxes, then the remark. Name
                // is first, which matches the stored row's column order.
                for (int i = 0; i < 5; ++i) {
                    paste(dialog->Text1[i], text);
                    typed << dialog->Text1[i]->text();
                }
                paste(dialog->remark, text);
                typed << dialog->remark->toPlainText();
                dialog->cmdOK->click();
            },
            QStringLiteral("frm14AddP"));
        book.cmdAddData->click();
        QVERIFY(fill.seen());

        for (int i = 0; i < 5; ++i)
            QCOMPARE(typed[i], cut(text, 40));
        QCOMPARE(count(QStringLiteral("my_phone")), 2);
        QCOMPARE(count(QStringLiteral("stations")), 1);
        QCOMPARE(storedRow(QStringLiteral("my_phone"), typed[0]), typed);

        // The list: both names, each leading to its own details.
        QCOMPARE(book.List1->model()->rowCount(), 2);
        QModelIndex item;
        for (int row = 0; row < book.List1->model()->rowCount(); ++row) {
            // The item is found by name, because where a hostile name sorts next to "before"
            // depends on the text.
            if (book.List1->model()->index(row, 0).data().toString() == typed[0])
                item = book.List1->model()->index(row, 0);
        }
        QVERIFY(item.isValid());
        book.List1->setCurrentIndex(item);
        // The five labels show fields 1 to 5, which are the four other line boxes and the remark.
        // Stored CR LF pairs appear as LF.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(book.lblLeft[i]->text(),
                     QString(typed[i + 1]).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        paintOnce(&book);

        // Editing shows every field back as stored.
        QStringList shown;
        DialogAnswer edit(
            [&](QWidget *widget) {
                auto *dialog = static_cast<PhoneBookEntryDialog *>(widget);
                for (int i = 0; i < 5; ++i)
                    shown << dialog->Text1[i]->text();
                shown << dialog->remark->toPlainText();
                dialog->cmdOK->click();
            },
            QStringLiteral("frm14AddP"));
        // Editing reopens the same dialog, frm14AddP, filled from the stored row.
        book.cmdEditData->click();
        QCOMPARE(shown, typed);
        QCOMPARE(storedRow(QStringLiteral("my_phone"), typed[0]), typed);
    }

    // Cut to a limit, text keeps whole characters as the reader sees them.
    void cutKeepsWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        const QString shin = QStringLiteral("שָׁ");  // a letter, its dot and its vowel: 3 units
        const QString emoji = QStringLiteral("😀"); // a surrogate pair
        const QString family = QStringLiteral("👨‍👩‍👧"); // joined emoji: 8 units
        const QString flag = QStringLiteral("🇮🇱");
        QTest::newRow("short enough") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
        QTest::newRow("plain") << QStringLiteral("abcdef") << 4 << QStringLiteral("abcd");
        QTest::newRow("half a pair") << (QStringLiteral("ab") + emoji) << 3 << QStringLiteral("ab");
        QTest::newRow("whole pair") << (QStringLiteral("ab") + emoji + u'c') << 4
                                    << (QStringLiteral("ab") + emoji);
        QTest::newRow("niqqud split") << (QStringLiteral("א") + shin) << 3 << QStringLiteral("א");
        QTest::newRow("niqqud whole")
            << (QStringLiteral("א") + shin + u'ב') << 4 << (QStringLiteral("א") + shin);
        // The family emoji is 8 units, so with x in front, a limit of 6 keeps only x.
        QTest::newRow("joined emoji") << (u'x' + family) << 6 << QStringLiteral("x");
        // Each flag is two regional indicators, 4 units in all, so a limit of 6 keeps one whole
        // flag.
        QTest::newRow("flag") << (flag + flag) << 6 << flag;
        QTest::newRow("nothing fits") << emoji << 1 << QString();
        QTest::newRow("zero") << QStringLiteral("a") << 0 << QString();
    }
    void cutKeepsWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        // Graphemes::cut must keep only whole grapheme clusters that fit within `limit` units.
        QCOMPARE(Graphemes::cut(text, limit), kept);
    }

    // A box at its limit takes only the whole characters that fit, whether
    // typed, pasted in the middle or set; a longer value it shows takes nothing more.
    void boxesTakeWholeCharacters_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("put");
        QTest::addColumn<QString>("after");
        QTest::newRow("emoji at the end")
            << QStringLiteral("abc") << 3 << QStringLiteral("😀") << QStringLiteral("abc");
        QTest::newRow("emoji that fits")
            << QStringLiteral("ab") << 2 << QStringLiteral("😀😀") << QStringLiteral("ab😀");
        QTest::newRow("pasted in the middle")
            << QStringLiteral("ab") << 1 << QStringLiteral("xשָׁy") << QStringLiteral("axb");
        QTest::newRow("niqqud kept whole")
            << QStringLiteral("a") << 1 << QStringLiteral("שָׁ") << QStringLiteral("aשָׁ");
    }
    void boxesTakeWholeCharacters()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, put);
        QFETCH(QString, after);
        QLineEdit box;
        // Four UTF-16 units. Example: "ab" with the cursor at 1, inserting "xשָׁy": x fits (3
        // units), the three-unit שָׁ would make 6, so it and everything after it are dropped,
        // giving "axb".
        TypingLimit::set(&box, 4);
        box.setText(before);
        box.setCursorPosition(cursor);
        box.insert(put);
        QCOMPARE(box.text(), after);
        // Whatever is inserted, the box never exceeds 4 units and never ends on half a surrogate
        // pair.
        QVERIFY(box.text().size() <= 4);
        QVERIFY(!box.text().back().isHighSurrogate());
    }
};

QTEST_MAIN(tst_FaultInput)
#include "tst_fault_input.moc"
