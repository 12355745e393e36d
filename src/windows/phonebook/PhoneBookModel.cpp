#include "windows/phonebook/PhoneBookModel.h"

#include <algorithm>
#include <numeric>
#include <vector>

PhoneBookModel::PhoneBookModel(QObject *parent) : QAbstractListModel(parent) {}

int PhoneBookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PhoneBookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

void PhoneBookModel::setEntries(QList<PhoneBookEntry> entries)
{
    // The order of PhoneBookRules::sortByName, found over the names alone:
    // moving whole entries about costs more than comparing their names.
    std::vector<qsizetype> order(size_t(entries.size()));
    std::iota(order.begin(), order.end(), 0);
    const QList<PhoneBookEntry> &all = entries;
    std::stable_sort(order.begin(), order.end(), [&all](qsizetype a, qsizetype b) {
        return QString::compare(all[a].name(), all[b].name(), Qt::CaseInsensitive) < 0;
    });
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const qsizetype at : order)
        rows.append({entries[at].id, std::move(entries[at].fields[PhoneBookEntry::Name])});
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PhoneBookModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

EntryId PhoneBookModel::id(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].id : NoEntry;
}

QString PhoneBookModel::name(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].name : QString();
}

int PhoneBookModel::rowOf(EntryId id) const
{
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const Row &row) { return row.id == id; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int PhoneBookModel::insert(const PhoneBookEntry &entry)
{
    // The order sortByName gives: by name, letter case ignored.
    const auto after =
        std::upper_bound(m_rows.begin(), m_rows.end(), entry.name(), [](const QString &name, const Row &row) {
            return QString::compare(name, row.name, Qt::CaseInsensitive) < 0;
        });
    const int at = int(after - m_rows.begin());
    beginInsertRows({}, at, at);
    m_rows.insert(at, {entry.id, entry.name()});
    endInsertRows();
    return at;
}

int PhoneBookModel::replace(const PhoneBookEntry &entry)
{
    if (!remove(entry.id))
        return -1;
    return insert(entry);
}

bool PhoneBookModel::remove(EntryId id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    return true;
}
