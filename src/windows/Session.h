#pragma once

#include "domain/Entries.h"
#include "domain/FeatureCodes.h"
#include "domain/search/SearchIndex.h"
#include "storage/Stores.h"

#include <QString>

#include <memory>

// The phone families the guide tells apart, by the value the guide's data
// gives each (Family::value).
enum class PhoneFamily {
    NT = 0,
    DigitalOrT7600 = 1, // DT and T7600 show the same pages
    Simple = 2,
};

// What the windows of one running program share, handed to each window through
// its constructor. The main window owns it.
struct Session {
    // Where the program's files lie: the data file, settings.ini and help.pdf.
    QString programFolder;
    // What the search field finds: the guide with the codes, and the entries,
    // read at the first search and told of every write through the store
    // after that. Declared before the store, which refers to it.
    Search::SearchIndex searchIndex;
    // The open data; unset when it could not be opened at start-up.
    std::unique_ptr<DataStore> store;
    // The codes the guide pages print, loaded at start-up and written by the editor.
    FeatureCodeList FeatureCodes;
    // The phone family the guide shows.
    PhoneFamily CurrentFamily = PhoneFamily::NT;
    // The family's heading prefix, ending in " - "; empty until a family is chosen.
    QString FamilyTitle;
    // The register on show: extensions or outside lines.
    RegisterKind RegisterList = RegisterKind::Extensions;
    // The printer the register prints on, by name; empty until the user
    // chooses one, which means the system's default printer.
    QString PrintTarget;
};
