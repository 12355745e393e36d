// Takes the pictures of the user manual from the real windows: a main window
// on a fresh data file in a temporary program folder, filled with the sample
// entries of assets/manual/sample-data.txt, each view grabbed to a PNG file.
// The build runs it under the offscreen platform.
//
// Beside the pictures it writes shots.txt (each picture with the SHA-256 of
// its file) and windows.txt (the name each window shows, read from the live
// window), so that the manual's check can tell that every picture in it was
// taken here and that it names every window.

#include "storage/DataFile.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/codes/CodeEditor.h"
#include "windows/exchange/ExchangeActions.h"
#include "windows/exchange/ImportPreview.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"
#include "windows/main/TopBar.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QTextStream err(stderr);

// Lets the windows lay themselves out and paint.
void settle(int ms = 50)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (clock.elapsed() < ms);
}

// What was taken: each picture with the hash of its file, and the name of
// each window as the window shows it.
QStringList takenShots;
QStringList windowNames;

bool save(QWidget *widget, const QDir &out, const QString &name)
{
    settle();
    const QString file = out.filePath(name);
    if (!widget->grab().save(file)) {
        err << "manual-shots: cannot write " << file << "\n";
        return false;
    }
    QFile written(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!written.open(QIODevice::ReadOnly) || !hash.addData(&written)) {
        err << "manual-shots: cannot read back " << file << "\n";
        return false;
    }
    takenShots << name + u'\t' + QString::fromLatin1(hash.result().toHex());
    return true;
}

void nameWindow(const QString &name)
{
    const QString plain = name.simplified();
    if (!plain.isEmpty() && !windowNames.contains(plain))
        windowNames << plain;
}

bool writeList(const QDir &out, const QString &name, const QStringList &lines)
{
    QFile file(out.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write((lines.join(u'\n') + u'\n').toUtf8()) < 0 || !file.flush()) {
        err << "manual-shots: cannot write " << file.fileName() << "\n";
        return false;
    }
    return true;
}

// Types text into a field key by key, as a user does.
void type(QWidget *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// A popup menu shown beside its button, grabbed, and put away.
bool saveMenu(QMenu *menu, QWidget *button, const QDir &out, const QString &name)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    settle(150);
    const bool saved = save(menu, out, name);
    menu->hide();
    return saved;
}

// The modal dialog named dialogName that act opens, grabbed and closed from
// the event loop. Any other dialog (a message instead of the window meant) is
// closed and fails the picture rather than standing in for it.
bool saveModal(const std::function<void()> &act, const QString &dialogName, const QDir &out,
               const QString &name)
{
    bool saved = false;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (dialog->objectName() != dialogName) {
            err << "manual-shots: " << dialog->objectName() << " opened instead of " << dialogName << "\n";
            dialog->reject();
            return;
        }
        poll.stop();
        settle(400);
        saved = save(dialog, out, name);
        dialog->reject();
    });
    poll.start();
    act();
    poll.stop();
    if (!saved)
        err << "manual-shots: no dialog for " << name << "\n";
    return saved;
}

// Sample entries, one a line, tab-separated: the table, then its columns in
// order. Lines starting with # are notes; "example" lines feed the add dialog.
struct Samples {
    QList<QStringList> rows;
    QStringList example;
    QString search;                // typed into the search field
    QList<QStringList> importRows; // a spreadsheet file for the import preview
};

bool readSamples(const QString &file, Samples *samples)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "manual-shots: cannot read " << file << "\n";
        return false;
    }
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    while (!text.atEnd()) {
        const QString line = text.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'\t');
        if (fields.first() == QLatin1String("example"))
            samples->example = fields.mid(1);
        else if (fields.first() == QLatin1String("search"))
            samples->search = fields.value(1);
        else if (fields.first() == QLatin1String("import"))
            samples->importRows.append(fields.mid(1));
        else
            samples->rows.append(fields);
    }
    return true;
}

bool fillDataFile(const QString &path, const Samples &samples)
{
    QString error;
    auto store = DataFile::open(path, QString::fromLatin1(Settings::DefaultDatabasePassword), &error);
    if (!store) {
        err << "manual-shots: " << error << "\n";
        return false;
    }
    QList<RegisterEntry> stations;
    QList<RegisterEntry> lines;
    QList<PhoneBookEntry> book;
    for (const QStringList &row : samples.rows) {
        if (row.first() == QLatin1String("my_phone")) {
            PhoneBookEntry entry;
            for (int i = 0; i < PhoneBookEntry::FieldCount && i + 1 < row.size(); ++i)
                entry.fields[size_t(i)] = row.at(i + 1);
            book << entry;
        } else if (row.first() == QLatin1String("stations") || row.first() == QLatin1String("lines")) {
            (row.first() == QLatin1String("lines") ? lines : stations)
                << RegisterEntry{NoEntry, row.value(1), row.value(2), row.value(3)};
        } else {
            err << "manual-shots: no table " << row.first() << "\n";
            return false;
        }
    }
    const bool written = store->registers().writeAll(RegisterKind::Extensions, &stations, &error)
                         && store->registers().writeAll(RegisterKind::Lines, &lines, &error)
                         && store->phoneBook().addAll(&book, &error);
    if (!written)
        err << "manual-shots: " << error << "\n";
    return written;
}

// Opens a topic as a click on its node does, with its section unfolded.
void openTopic(GuideWindow *guide, const QString &topic)
{
    const auto found = guide->findChild<QTreeWidget *>(QStringLiteral("TVW1"))
                           ->findItems(topic, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) {
        for (QTreeWidgetItem *up = found.first()->parent(); up; up = up->parent())
            up->setExpanded(true);
        guide->findChild<QTreeWidget *>(QStringLiteral("TVW1"))->setCurrentItem(found.first());
    }
    guide->ShowTopic(topic);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        err << "usage: manual-shots SAMPLE-DATA OUTPUT-FOLDER\n";
        return 2;
    }
    Samples samples;
    if (!readSamples(args.at(0), &samples))
        return 1;
    const QDir out(args.at(1));
    if (!QDir().mkpath(out.path())) {
        err << "manual-shots: cannot make " << out.path() << "\n";
        return 1;
    }

    QTemporaryDir folder;
    QString error;
    if (!folder.isValid()
        || !Database::create(Settings::dataFilePath(folder.path()),
                             QString::fromLatin1(Settings::DefaultDatabasePassword), &error)) {
        err << "manual-shots: cannot make a data file " << error << "\n";
        return 1;
    }
    if (!fillDataFile(Settings::dataFilePath(folder.path()), samples))
        return 1;

    bool ok = true;
    {
        MainWindow window(MainWindowOptions{folder.path(), {}});
        if (!window.startupSucceeded()) {
            err << "manual-shots: the main window did not open its data file\n";
            return 1;
        }
        window.show();
        // What the start timer does, at once and only once.
        window.Timer1->stop();
        window.cmdTDA_Click();
        GuideWindow *guide = window.guide();
        nameWindow(window.cmdTDA->toolTip());

        openTopic(guide, QStringLiteral(u"העברת שיחה"));
        ok = save(&window, out, QStringLiteral("guide.png")) && ok;

        openTopic(guide, QStringLiteral(u"PROG"));
        ok = save(guide, out, QStringLiteral("guide-prog.png")) && ok;

        guide->findChild<PictureButton *>(QStringLiteral("cmdDT"))->click();
        openTopic(guide, QStringLiteral(u"DT-343"));
        ok = save(guide, out, QStringLiteral("guide-model.png")) && ok;
        guide->findChild<PictureButton *>(QStringLiteral("cmdNT"))->click();

        // The search's list over the guide, once the entries are read.
        if (!samples.search.isEmpty()) {
            auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtFind"));
            type(field, samples.search);
            // The entries are read on a thread at the first search; the list
            // shows them once they are in (a slow machine may take a while).
            QElapsedTimer waited;
            waited.start();
            while (window.searchBar()->entries().reading() && waited.elapsed() < 30000)
                settle(100);
            settle(300);
            ok = save(&window, out, QStringLiteral("search.png")) && ok;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(field, &escape);
            QApplication::sendEvent(field, &escape);
        }

        // The guide's print menu, and the print preview of the family's card.
        openTopic(guide, QStringLiteral(u"העברת שיחה"));
        auto *print = guide->findChild<QToolButton *>(QStringLiteral("cmdPrint"));
        auto *printMenu = guide->findChild<QMenu *>(QStringLiteral("printMenu"));
        if (print && printMenu && !printMenu->actions().isEmpty()) {
            ok = saveMenu(printMenu, print, out, QStringLiteral("print-menu.png")) && ok;
            // The last printing choice is the quick-reference card.
            QAction *card = nullptr;
            for (QAction *action : printMenu->actions()) {
                if (!action->isSeparator() && !action->menu())
                    card = action;
            }
            ok = card
                 && saveModal([card] { card->trigger(); }, QStringLiteral("printPreview"), out,
                              QStringLiteral("print-preview.png"))
                 && ok;
        } else {
            err << "manual-shots: the guide has no print menu\n";
            ok = false;
        }

        window.cmdCodes_Click();
        nameWindow(window.topBar()->title());
        ok = save(&window, out, QStringLiteral("codes.png")) && ok;
        // A dial-tone code that extension numbers begin with: the box is
        // marked, and shown as changed from the factory's.
        if (auto *box = window.codeEditor()->findChild<QLineEdit *>(QStringLiteral("Text1_0"))) {
            const QString was = box->text();
            box->setText(QStringLiteral("1"));
            ok = save(window.codeEditor(), out, QStringLiteral("codes-mark.png")) && ok;
            box->setText(was);
        }

        window.cmdList_Click();
        nameWindow(window.topBar()->title());
        ok = save(&window, out, QStringLiteral("register.png")) && ok;
        {
            const auto add = window.registerWindow()->newAddDialog();
            nameWindow(add->lblKoteret->text());
            if (samples.example.size() >= 2) {
                add->txtInput->setText(samples.example.at(0));
                add->txtName->setText(samples.example.at(1));
            }
            add->show();
            ok = save(add.get(), out, QStringLiteral("register-add.png")) && ok;
            add->close();
            EditRegisterEntryDialog edit(RegisterKind::Extensions,
                                         RegisterEntry{NoEntry, QString(), QString(), QString()}, &window);
            nameWindow(edit.lblKoteret->text());
            const auto printers = window.registerWindow()->newPrintDialog();
            if (auto *title = printers->findChild<QLabel *>(QStringLiteral("lblTitle")))
                nameWindow(title->text());
            auto *exportButton =
                window.registerWindow()->findChild<PictureButton *>(QStringLiteral("cmdExport"));
            QMenu *exportMenu = ExchangeActions::exportMenu(exportButton, false);
            ok = saveMenu(exportMenu, exportButton, out, QStringLiteral("export-menu.png")) && ok;
            delete exportMenu;
        }

        // The preview of a spreadsheet saved by Excel in Hebrew Windows encoding.
        if (!samples.importRows.isEmpty()) {
            QStringList lines;
            for (const QStringList &row : std::as_const(samples.importRows))
                lines << row.join(u';');
            QStringEncoder windows1255("windows-1255");
            const QByteArray bytes =
                windows1255.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
            ImportPreview preview(*window.session().store, Exchange::ImportTarget::Extensions, bytes,
                                  QStringLiteral("extensions.csv"), &window);
            nameWindow(preview.windowTitle());
            preview.resize(preview.sizeHint().expandedTo(QSize(720, 560)));
            preview.show();
            ok = save(&preview, out, QStringLiteral("import-preview.png")) && ok;
            preview.close();
        }

        window.cmdPhoneB_Click();
        nameWindow(window.topBar()->title());
        ok = save(&window, out, QStringLiteral("phonebook.png")) && ok;
        {
            PhoneBookEntryDialog adding(std::nullopt, &window);
            nameWindow(adding.Label1->text());
            PhoneBookEntryDialog editing(PhoneBookEntry{}, &window);
            nameWindow(editing.Label1->text());
        }
        window.close();
    }
    ok = writeList(out, QStringLiteral("shots.txt"), takenShots) && ok;
    ok = writeList(out, QStringLiteral("windows.txt"), windowNames) && ok;
    return ok ? 0 : 1;
}
