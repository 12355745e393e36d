#pragma once

#include <QWidget>

#include <array>

class CaptionLabel;
class QLabel;
class QSvgWidget;
struct PhoneModel;

// The phone-model panel of the guide window (picPhones): a photograph at the
// left, the model's features at the right, and a red note under or over
// them for two models.
class ModelPanel : public QWidget {
    Q_OBJECT
public:
    explicit ModelPanel(QWidget *parent = nullptr);

    // The model's photograph, features and note, in place of the last model's.
    void showModel(const PhoneModel &model);
    // Hides the eleven photographs and the two red notes.
    void HideModelImages();

private:
    CaptionLabel *lblNT = nullptr;
    QLabel *lblNT366 = nullptr;
    QLabel *lblDT321 = nullptr;
    std::array<QSvgWidget *, 11> Image1{};
};
