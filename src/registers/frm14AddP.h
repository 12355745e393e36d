#pragma once

#include <QDialog>

#include <array>

class frm13Book;
class PictureButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Adds a phone book entry, or edits the one at BookRecordIndex.
class frm14AddP : public QDialog {
    Q_OBJECT
public:
    explicit frm14AddP(frm13Book *book);

    static constexpr int FieldCount = 6;
    static constexpr int RemarkLimit = 140;

    // The box of a field: line boxes for 0 to 4, the remark box for 5.
    QString fieldText(int index) const;
    QWidget *box(int index) const;

    QLabel *Label1 = nullptr;
    std::array<QLabel *, FieldCount> Label2{};
    std::array<QLineEdit *, FieldCount - 1> Text1{};
    QPlainTextEdit *remark = nullptr; // Text1(5)
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdQuit = nullptr;

public slots:
    void cmdOK_Click();

private:
    void limitRemark();

    frm13Book *m_book;
    int m_remarkLimit = RemarkLimit; // higher when a longer stored remark is shown
};
