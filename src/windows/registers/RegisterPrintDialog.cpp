#include "windows/registers/RegisterPrintDialog.h"

#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/registers/RegisterPrinting.h"

#include <QCoreApplication>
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
    loadPrinters();
    lstPrinter->setFocus();
}

void RegisterPrintDialog::loadPrinters()
{
    lstPrinter->clear();
    lstPrinter->addItems(QPrinterInfo::availablePrinterNames());
    const QString target =
        m_session.PrintTarget.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_session.PrintTarget;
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
    m_session.PrintTarget = item->text();
    QPrinter printer(QPrinterInfo::printerInfo(m_session.PrintTarget), QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("pbxguide-register"));
    printRegister(printer, m_entries, m_columns);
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
    return QDialog::eventFilter(watched, event);
}
