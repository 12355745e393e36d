#include "storage/ImportWrite.h"

#include <functional>
#include <optional>

namespace ImportWrite {

using namespace Exchange;

namespace {

// Rows written to the store at a time, inside the one transaction.
constexpr qsizetype BatchSize = 4096;

// Writes into target, batch by batch, the rows fill(batch, take) hands to
// take: additions to the phone book, additions and replacements to a register.
// fill returns false to roll back what the batches before wrote.
template <typename Fill>
bool writeBatches(DataStore &store, ImportTarget target, const Fill &fill, QString *error)
{
    if (target == ImportTarget::PhoneBook) {
        return store.phoneBook().addBatches(
            [&](QList<PhoneBookEntry> *batch) {
                return fill(batch, [batch](const ImportRow &row) {
                    if (row.action == ImportRow::Add)
                        batch->append(row.contact);
                });
            },
            error);
    }
    return store.registers().writeBatches(
        registerKind(target),
        [&](QList<RegisterEntry> *batch) {
            return fill(batch, [batch](const ImportRow &row) {
                if (row.action == ImportRow::Add || row.action == ImportRow::Replace)
                    batch->append(row.entry);
            });
        },
        error);
}

} // namespace

bool plan(DataStore &store, ImportTarget target, QList<ImportRow> rows, const QStringList &columns,
          OnDuplicate onDuplicate, ImportPlan *plan, QString *error, LongValues longValues)
{
    if (target == ImportTarget::PhoneBook) {
        QList<PhoneBookEntry> stored;
        if (!store.phoneBook().entries(&stored, error))
            return false;
        *plan = planPhoneBook(std::move(rows), columns, stored, longValues);
        return true;
    }
    QList<RegisterEntry> stored;
    if (!store.registers().entries(registerKind(target), &stored, error))
        return false;
    *plan = planRegister(std::move(rows), columns, registerKind(target), stored, onDuplicate);
    return true;
}

bool apply(DataStore &store, const ImportPlan &plan, QString *error, const Progress &progress)
{
    if (plan.stopped)
        return true;
    const bool phoneBook = plan.target == ImportTarget::PhoneBook;
    const qint64 total = plan.count(ImportRow::Add) + (phoneBook ? 0 : plan.count(ImportRow::Replace));
    if (progress && !progress(0, total)) {
        if (error)
            error->clear();
        return false;
    }
    // The rows go to the store in batches; a cancel between two rolls back
    // what the batches before it wrote.
    qsizetype at = 0;
    qint64 done = 0;
    const auto fill = [&](auto *batch, auto take) {
        batch->clear(); // the batch before, as written
        if (done > 0 && progress && !progress(done, total))
            return false;
        while (at < plan.rows.size() && batch->size() < BatchSize)
            take(plan.rows.at(at++));
        done += batch->size();
        return true;
    };
    const bool written = writeBatches(store, plan.target, fill, error);
    if (written && progress)
        progress(total, total);
    return written;
}

bool importRows(DataStore &store, RowSource &source, ImportTarget target, OnDuplicate onDuplicate,
                LongValues longValues, bool dryRun, ImportPlan *plan, QString *error,
                const Progress &progress)
{
    *plan = ImportPlan{};
    plan->target = target;
    plan->counts = QList<int>(4, 0);
    const bool phoneBook = target == ImportTarget::PhoneBook;
    std::optional<PhoneBookPlanner> bookPlanner;
    std::optional<RegisterPlanner> registerPlanner;
    if (phoneBook) {
        QList<PhoneBookEntry> stored;
        if (!store.phoneBook().entries(&stored, error))
            return false;
        bookPlanner.emplace(stored, longValues);
    } else {
        QList<RegisterEntry> stored;
        if (!store.registers().entries(registerKind(target), &stored, error))
            return false;
        registerPlanner.emplace(registerKind(target), stored, onDuplicate);
    }

    bool cancelled = false, ended = false;
    qint64 rows = 0;
    // The next row planned and counted; kept in plan when it has something to say.
    const auto nextRow = [&]() -> std::optional<ImportRow> {
        if (progress && rows++ % 4096 == 0 && !progress(source.position(), source.size())) {
            cancelled = true;
            return std::nullopt;
        }
        std::optional<ImportRow> row = source.next();
        if (!row) {
            ended = true;
            return std::nullopt;
        }
        if (phoneBook)
            bookPlanner->plan(*row);
        else
            registerPlanner->plan(*row);
        ++plan->counts[int(row->action)];
        // Only what the report and the file of rejected rows read.
        if (row->action == ImportRow::Reject || row->action == ImportRow::Skip || !row->reason.isEmpty()) {
            ImportRow said;
            said.record = row->record;
            said.action = row->action;
            said.reason = row->reason;
            if (row->action == ImportRow::Reject)
                said.cells = row->cells;
            plan->rows.append(std::move(said));
        }
        return row;
    };
    // Rows for the store until a batch is full or the file ends; false to
    // roll back (a cancel, a broken file, a stop).
    const auto fill = [&](auto *batch, auto take) {
        batch->clear(); // the batch before, as written
        while (batch->size() < BatchSize) {
            const std::optional<ImportRow> row = nextRow();
            if (!row)
                break;
            if (!(registerPlanner && registerPlanner->stopped()))
                take(*row);
        }
        if (cancelled || !source.error().isEmpty())
            return false;
        if (ended && registerPlanner && registerPlanner->stopped())
            return false;
        return true;
    };
    bool written = true;
    if (dryRun) {
        while (nextRow()) {
        }
    } else {
        written = writeBatches(store, target, fill, error);
    }
    plan->columns = source.columns();
    if (registerPlanner) {
        plan->stopped = registerPlanner->stopped();
        plan->stopReason = registerPlanner->stopReason();
    }
    if (cancelled) {
        if (error)
            error->clear();
        return false;
    }
    if (!source.error().isEmpty()) {
        if (error)
            *error = source.error();
        return false;
    }
    if (plan->stopped)
        return true;
    if (written && progress)
        progress(source.size(), source.size());
    return written;
}

} // namespace ImportWrite
