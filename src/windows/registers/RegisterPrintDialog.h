#pragma once

#include <QDialog>

class Grid;
struct Session;
class PictureButton;
class QListWidget;
class QPrinter;

// The printer chooser of the register: the installed printers, the current
// print target chosen. Choosing one prints the register on it at once.
class RegisterPrintDialog : public QDialog {
    Q_OBJECT
public:
    // source: the grid the register shows, printed as it is.
    RegisterPrintDialog(Session &session, const Grid *source, QWidget *parent = nullptr);

    QListWidget *lstPrinter = nullptr;
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdCancel = nullptr;

public slots:
    // Makes the selected printer the print target and prints the register on it.
    void choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadPrinters();

    Session &m_session;
    const Grid *m_source;
};
