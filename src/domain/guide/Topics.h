#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <string_view>

// What a topic text of the tree shows. The texts are matched whole and exactly.

enum class TopicAction {
    Nothing,             // matches, and shows nothing
    ModelPage,           // the phone-model panel with that model
    DeviceDescription,   // the description panel of the family's phone
    ButtonTable,         // the phone-button table
    PersonalProgramming, // the personal-programming table, on a cleared page
    KeyProgramming,      // the programmable-button table
    DisplayPicture,      // the display picture on a cleared page; the heading stays
    PageRoutine,         // a page routine draws it on the page surface
};

struct Topic {
    std::u16string_view text;
    TopicAction action;
    std::u16string_view routine = {}; // PageRoutine: the routine that draws it
    std::u16string_view section = {}; // panel topics: their heading after FamilyTitle
    std::u16string_view title = {};
};

std::span<const Topic> topics();

// The first topic whose text equals text, or null.
const Topic *findTopic(QStringView text);

// The object name of the panel a topic brings to the front for a family; empty
// when it brings none.
QString topicPanel(const Topic &topic, int family);

// The heading a panel topic writes, or a null string when it leaves the heading alone.
QString topicHeading(const Topic &topic, const QString &familyTitle);
