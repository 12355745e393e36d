#include "windows/guide/ModelPanel.h"

#include "domain/guide/Literal.h"
#include "domain/guide/PhoneModels.h"
#include "widgets/CaptionLabel.h"
#include "widgets/Look.h"
#include "widgets/PictureWords.h"
#include "widgets/SvgPicture.h"
#include "widgets/Twips.h"
#include "windows/guide/PageArea.h"

#include <QLabel>
#include <QSvgWidget>
#include <QtMath>

namespace {

// Where each photograph lies in the panel; the picture is modelPhotoPath(i).
struct PhotoPlace {
    QRect place; // twips, in the panel
};

// Image1(0) to Image1(10); T7633 and T7630 share Image1(9).
constexpr std::array<PhotoPlace, ModelPhotoCount> Photos{{
    {{240, 720, 4875, 4935}},
    {{240, 720, 4875, 4920}},
    {{240, 720, 4875, 4605}},
    {{240, 720, 4875, 4635}},
    {{240, 840, 4875, 4920}},
    {{240, 720, 4875, 4920}},
    {{240, 720, 4875, 4920}},
    {{240, 720, 4875, 4635}},
    {{240, 600, 4800, 5295}},
    {{360, 720, 4665, 5070}},
    {{120, 720, 4800, 5355}},
}};

const QColor NoteRed(255, 0, 0);

template <typename Label = QLabel>
Label *panelLabel(QWidget *panel, const char *name, const QString &text, QRect place, bool bold)
{
    auto *label = new Label(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(twRect(place.x(), place.y(), place.width(), place.height()));
    label->setFont(Look::arial(12, bold));
    label->setLayoutDirection(Qt::RightToLeft);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLabel *noteLabel(QWidget *panel, ModelNote note, QRect place)
{
    const QString name = modelNoteName(note);
    QLabel *label = panelLabel(panel, qPrintable(name), modelNoteText(note), place, true);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NoteRed);
    label->setPalette(palette);
    label->hide();
    return label;
}

} // namespace

ModelPanel::ModelPanel(QWidget *parent) : QWidget(parent)
{
    makeWhitePanel(this, "picPhones");
    hide();
    for (std::size_t i = 0; i < Photos.size(); ++i) {
        const PhotoPlace &photo = Photos[i];
        auto *image = new SvgPicture(modelPhotoPath(i), this);
        image->setObjectName(QStringLiteral("Image1_%1").arg(i));
        image->setGeometry(
            twRect(photo.place.x(), photo.place.y(), photo.place.width(), photo.place.height()));
        image->hide();
        Image1[i] = image;
    }

    // Long features wrap at word boundaries; a run of spaces inside one pushes
    // its rest onto the next line.
    lblNT = panelLabel<CaptionLabel>(this, "lblNT", QString(), {4920, 360, 3735, 4935}, false);
    lblNT->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    lblNT->setWordWrap(true);
    // The label reaches over the photographs' right edge: its text keeps clear
    // of them ("BlueTooth" ran up to the picture), as far as the longest line
    // a feature keeps whole still fits.
    int photosRight = 0;
    for (const PhotoPlace &photo : Photos)
        photosRight = qMax(photosRight, tw(photo.place.x() + photo.place.width()));
    constexpr int PhotoClearance = 8; // pixels
    const QFontMetricsF metrics(lblNT->font());
    qreal widest = 0;
    for (char letter = 'a'; !modelFeatureText(letter).isEmpty(); ++letter) {
        const QString whole =
            QStringLiteral("\u2022 ") + modelFeatureText(letter).section(QStringLiteral("  "), 0, 0);
        widest = qMax(widest, metrics.horizontalAdvance(whole));
    }
    const int room = lblNT->width() - qCeil(widest) - 1;
    lblNT->setContentsMargins(qBound(0, photosRight + PhotoClearance - lblNT->x(), qMax(0, room)), 0, 0, 0);

    lblNT366 = noteLabel(this, ModelNote::lblNT366, {5520, 6120, 2775, 375});
    lblDT321 = noteLabel(this, ModelNote::lblDT321, {240, 360, 2775, 375});
}

void ModelPanel::HideModelImages()
{
    for (QSvgWidget *image : Image1)
        image->hide();
    lblNT366->hide();
    lblDT321->hide();
}

void ModelPanel::showModel(const PhoneModel &model)
{
    lblNT->setText(modelFeatureCaption(model));
    HideModelImages();
    if (model.note == ModelNote::lblNT366)
        lblNT366->show();
    else if (model.note == ModelNote::lblDT321)
        lblDT321->show();
    QSvgWidget *photo = Image1[std::size_t(model.photo)];
    // Two models share a photograph: it is named for the one on show.
    describePicture(photo, QStringLiteral("תמונת הטלפון") + fromView(model.headingEnd),
                    modelPhotoPath(model.photo));
    photo->show();
    show();
    // The longest feature lists run a line past the label's measured height:
    // it grows down into the free panel below rather than cut the last line.
    lblNT->resize(lblNT->width(), qMax(tw(4935), qCeil(lblNT->textHeight())));
}
