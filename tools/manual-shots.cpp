// Takes the pictures of the user manual from the real windows: a main window
// on a fresh data file in a temporary program folder, filled with the sample
// entries of assets/manual/sample-data.txt, each view grabbed to a PNG file.
// The build runs it under the offscreen platform.

#include "storage/DataFile.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "widgets/PictureButton.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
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

bool save(QWidget *widget, const QDir &out, const QString &name)
{
    settle();
    const QString file = out.filePath(name);
    if (!widget->grab().save(file)) {
        err << "manual-shots: cannot write " << file << "\n";
        return false;
    }
    return true;
}

// Sample entries, one a line, tab-separated: the table, then its columns in
// order. Lines starting with # are notes; "example" lines feed the add dialog.
struct Samples {
    QList<QStringList> rows;
    QStringList example;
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

        openTopic(guide, QStringLiteral(u"העברת שיחה"));
        ok = save(&window, out, QStringLiteral("guide.png")) && ok;

        openTopic(guide, QStringLiteral(u"PROG"));
        ok = save(guide, out, QStringLiteral("guide-prog.png")) && ok;

        guide->findChild<PictureButton *>(QStringLiteral("cmdDT"))->click();
        openTopic(guide, QStringLiteral(u"DT-343"));
        ok = save(guide, out, QStringLiteral("guide-model.png")) && ok;
        guide->findChild<PictureButton *>(QStringLiteral("cmdNT"))->click();

        window.cmdCodes_Click();
        ok = save(&window, out, QStringLiteral("codes.png")) && ok;

        window.cmdList_Click();
        ok = save(&window, out, QStringLiteral("register.png")) && ok;
        {
            const auto add = window.registerWindow()->newAddDialog();
            if (samples.example.size() >= 2) {
                add->txtInput->setText(samples.example.at(0));
                add->txtName->setText(samples.example.at(1));
            }
            add->show();
            ok = save(add.get(), out, QStringLiteral("register-add.png")) && ok;
            add->close();
        }

        window.cmdPhoneB_Click();
        ok = save(&window, out, QStringLiteral("phonebook.png")) && ok;
        window.close();
    }
    return ok ? 0 : 1;
}
