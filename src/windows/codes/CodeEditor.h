#pragma once

#include "domain/CodeChecks.h"
#include "domain/FeatureCodes.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class PictureButton;
struct Session;

// The feature code editor (frm12code): the 36 codes in three right-to-left
// columns of twelve, each box beside its feature name, saved all at once. Every box is
// checked as it is typed (CodeChecks): a marked box is coloured and its tool
// tip names the clash; a box whose code is not the factory's is shown in
// another face. Marks never refuse a save: the user is asked once.
class CodeEditor : public QWidget {
    Q_OBJECT
public:
    explicit CodeEditor(Session &session, QWidget *parent = nullptr);

    // The codes as typed in the boxes now.
    FeatureCodeList typedCodes() const;
    // The marks of the codes as typed.
    const QList<CodeMark> &marks() const { return m_marks; }
    // True when a box holds other than what it was filled with: closing would lose it.
    bool hasUnsavedCodes() const { return typedCodes() != m_filled; }

    std::array<QLineEdit *, FeatureCodeCount> Text1{};
    std::array<QLabel *, FeatureCodeCount> Label1{};
    QLabel *Label2 = nullptr;
    PictureButton *CmdUpdate = nullptr;
    // The count of marks, under the columns.
    QLabel *lblMarks = nullptr;
    // Puts the factory code in every box, after a question; nothing is written.
    PictureButton *cmdDefaults = nullptr;
    // Write the codes in the boxes to a file, and fill the boxes from one.
    PictureButton *cmdExport = nullptr;
    PictureButton *cmdImport = nullptr;

    // The colour of a marked box.
    static const QColor MarkedColour;

    // The slot whose code belongs to the exchange's fixed conference key.
    static constexpr int FixedSlot = 17;

public slots:
    void CmdUpdate_Click();
    void cmdDefaults_Click();
    void cmdExport_Click();
    void cmdImport_Click();

signals:
    // The codes were written: whatever shows codes draws again.
    void codesSaved();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    void loadCodes();
    void checkTyped();
    void showBoxState(int slot);
    void showContextMenu(int slot, const QPoint &position);
    void putCode(int slot, const QString &code);

    Session &m_session;
    // The register's extension numbers, read when the window opens.
    QStringList m_extensions;
    QList<CodeMark> m_marks;
    FeatureCodeList m_seen;   // the stored codes the boxes were filled with
    FeatureCodeList m_filled; // what the boxes showed before the user typed
};
