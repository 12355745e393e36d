#pragma once

#include "domain/FeatureCodes.h"

#include <QByteArray>

// The whole guide as the program shows it, as one indented JSON document: for
// each family button its tree and every page and panel the tree reaches,
// rendered with these codes; the phone models; and the reference tables.
QByteArray guideJson(const FeatureCodeList &codes);
