#include "storage/ImportWrite.h"

#include <functional>

namespace ImportWrite {

using namespace Exchange;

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
    const auto write = [&](qsizetype count, const std::function<bool()> &work) {
        if (progress && !progress(0, count)) {
            if (error)
                error->clear();
            return false;
        }
        if (count > 0 && !work())
            return false;
        if (progress)
            progress(count, count);
        return true;
    };
    if (plan.target == ImportTarget::PhoneBook) {
        QList<PhoneBookEntry> writes = plan.phoneBookWrites();
        return write(writes.size(), [&] { return store.phoneBook().addAll(&writes, error); });
    }
    QList<RegisterEntry> writes = plan.registerWrites();
    return write(writes.size(),
                 [&] { return store.registers().writeAll(registerKind(plan.target), &writes, error); });
}

} // namespace ImportWrite
