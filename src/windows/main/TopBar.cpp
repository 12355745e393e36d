/*
 * Builds the main window's white top bar at a fixed height in twips: a title label at the left and
 * five hover buttons side by side at the right, each kept in m_buttons under its Button value. A
 * click on any button comes out as clicked() with that value, so the window needs one connection
 * for all five. setTitle fits a title to the label's fixed width by shrinking its type size, and
 * title reads the label's text back.
 */
#include "windows/main/TopBar.h"

#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QIcon>
#include <QLabel>

namespace {

constexpr qreal TitlePointSize = 20.25;

} // namespace

TopBar::TopBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedHeight(tw(HeightTwips));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Without auto-fill the white Window colour set above is not painted behind the children.
    setAutoFillBackground(true);

    lblPBXtype = new QLabel(QStringLiteral("TDA / TDE / NCP"), this);
    lblPBXtype->setObjectName(QStringLiteral("lblPBXtype"));
    lblPBXtype->setGeometry(twRect(300, 120, 5295, 495));
    lblPBXtype->setFont(Look::arial(TitlePointSize, true));
    lblPBXtype->setLayoutDirection(Qt::RightToLeft);
    lblPBXtype->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);

    const auto button = [this](Button which, const char *name, int left, int width, const QString &tip,
                               const QString &picture) {
        // Each button spans the bar's full height, from its top at 0 down to HeightTwips.
        auto *b = Look::hoverButton(this, name, twRect(left, 0, width, HeightTwips));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        // The Guide button passes an empty picture and so shows no icon.
        if (!picture.isEmpty())
            b->setPicture(QIcon(picture), QSize(32, 32));
        m_buttons[which] = b;
        // which is captured by value, so each button's lambda emits its own value.
        connect(b, &QAbstractButton::clicked, this, [this, which] { emit clicked(which); });
    };
    // Left to right: phone book, register, code editor, guide, exit; a reader
    // from the right meets exit first and the guide second.
    button(PhoneBook, "cmdPhoneB", 8400, 1335, QStringLiteral("ספר טלפונים"),
           QStringLiteral(":/icons/phonebook.svg"));
    button(Register, "cmdList", 9720, 1335, QStringLiteral("רשימת קווים ושלוחות"),
           QStringLiteral(":/icons/list.svg"));
    button(Codes, "cmdCodes", 11040, 1335, QStringLiteral("קודי הפעלה"), QStringLiteral(":/icons/codes.svg"));
    button(Guide, "cmdTDA", 12360, 1335, QStringLiteral("הוראות הפעלה"), QString());
    m_buttons[Guide]->setFont(Look::arial(12));
    button(Exit, "cmdExit", 13680, 1440, QStringLiteral("יציאה"), QStringLiteral(":/icons/exit.svg"));
}

void TopBar::setTitle(const QString &title)
{
    // The longest title does not fit the label at the bar's type size: it
    // takes the largest size that shows it whole.
    QFont font = Look::arial(TitlePointSize, true);
    // The size drops in steps of 0.25 and stops at 8 even if the title is still too wide: from
    // 20.25 that is at most 49 steps.
    while (font.pointSizeF() > 8 && QFontMetricsF(font).horizontalAdvance(title) > lblPBXtype->width())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    lblPBXtype->setFont(font);
    lblPBXtype->setText(title);
}

QString TopBar::title() const
{
    return lblPBXtype->text();
}
