#pragma once

#include "domain/Entries.h"
#include "storage/Stores.h"

#include <QAbstractListModel>

// The phone book's names as its window lists them: one row per entry, in
// alphabetical order (PhoneBookRules::sortByName). A row holds the entry's
// identity and name; its other fields are read from the store when shown.
class PhoneBookModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The entry's identity, an EntryId.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit PhoneBookModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Shows these names in alphabetical order, in one step.
    void setNames(QList<PhoneBookName> names);
    void clear();

    EntryId id(int row) const;
    QString name(int row) const;
    // The row of the entry, or -1.
    int rowOf(EntryId id) const;

    // Puts the entry where its name belongs, after equal names; returns its row.
    int insert(const PhoneBookEntry &entry);
    // Takes the entry's row out and puts it where its name now belongs;
    // returns its row, or -1 when no row shows it.
    int replace(const PhoneBookEntry &entry);
    // Removes the entry's row; false when no row shows it.
    bool remove(EntryId id);

private:
    struct Row {
        EntryId id;
        QString name;
    };
    QList<Row> m_rows;
};
