// Walks through every window of the program on a real display and saves a
// picture of the whole screen after each step: the guide with every topic of
// every family, hover colours and tool tips, the register, the phone book, the
// code editor and every dialog. scripts/screenshots runs it under Xvfb; the
// pictures are how a reviewer checks the look.
//
// screenshot-tour --folder DIR --out DIR [--sample FILE]
//   DIR        a program folder holding price.mdb (a fresh one, it is written to)
//   --sample   tab-separated rows to put into the data file first:
//              "stations|lines<TAB>number<TAB>name<TAB>department" or
//              "my_phone<TAB>name<TAB>phone 1<TAB>phone 2<TAB>address<TAB>e-mail<TAB>remark";
//              "\n" in a field stands for a line break.

#include "domain/FeatureCodes.h"
#include "domain/exchange/Encoding.h"
#include "storage/DataFile.h"
#include "storage/Settings.h"
#include "widgets/Grid.h"
#include "widgets/PictureButton.h"
#include "widgets/QtHebrew.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuidePrinting.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <deque>
#include <functional>

namespace {

QTextStream err(stderr);

bool loadSample(const QString &folder, const QString &sampleFile)
{
    QFile file(sampleFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "screenshot-tour: cannot read " << sampleFile << "\n";
        return false;
    }
    QString error;
    auto store = DataFile::openInFolder(folder, &error);
    if (!store) {
        err << "screenshot-tour: " << error << "\n";
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QList<RegisterEntry> stations;
    QList<RegisterEntry> lines;
    QList<PhoneBookEntry> book;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'\t');
        const QString table = fields.takeFirst();
        for (QString &field : fields)
            field.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        if (table == QStringLiteral("my_phone")) {
            PhoneBookEntry entry;
            for (int i = 0; i < PhoneBookEntry::FieldCount && i < fields.size(); ++i)
                entry.fields[size_t(i)] = fields[i];
            book << entry;
        } else {
            (table == QStringLiteral("lines") ? lines : stations)
                << RegisterEntry{NoEntry, fields.value(0), fields.value(1), fields.value(2)};
        }
    }
    const bool written = store->registers().writeAll(RegisterKind::Extensions, &stations, &error)
                         && store->registers().writeAll(RegisterKind::Lines, &lines, &error)
                         && store->phoneBook().addAll(&book, &error);
    if (!written)
        err << "screenshot-tour: " << error << "\n";
    return written;
}

// The steps run one after the other from a timer, so that a step may open a
// modal dialog and the next steps run inside it.
class Tour : public QObject {
public:
    Tour(MainWindow *window, QString out) : m_window(window), m_out(std::move(out)) {}

    void add(const QString &name, std::function<void()> action, int settleMs = 150)
    {
        m_steps.push_back({name, std::move(action), settleMs});
    }
    void run()
    {
        QTimer::singleShot(0, this, [this] { next(); });
    }
    int failures() const { return m_failures; }
    // Names the picture of the running step, and says what it shows in the index.
    void describe(const QString &name, const QString &description)
    {
        m_name = name;
        m_description = description;
    }

private:
    struct Step {
        QString name; // empty: no picture after it
        std::function<void()> action;
        int settleMs;
    };

    void next()
    {
        if (m_steps.empty()) {
            QApplication::quit();
            return;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_name = step.name;
        m_description = step.name;
        step.action();
        QTimer::singleShot(step.settleMs, this, [this] {
            // A window manager would activate a dialog that comes up; the bare
            // display has none, and focus shows only in the active window.
            QWidget *top = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_window;
            top->activateWindow();
            QTimer::singleShot(100, this, [this] {
                if (!m_name.isEmpty())
                    shoot();
                next();
            });
        });
    }

    void shoot()
    {
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        const QString file = QStringLiteral("%1-%2.png").arg(++m_count, 3, 10, QLatin1Char('0')).arg(m_name);
        if (!picture.save(QDir(m_out).filePath(file))) {
            err << "screenshot-tour: cannot write " << file << "\n";
            ++m_failures;
        }
        QFile index(QDir(m_out).filePath(QStringLiteral("index.tsv")));
        if (index.open(QIODevice::Append | QIODevice::Text))
            index.write((file + u'\t' + m_description + u'\n').toUtf8());
    }

    MainWindow *m_window;
    QString m_out;
    std::deque<Step> m_steps;
    QString m_name;
    QString m_description;
    int m_count = 0;
    int m_failures = 0;
};

QWidget *modal()
{
    return QApplication::activeModalWidget();
}

void pressKey(Qt::Key key)
{
    if (QWidget *dialog = modal())
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
}

void hover(QWidget *widget)
{
    if (widget)
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
}

void park()
{
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

// Clicks a button from a zero-delay timer: a button that opens a modal dialog
// returns only when the dialog closes.
void clickLater(QAbstractButton *button)
{
    QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

QString slug(const QString &text, int index)
{
    QString out;
    for (const QChar ch : text) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            out += ch.toLower();
    }
    return out.isEmpty() ? QString::number(index) : QStringLiteral("%1-%2").arg(index).arg(out);
}

void clickNode(QTreeWidget *tree, QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

void addGuideSteps(Tour &tour, MainWindow *window)
{
    GuideWindow *guide = window->guide();
    const std::array<PictureButton *, 4> buttons{
        guide->findChild<PictureButton *>(QStringLiteral("cmdNT")),
        guide->findChild<PictureButton *>(QStringLiteral("cmdDT")),
        guide->findChild<PictureButton *>(QStringLiteral("cmdT7600")),
        guide->findChild<PictureButton *>(QStringLiteral("cmdSimple"))};
    const std::array<const char *, 4> names{"nt", "dt", "t7600", "simple"};
    for (std::size_t f = 0; f < buttons.size(); ++f) {
        const QString family = QString::fromLatin1(names[f]);
        tour.add(QStringLiteral("guide-%1").arg(family), [button = buttons[f]] {
            QTest::mouseClick(button, Qt::LeftButton);
            park();
        });
        // Every node, in tree order; the tree is rebuilt by the family button,
        // so the nodes are found when the step runs.
        const int nodeCount = f == 3 ? 34 : 65;
        for (int n = 0; n < nodeCount; ++n) {
            tour.add(QStringLiteral("%1-node").arg(family), [&tour, guide, family, n] {
                QTreeWidgetItemIterator it(guide->findChild<QTreeWidget *>(QStringLiteral("TVW1")));
                for (int i = 0; i < n && *it; ++i)
                    ++it;
                if (*it) {
                    tour.describe(QStringLiteral("%1-%2").arg(family, slug((*it)->text(0), n)),
                                  (*it)->text(0));
                    clickNode(guide->findChild<QTreeWidget *>(QStringLiteral("TVW1")), *it);
                }
            });
        }
    }
}

// The search: a word typed, its results dropped down with the words marked;
// Enter shows the first topic with the words marked on the page.
void addSearchSteps(Tour &tour, MainWindow *window)
{
    // Key by key, any script: QTest::keyClicks knows only the Latin keys.
    const auto type = [](QWidget *field, const QString &text) {
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    };
    auto *field = window->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    tour.add(QStringLiteral("search-typed"), [window, field, type] {
        // The entries are read on a thread after start-up: the pictures show the list once they are in.
        while (window->searchBar()->entries().reading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        field->setFocus();
        type(field, QStringLiteral("חניה"));
    });
    tour.add(QStringLiteral("search-number-typed"), [field, type] {
        field->clear();
        type(field, QStringLiteral("*75"));
    });
    tour.add(QStringLiteral("search-chosen"), [field] { QTest::keyClick(field, Qt::Key_Return); });
    tour.add(QString(), [field] {
        field->clear();
        QTest::keyClick(field, Qt::Key_Escape);
    });
}

void addLetterTableSteps(Tour &tour, MainWindow *window)
{
    GuideWindow *guide = window->guide();
    tour.add(QString(), [guide] {
        QTest::mouseClick(guide->findChild<PictureButton *>(QStringLiteral("cmdNT")), Qt::LeftButton);
    });
    tour.add(QStringLiteral("letters-button-hover"), [guide] {
        const QList<QTreeWidgetItem *> found =
            guide->findChild<QTreeWidget *>(QStringLiteral("TVW1"))
                ->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive);
        // The last manager topic that offers the letter table.
        for (QTreeWidgetItem *item : found) {
            guide->ShowTopic(item->text(0));
            if (guide->findChild<PictureButton *>(QStringLiteral("cmdShowL"))->isVisible()) {
                clickNode(guide->findChild<QTreeWidget *>(QStringLiteral("TVW1")), item);
                break;
            }
        }
        hover(guide->findChild<PictureButton *>(QStringLiteral("cmdShowL")));
    });
    tour.add(QStringLiteral("letters-shown"), [guide] {
        QTest::mouseClick(guide->findChild<PictureButton *>(QStringLiteral("cmdShowL")), Qt::LeftButton);
    });
    tour.add(QStringLiteral("letters-hidden-focus"), [guide] {
        guide->findChild<PictureButton *>(QStringLiteral("cmdShowL"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(guide->findChild<PictureButton *>(QStringLiteral("cmdShowL")), Qt::Key_Space);
        park();
    });
}

void addMainWindowSteps(Tour &tour, MainWindow *window)
{
    tour.add(
        QStringLiteral("main-start"), [] {}, 800);
    const std::array<QWidget *, 5> bar{window->cmdExit, window->cmdTDA, window->cmdCodes, window->cmdList,
                                       window->cmdPhoneB};
    for (QWidget *button : bar)
        tour.add(
            QStringLiteral("main-hover-%1").arg(button->objectName()), [button] { hover(button); }, 1400);
    tour.add(
        QStringLiteral("main-hover-logo"), [window] { hover(window->lblLogo); }, 1400);
    tour.add(
        QStringLiteral("guide-hover-family"),
        [window] { hover(window->guide()->findChild<PictureButton *>(QStringLiteral("cmdDT"))); }, 300);
    tour.add(QStringLiteral("guide-focus-family"), [window] {
        park();
        window->guide()->findChild<PictureButton *>(QStringLiteral("cmdT7600"))->setFocus(Qt::TabFocusReason);
    });
}

void addRegisterSteps(Tour &tour, MainWindow *window)
{
    const auto reg = [window] { return window->registerWindow(); };
    tour.add(
        QStringLiteral("register"),
        [window] {
            QTest::mouseClick(window->cmdList, Qt::LeftButton);
            park();
        },
        400);
    tour.add(
        QStringLiteral("register-hover-add"), [reg] { hover(reg()->cmdAddData); }, 300);
    tour.add(QStringLiteral("register-lines"), [reg] {
        QTest::mouseClick(reg()->cmdList[1], Qt::LeftButton);
        park();
    });
    tour.add(QStringLiteral("register-extensions-sorted-by-name"), [reg] {
        QTest::mouseClick(reg()->cmdList[0], Qt::LeftButton);
        // A click on the column's heading sorts by it.
        QHeaderView *heading = reg()->GridData->horizontalHeader();
        const int col = RegisterWindow::NameColumn;
        QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                          QPoint(heading->sectionViewportPosition(col) + heading->sectionSize(col) / 2,
                                 heading->height() / 2));
    });
    tour.add(QStringLiteral("register-search"), [reg] {
        Grid *grid = reg()->GridData;
        const QString name =
            grid->model()->index(grid->model()->rowCount() - 3, RegisterWindow::NameColumn).data().toString();
        // Key by key in any script: QTest::keyClicks knows only the Latin keys.
        for (const QChar ch : name.left(3))
            QTest::sendKeyEvent(QTest::Click, reg()->Text1, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    });

    // The import: an Excel file (Windows-1255, semicolons) with a bad row,
    // chosen in the file dialog and shown in the preview; Escape leaves it.
    const QString importFile = QDir::temp().filePath(QStringLiteral("pbxguide-tour-import.csv"));
    tour.add(
        QStringLiteral("register-import-file"),
        [reg, importFile] {
            QFile file(importFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(
                    *Exchange::encode(QStringLiteral("שלוחה;שם;מחלקה\r\n301;\"משה \"\"מוש\"\" פרץ\";מחסן\r\n"
                                                     "302;רות לוי;הנהלת חשבונות\r\n30a;שגוי;מכירות\r\n"
                                                     "303;יעל שמעוני;\r\n"),
                                      Exchange::Encoding::Windows1255));
            clickLater(reg()->cmdImport);
        },
        600);
    tour.add(
        QStringLiteral("register-import-preview"),
        [importFile] {
            if (auto *name =
                    modal() ? modal()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr) {
                name->setText(importFile);
                QMetaObject::invokeMethod(modal(), "accept", Qt::QueuedConnection);
            }
        },
        800);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });

    // The add dialog, its first message, and Escape on each.
    tour.add(
        QStringLiteral("add-extension"), [reg] { clickLater(reg()->cmdAddData); }, 400);
    tour.add(
        QStringLiteral("add-extension-message"),
        [] {
            if (auto *ok = modal() ? modal()->findChild<QAbstractButton *>(QStringLiteral("cmdOK")) : nullptr)
                clickLater(ok);
        },
        400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
    tour.add(QStringLiteral("add-extension-typed"), [] {
        QTest::keyClicks(modal()->focusWidget(), QStringLiteral("123456789"));
        QTest::keyClick(modal()->focusWidget(), Qt::Key_Tab);
    });
    tour.add(QStringLiteral("add-extension-escaped"), [] { pressKey(Qt::Key_Escape); });
    tour.add(
        QStringLiteral("add-line"),
        [reg] {
            QTest::mouseClick(reg()->cmdList[1], Qt::LeftButton);
            clickLater(reg()->cmdAddData);
        },
        400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });

    // The edit dialog on the second row.
    tour.add(
        QStringLiteral("edit-line"),
        [reg] {
            Grid *grid = reg()->GridData;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(2, RegisterWindow::NameColumn)).center());
            clickLater(reg()->cmdEditData);
        },
        400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
    tour.add(
        QStringLiteral("delete-question"), [reg] { clickLater(reg()->cmdDelData); }, 400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
    tour.add(
        QStringLiteral("edit-extension"),
        [reg] {
            QTest::mouseClick(reg()->cmdList[0], Qt::LeftButton);
            Grid *grid = reg()->GridData;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(1, RegisterWindow::NameColumn)).center());
            clickLater(reg()->cmdEditData);
        },
        400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });

    // The printer chooser; shown directly, since the print button waits for an installed printer.
    tour.add(
        QStringLiteral("print-chooser"),
        [reg] { QTimer::singleShot(0, reg(), [reg] { reg()->newPrintDialog()->exec(); }); }, 400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
}

void addPhoneBookSteps(Tour &tour, MainWindow *window)
{
    const auto book = [window] { return window->phoneBook(); };
    tour.add(
        QStringLiteral("phonebook"),
        [window] {
            QTest::mouseClick(window->cmdPhoneB, Qt::LeftButton);
            park();
        },
        400);
    tour.add(QStringLiteral("phonebook-last"), [book] {
        QListView *list = book()->List1;
        list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
    });
    tour.add(
        QStringLiteral("phonebook-add"), [book] { clickLater(book()->cmdAddData); }, 400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
    tour.add(
        QStringLiteral("phonebook-edit"), [book] { clickLater(book()->cmdEditData); }, 400);
    tour.add(QStringLiteral("phonebook-edit-focus-ok"), [] {
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(modal()->focusWidget(), Qt::Key_Tab);
    });
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
    tour.add(
        QStringLiteral("phonebook-delete-question"), [book] { clickLater(book()->cmdDelData); }, 400);
    tour.add(QString(), [] { pressKey(Qt::Key_Escape); });
}

// The guide on paper: the print menu and its PDF submenu, the preview of a
// page and of the card, and Qt's file dialog that saves the PDF.
void addPrintSteps(Tour &tour, MainWindow *window)
{
    GuideWindow *guide = window->guide();
    const auto menu = [guide] { return guide->findChild<QMenu *>(QStringLiteral("printMenu")); };
    tour.add(QString(), [window, guide] {
        QTest::mouseClick(window->cmdTDA, Qt::LeftButton);
        QTest::mouseClick(guide->findChild<PictureButton *>(QStringLiteral("cmdNT")), Qt::LeftButton);
        auto *tree = guide->findChild<QTreeWidget *>(QStringLiteral("TVW1"));
        if (QTreeWidgetItem *node = *QTreeWidgetItemIterator(tree))
            clickNode(tree, node);
    });
    tour.add(QStringLiteral("print-menu"), [guide, menu] {
        auto *button = guide->findChild<QToolButton *>(QStringLiteral("cmdPrint"));
        // Under the button, its right edges at the button's, as a right-to-left menu opens.
        const QPoint under = button->mapToGlobal(QPoint(button->width(), button->height()));
        menu()->popup(under - QPoint(menu()->sizeHint().width(), 0));
    });
    tour.add(
        QStringLiteral("print-menu-pdf"),
        [guide, menu] {
            auto *pdf = guide->findChild<QMenu *>(QStringLiteral("pdfMenu"));
            const QRect item = menu()->actionGeometry(pdf->menuAction());
            QTest::mouseMove(menu(), item.center());
            menu()->setActiveAction(pdf->menuAction());
        },
        600);
    tour.add(QString(), [menu] { menu()->close(); });
    for (const auto &[name, scope] : {std::pair{"print-preview-page", Paper::Scope::Topic},
                                      std::pair{"print-preview-card", Paper::Scope::Card}}) {
        tour.add(
            QString::fromLatin1(name),
            [guide, scope] {
                QTimer::singleShot(0, guide, [guide, scope] { guide->printing().printPreview(scope); });
            },
            1200);
        tour.add(QString(), [] {
            if (QWidget *dialog = modal())
                dialog->close();
        });
    }
    tour.add(
        QStringLiteral("save-pdf-dialog"),
        [guide] {
            QTimer::singleShot(0, guide, [guide] { guide->printing().askSavePdf(Paper::Scope::Card); });
        },
        1200);
    tour.add(
        QStringLiteral("save-pdf-dialog-details"),
        [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal()))
                dialog->setViewMode(QFileDialog::Detail);
        },
        600);
    tour.add(QString(), [] {
        if (QWidget *dialog = modal())
            dialog->close();
    });
}

void addCodeEditorSteps(Tour &tour, MainWindow *window)
{
    tour.add(
        QStringLiteral("codes"),
        [window] {
            QTest::mouseClick(window->cmdCodes, Qt::LeftButton);
            park();
            if (CodeEditor *editor = window->codeEditor())
                editor->Text1[0]->setFocus(Qt::TabFocusReason);
        },
        400);
    tour.add(
        QStringLiteral("codes-hover-save"), [window] { hover(window->codeEditor()->CmdUpdate); }, 300);
    // A code that clashes with many others, its tooltip saying which.
    tour.add(
        QStringLiteral("codes-clash-tooltip"),
        [window] {
            CodeEditor *editor = window->codeEditor();
            QLineEdit *box = editor->Text1[0];
            box->selectAll();
            QTest::keyClicks(box, QStringLiteral("*7"));
            QTest::keyClick(box, Qt::Key_Tab);
            hover(box);
            // As the mouse resting on it asks, so that the program places the tip.
            QHelpEvent help(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &help);
        },
        900);
    tour.add(QString(), [window] {
        QToolTip::hideText();
        // The typed clash is put back, not saved.
        QLineEdit *box = window->codeEditor()->Text1[0];
        box->selectAll();
        QTest::keyClicks(box, featureCodeSlots()[0].defaultCode.toString());
    });
    tour.add(QStringLiteral("guide-back"), [window] {
        QTest::mouseClick(window->cmdTDA, Qt::LeftButton);
        park();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pbxguide"));
    QtHebrew::install(app);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString folder, out, sample;
    while (args.size() >= 2) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QStringLiteral("--folder"))
            folder = value;
        else if (option == QStringLiteral("--out"))
            out = value;
        else if (option == QStringLiteral("--sample"))
            sample = value;
        else
            args = {option};
    }
    if (folder.isEmpty() || out.isEmpty() || !args.isEmpty()) {
        err << "usage: screenshot-tour --folder DIR --out DIR [--sample FILE]\n";
        return 2;
    }
    if (!sample.isEmpty() && !loadSample(folder, sample))
        return 1;
    QDir().mkpath(out);

    MainWindow window(MainWindowOptions{folder, {}});
    window.show();
    // In the middle of the screen, where the dialogs come up too.
    window.move(QGuiApplication::primaryScreen()->geometry().center() - window.rect().center());
    // Tool tips show only over the active window; the bare display has no window manager to activate it.
    window.activateWindow();
    park();
    if (!window.startupSucceeded()) {
        err << "screenshot-tour: the program could not read " << folder << "/price.mdb\n";
        return 1;
    }
    // The start-up loads the guide and fills its tables once the window has painted.
    QDeadlineTimer loaded(10000);
    while (!window.referenceTablesFilled() && !loaded.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!window.guide()) {
        err << "screenshot-tour: the guide window was not loaded\n";
        return 1;
    }

    Tour tour(&window, out);
    addMainWindowSteps(tour, &window);
    addGuideSteps(tour, &window);
    addLetterTableSteps(tour, &window);
    addSearchSteps(tour, &window);
    addRegisterSteps(tour, &window);
    addPhoneBookSteps(tour, &window);
    addCodeEditorSteps(tour, &window);
    addPrintSteps(tour, &window);
    tour.run();
    app.exec();
    window.close();
    return tour.failures() == 0 ? 0 : 1;
}
