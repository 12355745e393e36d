// The dialogs work from the keyboard: Tab runs through the controls in the
// order the layout gives, Escape closes as the cross does, Enter saves where
// a user expects it to, and the picture buttons show which has the focus.

#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideControls.h"
#include "widgets/FocusMark.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookModel.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTest>
#include <QTimer>

#include <functional>

class tst_Keyboard : public GuiTestBase {
    Q_OBJECT

private:
    RegisterWindow *registerWindow = nullptr;
    PhoneBookWindow *book = nullptr;

    // Every text of the register and the phone book, as stored.
    QStringList tableTexts() const
    {
        QStringList texts;
        for (const QString &table : {QStringLiteral("stations"), QStringLiteral("my_phone")}) {
            for (const QStringList &row : folder().rows(table))
                texts << row;
        }
        return texts;
    }

    static EntryId firstEntry(const Grid *grid)
    {
        return grid->model()->index(0, 0).data(RegisterModel::IdRole).toLongLong();
    }

    // Builds the dialog of that name the way its window opens it.
    std::unique_ptr<QDialog> makeDialog(const QString &name)
    {
        if (name == QLatin1String("frm10AddData"))
            return registerWindow->newAddDialog();
        if (name == QLatin1String("frm11EditData"))
            return registerWindow->newEditDialog(firstEntry(registerWindow->GridData));
        if (name == QLatin1String("frm14AddP"))
            return book->newEntryDialog(NoEntry);
        if (name == QLatin1String("frm14AddP edit"))
            return book->newEntryDialog(book->entries()->id(0));
        if (name == QLatin1String("frm21PrintFile"))
            return registerWindow->newPrintDialog();
        return std::make_unique<MessageDialog>();
    }

    // Runs the dialog modally; action runs once it is up. Returns exec()'s result.
    static int runModal(QDialog *dialog, const std::function<void()> &action)
    {
        const ExpectDialog expected(dialog->objectName());
        bool ran = false;
        QTimer::singleShot(0, dialog, [&] {
            ran = true;
            action();
            // A button pressed from the keyboard clicks a moment later.
            [[maybe_unused]] const bool closed =
                QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 500);
            // A key that left the dialog open must not hang the test.
            if (dialog->isVisible())
                dialog->done(-1);
        });
        const int result = dialog->exec();
        return ran ? result : -2;
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        folder().sql(QStringLiteral("INSERT INTO stations VALUES ('100', 'first', 'dept');"
                                    "INSERT INTO my_phone VALUES ('name', '1', '2', 'c', 'd', 'e');"));
        openStore();
        registerWindow = make<RegisterWindow>(session());
        book = make<PhoneBookWindow>(session());
    }

    // The focus order, round and back to the start.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("add to the register")
            << "frm10AddData" << QStringList{"txtInput", "txtName", "txtGroup", "cmdOK", "cmdQuit"};
        QTest::newRow("edit in the register")
            << "frm11EditData" << QStringList{"txtName", "txtGroup", "cmdOK", "cmdQuit"};
        QTest::newRow("phone book entry")
            << "frm14AddP" << QStringList{"Text1_0", "Text1_1", "Text1_2", "Text1_3",
                                          "Text1_4", "Text1_5", "cmdOK",   "cmdQuit"};
        // With no printer set up the chooser offers a PDF in place of the list and OK.
        QTest::newRow("printer chooser") << "frm21PrintFile"
                                         << (QPrinterInfo::availablePrinterNames().isEmpty()
                                                 ? QStringList{"cmdSavePdf", "cmdCancel"}
                                                 : QStringList{"lstPrinter", "cmdOK", "cmdCancel"});
        // Read from the right: OK first.
        QTest::newRow("message") << "frm42MSG" << QStringList{"cmdOK", "cmdCancel"};
    }
    void tabOrder()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        std::unique_ptr<QDialog> window = makeDialog(dialog);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The dialog opens with the focus on its first control.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                     order.first());
        window->findChild<QWidget *>(order.first())->setFocus(Qt::TabFocusReason);
        for (int i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i % order.size()]);
        }
    }

    // What a key does in a dialog, pressed in a given control: accepted means
    // saved (or OK answered), rejected closed as by the cross.
    void keys_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        const int saved = QDialog::Accepted;
        const int closed = QDialog::Rejected;
        QTest::newRow("add: Escape in a box closes") << "frm10AddData"
                                                     << "txtName" << int(Qt::Key_Escape) << closed;
        QTest::newRow("add: Escape on OK closes") << "frm10AddData"
                                                  << "cmdOK" << int(Qt::Key_Escape) << closed;
        QTest::newRow("add: Enter in a box saves") << "frm10AddData"
                                                   << "txtGroup" << int(Qt::Key_Return) << saved;
        QTest::newRow("add: keypad Enter saves") << "frm10AddData"
                                                 << "txtInput" << int(Qt::Key_Enter) << saved;
        QTest::newRow("add: Enter on the cross closes") << "frm10AddData"
                                                        << "cmdQuit" << int(Qt::Key_Return) << closed;
        QTest::newRow("edit: Escape closes") << "frm11EditData"
                                             << "txtGroup" << int(Qt::Key_Escape) << closed;
        QTest::newRow("edit: Enter saves") << "frm11EditData"
                                           << "txtName" << int(Qt::Key_Return) << saved;
        QTest::newRow("book: Escape in the remark closes") << "frm14AddP"
                                                           << "Text1_5" << int(Qt::Key_Escape) << closed;
        QTest::newRow("book: Enter in a box saves") << "frm14AddP"
                                                    << "Text1_3" << int(Qt::Key_Return) << saved;
        QTest::newRow("book edit: Escape closes") << "frm14AddP edit"
                                                  << "Text1_0" << int(Qt::Key_Escape) << closed;
        QTest::newRow("book edit: Enter saves") << "frm14AddP edit"
                                                << "Text1_1" << int(Qt::Key_Return) << saved;
        QTest::newRow("chooser: Escape closes") << "frm21PrintFile"
                                                << "lstPrinter" << int(Qt::Key_Escape) << closed;
    }
    void keys()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, result);
        const QStringList before = tableTexts();

        std::unique_ptr<QDialog> window = makeDialog(dialog);
        const int answer = runModal(window.get(), [&] {
            // Something worth saving in every box that is empty.
            for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
                if (box->text().isEmpty())
                    box->setText(QStringLiteral("555"));
                else if (box->objectName() == QLatin1String("txtName")
                         || box->objectName() == QLatin1String("Text1_0"))
                    box->setText(QStringLiteral("changed"));
            }
            QWidget *target = window->findChild<QWidget *>(control);
            QVERIFY(target);
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
        });
        QCOMPARE(answer, result);

        QCOMPARE(tableTexts() != before, result == QDialog::Accepted);
    }

    // Enter in the remark starts a new line; the dialog stays open.
    void enterInTheRemarkMakesANewLine()
    {
        std::unique_ptr<QDialog> window = makeDialog(QStringLiteral("frm14AddP"));
        auto *dialog = static_cast<PhoneBookEntryDialog *>(window.get());
        bool open = false;
        const int answer = runModal(dialog, [&] {
            dialog->Text1[0]->setText(QStringLiteral("name"));
            dialog->remark->setFocus();
            QTest::keyClicks(dialog->remark, QStringLiteral("a"));
            QTest::keyClick(dialog->remark, Qt::Key_Return);
            open = dialog->isVisible();
            QCOMPARE(dialog->remark->toPlainText(), QStringLiteral("a\n"));
            QTest::keyClick(dialog->remark, Qt::Key_Escape);
        });
        QVERIFY(open);
        QCOMPARE(answer, int(QDialog::Rejected));
    }

    // The message dialog answers the keys like its buttons: Enter is the
    // button with the focus (OK when it opens), Escape is Cancel.
    void messageKeys_data()
    {
        QTest::addColumn<MessageButtons>("buttons");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<MessageButton>("answer");
        QTest::newRow("message, Enter")
            << MessageButtons::OK << QList<int>{Qt::Key_Return} << MessageButton::OK;
        QTest::newRow("message, Escape")
            << MessageButtons::OK << QList<int>{Qt::Key_Escape} << MessageButton::Cancel;
        QTest::newRow("question, Enter")
            << MessageButtons::OKCancel << QList<int>{Qt::Key_Return} << MessageButton::OK;
        QTest::newRow("question, Space")
            << MessageButtons::OKCancel << QList<int>{Qt::Key_Space} << MessageButton::OK;
        QTest::newRow("question, Tab to Cancel, Enter")
            << MessageButtons::OKCancel << QList<int>{Qt::Key_Tab, Qt::Key_Return} << MessageButton::Cancel;
        QTest::newRow("question, Escape")
            << MessageButtons::OKCancel << QList<int>{Qt::Key_Escape} << MessageButton::Cancel;
    }
    void messageKeys()
    {
        QFETCH(MessageButtons, buttons);
        QFETCH(QList<int>, keys);
        QFETCH(MessageButton, answer);
        const ExpectDialog expected(QStringLiteral("frm42MSG"));
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            for (int key : keys) {
                QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                QTest::keyClick(target, Qt::Key(key));
                if (key == Qt::Key_Space)
                    QTest::qWait(200); // the button's click follows its release
            }
        });
        QCOMPARE(Mmsg(QStringLiteral("x"), buttons), answer);
    }

    // The button with the focus shows it, in a colour that stands out from its face.
    void focusIsVisible_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("dark picture button") << "cmdOK";
        QTest::newRow("dark cross") << "cmdQuit";
    }
    void focusIsVisible()
    {
        QFETCH(QString, button);
        std::unique_ptr<QDialog> window = makeDialog(QStringLiteral("frm10AddData"));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *target = window->findChild<PictureButton *>(button);
        QVERIFY(target);
        const QImage without = target->grab().toImage();
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        const QImage with = target->grab().toImage();
        // Enough pixels changed, and changed strongly.
        int strong = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                const QColor a = without.pixelColor(x, y);
                const QColor b = with.pixelColor(x, y);
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 200)
                    ++strong;
            }
        }
        QVERIFY2(strong > (target->width() + target->height()) / 2, qPrintable(QString::number(strong)));
        // The frame leaves with the focus.
        target->clearFocus();
        QVERIFY(!target->hasFocus());
        QCOMPARE(target->grab().toImage(), without);
    }

    // A click gives the focus without a frame, as push buttons do.
    void clickShowsNoFocusFrame()
    {
        MainWindow main(MainWindowOptions{folder().path(), {}});
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.cmdTDA_Click();
        QVERIFY(main.guide());
        PictureButton *button = control<PictureButton>(main.guide(), "cmdNT");
        const QImage before = button->grab().toImage();
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(button->hasFocus());
        QCOMPARE(button->grab().toImage(), before);
    }

    // A control that draws no focus of its own gets a frame over it from the
    // keyboard only; the frame keeps its size and leaves with the focus.
    void focusMarkFollowsTheFocus()
    {
        QWidget window;
        auto *target = new QWidget(&window);
        target->setFocusPolicy(Qt::StrongFocus);
        target->setGeometry(10, 10, 100, 40);
        auto *other = new QLineEdit(&window);
        other->setGeometry(10, 60, 100, 30);
        FocusMark::attach(target);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const auto shownMark = [target]() -> QWidget * {
            for (QWidget *child : target->findChildren<QWidget *>()) {
                if (child->isVisible())
                    return child;
            }
            return nullptr;
        };
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!shownMark());
        target->setFocus(Qt::TabFocusReason);
        QWidget *mark = shownMark();
        QVERIFY(mark);
        QCOMPARE(mark->geometry(), target->rect());
        target->resize(150, 50);
        QCOMPARE(mark->geometry(), target->rect());
        other->setFocus(Qt::TabFocusReason);
        QVERIFY(!shownMark());
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        QVERIFY(!shownMark());
    }
};

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
