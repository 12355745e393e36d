#pragma once

#include "domain/Entries.h"
#include "domain/exchange/Import.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DataStore;
class PictureButton;
class QMenu;
class QWidget;

// The import and export buttons of the register and the phone book.
namespace ExchangeActions {

// Asks for a file, shows the import preview and, on its OK, writes the
// accepted rows and says what was done. True when anything was written.
bool importFile(QWidget *parent, DataStore *store, Exchange::ImportTarget target);

// What an export menu offers; vCard only for the phone book.
enum class Format { Csv, Csv1255, VCardAll, VCardChosen, Yealink, Grandstream, Cisco, Snom };

// The export button's menu, each action with its Format as data.
QMenu *exportMenu(PictureButton *button, bool phoneBook);

// Asks where to write (an existing file is replaced only after the file
// dialog asked) and writes the documents, a Cisco directory's further pages
// beside the first. make gets the chosen path and returns the documents, or
// nothing after telling the user why.
using Maker = std::function<std::optional<QList<QByteArray>>(const QString &path)>;
void saveAs(QWidget *parent, Format format, const QString &baseName, const Maker &make);

// The register's or the phone book's entries as the documents of format.
// Nothing when Windows-1255 lacks a character: the user is told which rows.
std::optional<QList<QByteArray>> registerDocuments(QWidget *parent, Format format, RegisterKind kind,
                                                   const QList<RegisterEntry> &entries, const QString &path);
std::optional<QList<QByteArray>>
phoneBookDocuments(QWidget *parent, Format format, const QList<PhoneBookEntry> &entries, const QString &path);

} // namespace ExchangeActions
