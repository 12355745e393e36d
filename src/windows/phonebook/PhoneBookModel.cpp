#include "windows/phonebook/PhoneBookModel.h"

#include <algorithm>
#include <string_view>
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

namespace {

// A name's letters each folded as QString::compare folds them when it ignores
// letter case (a pair of surrogates keeps its first half, as there), so that
// the folded names in plain order are in that order.
void appendFolded(QStringView name, std::vector<char16_t> &into)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            into.push_back(unit);
            into.push_back(
                QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(unit, name[++i].unicode()))));
        } else {
            into.push_back(char16_t(QChar::toCaseFolded(char32_t(unit))));
        }
    }
}

} // namespace

void PhoneBookModel::setNames(QList<PhoneBookName> names)
{
    // The order of PhoneBookRules::sortByName (letter case ignored, equal
    // names as stored), found over the names folded once into one block:
    // comparing them there costs a small part of moving whole entries about
    // and folding at every comparison.
    struct Key {
        size_t start;
        size_t length;
        qsizetype entry;
    };
    std::vector<char16_t> folded;
    std::vector<Key> keys;
    keys.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const size_t start = folded.size();
        appendFolded(std::as_const(names)[i].name, folded);
        keys.push_back({start, folded.size() - start, i});
    }
    const auto text = [&folded](const Key &key) {
        return std::u16string_view(folded.data() + key.start, key.length);
    };
    std::stable_sort(keys.begin(), keys.end(),
                     [&text](const Key &a, const Key &b) { return text(a) < text(b); });
    QList<Row> rows;
    rows.reserve(names.size());
    for (const Key &key : keys)
        rows.append({names[key.entry].id, std::move(names[key.entry].name)});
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
