#pragma once

#include <QDialog>

class Frm09UpDate;
class PictureButton;
class QLabel;
class QLineEdit;

// Changes the name and department of a register entry; its number stays.
class frm11EditData : public QDialog {
    Q_OBJECT
public:
    explicit frm11EditData(Frm09UpDate *registerWindow);

    // Characters the name box takes by typing; a longer stored name still shows whole.
    static constexpr int NameTypingLimit = 20;

    QLabel *lblKoteret = nullptr;
    QLabel *lblNum = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblGroup = nullptr;
    QLabel *LblDataFromList = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtGroup = nullptr;
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdQuit = nullptr;

public slots:
    void cmdOK_Click();

private:
    Frm09UpDate *m_register;
};
