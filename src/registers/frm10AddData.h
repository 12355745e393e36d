#pragma once

#include <QDialog>

class Frm09UpDate;
class PictureButton;
class QLabel;
class QLineEdit;

// Adds an extension or an outside line to the register on show, after checking
// the input in a fixed order.
class frm10AddData : public QDialog {
    Q_OBJECT
public:
    explicit frm10AddData(Frm09UpDate *registerWindow);

    // True unless ch is one of the digits 0 to 9.
    static bool IsNotDigit(QChar ch);

    QLabel *lblKoteret = nullptr;
    QLabel *lblNum = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblGroup = nullptr;
    QLineEdit *txtInput = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtGroup = nullptr;
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdQuit = nullptr;

public slots:
    void cmdOK_Click();

private:
    void reject(QLineEdit *box, const QString &message, bool selectAll);

    Frm09UpDate *m_register;
};
