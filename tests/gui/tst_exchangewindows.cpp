/*
 * Drives the register and phone book windows' import and export buttons with real clicks and keys,
 * then checks the stored data, the written files and the counts the preview showed. Dialogs opened
 * from a click are answered by objects armed before that click: DialogAnswer for the file dialog
 * and the ImportPreview, MessageAnswers for message boxes, whose texts it records, and MenuChoice
 * for the export format menu. init gives every test a fresh store and the Extensions register.
 * What the preview showed is copied into Seen by read() while the dialog is still open. The last
 * test runs the command-line program as a separate process against the same data file.
 */
#include "domain/exchange/VCard.h"
#include "storage/ImportWrite.h"
#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "widgets/Grid.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/exchange/ImportPreview.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    // PBX_TEST_DATA is a string literal macro, so the folder prefix is joined at compile time and
    // only the name is added at run time.
    return QStringLiteral(PBX_TEST_DATA "/exchange/") + name;
}

// Chooses the action whose data is format in the next menu that pops up.
class MenuChoice {
public:
    // The menu is opened by a click that blocks in the menu's own loop, so a 10 ms timer polls for
    // it from inside that loop. The object must therefore exist before the click. The timer stops
    // at the first popup found, so only one menu is handled. If no action carries the wanted data,
    // that menu is closed and title() stays empty.
    explicit MenuChoice(int format)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, format] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            m_timer.stop();
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator() && action->data().toInt() == format) {
                    m_title = action->text();
                    // Making the action active and pressing Return triggers it the way the
                    // keyboard would.
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
        m_timer.start();
    }
    // Text of the chosen action; empty until a matching action has been triggered.
    QString title() const { return m_title; }

private:
    QTimer m_timer;
    QString m_title;
};

// A cell with no item gives an empty string, so the list always has rowCount() entries and indexes
// line up with rows.
QStringList column(const QTableWidget *table, int col)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells.append(table->item(row, col) ? table->item(row, col)->text() : QString());
    return cells;
}

} // namespace

// The import and export buttons of the register and the phone book, and the
// preview between a file and the store, driven as a user drives them.
class tst_ExchangeWindows : public GuiTestBase {
    Q_OBJECT

    // What the preview showed before its answer.
    struct Seen {
        QString counts;
        QString encoding;
        QString separator;
        bool visualOffered = false;
        QStringList actions;
        QStringList names;
        QStringList rejectedReasons;
        bool okEnabled = false;
    };

    // Runs inside the preview's answer callback, while the dialog is still open. Values are copied
    // out so they can be checked after the dialog has closed. Columns used: 1 of tblRows for the
    // action, 3 for the name, and 1 of tblRejected for the reason. The separator is the combo's
    // data, not its label. isVisibleTo(preview) tells whether the box is shown within the dialog.
    static void read(ImportPreview *preview, Seen *seen)
    {
        seen->counts = preview->lblCounts->text();
        seen->encoding = preview->cmbEncoding->currentText();
        seen->separator = preview->cmbSeparator->currentData().toString();
        seen->visualOffered = preview->chkVisual->isVisibleTo(preview);
        seen->actions = column(preview->tblRows, 1);
        seen->names = column(preview->tblRows, 3);
        seen->rejectedReasons = column(preview->tblRejected, 1);
        seen->okEnabled = preview->cmdOK->isEnabled();
    }

    // Row 0 is skipped, because an empty register still reports one row (see enterStartsNoImport),
    // so only entry rows are returned.
    QStringList gridColumn(RegisterWindow &window, int col)
    {
        QStringList cells;
        for (int row = 1; row < window.GridData->rows(); ++row)
            cells.append(window.GridData->textMatrix(row, col));
        return cells;
    }

private slots:
    // The base init runs first, then each test gets its own store, and the register window opens
    // on the extensions list.
    void init()
    {
        GuiTestBase::init();
        openStore();
        session().RegisterList = RegisterKind::Extensions;
    }

    // Long work shows a bar that comes up on its own, right to left, whose
    // Cancel stops the work: a cancelled import writes nothing.
    void progressCancels()
    {
        // The progress dialog needs a shown parent to appear. The loop only reports progress and
        // never shows the dialog, so the bar must come up by itself within 5 seconds. Every report
        // before Cancel must return true.
        QWidget parent;
        parent.show();
        WorkProgress progress(&parent, QStringLiteral("קריאת הקובץ…"));
        const Exchange::Progress tell = progress.callback();
        QElapsedTimer clock;
        clock.start();
        qint64 done = 0;
        while (!progress.dialog()->isVisible() && clock.elapsed() < 5000) {
            QVERIFY(tell(++done, 1000000));
            QTest::qWait(20);
        }
        QVERIFY(progress.dialog()->isVisible());
        QCOMPARE(progress.dialog()->layoutDirection(), Qt::RightToLeft);
        auto *cancel = progress.dialog()->findChild<QPushButton *>(QStringLiteral("cmdCancelProgress"));
        QVERIFY(cancel && !cancel->accessibleName().isEmpty());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After Cancel the same callback answers false for any further report, which is what stops
        // long work.
        QVERIFY(!tell(done + 1, 1000000));

        QString error;
        std::optional<Exchange::ImportFile> file;
        {
            QFile vcard(fixture("android-2.1.vcf"));
            QVERIFY(vcard.open(QIODevice::ReadOnly));
            // The file is read inside its own block so the QFile is closed before planning and
            // writing.
            file = Exchange::readImportFile(vcard.readAll(), Exchange::ImportTarget::PhoneBook, {}, &error);
        }
        QVERIFY(file);
        Exchange::ImportPlan plan;
        QVERIFY(ImportWrite::plan(*session().store, Exchange::ImportTarget::PhoneBook, file->rows,
                                  file->columns, Exchange::OnDuplicate::Skip, &plan, &error));
        // The cancelled callback is passed to apply, so apply fails at its first progress report
        // and the phone book must stay empty.
        QVERIFY(!ImportWrite::apply(*session().store, plan, &error, tell));
        QList<PhoneBookEntry> stored;
        QVERIFY(session().store->phoneBook().entries(&stored));
        QVERIFY(stored.isEmpty());
    }

    // The new buttons sit left of the existing ones, which stay where they were.
    void buttonsBesideTheOld()
    {
        RegisterWindow window(session());
        QCOMPARE(window.cmdImport->text(), QStringLiteral("ייבוא…"));
        QCOMPARE(window.cmdExport->text(), QStringLiteral("ייצוא…"));
        // In this layout "left of" means a smaller right edge than the other button's left edge.
        // Export, then import, sit left of print, and contains() keeps export from being pushed
        // off the window.
        QVERIFY(window.cmdImport->geometry().right() < window.cmdPrint->geometry().left());
        QVERIFY(window.cmdExport->geometry().right() < window.cmdImport->geometry().left());
        QVERIFY(window.rect().contains(window.cmdExport->geometry()));
        PhoneBookWindow book(session());
        QVERIFY(book.cmdImport->geometry().right() < book.cmdDelData->geometry().left());
        QVERIFY(book.cmdExport->geometry().right() < book.cmdImport->geometry().left());
        QVERIFY(book.rect().contains(book.cmdExport->geometry()));
    }

    // The Excel file: detected, previewed with the rejected rows and their
    // reasons, written on OK, and the grid refilled.
    void importThroughPreview()
    {
        // With 777 already stored, the expected counts are 2 to add, 0 to replace, 1 to skip and 7
        // rejected. The grid ends with the two added numbers plus 777.
        QVERIFY(session().store->registers().add(RegisterKind::Extensions, {NoEntry, "777", "שמור", "כללי"})
                == RegisterStore::AddResult::Added);
        RegisterWindow window(session());
        window.show();
        Seen seen;
        // Both answers are armed before the click: the file dialog gets the fixture path, then the
        // preview is read and accepted with OK.
        DialogAnswer file(choosePath(fixture("bad-rows.csv")), QStringLiteral("QFileDialog"));
        DialogAnswer preview(
            [&seen](QWidget *dialog) {
                auto *p = qobject_cast<ImportPreview *>(dialog);
                read(p, &seen);
                QTest::mouseClick(p->cmdOK, Qt::LeftButton);
            },
            QStringLiteral("ImportPreview"));
        // One OK is queued for the closing message, whose text also carries the 2, 0, 1, 7 counts.
        MessageAnswers answers({MessageButton::OK});
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        QVERIFY(file.seen());
        QVERIFY(preview.seen());
        QCOMPARE(seen.encoding, QStringLiteral("UTF-8"));
        QCOMPARE(seen.separator, QStringLiteral(","));
        QVERIFY(!seen.visualOffered);
        QCOMPARE(seen.counts, QStringLiteral("להוספה: 2    להחלפה: 0    לדילוג: 1    נדחו: 7"));
        QCOMPARE(seen.actions.first(), QStringLiteral("הוספה"));
        QCOMPARE(seen.names.first(), QStringLiteral("טובה"));
        QCOMPARE(seen.rejectedReasons.size(), 7);
        QCOMPARE(seen.rejectedReasons.at(2), QStringLiteral("מספר השלוחה '10a': יש לכתוב ספרות בלבד"));
        QCOMPARE(answers.messages(), QStringList{"הייבוא הסתיים: נוספו 2, הוחלפו 0, דולגו 1, נדחו 7"});
        // The grid lists 100, 104 and 777 in ascending order, not in the order they were stored.
        QCOMPARE(gridColumn(window, RegisterWindow::NumberColumn), (QStringList{"100", "104", "777"}));
    }

    // Enter in the preview, on its own or on the focused import button, writes nothing.
    void enterStartsNoImport()
    {
        RegisterWindow window(session());
        window.show();
        bool stayed = false;
        DialogAnswer file(choosePath(fixture("bad-rows.csv")), QStringLiteral("QFileDialog"));
        DialogAnswer preview(
            [&stayed](QWidget *dialog) {
                auto *p = qobject_cast<ImportPreview *>(dialog);
                // Return on the dialog itself, then Enter on the focused OK button. Neither may
                // accept, so stayed needs the dialog still visible and its result still Rejected.
                QTest::keyClick(p, Qt::Key_Return);
                p->cmdOK->setFocus();
                QTest::keyClick(p->cmdOK, Qt::Key_Enter);
                stayed = p->isVisible() && p->result() == QDialog::Rejected;
                QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
            },
            QStringLiteral("ImportPreview"));
        // Two OKs are queued, yet no message may appear at all, and the grid keeps only its single
        // non-entry row.
        MessageAnswers answers({MessageButton::OK, MessageButton::OK});
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        QVERIFY(preview.seen());
        QVERIFY(stayed);
        QCOMPARE(answers.messages(), QStringList());
        QCOMPARE(window.GridData->rows(), 1);
    }

    // An import that failed (here: the file held by another program, which
    // also added one of the numbers) is planned again against what is stored
    // now, so the next press writes what is still to write.
    void failedImportIsPlannedAgain()
    {
        // 777 is stored first. A second store on the same data file then adds 104 while the
        // preview is open, so the plan made on opening is out of date.
        QVERIFY(session().store->registers().add(RegisterKind::Extensions, {NoEntry, "777", "שמור", "כללי"})
                == RegisterStore::AddResult::Added);
        RegisterWindow window(session());
        window.show();
        QString before, after;
        DialogAnswer file(choosePath(fixture("bad-rows.csv")), QStringLiteral("QFileDialog"));
        DialogAnswer preview(
            [&](QWidget *dialog) {
                auto *p = qobject_cast<ImportPreview *>(dialog);
                before = p->lblCounts->text();
                const std::unique_ptr<DataFile> other = folder().openStore();
                QCOMPARE(other->registers().add(RegisterKind::Extensions, {NoEntry, "104", "אחר", {}}),
                         RegisterStore::AddResult::Added);
                {
                    // The WriteLock holds the data file only for the first OK, so that write fails
                    // and brings the first message. The lock is released at the end of the block,
                    // before the second OK.
                    WriteLock lock(folder().dataFile());
                    QTest::mouseClick(p->cmdOK, Qt::LeftButton);
                }
                // After the failure the counts are planned again against what is stored now: 104
                // moves from add to skip, giving 1 to add and 2 to skip.
                after = p->lblCounts->text();
                QTest::mouseClick(p->cmdOK, Qt::LeftButton);
            },
            QStringLiteral("ImportPreview"));
        MessageAnswers answers({MessageButton::OK, MessageButton::OK});
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        QVERIFY(preview.seen());
        QCOMPARE(before, QStringLiteral("להוספה: 2    להחלפה: 0    לדילוג: 1    נדחו: 7"));
        QCOMPARE(after, QStringLiteral("להוספה: 1    להחלפה: 0    לדילוג: 2    נדחו: 7"));
        QCOMPARE(answers.messages().size(), 2);
        QCOMPARE(answers.messages().at(1),
                 QStringLiteral("הייבוא הסתיים: נוספו 1, הוחלפו 0, דולגו 2, נדחו 7"));
        // Stored order follows insertion: 777 first, then 104 from the other store, then 100 from
        // the import.
        QCOMPARE(folder().column0(QStringLiteral("stations")), (QStringList{"777", "104", "100"}));
    }

    // Visual Hebrew is offered, not applied; the user's choices (reversal,
    // a column's field, the separator) show at once; Cancel stores nothing.
    void previewFollowsChoices()
    {
        RegisterWindow window(session());
        QStringList before, reversed, remapped;
        QString badSeparator;
        DialogAnswer file(choosePath(fixture("visual-hebrew.csv")), QStringLiteral("QFileDialog"));
        DialogAnswer preview(
            [&](QWidget *dialog) {
                auto *p = qobject_cast<ImportPreview *>(dialog);
                // If visual Hebrew is not offered, or is already applied, the dialog is rejected
                // at once. The lists then stay empty and the checks below fail.
                if (!p->chkVisual->isVisibleTo(p) || p->chkVisual->isChecked())
                    return p->reject();
                before = column(p->tblRows, 3);
                // Checking the box reverses the shown names at once. The second row before the
                // click and the first row after it are compared with value(), so a short list
                // gives an empty string instead of a crash.
                p->chkVisual->click();
                reversed = column(p->tblRows, 3);
                // The name column left out: no row has a name.
                auto *field = p->tblColumns->findChild<QComboBox *>(QStringLiteral("cmbField_1"));
                // Setting column 1's field to the entry that leaves the column out leaves every
                // row without a name, so each of the three rows is rejected with the same reason.
                field->setCurrentIndex(field->findText(QStringLiteral("לא לייבא")));
                // The short wait gives the preview time to rebuild the rejected table before it is
                // read.
                QTest::qWait(50);
                remapped = column(p->tblRejected, 1);
                // Switching the separator to a comma splits the file wrongly; the counts label
                // must then report 4 rejected.
                p->cmbSeparator->setCurrentIndex(p->cmbSeparator->findData(QChar(u',')));
                badSeparator = p->lblCounts->text();
                QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
            },
            QStringLiteral("ImportPreview"));
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        QVERIFY(preview.seen());
        QCOMPARE(before.value(1), QStringLiteral("םכילע םולש"));
        QCOMPARE(reversed.value(0), QStringLiteral("שלום עליכם"));
        QCOMPARE(remapped, QStringList(3, QStringLiteral("יש למלא שם")));
        QVERIFY2(badSeparator.contains(QStringLiteral("נדחו: 4")), qPrintable(badSeparator));
        QCOMPARE(window.GridData->rows(), 1);
    }

    // The rejected rows saved from the preview, as a file to fix and import again.
    void rejectedRowsSaved()
    {
        RegisterWindow window(session());
        QTemporaryDir files;
        const QString rejects = files.filePath("rejected.csv");
        std::shared_ptr<DialogAnswer> saveAs;
        DialogAnswer file(choosePath(fixture("bad-rows.csv")), QStringLiteral("QFileDialog"));
        DialogAnswer preview(
            [&](QWidget *dialog) {
                auto *p = qobject_cast<ImportPreview *>(dialog);
                // A second QFileDialog answer is needed for the save dialog. It is armed only once
                // the preview is up, and held in a shared_ptr so it outlives the callback and can
                // be checked after the click returns.
                saveAs = std::make_shared<DialogAnswer>(choosePath(rejects), QStringLiteral("QFileDialog"));
                // The two clicks are queued to run from the preview's own event loop after the
                // callback returns. Save comes before Cancel, so the file is written and nothing
                // is imported.
                QTimer::singleShot(0, p, [p] {
                    QTest::mouseClick(p->cmdSaveRejects, Qt::LeftButton);
                    QTest::mouseClick(p->cmdCancel, Qt::LeftButton);
                });
            },
            QStringLiteral("ImportPreview"));
        QTest::mouseClick(window.cmdImport, Qt::LeftButton);
        QVERIFY(saveAs && saveAs->seen());
        QFile saved(rejects);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = saved.readAll().split('\n');
        // Lines end in CR LF, so splitting on LF leaves a CR at the end of each line. The heading
        // adds a reason column after the three data columns.
        QCOMPARE(lines.first(), QByteArray("\xef\xbb\xbfמספר,שם,מחלקה,סיבה\r"));
        // The first rejected row has an empty number, and its reason sits in the last column.
        QCOMPARE(lines.at(1), QByteArray(",אין מספר,כללי,לא נרשם ערך\r"));
        QCOMPARE(lines.size(), 9);            // the heading, 7 rows, and the end of the last line
        QCOMPARE(window.GridData->rows(), 1); // cancelled: nothing stored
    }

    // A file that is no text is refused before any preview, naming what was tried.
    void unreadableFileIsRefused()
    {
        PhoneBookWindow book(session());
        // No preview answer is armed: the file must be refused before any preview, with one
        // message that names the encodings tried.
        DialogAnswer file(choosePath(fixture("not-text.csv")), QStringLiteral("QFileDialog"));
        MessageAnswers answers({MessageButton::OK});
        QTest::mouseClick(book.cmdImport, Qt::LeftButton);
        QCOMPARE(answers.messages().size(), 1);
        QVERIFY(answers.messages().first().contains(QStringLiteral("UTF-8, UTF-16, Windows-1255")));
    }

    // The chosen entry out as a vCard and into another data file's phone book.
    void phoneBookVCardRoundTrip()
    {
        PhoneBookEntry entry;
        // The name holds a comma, a semicolon and quotes, and the last field holds a line break,
        // so writing and reading the vCard must escape each of them for the fields to come back
        // equal.
        entry.fields = {"כהן, דוד; \"הבוס\"", "03-5551234",    "054-1", "הרצל 5",
                        "d@example.com",      "שורה 1\nשורה 2"};
        PhoneBookEntry other;
        other.fields = {"אחר", "1", "", "", "", ""};
        QVERIFY(session().store->phoneBook().add(other));
        QVERIFY(session().store->phoneBook().add(entry));
        PhoneBookWindow book(session());
        book.show();
        book.List1->setCurrentIndex(book.List1->model()->index(1, 0)); // by name: "אחר", then "כהן…"
        QTemporaryDir files;
        const QString path = files.filePath("contact.vcf");
        // Format 3 is armed before the export click, and the file dialog then answers with the
        // path in the temporary folder.
        MenuChoice choice(3); // vCard of the chosen entry
        DialogAnswer file(choosePath(path), QStringLiteral("QFileDialog"));
        QTest::mouseClick(book.cmdExport, Qt::LeftButton);
        QVERIFY(file.seen());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written file is read back with the vCard reader. It must hold exactly one contact,
        // the chosen one, not the other entry.
        const QList<Exchange::ImportRow> rows = Exchange::VCard::read(written.readAll());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().contact.fields, entry.fields);
    }

    // The register's export follows the grid's order on show.
    void registerExportInGridOrder()
    {
        // Three numbers whose text order differs from their number order; the add results are not
        // checked.
        for (const char *n : {"9", "10", "200"})
            session().store->registers().add(RegisterKind::Extensions,
                                             {NoEntry, n, QStringLiteral("שם %1").arg(n), "x"});
        RegisterWindow window(session());
        window.show();
        // A heading click sorts by number descending.
        QHeaderView *header = window.GridData->horizontalHeader();
        const int col = RegisterWindow::NumberColumn;
        // The click lands at the middle of the number column's heading, 5 pixels below its top.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(col) + header->sectionSize(col) / 2, 5));
        QTemporaryDir files;
        const QString path = files.filePath("list.csv");
        MenuChoice choice(0);
        DialogAnswer file(choosePath(path), QStringLiteral("QFileDialog"));
        QTest::mouseClick(window.cmdExport, Qt::LeftButton);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The expected order 200, 10, 9 is numeric descending. Sorting as text would give 9, 200,
        // 10, so the export must follow the grid's sort and not the order the names were stored
        // in.
        QCOMPARE(written.readAll(),
                 QByteArray("\xef\xbb\xbf"
                            "שלוחה מס,שם,מחלקה\r\n200,שם 200,x\r\n10,שם 10,x\r\n9,שם 9,x\r\n"));
    }

    // pbxguide-cli print register: the register window's own printout, made
    // without a window: 30 entries on two pages, in the grid's first order.
    void printRegisterFromCommandLine()
    {
        QList<RegisterEntry> entries;
        // Entries are written from 30 down to 1. The pages show entries 1 to 29 on page one and 30
        // on page two, so the printout uses the grid's first order, not the written order.
        for (int i = 30; i >= 1; --i)
            entries.append({NoEntry, QString::number(i), QStringLiteral("עובד %1").arg(i), "כללי"});
        QVERIFY(session().store->registers().writeAll(RegisterKind::Extensions, &entries));
        // The store is closed so the separate process opens the data file alone.
        session().store.reset();
        QTemporaryDir files;
        const QString pdf = files.filePath("register.pdf");
        // Every call adds --db with the data file. It waits up to 120 seconds, and a crash gives
        // -1 so it cannot pass as exit code 0.
        const auto cli = [&](const QStringList &args) {
            QProcess process;
            process.start(QStringLiteral(PBXGUIDE_CLI_PATH), args + QStringList{"--db", folder().dataFile()});
            process.waitForFinished(120000);
            return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        };
        QCOMPARE(cli({"print", "register", "--pdf", pdf}), 0);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages.at(0).contains(QStringLiteral("רשימת שלוחות/קווים נכון לתאריך")));
        QVERIFY(pages.at(0).contains(QStringLiteral("עובד 29")));
        QVERIFY(!pages.at(0).contains(QStringLiteral("עובד 30")));
        QVERIFY(pages.at(1).contains(QStringLiteral("עובד 30")));
        QVERIFY(pages.at(1).contains(QStringLiteral("PAGE NUMBER : 2")));
        // No lines: nothing to print, said so; the data file is never the target.
        QCOMPARE(cli({"print", "lines", "--pdf", files.filePath("lines.pdf")}), 1);
        QVERIFY(!QFile::exists(files.filePath("lines.pdf")));
        // Exit code 2 when the PDF target is the data file itself. The data file must still open
        // as a store afterwards. A call with no --pdf also gives 2.
        QCOMPARE(cli({"print", "register", "--pdf", folder().dataFile()}), 2);
        QVERIFY(folder().openStore());
        QCOMPARE(cli({"print", "register"}), 2);
    }
};

QTEST_MAIN(tst_ExchangeWindows)
#include "tst_exchangewindows.moc"
