/*
 * Keeps a register's rows for a Qt view without holding three strings per entry. Each entry's
 * number, name and department are appended back to back into large QString blocks, and a Row keeps
 * only the id, the block index and the offsets, so every cell is a view into a block. fill reads
 * into a separate model and swaps it in with one reset. insert and replace binary-search the
 * position that the last sort set. Removing a row drops only its Row; its texts stay in the blocks
 * until fill or clear replaces them.
 */
#include "windows/registers/RegisterModel.h"

#include "widgets/GridModel.h"

#include <QColor>
#include <QFont>

#include <algorithm>
#include <optional>

namespace {

// Characters a block of texts holds; a block is never grown, so views into it stay valid.
constexpr qsizetype BlockSize = 1 << 20;

// mid on a view slices the block without copying.
QStringView textOf(const std::vector<QString> &blocks, quint32 block, qsizetype start, qsizetype length)
{
    return QStringView(blocks[block]).mid(start, length);
}

} // namespace

RegisterModel::Row RegisterModel::Texts::keep(const RegisterEntry &entry)
{
    const qsizetype length = entry.number.size() + entry.name.size() + entry.group.size();
    // A new block starts when the entry would pass the current block's capacity; it reserves
    // BlockSize, or the entry's length if that is larger. Appends then never reallocate a block.
    // Example: a block of capacity 1048576 holding 1048570 characters cannot take a 10-character
    // entry, so the entry opens a new block.
    if (blocks.empty() || blocks.back().size() + length > blocks.back().capacity()) {
        blocks.emplace_back();
        blocks.back().reserve(std::max(BlockSize, length));
    }
    QString &block = blocks.back();
    Row row;
    row.id = entry.id;
    row.block = quint32(blocks.size() - 1);
    // The number starts at start, the name at start + numberLength, and the group right after the
    // name.
    row.start = quint32(block.size());
    row.numberLength = quint32(entry.number.size());
    row.nameLength = quint32(entry.name.size());
    row.groupLength = quint32(entry.group.size());
    block.append(entry.number).append(entry.name).append(entry.group);
    return row;
}

RegisterModel::RegisterModel(QObject *parent) : QAbstractTableModel(parent) {}

int RegisterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RegisterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QStringView RegisterModel::text(const Row &row, int column) const
{
    switch (column) {
    case NumberColumn:
        return textOf(m_texts.blocks, row.block, row.start, row.numberLength);
    case NameColumn:
        return textOf(m_texts.blocks, row.block, row.start + row.numberLength, row.nameLength);
    case GroupColumn:
        return textOf(m_texts.blocks, row.block, qsizetype(row.start) + row.numberLength + row.nameLength,
                      row.groupLength);
    default:
        return {};
    }
}

QVariant RegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // toString copies the slice, so the variant owns its text.
        return text(row, index.column()).toString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(index.column() == NumberColumn ? Qt::Alignment(Qt::AlignCenter)
                                                                  : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    // Every column of a row returns the same id.
    case IdRole:
        return row.id;
    default:
        return {};
    }
}

QVariant RegisterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (section) {
        case NumberColumn:
            return m_numberHeading;
        case NameColumn:
            return QStringLiteral("שם");
        case GroupColumn:
            return QStringLiteral("מחלקה");
        default:
            return QString();
        }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(section == NameColumn || section == GroupColumn
                                       ? Qt::Alignment(Qt::AlignCenter)
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    default:
        return {};
    }
}

void RegisterModel::setNumberHeading(const QString &heading)
{
    m_numberHeading = heading;
    // Only the number heading changes, so only that section is announced.
    emit headerDataChanged(Qt::Horizontal, NumberColumn, NumberColumn);
}

int RegisterModel::compare(const Row &a, const Row &b, int column) const
{
    return compareGridCells(text(a, column), text(b, column));
}

void RegisterModel::sortRows(std::vector<Row> &rows, int column, Qt::SortOrder order) const
{
    if (rows.size() < 2 || column < 0 || column >= ColumnCount)
        return;
    // Each cell read as a number once, and its key kept beside its position,
    // so that most comparisons touch only the keys; texts are compared only
    // where the numbers cannot tell. Equal cells keep their order.
    struct Key {
        double number;
        quint32 position;
        bool isNumber;
    };
    std::vector<Key> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<double> number = gridCellNumber(text(rows[i], column));
        // A text cell gets a key of 0 with isNumber false. That 0 is never compared, because
        // numeric comparison happens only when both keys are numbers.
        keys[i] = {number.value_or(0), quint32(i), number.has_value()};
    }
    const bool ascending = order == Qt::AscendingOrder;
    const auto before = [&](const Key &a, const Key &b) {
        int c;
        if (a.isNumber != b.isNumber)
            c = a.isNumber ? -1 : 1; // numbers before texts
        else if (a.isNumber && a.number != b.number)
            c = a.number < b.number ? -1 : 1;
        else
            c = compareGridTexts(text(rows[a.position], column), text(rows[b.position], column));
        // Example: ascending, "9" comes before "12" as numbers, and "12" comes before "ab" because
        // numbers lead. Descending flips every result, so texts come first. Equal cells give false
        // both ways, which keeps stable_sort stable.
        return ascending ? c < 0 : c > 0;
    };
    // A register read in the order asked for stays as it is.
    if (std::is_sorted(keys.begin(), keys.end(), before))
        return;
    // Rows are rebuilt from the sorted keys by their original positions.
    std::stable_sort(keys.begin(), keys.end(), before);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const Key &key : keys)
        sorted.push_back(rows[key.position]);
    rows = std::move(sorted);
}

void RegisterModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows(m_rows, column, order);
    endResetModel();
}

bool RegisterModel::fill(const Reader &read)
{
    // The texts of the rows now on show stay valid until the new ones replace them.
    RegisterModel collected;
    const bool complete =
        read([&](RegisterEntry &entry) { collected.m_rows.push_back(collected.m_texts.keep(entry)); });
    if (complete)
        collected.sortRows(collected.m_rows, NumberColumn, Qt::AscendingOrder);
    beginResetModel();
    // The sort state returns to number ascending, so later inserts follow that order even if the
    // user had sorted by another column before.
    m_sortColumn = NumberColumn;
    m_sortOrder = Qt::AscendingOrder;
    if (complete) {
        m_texts = std::move(collected.m_texts);
        m_rows = std::move(collected.m_rows);
    } else {
        // A failed read leaves the register empty; rows read before the failure are dropped.
        m_texts = {};
        m_rows = {};
    }
    endResetModel();
    return complete;
}

void RegisterModel::clear()
{
    beginResetModel();
    m_texts = {};
    m_rows = {};
    endResetModel();
}

RegisterEntry RegisterModel::entry(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row &r = m_rows[size_t(row)];
    return {r.id, text(r, NumberColumn).toString(), text(r, NameColumn).toString(),
            text(r, GroupColumn).toString()};
}

EntryId RegisterModel::id(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].id : NoEntry;
}

int RegisterModel::rowOf(EntryId id) const
{
    // A linear scan over the rows; the cost grows with the size of the register.
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [id](const Row &row) { return row.id == id; });
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

QStringView RegisterModel::name(int row) const
{
    // The view points into a block, so it stays valid until fill or clear replaces the texts.
    return row >= 0 && row < rowCount() ? text(m_rows[size_t(row)], NameColumn) : QStringView();
}

QList<RegisterEntry> RegisterModel::entries() const
{
    QList<RegisterEntry> all;
    all.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        all.append(entry(row));
    return all;
}

int RegisterModel::placeFor(const Row &row) const
{
    // upper_bound needs the rows to be in the last sort's order. Example: ascending numbers 10,
    // 20, 20, 30 with a new 20 gives 3, after its equals.
    const auto after =
        std::upper_bound(m_rows.begin(), m_rows.end(), row, [this](const Row &a, const Row &b) {
            const int c = compare(a, b, m_sortColumn);
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
        });
    return int(after - m_rows.begin());
}

int RegisterModel::insert(const RegisterEntry &entry)
{
    // The texts are stored before the place is searched, because compare reads them from the
    // blocks.
    const Row row = m_texts.keep(entry);
    const int at = placeFor(row);
    beginInsertRows({}, at, at);
    m_rows.insert(m_rows.begin() + at, row);
    endInsertRows();
    return at;
}

int RegisterModel::replace(const RegisterEntry &entry)
{
    // Replacing removes the row and inserts it again, so the row may move; the old texts stay
    // unused in their block.
    if (!remove(entry.id))
        return -1;
    return insert(entry);
}

bool RegisterModel::remove(EntryId id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}
