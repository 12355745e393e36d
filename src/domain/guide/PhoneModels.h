#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>
#include <string_view>

// The telephone models the guide describes, as data: the topic that shows a
// model, its heading, its photograph, its red note and its features.

// A feature line. Some are one text with a run of spaces in the middle, which
// pushes the rest onto the next line of the label that shows it.
struct ModelFeature {
    std::u16string_view text;
    int spaces = 0;
    std::u16string_view rest = {};
};

// The red notes of the model panel, by the name of the label that shows each.
enum class ModelNote : std::uint8_t { None, lblNT366, lblDT321 };

struct PhoneModel {
    std::u16string_view topic;
    std::u16string_view headingEnd; // a space and the model name
    int photo;                      // index of the photograph, 0..10
    ModelNote note;
    std::string_view features; // feature letters, in order
};

inline constexpr int ModelPhotoCount = 11;

// The resource of photograph photo (0..10), as the pictures are compiled in
// (":/phones/…"); empty for any other number.
QString modelPhotoPath(int photo);

std::span<const PhoneModel> phoneModels();
// The model whose topic text equals text exactly, or null.
const PhoneModel *findPhoneModel(QStringView text);

// The text of feature letter a..t; empty for any other letter.
QString modelFeatureText(char letter);
// The model's feature lines in order, each without its bullet.
QStringList modelFeatureTexts(const PhoneModel &model);
// What the feature label shows: each feature after a bullet and a space, with
// an empty line between two features and nothing after the last.
QString modelFeatureCaption(const PhoneModel &model);
// The heading of the model page; it does not start with the family's title.
QString modelHeading(const PhoneModel &model);

// The label name of a note ("lblNT366"), and the note's text; empty for None.
QString modelNoteName(ModelNote note);
QString modelNoteText(ModelNote note);
