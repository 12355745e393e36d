#pragma once

#include "domain/paper/RegisterPaper.h"

#include <QDialog>

struct Session;
class PictureButton;
class QListWidget;
class QPrinter;

// The printer chooser of the register: the installed printers, the current
// print target chosen. Choosing one prints the register on it at once.
class RegisterPrintDialog : public QDialog {
    Q_OBJECT
public:
    // entries: the register as its window shows it, printed in that order under columns.
    RegisterPrintDialog(Session &session, QList<RegisterEntry> entries, QList<Paper::RegisterColumn> columns,
                        QWidget *parent = nullptr);

    QListWidget *lstPrinter = nullptr;
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdCancel = nullptr;
    PictureButton *cmdSavePdf = nullptr; // only when no printer is set up

public slots:
    // Makes the selected printer the print target and prints the register on it.
    void choose();
    // Asks for a file and writes the list there as a PDF.
    void savePdf();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadPrinters();
    void offerPdf();

    Session &m_session;
    QList<RegisterEntry> m_entries;
    QList<Paper::RegisterColumn> m_columns;
};
