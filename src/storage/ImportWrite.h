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

// Writes nothing for a stopped plan. progress hears the rows written of all
// (the write is one transaction: before it, then after it); when it cancels
// before the write, nothing is written and false comes back with no reason.
bool apply(DataStore &store, const Exchange::ImportPlan &plan, QString *error = nullptr,
           const Exchange::Progress &progress = {});

} // namespace ImportWrite
