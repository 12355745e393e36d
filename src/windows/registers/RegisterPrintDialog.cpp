/*
 * Lets the user pick one of the system's printers and prints the given register entries under the
 * given columns on it, or, when no printer is installed, writes them to a PDF file instead. The
 * constructor builds a fixed layout, fills the list through loadPrinters and switches to the PDF
 * offer when the list comes back empty. OK, a double click or Space in the list all lead to
 * choose, which stores the chosen name in the session's PrintTarget before printing, so the next
 * dialog opens on it. Both choose and a successful savePdf close the dialog as accepted; Cancel
 * rejects it.
 */
#include "windows/registers/RegisterPrintDialog.h"

#include "storage/Settings.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/registers/RegisterPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>

RegisterPrintDialog::RegisterPrintDialog(Session &session, QList<RegisterEntry> entries,
                                         QList<Paper::RegisterColumn> columns, QWidget *parent)
    : QDialog(parent), m_session(session), m_entries(std::move(entries)), m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("frm21PrintFile"));
    setWindowTitle(QStringLiteral("CHOOSE PRINTER"));
    // A small fixed frame with a caption and no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(tw(6000), tw(4305));
    setModal(true);
    // The program's dialog frame: a blue border round a grey panel.
    QPalette frame = this->palette();
    frame.setColor(QPalette::Window, Look::WindowBlue);
    setPalette(frame);
    setAutoFillBackground(true);
    // The inner panel is inset 60 on every side: 6000 - 120 leaves a width of 5880 starting at 60,
    // and the same holds for the height.
    Look::filledBox(this, Look::PanelGrey, twRect(60, 60, 6000 - 120, 4305 - 120));

    auto *title = new QLabel(QStringLiteral("רשימת המדפסות שלי"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setGeometry(twRect(0, 60, 6000, 480));
    title->setFont(Look::arial(18));
    title->setAlignment(Qt::AlignCenter);
    title->setLayoutDirection(Qt::RightToLeft);
    // The caption stays as the program has always shown it; a screen reader
    // reads the Hebrew heading.
    setAccessibleName(title->text());

    lstPrinter = new QListWidget(this);
    lstPrinter->setObjectName(QStringLiteral("lstPrinter"));
    lstPrinter->setGeometry(twRect(413, 600, 5175, 2730));
    lstPrinter->setFont(Look::arial(10));
    QPalette palette = lstPrinter->palette();
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    lstPrinter->setPalette(palette);
    // Space in the list is caught in eventFilter, so it prints instead of reaching the list.
    lstPrinter->installEventFilter(this);
    title->setBuddy(lstPrinter);
    lstPrinter->setAccessibleName(title->text());
    connect(lstPrinter, &QListWidget::itemDoubleClicked, this, &RegisterPrintDialog::choose);

    cmdOK = Look::okButton(this, twRect(3353, 3480, 1215, 495));
    cmdCancel = Look::crossButton(this, twRect(1433, 3480, 1215, 495), "cmdCancel");
    connect(cmdOK, &QAbstractButton::clicked, this, &RegisterPrintDialog::choose);
    Look::pressOnEnter(this, cmdOK);
    connect(cmdCancel, &QAbstractButton::clicked, this, &QDialog::reject);

    setTabOrder(lstPrinter, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    // The list must be filled before the count check below; when it is empty, offerPdf moves the
    // focus to its own button, overriding the next line.
    loadPrinters();
    lstPrinter->setFocus();
    if (lstPrinter->count() == 0)
        offerPdf();
}

void RegisterPrintDialog::offerPdf()
{
    // No printer to choose: say so, and offer the list as a PDF instead.
    cmdOK->setEnabled(false);
    // With OK disabled and the list hidden, no button, double click or Space can reach choose, so
    // the PDF button is the only way to produce output.
    lstPrinter->hide();
    auto *none =
        new QLabel(QStringLiteral("לא הוגדרה מדפסת במחשב זה. אפשר לשמור את הרשימה כקובץ PDF."), this);
    none->setObjectName(QStringLiteral("lblNoPrinter"));
    none->setGeometry(twRect(413, 900, 5175, 900));
    none->setFont(Look::arial(11));
    none->setWordWrap(true);
    none->setAlignment(Qt::AlignCenter);
    none->setLayoutDirection(Qt::RightToLeft);
    cmdSavePdf =
        Look::textButton(this, "cmdSavePdf", QStringLiteral("שמירה כ-PDF"), twRect(1950, 2100, 2100, 495));
    cmdSavePdf->setAccessibleName(QStringLiteral("שמירה כ-PDF"));
    connect(cmdSavePdf, &QAbstractButton::clicked, this, &RegisterPrintDialog::savePdf);
    setTabOrder(cmdSavePdf, cmdCancel);
    cmdSavePdf->setFocus();
}

void RegisterPrintDialog::savePdf()
{
    const QString path = Messages::askPdfPath(this);
    if (path.isEmpty())
        return;
    // Never over the data file, whatever name was given.
    const QFileInfo target(path);
    // The exists check comes first because canonicalFilePath gives an empty string for a missing
    // file, and two missing files would otherwise compare equal.
    if (target.exists()
        && target.canonicalFilePath()
               == QFileInfo(Settings::dataFilePath(m_session.programFolder)).canonicalFilePath()) {
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ על קובץ הנתונים"), MessageButtons::OK, this);
        return;
    }
    QString error;
    // On failure the dialog stays open, so the user can try another path.
    if (!Paper::writeRegisterPdf(path, m_entries, m_columns, QDate::currentDate(), {}, &error)) {
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ ") + QDir::toNativeSeparators(path), MessageButtons::OK,
             this);
        return;
    }
    accept();
}

void RegisterPrintDialog::loadPrinters()
{
    lstPrinter->clear();
    lstPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // An empty PrintTarget falls back to the system's default printer.
    const QString target =
        m_session.PrintTarget.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_session.PrintTarget;
    // When the remembered printer is no longer installed, the first row is selected instead, so OK
    // always has an item while the list has any.
    const QList<QListWidgetItem *> matches = lstPrinter->findItems(target, Qt::MatchExactly);
    if (!matches.isEmpty())
        lstPrinter->setCurrentItem(matches.first());
    else if (lstPrinter->count() > 0)
        lstPrinter->setCurrentRow(0);
}

void RegisterPrintDialog::choose()
{
    QListWidgetItem *item = lstPrinter->currentItem();
    if (!item)
        return;
    // The target is remembered before printing and whatever the outcome, so the next dialog
    // preselects this printer.
    m_session.PrintTarget = item->text();
    QPrinter printer(QPrinterInfo::printerInfo(m_session.PrintTarget), QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("pbxguide-register"));
    printRegister(printer, m_entries, m_columns);
    // Pending non-input events run before the dialog closes, so the windows repaint without taking
    // clicks.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    accept();
}

bool RegisterPrintDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The space key in the list prints at once, like OK.
    if (watched == lstPrinter && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        choose();
        return true;
    }
    // Returning true above consumes the Space key; every other event goes on to the base filter.
    return QDialog::eventFilter(watched, event);
}
