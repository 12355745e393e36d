#pragma once

#include "domain/Entries.h"

#include <QAbstractTableModel>

#include <vector>

// The entries of one register as the register window's grid shows them: one
// row per entry, in the order of the last sort. The texts lie in a few large
// blocks rather than three strings an entry, so that a register of a million
// extensions stays small.
class RegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns: only what is shown, so a screen reader meets no other.
    enum Column { NumberColumn, NameColumn, GroupColumn, ColumnCount };
    // The entry's identity, an EntryId, on every cell of its row.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit RegisterModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Equal cells keep their order; numbers compare as numbers and come before
    // texts. Later inserts follow this order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setNumberHeading(const QString &heading);

    // Reads a whole register apart from the one on show, and shows it in one
    // step, sorted by number. False, with the rows emptied, when read fails.
    using Reader = std::function<bool(const std::function<void(RegisterEntry &)> &)>;
    bool fill(const Reader &read);
    void clear();

    RegisterEntry entry(int row) const;
    EntryId id(int row) const;
    // The row of the entry, or -1.
    int rowOf(EntryId id) const;
    QStringView name(int row) const;
    // Every entry, in the rows' order.
    QList<RegisterEntry> entries() const;

    // Puts a new entry where the last sort places it; returns its row.
    int insert(const RegisterEntry &entry);
    // Replaces the texts of the entry's row and moves it where the last sort
    // places it; returns its row, or -1 when no row shows it.
    int replace(const RegisterEntry &entry);
    // Removes the entry's row; false when no row shows it.
    bool remove(EntryId id);

private:
    struct Row {
        EntryId id = NoEntry;
        quint32 block = 0;
        quint32 start = 0;
        quint32 numberLength = 0;
        quint32 nameLength = 0;
        quint32 groupLength = 0;
    };
    struct Texts {
        std::vector<QString> blocks;
        Row keep(const RegisterEntry &entry);
    };

    QStringView text(const Row &row, int column) const;
    int compare(const Row &a, const Row &b, int column) const;
    void sortRows(std::vector<Row> &rows, int column, Qt::SortOrder order) const;
    // Where a row belongs in the order of the last sort: after its equals.
    int placeFor(const Row &row) const;

    Texts m_texts;
    std::vector<Row> m_rows;
    QString m_numberHeading;
    int m_sortColumn = NumberColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
