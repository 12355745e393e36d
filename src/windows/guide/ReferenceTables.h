#pragma once

#include <QObject>

#include <array>

class CaptionLabel;
class Grid;
class PageSurface;
class PictureButton;
class QLabel;
class QWidget;
struct ButtonTable;

// The reference tables of the guide window: the phone-button table
// (picButt7636), refilled for each family; the programmable keys (picProgB)
// and the personal programming (picTichnutKlali), written once at start-up;
// and the keypad letter table, which lies on the page surface behind its
// toggle until a page offers it.
class ReferenceTables : public QObject {
    Q_OBJECT
public:
    // Makes the three panels in window's page area.
    explicit ReferenceTables(QWidget *window);

    // Lays the letter table and its toggle on the page surface, hidden.
    void placeLetterTable(QWidget *surface);

    // The tables that start-up writes once, in this order.
    void FillLetterTable();
    void FillProgButtons();
    void FillTklali();

    // Rewrite the phone-button table with the keys of a family.
    void FillButtonsNT();
    void FillButtonsDigital();

    // Offers the letter table's toggle, released, with the table hidden.
    void offerLetterTable();
    // Hides the toggle and the table; the toggle keeps its state.
    void withdrawLetterTable();

    // Its panels, for the window to bring one to the front.
    std::array<QWidget *, 3> panels() const;

private:
    void cmdShowL_Click();
    void fillButtons(const ButtonTable &table);

    QWidget *picButt7636 = nullptr;
    Grid *GridButtons = nullptr;
    PageSurface *picProgB = nullptr;
    Grid *GridCodes = nullptr;
    QWidget *picTichnutKlali = nullptr;
    CaptionLabel *lblTkalali = nullptr;
    Grid *gridFeature = nullptr;

    QLabel *lblGridLetters = nullptr;
    Grid *GridLetters = nullptr;
    PictureButton *cmdShowL = nullptr;
};
