#pragma once

#include "domain/exchange/Import.h"

#include <QDialog>

#include <memory>

class DataStore;
class QProgressDialog;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// A progress bar for long work (reading, checking, writing a file), right to
// left, with a working Cancel; it shows itself only when the work lasts.
class WorkProgress {
public:
    WorkProgress(QWidget *parent, const QString &label);
    ~WorkProgress();
    // Moves the bar; false once the user has cancelled.
    Exchange::Progress callback();
    bool canceled() const;
    QProgressDialog *dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// What an import will do, before it does it: the first rows as they will be
// stored, the column of each field (detected, changeable), the encoding and
// the separator (detected, changeable), the counts of rows to add, replace,
// skip and reject, and each rejected row with its reason. OK writes every
// accepted row in one transaction; the rejected rows can be saved as a file.
class ImportPreview : public QDialog {
    Q_OBJECT
public:
    ImportPreview(DataStore &store, Exchange::ImportTarget target, const QByteArray &bytes,
                  const QString &fileName, QWidget *parent = nullptr);

    // Nothing, with the message for the user, when the file cannot be read
    // at all (no text in any encoding tried, a quote left open).
    // With progress, a cancelled reading comes back as an empty message and
    // *cancelled set.
    static QString unreadable(const QByteArray &bytes, Exchange::ImportTarget target,
                              const Exchange::Progress &progress = {}, bool *cancelled = nullptr);

    // True when the user cancelled the first reading: there is nothing to show.
    bool cancelled() const { return m_cancelled; }

    const Exchange::ImportPlan &plan() const { return m_plan; }

    // Rows of the preview of what will be stored.
    static constexpr int PreviewRows = 100;

    QLabel *lblFile = nullptr;
    QComboBox *cmbEncoding = nullptr;
    QComboBox *cmbSeparator = nullptr;
    QCheckBox *chkHeader = nullptr;
    QCheckBox *chkVisual = nullptr;
    QComboBox *cmbDuplicate = nullptr;
    QTableWidget *tblColumns = nullptr;
    QTableWidget *tblRows = nullptr;
    QLabel *lblCounts = nullptr;
    QTableWidget *tblRejected = nullptr;
    QPushButton *cmdSaveRejects = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the file again with the choices shown and makes the plan anew;
    // the heading row and the columns' fields are detected again unless the
    // user chose them.
    void reread(bool keepMapping, bool keepHeader);
    void showColumns();
    void showPlan();
    void saveRejects();
    void importRows();
    // The entries the plan is checked against, as stored now.
    void readStored();

    DataStore &m_store;
    Exchange::ImportTarget m_target;
    QByteArray m_bytes;
    Exchange::ImportFile m_file;
    Exchange::ImportPlan m_plan;
    QList<RegisterEntry> m_storedRegister;
    QList<PhoneBookEntry> m_storedBook;
    bool m_updating = false;
    bool m_cancelled = false;
};
