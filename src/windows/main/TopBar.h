#pragma once

#include <QWidget>

#include <array>

class QLabel;
class PictureButton;

// The main window's top bar (Picture1): the exchange's type as its title at
// the left, and at the right the buttons that open the phone book, the
// register, the code editor and the guide, and the one that ends the
// program. The bar owns them; the window hears of a click through clicked().
class TopBar : public QWidget {
    Q_OBJECT
public:
    enum Button { PhoneBook, Register, Codes, Guide, Exit, ButtonCount };
    static constexpr int HeightTwips = 735;

    explicit TopBar(QWidget *parent = nullptr);

    PictureButton *button(Button which) const { return m_buttons[which]; }
    // Shows the title in the bar's type size, or in the largest smaller size
    // that shows it whole.
    void setTitle(const QString &title);
    QString title() const;

signals:
    void clicked(TopBar::Button which);

private:
    QLabel *lblPBXtype;
    std::array<PictureButton *, ButtonCount> m_buttons{};
};
