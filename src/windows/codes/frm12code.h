#pragma once

#include "domain/FeatureCodes.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class PictureButton;
struct Session;

// The feature code editor: the 36 codes in three right-to-left columns of
// twelve, each box beside its feature name, saved all at once.
class frm12code : public QWidget {
    Q_OBJECT
public:
    explicit frm12code(Session &session, QWidget *parent = nullptr);

    // The codes as typed in the boxes now.
    FeatureCodeList typedCodes() const;

    std::array<QLineEdit *, FeatureCodeCount> Text1{};
    std::array<QLabel *, FeatureCodeCount> Label1{};
    QLabel *Label2 = nullptr;
    PictureButton *CmdUpdate = nullptr;

    // The slot whose code belongs to the exchange's fixed conference key.
    static constexpr int FixedSlot = 17;

public slots:
    void CmdUpdate_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildControls();
    void loadCodes();

    Session &m_session;
};
