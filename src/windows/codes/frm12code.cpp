/*
 * A plainer code editor using the same slot layout of name labels and line boxes. It fills the
 * boxes once from the store, or with the factory codes when no store is open, and its one button
 * saves them all. It runs no checks and keeps no record of what the boxes were filled with, so a
 * save writes the typed codes as they are. On success, the session's codes take the same values.
 */
#include "windows/codes/frm12code.h"

#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "widgets/frm42MSG.h"
#include "windows/Messages.h"
#include "windows/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

// These are twip positions passed to twRect. Slots 0–11 run down the right column, 12–23 down the
// middle and 24–35 down the left, so slot / RowsPerColumn must stay below the three edges listed.
constexpr int RowsPerColumn = 12;
constexpr std::array<int, 3> ColumnRightEdges{14595, 10275, 4755};
constexpr int BoxWidth = 1335;
constexpr int BoxHeight = 300;
constexpr int FirstRowTop = 1200;
constexpr int RowPitch = 400;
constexpr int LabelGap = 60;

// For slot 30 (column 2, row 6), left is 4755-1335 = 3420 and top is 1200+6·400 = 3600.
QRect boxRect(int slot)
{
    const int column = slot / RowsPerColumn;
    const int row = slot % RowsPerColumn;
    return twRect(ColumnRightEdges[column] - BoxWidth, FirstRowTop + RowPitch * row, BoxWidth, BoxHeight);
}

// A name fills the space between its box and the next column's box to the left.
QRect labelRect(int slot)
{
    const int column = slot / RowsPerColumn;
    const int row = slot % RowsPerColumn;
    // For slot 24, right is 4755-1335-60 = 3360 and left is 0+120 = 120, since the left column has
    // no column beyond it, giving a width of 3240.
    const int right = ColumnRightEdges[column] - BoxWidth - LabelGap;
    const int left =
        (column + 1 < int(ColumnRightEdges.size()) ? ColumnRightEdges[column + 1] : 0) + 2 * LabelGap;
    return twRect(left, FirstRowTop + RowPitch * row, right - left, BoxHeight);
}

} // namespace

frm12code::frm12code(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frm12code"));
    buildControls();
    loadCodes();
}

void frm12code::buildControls()
{
    Label2 = new QLabel(QStringLiteral(" עדכון קודים  להפעלת תכונות במערכת"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twRect(0, 450, 15105, 600));
    Label2->setFont(Look::arial(18, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setLayoutDirection(Qt::RightToLeft);
    QPalette headingPalette = Label2->palette();
    headingPalette.setColor(QPalette::WindowText, Look::WindowBlue);
    Label2->setPalette(headingPalette);

    const std::array<FeatureCodeSlot, FeatureCodeCount> &names = featureCodeSlots();
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        auto *name = new QLabel(names[slot].name.toString(), this);
        name->setObjectName(QStringLiteral("Label1_%1").arg(slot));
        name->setGeometry(labelRect(slot));
        name->setFont(Look::arial(10, false));
        name->setLayoutDirection(Qt::RightToLeft);
        name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        name->setAutoFillBackground(true);
        QPalette namePalette = name->palette();
        namePalette.setColor(QPalette::Window, Look::PanelBlue);
        namePalette.setColor(QPalette::WindowText, Qt::black);
        name->setPalette(namePalette);
        Label1[slot] = name;

        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(slot));
        box->setGeometry(boxRect(slot));
        // Six characters at most, enforced by the box's own maxLength.
        box->setMaxLength(6);
        box->setFont(Look::arial(9, true));
        box->setLayoutDirection(Qt::LeftToRight);
        Look::selectAllOnFocus(box);
        Text1[slot] = box;
    }
    // This box cannot be edited, but typedCodes still reads it, so its code is saved with the
    // rest.
    Text1[FixedSlot]->setEnabled(false);

    CmdUpdate = Look::textButton(this, "CmdUpdate", QStringLiteral("עדכן שינויים"),
                                 twRect((15105 - 1935) / 2, 6240, 1935, 495));
    connect(CmdUpdate, &QAbstractButton::clicked, this, &frm12code::CmdUpdate_Click);

    // Down the right column, then the middle, then the left, then the save button.
    for (int slot = 1; slot < FeatureCodeCount; ++slot)
        setTabOrder(Text1[slot - 1], Text1[slot]);
    // The tab chain ends at the save button.
    setTabOrder(Text1[FeatureCodeCount - 1], CmdUpdate);
}

void frm12code::loadCodes()
{
    // Without a store the boxes show the factory codes, but a save then fails below.
    const FeatureCodeList codes =
        m_session.store ? m_session.store->codes().codesForEditor() : defaultFeatureCodes();
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        Text1[slot]->setText(codes[slot]);
}

FeatureCodeList frm12code::typedCodes() const
{
    FeatureCodeList codes;
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        codes[slot] = Text1[slot]->text();
    return codes;
}

void frm12code::CmdUpdate_Click()
{
    const FeatureCodeList codes = typedCodes();
    // A missing store counts as a failure, just like a save the store reports as not done.
    if (!m_session.store || !m_session.store->codes().saveCodes(codes)) {
        // Nothing was written; the typed codes stay in the boxes for another try.
        Mmsg(Messages::SaveFailed, 1, this);
        return;
    }
    // The session's codes change only after the store took the save.
    m_session.FeatureCodes = codes;
}

void frm12code::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
