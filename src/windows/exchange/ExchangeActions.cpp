/*
 * Runs the import and export buttons of the register and the phone book. importFile checks that a
 * store exists, asks for a file and reads all its bytes. It checks once under a progress bar that
 * the bytes can be read, then hands them to an ImportPreview dialog and reports the plan's counts
 * when that dialog is accepted. For export, the caller takes a Format from exportMenu's chosen
 * action. saveAs asks for the path first, because directory pages are named after it, then calls
 * the caller's Maker, usually registerDocuments or phoneBookDocuments, and writes each returned
 * document.
 */
#include "windows/exchange/ExchangeActions.h"

#include "domain/Logging.h"
#include "domain/exchange/Directory.h"
#include "domain/exchange/Export.h"
#include "domain/exchange/VCard.h"
#include "storage/Stores.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "windows/Messages.h"
#include "windows/RunDialog.h"
#include "windows/exchange/ImportPreview.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace ExchangeActions {

using namespace Exchange;

namespace {

// Every file dialog here uses Qt's own dialog rather than the platform's.
constexpr QFileDialog::Options FileDialogOptions = QFileDialog::DontUseNativeDialog;

// Maps an export Format to the directory writer's format; CSV and vCard have no directory form and
// give nullopt.
std::optional<Directory::Format> directoryFormat(Format format)
{
    switch (format) {
    case Format::Yealink:
        return Directory::Format::Yealink;
    case Format::Grandstream:
        return Directory::Format::Grandstream;
    case Format::Cisco:
        return Directory::Format::Cisco;
    case Format::Snom:
        return Directory::Format::Snom;
    default:
        return std::nullopt;
    }
}

// Turns a CSV writer's result into a single document. With no bytes, an empty refused list means
// the bar's Cancel was pressed. Otherwise the user sees at most ten refused rows and a count of
// the rest: with 13 refused, 10 are listed and the count is 3.
std::optional<QList<QByteArray>> csvOrRefusal(QWidget *parent, std::optional<QByteArray> bytes,
                                              const QStringList &refused)
{
    if (bytes)
        return QList<QByteArray>{*bytes};
    if (refused.isEmpty())
        return std::nullopt; // cancelled: nothing is written
    Mmsg(QStringLiteral("בקידוד Windows-1255 אין מקום לתווים של הרשומות האלה, והקובץ לא נכתב:\n")
             + refused.mid(0, 10).join(QLatin1Char('\n'))
             + (refused.size() > 10 ? QStringLiteral("\nועוד %1").arg(refused.size() - 10) : QString()),
         MessageButtons::OK, parent);
    // The message has been shown, so saveAs writes nothing.
    return std::nullopt;
}

// Writes a phone directory, possibly as several documents. The writer gets a function that gives
// the file name each page number will have beside path, as saveAs later writes it.
std::optional<QList<QByteArray>> directory(Format format, const QList<Directory::Contact> &contacts,
                                           const QString &title, const QString &path,
                                           const Progress &progress)
{
    // The dereference needs format to be one of the four directory formats; both callers return
    // earlier for CSV, and the phone book also for vCard.
    QList<QByteArray> documents = Directory::write(
        *directoryFormat(format), contacts, title,
        [path](int page) { return QFileInfo(Directory::pagePath(path, page)).fileName(); }, progress);
    if (documents.isEmpty())
        return std::nullopt; // cancelled: nothing is written
    return documents;
}

} // namespace

// False on a missing store, a cancelled dialog, an unreadable or cancelled read, or a preview
// closed without importing.
bool importFile(QWidget *parent, DataStore *store, ImportTarget target)
{
    if (!store) {
        Mmsg(Messages::NoDataFile, MessageButtons::OK, parent);
        return false;
    }
    // vCard files are offered only for the phone book.
    const QString filter = target == ImportTarget::PhoneBook
                               ? QStringLiteral("CSV, vCard (*.csv *.txt *.vcf);;כל הקבצים (*)")
                               : QStringLiteral("CSV (*.csv *.txt);;כל הקבצים (*)");
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("ייבוא"), QString(), filter,
                                                      nullptr, FileDialogOptions);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcWindows).noquote() << "cannot read" << path << ":" << file.errorString();
        Mmsg(QStringLiteral("לא ניתן לקרוא את הקובץ"), MessageButtons::OK, parent);
        return false;
    }
    // The same bytes are both checked here and read again inside the preview.
    const QByteArray bytes = file.readAll();
    {
        // The scope closes this bar before the preview opens.
        WorkProgress progress(parent, QStringLiteral("קריאת הקובץ…"));
        bool cancelled = false;
        // A non-empty reason means the file cannot be read and is shown; a cancel returns
        // silently.
        if (const QString why = ImportPreview::unreadable(bytes, target, progress.callback(), &cancelled);
            !why.isEmpty() || cancelled) {
            if (!cancelled)
                Mmsg(why, MessageButtons::OK, parent);
            return false;
        }
    }
    // The preview reads the file again under its own bar; a cancel there leaves it marked
    // cancelled, and it is never shown.
    auto preview = std::make_unique<ImportPreview>(*store, target, bytes, path, parent);
    if (preview->cancelled() || runDialogKept(preview) != QDialog::Accepted)
        return false;
    // The preview accepts only after its plan was applied, so these counts describe what was
    // written.
    const ImportPlan &plan = preview->plan();
    Mmsg(QStringLiteral("הייבוא הסתיים: נוספו %1, הוחלפו %2, דולגו %3, נדחו %4")
             .arg(plan.count(ImportRow::Add))
             .arg(plan.count(ImportRow::Replace))
             .arg(plan.count(ImportRow::Skip))
             .arg(plan.count(ImportRow::Reject)),
         MessageButtons::OK, parent);
    return true;
}

// The button owns the menu. Each action carries int(format) as its data, for the caller to turn
// back into a Format.
QMenu *exportMenu(PictureButton *button, bool phoneBook)
{
    auto *menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("mnuExport"));
    menu->setLayoutDirection(Qt::RightToLeft);
    const auto add = [menu](const QString &title, Format format) {
        menu->addAction(title)->setData(int(format));
    };
    add(QStringLiteral("CSV (Excel, UTF-8)"), Format::Csv);
    add(QStringLiteral("CSV לתוכנות ישנות (Windows-1255)"), Format::Csv1255);
    if (phoneBook) {
        add(QStringLiteral("vCard: כל ספר הטלפונים"), Format::VCardAll);
        add(QStringLiteral("vCard: הרשומה הנבחרת"), Format::VCardChosen);
    }
    menu->addSeparator();
    add(QStringLiteral("ספרייה לטלפון Yealink"), Format::Yealink);
    add(QStringLiteral("ספרייה לטלפון Grandstream"), Format::Grandstream);
    add(QStringLiteral("ספרייה לטלפון Cisco"), Format::Cisco);
    add(QStringLiteral("ספרייה לטלפון Snom"), Format::Snom);
    return menu;
}

// The suffix and filter follow the format: Format::Yealink proposes baseName.xml, and
// Format::Csv1255 proposes baseName.csv.
void saveAs(QWidget *parent, Format format, const QString &baseName, const Maker &make)
{
    const bool vcard = format == Format::VCardAll || format == Format::VCardChosen;
    const bool csv = format == Format::Csv || format == Format::Csv1255;
    const QString suffix = vcard ? QStringLiteral("vcf")
                           : csv ? QStringLiteral("csv")
                                 : QStringLiteral("xml");
    const QString filter = vcard ? QStringLiteral("vCard (*.vcf)")
                           : csv ? QStringLiteral("CSV (*.csv)")
                                 : QStringLiteral("XML (*.xml)");
    QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("ייצוא"), baseName + QLatin1Char('.') + suffix,
                                     filter, nullptr, FileDialogOptions);
    if (path.isEmpty())
        return;
    // make has already told the user why when it returns nothing.
    const std::optional<QList<QByteArray>> documents = make(path);
    if (!documents)
        return;
    // Pages are numbered from 1. The loop stops at the first failed write, and pages written
    // before it stay on disk.
    for (qsizetype page = 0; page < documents->size(); ++page) {
        const QString target = Directory::pagePath(path, int(page) + 1);
        QString error;
        if (!writeFile(target, documents->at(page), &error)) {
            qCWarning(lcWindows).noquote() << "cannot write" << target << ":" << error;
            Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ"), MessageButtons::OK, parent);
            return;
        }
    }
}

// The bar lives until the function returns, so it covers the whole writing, and its callback is
// passed to the writers.
std::optional<QList<QByteArray>> registerDocuments(QWidget *parent, Format format, RegisterKind kind,
                                                   const QList<RegisterEntry> &entries, const QString &path)
{
    // A long register takes a while to write: a bar, and Cancel writes nothing.
    WorkProgress progress(parent, QStringLiteral("ייצוא…"));
    // Csv writes UTF-8 and Csv1255 writes Windows-1255; refused collects the rows that the second
    // cannot hold.
    if (format == Format::Csv || format == Format::Csv1255) {
        QStringList refused;
        return csvOrRefusal(parent,
                            registerCsv(entries, kind,
                                        format == Format::Csv ? Encoding::Utf8 : Encoding::Windows1255,
                                        &refused, progress.callback()),
                            refused);
    }
    const QString title = kind == RegisterKind::Lines ? QStringLiteral("קווים") : QStringLiteral("שלוחות");
    return directory(format, Directory::fromRegister(entries), title, path, progress.callback());
}

// Works like registerDocuments, with vCard added; the caller decides which entries the two vCard
// formats receive.
std::optional<QList<QByteArray>> phoneBookDocuments(QWidget *parent, Format format,
                                                    const QList<PhoneBookEntry> &entries, const QString &path)
{
    WorkProgress progress(parent, QStringLiteral("ייצוא…"));
    if (format == Format::Csv || format == Format::Csv1255) {
        QStringList refused;
        return csvOrRefusal(parent,
                            phoneBookCsv(entries,
                                         format == Format::Csv ? Encoding::Utf8 : Encoding::Windows1255,
                                         &refused, progress.callback()),
                            refused);
    }
    if (format == Format::VCardAll || format == Format::VCardChosen) {
        const QByteArray cards = VCard::write(entries, progress.callback());
        // VCard::write returns bytes even when cancelled, so the cancel is read from the bar
        // itself.
        if (progress.canceled())
            return std::nullopt; // cancelled: nothing is written
        return QList<QByteArray>{cards};
    }
    return directory(format, Directory::fromPhoneBook(entries), QStringLiteral("ספר טלפונים"), path,
                     progress.callback());
}

} // namespace ExchangeActions
