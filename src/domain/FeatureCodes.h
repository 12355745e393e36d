#pragma once

#include <QString>
#include <QStringView>

#include <array>

// The site's feature access codes: slot k is the code of one exchange feature
// and row k of table codes.
inline constexpr int FeatureCodeCount = 36;
using FeatureCodeList = std::array<QString, FeatureCodeCount>;

struct FeatureCodeSlot {
    QStringView name;        // what the code editor shows beside the box
    QStringView defaultCode; // used when the data file cannot be read
};

const std::array<FeatureCodeSlot, FeatureCodeCount> &featureCodeSlots();
FeatureCodeList defaultFeatureCodes();
