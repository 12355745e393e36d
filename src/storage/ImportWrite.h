#pragma once

#include "domain/exchange/Import.h"
#include "storage/Stores.h"

// An import against a store: the plan made with what is stored now, and the
// plan's writes in one transaction (the register or the phone book is either
// as before or has all of them). The command line and the preview window
// both import this way.
namespace ImportWrite {

bool plan(DataStore &store, Exchange::ImportTarget target, QList<Exchange::ImportRow> rows,
          const QStringList &columns, Exchange::OnDuplicate onDuplicate, Exchange::ImportPlan *plan,
          QString *error = nullptr, Exchange::LongValues longValues = Exchange::LongValues::Shorten);

// Writes nothing for a stopped plan. progress hears the rows written of all,
// batch by batch, inside the one transaction; when it cancels, before the
// write or during it, nothing is written (what the batches before wrote is
// rolled back) and false comes back with no reason.
bool apply(DataStore &store, const Exchange::ImportPlan &plan, QString *error = nullptr,
           const Exchange::Progress &progress = {});

// A file too large to hold imported as it is read: each row planned against
// what is stored as it comes, the rows taken written in batches inside one
// transaction (all or none: a failure, a cancel, a file found broken at its
// end, or a duplicate with OnDuplicate::Stop writes nothing). plan keeps only
// the rows with something to say (rejected, skipped, or with a reason) and
// counts all. progress hears the bytes read of the file. dryRun plans only.
// False with no reason when progress cancelled.
bool importRows(DataStore &store, Exchange::RowSource &source, Exchange::ImportTarget target,
                Exchange::OnDuplicate onDuplicate, Exchange::LongValues longValues, bool dryRun,
                Exchange::ImportPlan *plan, QString *error, const Exchange::Progress &progress = {});

} // namespace ImportWrite
